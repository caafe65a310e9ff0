// A map document shaped like the shipped city (704 x 704 tiles, about 10 500 entities of which
// 9 800 are vegetation, full editor records), generated from a seed for load benchmarks.
#pragma once

#include <cstdint>
#include <string>

#include "common/js_math.h"

namespace tw::bench {

// Builds a synthetic map's JSON text in one pass: header, row-major tile array, then entity
// records, all appended to one string. Tiles and entities draw from one generator in sequence, so
// the same seed gives the same document, and adding or removing a draw shifts the random values
// after it.
inline std::string makeMapDocument(uint32_t seed = 7) {
  js::Mulberry32 rng(seed);
  constexpr int kSide = 704;
  std::string out;
  out.reserve(10 * 1024 * 1024);
  out += "{\n  \"version\": \"1.0\",\n  \"width\": 704,\n  \"height\": 704,\n  \"tileSize\": 16,\n";
  out += "  \"tiles\": [";
  for (int i = 0; i < kSide * kSide; ++i) {
    const int tx = i % kSide, ty = i / kSide;
    int t = 0;
    // Tiles outside this rectangle stay 0 and draw nothing, so changing its bounds also changes
    // the entities.
    if (tx > 85 && tx < 525 && ty > 35 && ty < 623) {
      const double r = rng.next();
      // The thresholds are cumulative: r = 0.83 fails 0.55 and 0.80 but passes 0.86, giving 8 for
      // about 6% of the rectangle.
      t = r < 0.55 ? 6 : r < 0.80 ? 5 : r < 0.86 ? 8 : r < 0.91 ? 1 : 2;
    }
    out += i ? ",\n    " : "\n    ";
    out += std::to_string(t);
  }
  out += "\n  ],\n  \"plots\": [],\n  \"entities\": [";
  static const char* kTypes[] = {"grass-tuft",
                                 "wild-bush",
                                 "road-straight",
                                 "grand-oak-tree",
                                 "military-wall-straight",
                                 "mountain-plateau",
                                 "police-cruiser"};
  for (int i = 0; i < 10466; ++i) {
    const double r = rng.next();
    // The index alone makes 7340 entities kind 0 and the next 2480 kind 1; r splits only the last
    // 646, though it is drawn for all.
    const int kind = i < 7340   ? 0
                     : i < 9820 ? 1
                     : r < 0.3  ? 2
                     : r < 0.5  ? 3
                     : r < 0.7  ? 4
                     : r < 0.9  ? 5
                                : 6;
    const std::string type = kTypes[kind];
    // Ids run 10343, 10347, 10351; the ready-world benchmark looks up 10343, so keep the first.
    const int id = 10343 + i * 4;
    const double x = js::round((rng.next() * 6200 - 4259) * 100) / 100;
    const double z = js::round((rng.next() * 8100 - 5075) * 100) / 100;
    char buf[1024];
    // A record over 1023 characters would be cut into broken JSON; the type name counts four times
    // towards that.
    std::snprintf(
        buf, sizeof buf,
        "%s\n    {\n      \"id\": %d,\n      \"uniqueId\": \"inst_%d_%s\",\n      \"type\": "
        "\"%s\",\n      \"isRoad\": %s,\n      \"category\": \"%s\",\n      \"roadCellX\": %d,\n"
        "      \"roadCellY\": %d,\n      \"x\": %.2f,\n      \"y\": 0,\n      \"z\": %.2f,\n"
        "      \"angle\": %d,\n      \"scale\": 1,\n      \"dimensions\": {\n        \"width\": 24,"
        "\n        \"height\": 24,\n        \"layerCount\": 12\n      },\n      \"assets\": {\n"
        "        \"spriteStrip\": \"sprites/%s/strip.png\",\n        \"slicesDir\": "
        "\"sprites/%s/slices/\",\n        \"sliceCount\": 12\n      }\n    }",
        i ? "," : "", id, id, type.c_str(), type.c_str(), kind == 2 ? "true" : "false",
        kind < 2    ? "props"
        : kind == 2 ? "ground"
        : kind == 6 ? "vehicle"
                    : "props",
        static_cast<int>(js::round(x / 160)), static_cast<int>(js::round(z / 160)), x, z,
        static_cast<int>(rng.next() * 4) * 90, type.c_str(), type.c_str());
    out += buf;
  }
  out += "\n  ]\n}\n";
  return out;
}

}  // namespace tw::bench
