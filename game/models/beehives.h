// The two wild beehive models and where their comb hangs, for the bees that orbit it and the hit
// tests that disturb it.
#pragma once

#include <string_view>

namespace tw::models {

struct BeehiveModel {
  std::string_view id;
  // The comb's centre from the entity's origin (the model's pivot) on the ground plane: `combX`
  // along the model's x, `combZ` along its y (the map's z at angle 0); and its height in layers.
  double combX, combZ;
  int combLayer;
  int height;        // layers of the hive, for hits from above and below
  double hitRadius;  // px on the ground plane, round the origin or the comb
  int idleBees;
  double idleAltitudeMin, idleAltitudeMax;  // layers above the hive's elevation
};

inline constexpr BeehiveModel BEEHIVE_MODELS[] = {
    {"wild-beehive-trunk", 4, 3, 24, 44, 16, 14, 20, 28},
    {"wild-beehive-tree", 17, 16, 20, 54, 24, 18, 18, 26},
};

}  // namespace tw::models
