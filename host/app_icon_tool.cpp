// tidewell-icon: writes the program's icon as the .ico the Windows build carries, and as a PNG
// sheet of every size for looking at it.
//   tidewell-icon --ico host/platform/windows/tidewell.ico --sheet /tmp/icon.png
#include <stb_image_write.h>

#include <CLI/CLI.hpp>
#include <cstdio>
#include <fstream>
#include <iostream>

#include "host/app_icon.h"

int main(int argc, char** argv) {
  CLI::App app{"tidewell-icon: the program's icon as an .ico file and a PNG sheet",
               "tidewell-icon"};
  std::string ico, sheet;
  app.add_option("--ico", ico, "Write the .ico file here");
  app.add_option("--sheet", sheet, "Write a PNG with every size side by side, on grey");
  // This macro returns from main by itself for --help or a bad option, so nothing is written then.
  CLI11_PARSE(app, argc, argv);
  // The two outputs are independent; with neither option the tool writes nothing and returns 0.
  if (!ico.empty()) {
    std::ofstream out(ico, std::ios::binary);
    const std::string bytes = tw::host::appIconIco();
    // A file that could not be opened is reported here too, because a write on a failed stream
    // fails.
    if (!out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()))) {
      std::cerr << "tidewell-icon: could not write " << ico << "\n";
      return 1;
    }
  }
  if (!sheet.empty()) {
    constexpr int kSizes[] = {16, 24, 32, 48, 64, 256};
    // An 8-pixel margin on the left and after each icon: 8 + 440 + 6 * 8 = 496 wide, and 272 high
    // for the largest icon.
    int width = 8, height = 256 + 16;
    for (const int s : kSizes) width += s + 8;
    std::vector<uint8_t> px(static_cast<size_t>(width) * height * 4, 0);
    // The grey is opaque, and the blend below changes colour channels only, so the sheet's alpha
    // stays 255.
    for (size_t i = 0; i < px.size(); i += 4) {
      px[i] = px[i + 1] = px[i + 2] = 120;
      px[i + 3] = 255;
    }
    int x0 = 8;
    for (const int s : kSizes) {
      const std::vector<uint8_t> icon = tw::host::appIconRgba(s);
      for (int y = 0; y < s; ++y) {
        for (int x = 0; x < s; ++x) {
          const uint8_t* p = &icon[(static_cast<size_t>(y) * s + x) * 4];
          uint8_t* q = &px[(static_cast<size_t>(y + 8) * width + x0 + x) * 4];
          // Blends the icon over the grey: alpha 0 leaves 120 in place, alpha 255 replaces it.
          const int a = p[3];
          for (int c = 0; c < 3; ++c)
            q[c] = static_cast<uint8_t>((p[c] * a + q[c] * (255 - a)) / 255);
        }
      }
      x0 += s + 8;
    }
    if (!stbi_write_png(sheet.c_str(), width, height, 4, px.data(), width * 4)) {
      std::cerr << "tidewell-icon: could not write " << sheet << "\n";
      return 1;
    }
  }
  return 0;
}
