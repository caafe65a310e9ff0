/*
 * Gives the two distances that decide whether something keeps off the railway: how far a point
 * lies from the nearest track line, and how far a given model has to stay from one.
 */
#include "tools/citygen/track_bed.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>

#include "game/models/rail_track.h"
#include "game/world/world_map.h"

namespace tw::citygen {

double distanceToTrack(const world::WorldMap& world, double x, double z) {
  const world::Cell centre = world::WorldMap::roadCellOf(x, z);
  double nearest = std::numeric_limits<double>::infinity();
  for (int dy = -1; dy <= 1; ++dy) {
    for (int dx = -1; dx <= 1; ++dx) {
      const world::Entity* piece = world.getAt(world::Layer::Rail, {centre.x + dx, centre.y + dy});
      if (!piece) continue;
      // Into the piece's own pixels: undo its turn (counter-clockwise on screen) about its pivot.
      const double a = piece->angle * std::numbers::pi / 180;
      // The pivot is pixel (80, 80) of a piece. With the piece turned 90 degrees, a point at ox
      // 10, oz 0 reads as pixel (80, 90).
      const double ox = x - piece->x, oz = z - piece->z;
      const auto d =
          models::railTrackDistance(piece->type, 80 + ox * std::cos(a) - oz * std::sin(a),
                                    80 + ox * std::sin(a) + oz * std::cos(a));
      if (d) nearest = std::min(nearest, *d);
    }
  }
  return nearest;
}

double trackClearance(const world::WorldMap& world, std::string_view type, double scale) {
  const world::ModelEntry* model = world.getModel(type);
  // The larger side is used because the model's turn is not known here: 30 by 50 at scale 2 adds
  // 50. An unknown model adds nothing.
  const double half = model && model->stack
                          ? std::max(model->stack->width, model->stack->height) / 2.0
                          : (model ? model->radius : 0);
  return models::kRailBedHalfWidth + half * scale;
}

}  // namespace tw::citygen
