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
#include "game/models/toolkit.h"
#include "game/models/variants.h"
#include "game/models/voxel_builder.h"

namespace tw::models {
namespace {

constexpr int kSize = 64;
constexpr int kLayers = 44;
constexpr double kCliff = 26;  // depth of the cliff band from the open side

using HeightMap = std::array<std::array<int, kSize>, kSize>;

struct RockPalette {
  std::array<Rgba, 4> strata = {hexRgb("#8d7862"), hexRgb("#7a6653"), hexRgb("#9a866f"),
                                hexRgb("#6d5a49")};
  Rgba crack = hexRgb("#574737"), soil = hexRgb("#6b5236");
  Rgba grass = hexRgb("#5c9a3b"), grassDark = hexRgb("#4c8532"), grassLight = hexRgb("#72b04a");
  Rgba path = hexRgb("#a68a62"), pathDark = hexRgb("#8f7552");
};
const RockPalette kRock;

uint32_t noise(int x, int y, int salt) {
  return spatialHash(x, y, salt) >> 5;
}

// Ragged edges: a per-column offset of up to +-2 px that varies smoothly along both axes.
double jag(int x, int y) {
  return static_cast<double>(noise(x / 3, y / 3, 401) % 5) - 2.0;
}

// Height of a cliff at distance d from the open side: a steep foot, a grassy ledge halfway up,
// and the top at full height.
int cliffHeight(double d) {
  if (d >= kCliff) return kLayers;
  const double t = std::clamp(d / kCliff, 0.0, 1.0);
  double h = kLayers * std::pow(t, 0.55);
  if (h > 19 && h < 27) h = 22;  // the ledge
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
    const double t = std::clamp(1.0 - r / 31.0, 0.0, 1.0);
    return std::clamp(static_cast<int>(std::lround(kLayers * std::pow(t, 0.8))), 0, kLayers);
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

Rgba grassAt(int x, int y, int z) {
  const uint32_t n = noise(x, y, 402 + z) % 11;
  return n == 0 ? kRock.grassLight : n < 3 ? kRock.grassDark : kRock.grass;
}

Rgba rockAt(int x, int y, int z) {
  // Strata four layers thick that wander by a layer across the block.
  const int wobble = static_cast<int>(noise(x / 7, y / 7, 403) % 2);
  Rgba c = kRock.strata[((z + wobble) / 4) % kRock.strata.size()];
  if (noise(x, y, 404 + z) % 13 == 0) c = kRock.crack;
  return c;
}

std::vector<Slice> buildMountain(const HeightMap& h, bool path = false) {
  VoxelBuilder vb(kSize, kSize, kLayers);
  for (int y = 0; y < kSize; ++y) {
    for (int x = 0; x < kSize; ++x) {
      const int top = h[y][x];
      const bool grassy = level(h, x, y);
      // A rim column (level but beside a drop) shows a line of soil under its turf.
      const int turf = grassy ? (besideDrop(h, x, y) ? 3 : 2) : 0;
      for (int z = 0; z < top; ++z) {
        Rgba c;
        if (z >= top - turf) {
          const bool onPath = path && x >= 26 && x < 38;
          c = onPath ? (noise(x, y, 405) % 5 == 0 ? kRock.pathDark : kRock.path)
              : z == top - turf && turf == 3 ? kRock.soil
                                             : grassAt(x, y, z);
        } else {
          c = rockAt(x, y, z);
        }
        vb.set(x, y, z, shadeRgb(c, faceLight(h, x, y, z)));
      }
    }
  }
  return vb.toSlices();
}

ModelRecipe mountainRecipe(std::string id, std::string name, std::function<HeightMap()> heights,
                           bool path = false) {
  world::ModelMetadata meta;
  meta.radius = 32;
  meta.collision = true;
  meta.category = "mountain";
  return {id, meta, [id, name, heights, path] {
            return std::shared_ptr<const StackData>(
                makeStack(id, name, "mountain", buildMountain(heights(), path)));
          }};
}

}  // namespace

void addMountainModels(RecipeList& out) {
  out.push_back(mountainRecipe("mountain-plateau", "Planalto", plateauHeights));
  out.push_back(mountainRecipe("mountain-wall-straight", "Encosta", wallHeights));
  out.push_back(mountainRecipe("mountain-wall-corner", "Encosta de canto", cornerHeights));
  out.push_back(mountainRecipe("mountain-wall-inner", "Canto interno", innerHeights));
  out.push_back(mountainRecipe("mountain-peak", "Pico", peakHeights));
  out.push_back(mountainRecipe("mountain-ramp", "Rampa", rampHeights, true));
}

}  // namespace tw::models
