// Where the track runs on the rail pieces (160 x 160 px; at angle 0 a straight runs north-south, a
// turn joins north and east, a tee leaves out north), for anything that must keep off the track
// bed.
#pragma once

#include <optional>
#include <string_view>

namespace tw::models {

// The ballast reaches this far either side of a track's centre line.
inline constexpr double kRailBedHalfWidth = 27;

// Distance in px from a point given in a rail piece's own pixels (its pivot at 80, 80; the point
// may lie outside the piece) to the nearest centre line of the piece's tracks, each track counted
// only where it runs inside the piece; nothing for an id that is not a rail piece.
std::optional<double> railTrackDistance(std::string_view pieceId, double x, double y);

}  // namespace tw::models
