// The stadium's layout and its seats: one table read by the stadium model (which builds its
// terraces, chairs, aisles and tunnels here), the city generator (its footprint) and the seat
// interaction and server registry, so that every seat is at the same place everywhere.
//
// Positions are canvas pixels of the stadium model (pivot at 320, 220); layers count up from the
// ground. A stand maps a position u along it and a depth d from its inner edge to the canvas.
#pragma once

#include <array>
#include <optional>
#include <vector>

namespace tw::models::stadium {

inline constexpr int kWidth = 640, kHeight = 440, kLayerCount = 54;
inline constexpr int kOffset = 80;  // the 480 x 280 field space starts here on the canvas
// The pitch inside its boards, and the concourse ring between the boards and the stands.
inline constexpr int kPitchX0 = 94, kPitchX1 = 546, kPitchY0 = 94, kPitchY1 = 346;
inline constexpr int kRingX0 = 87, kRingX1 = 553, kRingY0 = 87, kRingY1 = 353;
inline constexpr int kRows = 5;
inline constexpr int kRowDepth = 16;  // legroom 0-7, chair 8-15 (seat pan 8-13, back 14-15)
inline constexpr int kLegroom = 8;
inline constexpr int kStandDepth = 80;
inline constexpr int kWallDepth = 7;  // the outer wall behind the back row, depth 80-86
inline constexpr int kWallTop = 36;
inline constexpr int kCanopyZ = 51;  // the canopy over the stands; the roof starts here
inline constexpr int kSeatPitch = 10, kSeatWidth = 8, kAisleWidth = 10, kSeatsPerBlock = 6;
inline constexpr int kTunnelU0 = 298, kTunnelU1 = 342;  // the players' tunnels under S and N

// The last solid layer of row k's floor (0 = the front row).
constexpr int rowFloorTop(int k) {
  return 4 + 5 * k;
}

struct CanvasPoint {
  double x, y;
};

struct Stand {
  char id;
  int u0, u1;     // extent along the stand
  double facing;  // degrees, 0 = east, 90 = north: where a seated fan looks
  bool tunnel;    // split around the tunnel
  // Canvas position of (u, d).
  constexpr CanvasPoint at(double u, double d) const {
    switch (id) {
      case 'S':
        return {u, 354 + d};
      case 'N':
        return {u, 86 - d};
      case 'W':
        return {86 - d, u};
      default:
        return {554 + d, u};
    }
  }
};

inline constexpr std::array<Stand, 4> kStands{{
    {'S', 87, 553, 90, true},
    {'N', 87, 553, 270, true},
    {'W', 87, 353, 0, false},
    {'E', 87, 353, 180, false},
}};

struct Segment {
  int a, b;
};

// A stand's seated stretches: two either side of the tunnel, or the whole stand.
inline std::vector<Segment> segmentsOf(const Stand& s) {
  if (s.tunnel) return {{s.u0, kTunnelU0 - 1}, {kTunnelU1 + 1, s.u1}};
  return {{s.u0, s.u1}};
}

// The chair at position u of segment [a, b]: where it starts, or nothing when u lies in an aisle
// (the first and last 10 px, and a 10-px aisle after every six chairs) or between two chairs.
// A chair whose last pixel would reach into the end aisle does not exist.
constexpr std::optional<int> chairAt(int u, int a, int b) {
  const int p = u - a;
  if (p < kAisleWidth || u > b - kAisleWidth) return std::nullopt;
  const int q = (p - kAisleWidth) % (kSeatsPerBlock * kSeatPitch + kAisleWidth);
  if (q >= kSeatsPerBlock * kSeatPitch) return std::nullopt;
  const int start = u - q % kSeatPitch;
  if (start + kSeatWidth - 1 > b - kAisleWidth) return std::nullopt;
  if (q % kSeatPitch >= kSeatWidth) return std::nullopt;
  return start;
}

// Whether u of segment [a, b] lies in an aisle (not on a chair and not in the 2-px gap between
// two chairs of a block).
constexpr bool inAisle(int u, int a, int b) {
  const int p = u - a;
  if (p < kAisleWidth || u > b - kAisleWidth) return true;
  const int q = (p - kAisleWidth) % (kSeatsPerBlock * kSeatPitch + kAisleWidth);
  if (q >= kSeatsPerBlock * kSeatPitch) return true;
  return u - q % kSeatPitch + kSeatWidth - 1 > b - kAisleWidth;
}

struct Seat {
  int number;  // position in the list, from 0
  char stand;
  int row;         // 0 = front
  int u;           // where the chair starts along the stand
  CanvasPoint at;  // where the fan sits
  CanvasPoint up;  // where the fan stands up: the legroom in front of the chair
  int elevation;   // layers: the row's floor top + 1
  double facing;   // degrees
};

// Every seat, stand by stand in table order, segment by segment, chair by chair, front row first
// within each chair: 550 seats (S 170, N 170, W 105, E 105).
inline const std::vector<Seat>& seatLayout() {
  static const std::vector<Seat> seats = [] {
    std::vector<Seat> out;
    for (const Stand& s : kStands) {
      for (const Segment& g : segmentsOf(s)) {
        for (int u = g.a; u <= g.b; ++u) {
          if (chairAt(u, g.a, g.b) != u) continue;
          for (int k = 0; k < kRows; ++k) {
            out.push_back({static_cast<int>(out.size()), s.id, k, u,
                           s.at(u + 3.5, kRowDepth * k + 10.5), s.at(u + 3.5, kRowDepth * k + 3.5),
                           rowFloorTop(k) + 1, s.facing});
          }
        }
      }
    }
    return out;
  }();
  return seats;
}

}  // namespace tw::models::stadium
