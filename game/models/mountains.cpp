// Mountain blocks: 64 x 64 pixels by 44 layers on the 64-px mountain grid. Each piece is a height
// field: full height where the neighbouring blocks continue, a terraced cliff down to the open
// side. At angle 0 a wall faces south, a corner faces south and east, an inner corner dips at the
// south-east corner and a ramp climbs from the south edge to the north edge; the autotiler turns
// them counter-clockwise from there.
#include <algorithm>
#include <array>
#include <cmath>
#include <functional>

#include "game/models/catalog.h"
#include "game/models/noise.h"
#include "game/models/toolkit.h"
#include "game/models/voxel_builder.h"

namespace tw::models {
namespace {

constexpr int kSize = 64;
constexpr int kLayers = 44;
constexpr double kCliff = 16;  // depth of the cliff band from the open side

using HeightMap = std::array<std::array<int, kSize>, kSize>;

struct RockPalette {
  std::array<Rgba, 4> strata = {hexRgb("#8d7862"), hexRgb("#7a6653"), hexRgb("#9a866f"),
                                hexRgb("#6d5a49")};
  Rgba crack = hexRgb("#574737"), soil = hexRgb("#6b5236");
  Rgba grass = hexRgb("#4f7d36"), grassDark = hexRgb("#44702f"), grassLight = hexRgb("#5f8f3f");
  Rgba path = hexRgb("#a68a62"), pathDark = hexRgb("#8f7552");
};
const RockPalette kRock;

uint32_t noise(int x, int y, int salt) {
  return hashNoise(x, y, salt);
}

// Smooth value noise in [0, 1): hashed corners of a `cell`-sized grid, blended bilinearly.
double smoothNoise(double x, double y, int cell, int salt) {
  const double gx = x / cell, gy = y / cell;
  const int x0 = static_cast<int>(std::floor(gx)), y0 = static_cast<int>(std::floor(gy));
  const double fx = gx - x0, fy = gy - y0;
  const auto corner = [&](int cx, int cy) { return (noise(cx, cy, salt) % 1000) / 1000.0; };
  const double top = corner(x0, y0) * (1 - fx) + corner(x0 + 1, y0) * fx;
  const double bottom = corner(x0, y0 + 1) * (1 - fx) + corner(x0 + 1, y0 + 1) * fx;
  return top * (1 - fy) + bottom * fy;
}

// Ragged but continuous edges: up to +-2.5 px, varying over about 7 px.
double jag(int x, int y) {
  return (smoothNoise(x, y, 7, 401) - 0.5) * 5;
}

// Height of a cliff at distance d from the open side: a rocky foot, a grassy ledge at layer 22,
// an upper face and the top at full height.
int cliffHeight(double d) {
  constexpr double kFoot = 5, kLedge = 11, kUpper = 16;
  double h;
  if (d < kFoot) {
    h = 3 + 19 * std::pow(std::max(0.0, d) / kFoot, 0.7);
  } else if (d < kLedge) {
    h = 22;
  } else if (d < kUpper) {
    h = 22 + 22 * std::pow((d - kLedge) / (kUpper - kLedge), 0.7);
  } else {
    h = kLayers;
  }
  return std::clamp(static_cast<int>(std::lround(h)), 2, kLayers);
}

HeightMap heightsFrom(const std::function<int(double px, double py, int x, int y)>& height) {
  HeightMap h{};
  for (int y = 0; y < kSize; ++y) {
    for (int x = 0; x < kSize; ++x) h[y][x] = height(x + 0.5, y + 0.5, x, y);
  }
  return h;
}

HeightMap plateauHeights() {
  return heightsFrom([](double, double, int, int) { return kLayers; });
}

HeightMap wallHeights() {
  return heightsFrom(
      [](double, double py, int x, int y) { return cliffHeight(kSize - py + jag(x, y)); });
}

// Open to the south and the east; the cliff rounds the outer corner.
HeightMap cornerHeights() {
  return heightsFrom([](double px, double py, int x, int y) {
    const double ds = kSize - py, de = kSize - px;
    const double d = ds < kCliff && de < kCliff ? kCliff - std::hypot(kCliff - ds, kCliff - de)
                                                : std::min(ds, de);
    return cliffHeight(d + jag(x, y));
  });
}

// Full height except a rounded notch at the south-east corner.
HeightMap innerHeights() {
  return heightsFrom([](double px, double py, int x, int y) {
    return cliffHeight(std::hypot(kSize - px, kSize - py) + jag(x, y));
  });
}

HeightMap peakHeights() {
  return heightsFrom([](double px, double py, int x, int y) {
    const double r = std::hypot(px - kSize / 2.0, py - kSize / 2.0) + 1.5 * jag(x, y);
    const double t = std::clamp(1.0 - r / 30.0, 0.0, 1.0);
    return std::clamp(static_cast<int>(std::lround(kLayers * std::pow(t, 1.25))), 0, kLayers);
  });
}

// A slope at most one layer per pixel climbing from the south edge to full height at the north,
// with a raised rocky rim on both sides.
constexpr int kRampRim = 5;
HeightMap rampHeights() {
  return heightsFrom([](double, double py, int x, int) {
    const int slope = std::clamp(static_cast<int>(std::lround((kSize - py) * 0.75)), 1, kLayers);
    const bool rim = x < kRampRim || x >= kSize - kRampRim;
    return rim ? std::min(kLayers, slope + 3) : slope;
  });
}

int heightAt(const HeightMap& h, int x, int y) {
  if (x < 0 || y < 0 || x >= kSize || y >= kSize) return -1;
  return h[y][x];
}

// Rock face exposure toward the light (north-east) brightens, away from it darkens.
double faceLight(const HeightMap& h, int x, int y, int z) {
  const auto open = [&](int nx, int ny) {
    const int n = heightAt(h, nx, ny);
    return n >= 0 && n <= z;
  };
  double k = 1.0;
  if (open(x + 1, y)) k *= 1.08;
  if (open(x - 1, y)) k *= 0.84;
  if (open(x, y + 1)) k *= 0.9;
  if (open(x, y - 1)) k *= 1.05;
  return k;
}

// Grass holds where the ground is nearly level: no neighbour differs by more than two layers.
bool level(const HeightMap& h, int x, int y) {
  const int c = h[y][x];
  for (auto [dx, dy] : {std::pair{1, 0}, {-1, 0}, {0, 1}, {0, -1}}) {
    const int n = heightAt(h, x + dx, y + dy);
    if (n >= 0 && std::abs(n - c) > 2) return false;
  }
  return true;
}

bool besideDrop(const HeightMap& h, int x, int y) {
  for (auto [dx, dy] : {std::pair{1, 0}, {-1, 0}, {0, 1}, {0, -1}}) {
    const int n = heightAt(h, x + dx, y + dy);
    if (n >= 0 && n < h[y][x]) return true;
  }
  return false;
}

// Grass in soft patches with a few bright blades.
Rgba grassAt(int x, int y) {
  if (noise(x, y, 402) % 23 == 0) return kRock.grassLight;
  const double patch = smoothNoise(x, y, 6, 406);
  return patch < 0.35 ? kRock.grassDark : patch > 0.7 ? kRock.grassLight : kRock.grass;
}

// Light on the ground itself from its slope: faces turned north-east brighter.
double slopeLight(const HeightMap& h, int x, int y) {
  const auto at = [&](int nx, int ny) {
    const int v = heightAt(h, nx, ny);
    return v < 0 ? h[y][x] : v;
  };
  const double east = at(x - 1, y) - at(x + 1, y), north = at(x, y + 1) - at(x, y - 1);
  return std::clamp(1.0 + 0.035 * (east + north), 0.8, 1.15);
}

Rgba rockAt(int x, int y, int z) {
  // Strata four layers thick that wander by a layer across the block.
  const int wobble = static_cast<int>(noise(x / 7, y / 7, 403) % 2);
  Rgba c = kRock.strata[((z + wobble) / 4) % kRock.strata.size()];
  if (noise(x, y, 404 + z) % 29 == 0) c = kRock.crack;
  return c;
}

struct Finish {
  bool path = false;             // a dirt track up the middle (the ramp)
  int grassBelow = kLayers + 1;  // turf only on ground lower than this (bare rock peaks)
};

std::vector<Slice> buildMountain(const HeightMap& h, const Finish& finish) {
  VoxelBuilder vb(kSize, kSize, kLayers);
  for (int y = 0; y < kSize; ++y) {
    for (int x = 0; x < kSize; ++x) {
      const int top = h[y][x];
      const bool grassy = top < finish.grassBelow && level(h, x, y);
      // A rim column (level but beside a drop) shows a line of soil under its turf.
      const int turf = grassy ? (besideDrop(h, x, y) ? 3 : 2) : 0;
      for (int z = 0; z < top; ++z) {
        Rgba c;
        if (z >= top - turf) {
          const bool onPath = finish.path && x >= 26 && x < 38;
          c = onPath ? (noise(x, y, 405) % 5 == 0 ? kRock.pathDark : kRock.path)
              : z == top - turf && turf == 3 ? kRock.soil
                                             : grassAt(x, y);
        } else {
          c = rockAt(x, y, z);
        }
        const double k = z >= top - 3 ? slopeLight(h, x, y) : 1.0;
        vb.set(x, y, z, shadeRgb(c, k * faceLight(h, x, y, z)));
      }
    }
  }
  return vb.toSlices();
}

ModelRecipe mountainRecipe(std::string id, std::string name, std::function<HeightMap()> heights,
                           Finish finish = {}) {
  ModelMetadata meta;
  meta.radius = 32;
  meta.collision = true;
  meta.category = "mountain";
  return {id, meta, [id, name, heights, finish] {
            return std::shared_ptr<const StackData>(
                makeStack(id, name, "mountain", buildMountain(heights(), finish)));
          }};
}

}  // namespace

void addMountainModels(RecipeList& out) {
  out.push_back(mountainRecipe("mountain-plateau", "Planalto", plateauHeights));
  out.push_back(mountainRecipe("mountain-wall-straight", "Encosta", wallHeights));
  out.push_back(mountainRecipe("mountain-wall-corner", "Encosta de canto", cornerHeights));
  out.push_back(mountainRecipe("mountain-wall-inner", "Canto interno", innerHeights));
  out.push_back(mountainRecipe("mountain-peak", "Pico", peakHeights, {.grassBelow = 12}));
  out.push_back(mountainRecipe("mountain-ramp", "Rampa", rampHeights, {.path = true}));
}

}  // namespace tw::models
