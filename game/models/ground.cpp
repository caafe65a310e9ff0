// Road and rail pieces: 160 x 160 pixels, one layer, drawn in the ground pass. At angle 0 a
// straight piece runs north-south (along y), a turn joins north and east, a tee leaves out north
// and a road end opens to the north; other angles turn the piece counter-clockwise, as the
// autotiler expects. Roads drive on the right.
#include <algorithm>
#include <array>
#include <cmath>
#include <functional>
#include <limits>

#include "game/models/catalog.h"
#include "game/models/noise.h"
#include "game/models/rail_track.h"
#include "game/models/toolkit.h"
#include "game/models/voxel_builder.h"

namespace tw::models {
namespace {

constexpr int kSize = 160;
constexpr int kSidewalk = 16;  // sidewalk width, kerb included, on each side of a road
constexpr double kMid = kSize / 2.0;

enum Side { N = 1, E = 2, S = 4, W = 8 };

struct RoadPalette {
  Rgba asphalt = hexRgb("#4b4e54"), asphaltDark = hexRgb("#42454a"),
       asphaltLight = hexRgb("#575b61"), gutter = hexRgb("#34363a");
  Rgba paving = hexRgb("#b8b1a3"), pavingDark = hexRgb("#a69f91"), joint = hexRgb("#958e81");
  Rgba kerb = hexRgb("#dcd6ca"), island = hexRgb("#4f8a34"), islandLight = hexRgb("#62a143");
  Rgba white = hexRgb("#e9e7e0"), yellow = hexRgb("#e3b53b");
  Rgba grate = hexRgb("#6a6d72"), iron = hexRgb("#36373a"), ironRim = hexRgb("#5e6065");
};
const RoadPalette kRoad;

struct RailPalette {
  Rgba ballast = hexRgb("#7b7366"), ballastDark = hexRgb("#655e53"),
       ballastLight = hexRgb("#918979");
  Rgba sleeper = hexRgb("#5b4030"), sleeperDark = hexRgb("#473125");
  Rgba railTop = hexRgb("#cfd5db"), railSide = hexRgb("#7d858d"), railBase = hexRgb("#4c5157");
};
const RailPalette kRail;

uint32_t noise(int x, int y, int salt) {
  return hashNoise(x, y, salt);
}

// ---- roads ----

// Where the road surface is, per pixel (true = asphalt).
using Mask = std::array<std::array<bool, kSize>, kSize>;

Mask junctionMask(int arms) {
  Mask m{};
  for (int y = 0; y < kSize; ++y) {
    for (int x = 0; x < kSize; ++x) {
      const bool inX = x >= kSidewalk && x < kSize - kSidewalk;
      const bool inY = y >= kSidewalk && y < kSize - kSidewalk;
      m[y][x] = (inX && inY) || (inX && y < kSidewalk && (arms & N)) ||
                (inX && y >= kSize - kSidewalk && (arms & S)) ||
                (inY && x < kSidewalk && (arms & W)) ||
                (inY && x >= kSize - kSidewalk && (arms & E));
    }
  }
  return m;
}

// Distance from the pivot of a turn joining north and east (the north-east corner).
double turnRadius(int x, int y) {
  return std::hypot(x + 0.5 - kSize, y + 0.5);
}

Mask turnMask() {
  Mask m{};
  for (int y = 0; y < kSize; ++y) {
    for (int x = 0; x < kSize; ++x) {
      const double across = kSize - turnRadius(x, y);
      m[y][x] = across >= kSidewalk && across < kSize - kSidewalk;
    }
  }
  return m;
}

// A dead end open to the north, widening into a turning circle with a planted island.
constexpr double kBulbY = 86, kBulbR = 66, kIslandR = 13;

Mask endMask() {
  Mask m{};
  for (int y = 0; y < kSize; ++y) {
    for (int x = 0; x < kSize; ++x) {
      const double d = std::hypot(x + 0.5 - kMid, y + 0.5 - kBulbY);
      const bool lane = x >= kSidewalk && x < kSize - kSidewalk && y < kBulbY;
      m[y][x] = (lane || d < kBulbR) && d >= kIslandR;
    }
  }
  return m;
}

// Off the cell the surface continues as at its edge, so no kerb or gutter runs along the border
// where the next piece joins.
bool asphaltAt(const Mask& m, int x, int y) {
  return m[std::clamp(y, 0, kSize - 1)][std::clamp(x, 0, kSize - 1)];
}

bool touches(const Mask& m, int x, int y, bool value) {
  return asphaltAt(m, x + 1, y) == value || asphaltAt(m, x - 1, y) == value ||
         asphaltAt(m, x, y + 1) == value || asphaltAt(m, x, y - 1) == value;
}

// A storm drain every so often along the gutter: 6-px grates on a 40-px rhythm.
bool drainAt(int x, int y) {
  return (x + y) % 40 < 6;
}

// Paving slabs in a 16-px grid, kerb stones along the road, a dark gutter on the road side.
Slice paveRoad(const Mask& m) {
  Slice s(kSize, kSize);
  for (int y = 0; y < kSize; ++y) {
    for (int x = 0; x < kSize; ++x) {
      Rgba c;
      if (m[y][x]) {
        const uint32_t n = noise(x, y, 11) % 23;
        const bool gutter = touches(m, x, y, false);
        c = gutter && drainAt(x, y) ? ((x + y) % 2 ? kRoad.grate : kRoad.gutter)
            : gutter                ? kRoad.gutter
            : n == 0                ? kRoad.asphaltLight
            : n < 3                 ? kRoad.asphaltDark
                                    : kRoad.asphalt;
      } else if (touches(m, x, y, true)) {
        c = kRoad.kerb;
      } else {
        const bool joint = x % 16 == 0 || y % 16 == 0;
        const bool darkSlab = noise(x / 16, y / 16, 12) % 3 == 0;
        c = joint ? kRoad.joint : darkSlab ? kRoad.pavingDark : kRoad.paving;
      }
      s.at(x, y) = c.packed();
    }
  }
  return s;
}

void put(Slice& s, int x, int y, Rgba c) {
  if (s.contains(x, y)) s.at(x, y) = c.packed();
}

// Lane markings at `across` pixels from the road's left kerb line and `along` pixels down its
// length. The road has one lane each way and traffic keeps 34 px either side of the centre line
// (x = 46 and 114 across a straight piece), so the lanes themselves stay unpainted: a white edge
// line inside each kerb and the double yellow centre line (dashed where turning across it is
// allowed). The edge line is left out on a side where a branch joins.
std::optional<Rgba> laneMarking(double across, double along, bool solidCentre, bool leftEdge = true,
                                bool rightEdge = true) {
  const int a = static_cast<int>(std::floor(across));
  const bool dash = static_cast<int>(std::floor(along)) % 32 < 16;
  if ((a == 19 || a == 20) && leftEdge) return kRoad.white;
  if ((a == 139 || a == 140) && rightEdge) return kRoad.white;
  if ((a == 76 || a == 77 || a == 82 || a == 83) && (solidCentre || dash)) return kRoad.yellow;
  return std::nullopt;
}

// Turns canonical coordinates of the north arm ((a, b): a across from its west kerb, b inward from
// the north edge) into the pixel of the given arm. Inbound lanes of every arm are a < 80.
std::pair<int, int> armPixel(int arm, int a, int b) {
  switch (arm) {
    case N:
      return {a, b};
    case E:
      return {kSize - 1 - b, a};
    case S:
      return {kSize - 1 - a, kSize - 1 - b};
    default:
      return {b, kSize - 1 - a};
  }
}

// Zebra crossing across the arm's mouth and a stop line before the junction on the inbound lanes.
void paintArmCrossing(Slice& s, int arm) {
  for (int a = kSidewalk; a < kSize - kSidewalk; ++a) {
    if ((a - kSidewalk) / 5 % 2 == 0) {
      for (int b = 2; b < kSidewalk - 2; ++b) {
        const auto [x, y] = armPixel(arm, a, b);
        put(s, x, y, kRoad.white);
      }
    }
    if (a >= 21 && a < 76) {
      for (int b = kSidewalk + 3; b < kSidewalk + 5; ++b) {
        const auto [x, y] = armPixel(arm, a, b);
        put(s, x, y, kRoad.white);
      }
    }
  }
}

void paintStraightMarkings(Slice& s) {
  for (int y = 0; y < kSize; ++y) {
    for (int x = 0; x < kSize; ++x) {
      if (auto c = laneMarking(x, y, true)) put(s, x, y, *c);
    }
  }
}

// A round iron cover with a lighter rim, the kind set into a lane.
void paintManhole(Slice& s, int cx, int cy) {
  fillCircle(s, kRoad.ironRim, cx, cy, 5);
  fillCircle(s, kRoad.iron, cx, cy, 4);
  for (int dx = -3; dx <= 3; dx += 2) fillPix(s, kRoad.ironRim, cx + dx, cy - 2, 1, 4);
}

Slice roadStraight() {
  Slice s = paveRoad(junctionMask(N | S));
  paintStraightMarkings(s);
  paintManhole(s, 34, 118);
  return s;
}

Slice roadTurn() {
  Slice s = paveRoad(turnMask());
  for (int y = 0; y < kSize; ++y) {
    for (int x = 0; x < kSize; ++x) {
      const double r = turnRadius(x, y);
      const double along = r * std::atan2(y + 0.5, kSize - x - 0.5);
      if (auto c = laneMarking(kSize - r, along, true)) put(s, x, y, *c);
    }
  }
  return s;
}

// The through road runs east-west; the branch leaves to the south.
Slice roadTee() {
  Slice s = paveRoad(junctionMask(E | S | W));
  // Through-road markings stop at the crossings of the east and west arms; the southern edge line
  // gives way to the branch.
  for (int y = 0; y < kSize; ++y) {
    for (int x = kSidewalk; x < kSize - kSidewalk; ++x) {
      if (auto c = laneMarking(kSize - 1 - y, x, false, false, true)) put(s, x, y, *c);
    }
  }
  for (int arm : {E, S, W}) paintArmCrossing(s, arm);
  return s;
}

Slice roadCross() {
  Slice s = paveRoad(junctionMask(N | E | S | W));
  for (int arm : {N, E, S, W}) paintArmCrossing(s, arm);
  return s;
}

Slice roadEnd() {
  const Mask m = endMask();
  Slice s = paveRoad(m);
  for (int y = 0; y < kSize; ++y) {
    for (int x = 0; x < kSize; ++x) {
      const double d = std::hypot(x + 0.5 - kMid, y + 0.5 - kBulbY);
      if (d < kIslandR - 1) {
        put(s, x, y, noise(x, y, 13) % 4 == 0 ? kRoad.islandLight : kRoad.island);
      } else if (y < kBulbY - kBulbR + 8) {
        if (auto c = laneMarking(x, y, true)) put(s, x, y, *c);
      }
    }
  }
  return s;
}

// ---- rails ----

// One track of a rail piece: a straight through the middle of the cell, or a quarter circle of
// radius 80 round a corner of the cell joining the two sides at that corner.
struct Track {
  enum Kind { NorthSouth, EastWest, Arc } kind;
  double cornerX = 0, cornerY = 0;  // the centre of an arc
};

// The distance across the track from one ballast edge (its centre line at 80) and along it, at a
// point of the piece.
std::pair<double, double> trackFrame(const Track& t, double x, double y) {
  switch (t.kind) {
    case Track::NorthSouth:
      return {x, y};
    case Track::EastWest:
      return {y, x};
    case Track::Arc:
      break;
  }
  const double dx = x - t.cornerX, dy = y - t.cornerY;
  const double r = std::hypot(dx, dy);
  return {kSize - r, r * std::atan2(std::abs(dy), std::abs(dx))};
}

// The distance from a point (in the piece's pixels, anywhere) to the part of the track's centre
// line that lies inside the piece.
double centreLineDistance(const Track& t, double x, double y) {
  const auto beyond = [](double v) { return std::max({0.0, -v, v - kSize}); };
  switch (t.kind) {
    case Track::NorthSouth:
      return std::hypot(x - kMid, beyond(y));
    case Track::EastWest:
      return std::hypot(y - kMid, beyond(x));
    case Track::Arc:
      break;
  }
  const double sx = kMid > t.cornerX ? 1 : -1, sy = kMid > t.cornerY ? 1 : -1;
  const double dx = x - t.cornerX, dy = y - t.cornerY;
  if (dx * sx >= 0 && dy * sy >= 0) return std::abs(std::hypot(dx, dy) - kMid);
  return std::min(std::hypot(dx - sx * kMid, dy), std::hypot(dx, dy - sy * kMid));
}

std::vector<Track> tracksOf(std::string_view id) {
  if (id == "rail-straight") return {{Track::NorthSouth}};
  if (id == "rail-turn") return {{Track::Arc, kSize, 0}};
  if (id == "rail-tee")
    return {{Track::Arc, kSize, kSize}, {Track::Arc, 0, kSize}, {Track::EastWest}};
  if (id == "rail-cross") return {{Track::NorthSouth}, {Track::EastWest}};
  return {};
}

constexpr double kBallastHalf = kRailBedHalfWidth, kSleeperHalf = 21, kRailInner = 12.5,
                 kRailOuter = 14.5;

// Paints ballast under every track, then sleepers, then the rails, so crossings read as one piece.
Slice paintRails(const std::vector<Track>& tracks) {
  Slice s(kSize, kSize);
  for (int pass = 0; pass < 3; ++pass) {
    for (const Track& track : tracks) {
      for (int y = 0; y < kSize; ++y) {
        for (int x = 0; x < kSize; ++x) {
          const auto [across, along] = trackFrame(track, x + 0.5, y + 0.5);
          const double d = std::abs(across - kMid);
          if (pass == 0 && d < kBallastHalf) {
            const uint32_t n = noise(x, y, 21) % 7;
            const bool rim = d > kBallastHalf - 3;
            put(s, x, y,
                rim || n == 0 ? kRail.ballastDark
                : n == 1      ? kRail.ballastLight
                              : kRail.ballast);
          } else if (pass == 1 && d < kSleeperHalf) {
            const int phase = static_cast<int>(std::floor(along)) % 13;
            if (phase < 6) put(s, x, y, phase == 5 ? kRail.sleeperDark : kRail.sleeper);
          } else if (pass == 2 && d >= kRailInner && d < kRailOuter + 1) {
            // Inner pixel catches the light; outer is the web; one base pixel on the outside.
            put(s, x, y,
                d < kRailInner + 1 ? kRail.railTop
                : d < kRailOuter   ? kRail.railSide
                                   : kRail.railBase);
          }
        }
      }
    }
  }
  return s;
}

// The buffer stop at the end of a track: two rail stubs and a striped beam with buffers facing
// the incoming train (north, -y). The track runs along y, as on a straight piece at angle 0.
std::vector<Slice> railEndStop() {
  VoxelBuilder vb(32, 16, 12);
  const Rgba steel = hexRgb("#6c737a"), steelDark = hexRgb("#4a4f55"), red = hexRgb("#c8332b"),
             white = hexRgb("#ece8df"), buffer = hexRgb("#2e3135"), sleeper = kRail.sleeper;
  vb.box(2, 29, 11, 14, 0, 0, sleeper);
  for (int rx : {3, 28}) {
    vb.box(rx - 1, rx, 0, 15, 0, 1, steel);
    // Struts climbing from the rail to the beam.
    for (int z = 2; z <= 7; ++z) vb.box(rx - 1, rx, 2 + z, 3 + z, z, z, steelDark);
    vb.box(rx - 1, rx, 3, 5, 2, 8, steel);
  }
  const Paint stripes = Paint::Fn(
      [&](int x, int, int) -> std::optional<Rgba> { return (x / 4) % 2 == 0 ? red : white; });
  vb.box(0, 31, 4, 6, 7, 10, stripes);
  for (int bx : {6, 25}) vb.box(bx - 2, bx + 1, 1, 3, 7, 10, buffer);
  return vb.toSlices();
}

ModelRecipe groundRecipe(std::string id, std::string name, std::function<Slice()> paint) {
  ModelMetadata meta;
  meta.radius = 0;
  meta.collision = false;
  meta.category = "ground";
  return {id, meta, [id, name, paint] {
            auto stack = makeStack(id, name, "ground", {paint()});
            stack->isRoad = id.starts_with("road-");
            return std::shared_ptr<const StackData>(std::move(stack));
          }};
}

}  // namespace

std::optional<double> railTrackDistance(std::string_view pieceId, double x, double y) {
  const std::vector<Track> tracks = tracksOf(pieceId);
  if (tracks.empty()) return std::nullopt;
  double nearest = std::numeric_limits<double>::infinity();
  for (const Track& t : tracks) nearest = std::min(nearest, centreLineDistance(t, x, y));
  return nearest;
}

void addGroundModels(RecipeList& out) {
  out.push_back(groundRecipe("road-straight", "Rua reta", roadStraight));
  out.push_back(groundRecipe("road-turn", "Curva", roadTurn));
  out.push_back(groundRecipe("road-tee", "Entroncamento", roadTee));
  out.push_back(groundRecipe("road-cross", "Cruzamento", roadCross));
  out.push_back(groundRecipe("road-end", "Rua sem saída", roadEnd));
  for (auto [id, name] :
       {std::pair{"rail-straight", "Trilho reto"}, std::pair{"rail-turn", "Trilho em curva"},
        std::pair{"rail-tee", "Desvio de trilho"},
        std::pair{"rail-cross", "Cruzamento de trilhos"}}) {
    out.push_back(groundRecipe(id, name, [id] { return paintRails(tracksOf(id)); }));
  }

  ModelMetadata stopMeta;
  stopMeta.radius = 3.5;
  stopMeta.collision = true;
  stopMeta.category = "props";
  out.push_back({"rail-end", stopMeta, [] {
                   return makeStack("rail-end", "Para-choque de trilho", "props", railEndStop());
                 }});
}

}  // namespace tw::models
