// The program's icon: a house on a beach under the sun, drawn at any size from
// the same shapes, so the 16-px taskbar icon and the 256-px one match. The window takes it at
// run time; the Windows build also carries it as the program file's icon (tidewell.ico, written
// by app_icon_ico and kept in the tree).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace tw::host {

// Rows top to bottom, RGBA bytes in memory order (R, G, B, A), size × size pixels.
std::vector<uint8_t> appIconRgba(int size);

// An .ico file holding the icon at 16, 24, 32, 48, 64 and 256 px (32-bit images with alpha).
std::string appIconIco();

}  // namespace tw::host
