// tidewell-citygen: generates the city map document from a seed.
//
//   tidewell-citygen --seed 7 --out world_map.json --stats --overview city.png
#include <stb_image_write.h>

#include <CLI/CLI.hpp>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <string>

#include "tools/citygen/city_document.h"
#include "tools/citygen/city_overview.h"
#include "tools/citygen/city_stats.h"
#include "tools/citygen/city_world.h"

// The city is generated on every run that gets past the options, even when no output is asked for.
// The outputs then follow in a fixed order, and the first file that cannot be written ends the run
// with 1 and skips the rest.
int main(int argc, char** argv) {
  CLI::App app{"Generates the Tidewell city map"};
  uint32_t seed = 1;
  std::string out, overview;
  bool stats = false;
  int scale = 2;
  app.add_option("--seed", seed, "Generator seed");
  app.add_option("--out", out, "Map document to write");
  app.add_flag("--stats", stats, "Print tile shares, entity counts and network checks");
  app.add_option("--overview", overview, "Top-down PNG of the whole city");
  app.add_option("--scale", scale, "Overview pixels per tile")->check(CLI::Range(1, 8));
  // The macro returns from main itself on --help or a bad option, so no city is generated then.
  CLI11_PARSE(app, argc, argv);

  try {
    const auto start = std::chrono::steady_clock::now();
    tw::citygen::CityWorld city(seed);
    const double ms =
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    // Printed to stderr to keep the timing out of the --stats figures on stdout.
    std::fprintf(stderr, "city generated in %.0f ms (models included)\n", ms);
    if (!out.empty()) {
      std::ofstream file(out, std::ios::binary);
      file << tw::citygen::writeCityDocument(city.world());
      // A stream that did not open ignores the write and stays failed, so this one check catches
      // that case too.
      if (!file) {
        std::fprintf(stderr, "cannot write %s\n", out.c_str());
        return 1;
      }
    }
    if (stats)
      std::fputs(tw::citygen::formatStats(tw::citygen::computeStats(city.world())).c_str(), stdout);
    if (!overview.empty()) {
      const tw::citygen::Image img = tw::citygen::renderOverview(city.world(), scale);
      if (!stbi_write_png(overview.c_str(), img.width, img.height, 4, img.rgba.data(),
                          img.width * 4)) {
        std::fprintf(stderr, "cannot write %s\n", overview.c_str());
        return 1;
      }
    }
  } catch (const std::exception& e) {
    std::fprintf(stderr, "citygen: %s\n", e.what());
    return 1;
  }
  return 0;
}
