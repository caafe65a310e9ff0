// How far things stand from the railway: the distance from a point of the world to the nearest
// track of its rail pieces, and how far a model must stand from a track to keep off its bed.
#pragma once

#include <string_view>

namespace tw::world {
class WorldMap;
}

namespace tw::citygen {

// Distance in px from (x, z) to the nearest track centre line of the rail pieces in the rail cell
// under the point and the eight around it; infinity when none of them holds a rail piece.
double distanceToTrack(const world::WorldMap& world, double x, double z);

// How far from a track's centre line a model of `type` at `scale` must stand for none of it to lie
// over the track bed: the bed's half width plus half the model's larger side.
double trackClearance(const world::WorldMap& world, std::string_view type, double scale);

}  // namespace tw::citygen
