// Trees, palms, bushes and grass tufts. Foliage is built from lumpy voxel blobs lit from above and
// from the north-east, like every lit model. Tree canopies start above layer 22, so a person
// (24 layers, shoulders at 22) walks under them.
#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>
#include <stdexcept>
#include <string>

#include "common/js_math.h"
#include "game/models/beehives.h"
#include "game/models/catalog.h"
#include "game/models/noise.h"
#include "game/models/toolkit.h"
#include "game/models/variants.h"
#include "game/models/voxel_builder.h"

namespace tw::models {
namespace {

constexpr int kCanopyFloor = 23;  // lowest layer any tree canopy may use

// Five tones of a leaf colour, darkest first.
using Tones = std::array<Rgba, 5>;

const Tones kOakLeaves = {hexRgb("#2c5628"), hexRgb("#3a6e31"), hexRgb("#4a863a"),
                          hexRgb("#63a244"), hexRgb("#86bf58")};
const Tones kIpeBlossom = {hexRgb("#7d2a66"), hexRgb("#a63b84"), hexRgb("#c95399"),
                           hexRgb("#e37bb5"), hexRgb("#f5acd3")};
const Tones kCypressLeaves = {hexRgb("#1d3d26"), hexRgb("#264d2e"), hexRgb("#305f36"),
                              hexRgb("#3f7541"), hexRgb("#578c4c")};
const Tones kPalmLeaves = {hexRgb("#2f6b2e"), hexRgb("#3b8236"), hexRgb("#4b9a3f"),
                           hexRgb("#69b24c"), hexRgb("#a0c95a")};
const Tones kBushLeaves = {hexRgb("#2e5a2a"), hexRgb("#3c7034"), hexRgb("#4d873e"),
                           hexRgb("#67a24b"), hexRgb("#8abd5e")};
const Tones kBark = {hexRgb("#3b2a1e"), hexRgb("#4d3726"), hexRgb("#5f4530"), hexRgb("#74573d"),
                     hexRgb("#8a6a4b")};
const Tones kPalmTrunk = {hexRgb("#6e5638"), hexRgb("#857050"), hexRgb("#9c8663"),
                          hexRgb("#b29d78"), hexRgb("#c8b48d")};

uint32_t noise(int x, int y, int z, int salt) {
  return hashNoise(x + 131 * salt, y, z);
}

// Picks a tone from a light value in [0, 1] with a little dither so bands do not show.
Rgba tone(const Tones& t, double light, int x, int y, int z, int salt) {
  const double dither = (static_cast<double>(noise(x, y, z, salt) % 100) / 100.0 - 0.5) * 0.3;
  const int i = std::clamp(static_cast<int>(std::floor((light + dither) * t.size())), 0,
                           static_cast<int>(t.size()) - 1);
  return t[i];
}

struct Blob {
  double x, y, z;     // centre
  double rx, ry, rz;  // radii
};

// A lumpy ellipsoid of leaves. Light comes from above and from the north-east (+x, -y); the
// underside and the south-west are darkest. Voxels below `floorZ` are left out.
void foliage(VoxelBuilder& vb, const Blob& b, const Tones& tones, int salt,
             int floorZ = kCanopyFloor) {
  for (int z = std::max(floorZ, static_cast<int>(b.z - b.rz)); z <= b.z + b.rz; ++z) {
    for (int y = static_cast<int>(b.y - b.ry); y <= b.y + b.ry; ++y) {
      for (int x = static_cast<int>(b.x - b.rx); x <= b.x + b.rx; ++x) {
        const double nx = (x + 0.5 - b.x) / b.rx, ny = (y + 0.5 - b.y) / b.ry,
                     nz = (z + 0.5 - b.z) / b.rz;
        const double d = nx * nx + ny * ny + nz * nz;
        const double rough = static_cast<double>(noise(x, y, z, salt) % 100) / 100.0;
        if (d > 1.05 - 0.3 * rough) continue;
        const double light = 0.5 + 0.35 * nz + 0.15 * nx - 0.15 * ny;
        vb.set(x, y, z, tone(tones, light, x, y, z, salt + 1));
      }
    }
  }
}

// A round limb from one point to another, radius shrinking from r0 to r1.
void limb(VoxelBuilder& vb, double x0, double y0, double z0, double x1, double y1, double z1,
          double r0, double r1, const Tones& bark) {
  const double len = std::hypot(x1 - x0, y1 - y0, z1 - z0);
  const int steps = std::max(1, static_cast<int>(std::ceil(len * 2)));
  for (int i = 0; i <= steps; ++i) {
    const double t = static_cast<double>(i) / steps;
    const double cx = x0 + (x1 - x0) * t, cy = y0 + (y1 - y0) * t, cz = z0 + (z1 - z0) * t;
    const double r = r0 + (r1 - r0) * t;
    const int ri = static_cast<int>(std::ceil(r));
    for (int dy = -ri; dy <= ri; ++dy) {
      for (int dx = -ri; dx <= ri; ++dx) {
        if (dx * dx + dy * dy > r * r + 0.5) continue;
        const int x = static_cast<int>(std::floor(cx)) + dx,
                  y = static_cast<int>(std::floor(cy)) + dy;
        const int z = static_cast<int>(std::floor(cz));
        // Bark furrows run up the trunk; the lit side faces north-east.
        const double light =
            0.45 + 0.25 * (dx - dy) / (ri + 1.0) - (noise(x, y, 0, 7) % 4 == 0 ? 0.3 : 0);
        vb.set(x, y, z, tone(bark, light, x, y, z, 8));
      }
    }
  }
}

// Roots spreading from the foot of a trunk.
void roots(VoxelBuilder& vb, double cx, double cy, double r, const Tones& bark) {
  for (int i = 0; i < 5; ++i) {
    const double a = i * 2 * std::numbers::pi / 5 + 0.4;
    limb(vb, cx, cy, 2, cx + std::cos(a) * r, cy + std::sin(a) * r, 0, 2.2, 1, bark);
  }
}

std::shared_ptr<StackData> natureStack(const std::string& id, const std::string& name,
                                       const VoxelBuilder& vb) {
  return makeStack(id, name, "nature", vb.toSlices());
}

// ---- broad-leaved trees ----

VoxelBuilder grandOak() {
  VoxelBuilder vb(64, 64, 58);
  const double cx = 32, cy = 32;
  roots(vb, cx, cy, 9, kBark);
  limb(vb, cx, cy, 0, cx, cy, 34, 4.5, 3, kBark);
  const std::array<Blob, 6> crown = {{{32, 32, 46, 19, 19, 10},
                                      {18, 26, 39, 12, 11, 8},
                                      {46, 24, 40, 12, 11, 8},
                                      {22, 45, 38, 12, 11, 8},
                                      {45, 43, 37, 12, 12, 8},
                                      {33, 30, 53, 11, 11, 5}}};
  for (const Blob& b : crown) limb(vb, cx, cy, 24, b.x, b.y, b.z - 4, 2.5, 1.2, kBark);
  for (size_t i = 0; i < crown.size(); ++i)
    foliage(vb, crown[i], kOakLeaves, 11 + static_cast<int>(i));
  return vb;
}

// A pink-flowering tree with a wide, flat crown and a few green leaves among the blossom.
VoxelBuilder floweringIpe() {
  VoxelBuilder vb(56, 56, 50);
  const double cx = 28, cy = 28;
  roots(vb, cx, cy, 6, kBark);
  limb(vb, cx, cy, 0, cx + 1, cy - 1, 30, 3, 2, kBark);
  const std::array<Blob, 5> crown = {{{28, 27, 40, 17, 16, 7},
                                      {16, 22, 35, 10, 9, 6},
                                      {40, 22, 36, 10, 9, 6},
                                      {20, 38, 34, 10, 9, 6},
                                      {38, 37, 35, 10, 10, 6}}};
  for (const Blob& b : crown) limb(vb, cx, cy, 22, b.x, b.y, b.z - 3, 2, 1, kBark);
  for (size_t i = 0; i < crown.size(); ++i) {
    foliage(vb, crown[i], kIpeBlossom, 21 + static_cast<int>(i));
    foliage(vb,
            {crown[i].x + 2, crown[i].y + 2, crown[i].z - 2, crown[i].rx * 0.5, crown[i].ry * 0.5,
             crown[i].rz * 0.6},
            kOakLeaves, 26 + static_cast<int>(i));
  }
  return vb;
}

// A tall column of dark foliage on a bare trunk.
VoxelBuilder cypress() {
  VoxelBuilder vb(24, 24, 60);
  limb(vb, 12, 12, 0, 12, 12, 30, 2, 1.5, kBark);
  for (int z = kCanopyFloor; z < 60; ++z) {
    // Full low down, tapering to a spire.
    const double t = (z - kCanopyFloor) / (60.0 - kCanopyFloor);
    const double r = 9.5 * std::pow(1 - t, 0.6) * std::min(1.0, 0.55 + 3 * t);
    foliage(vb, {12, 12, static_cast<double>(z), std::max(1.0, r), std::max(1.0, r), 1.2},
            kCypressLeaves, 31 + z % 3);
  }
  return vb;
}

// ---- beehives ----

// A hanging comb: a rounded bell of wax bands, a dark entrance on the south side.
void beehive(VoxelBuilder& vb, double cx, double cy, int z0, int z1) {
  const Rgba wax = hexRgb("#d7a33b"), waxLight = hexRgb("#ecc063"), band = hexRgb("#8a5d22"),
             hole = hexRgb("#241a10");
  for (int z = z0; z <= z1; ++z) {
    const double t = static_cast<double>(z - z0) / std::max(1, z1 - z0);
    const double r = 1.5 + 3.5 * std::sin(std::min(1.0, t * 1.2) * std::numbers::pi * 0.9);
    const int ri = static_cast<int>(std::ceil(r));
    for (int dy = -ri; dy <= ri; ++dy) {
      for (int dx = -ri; dx <= ri; ++dx) {
        if (dx * dx + dy * dy > r * r + 0.3) continue;
        const Rgba c = (z - z0) % 3 == 0 ? band : (dx > 0 && dy < 0) ? waxLight : wax;
        vb.set(cx + dx, cy + dy, z, c);
      }
    }
  }
  vb.set(cx, cy + 3, z0 + 2, hole);
  vb.set(cx + 1, cy + 3, z0 + 2, hole);
}

const BeehiveModel& hiveOf(std::string_view id) {
  for (const BeehiveModel& h : BEEHIVE_MODELS) {
    if (h.id == id) return h;
  }
  throw std::logic_error("no beehive " + std::string(id));
}

// The comb of a hive model, centred where the hive table puts it (its offset from the pivot, its
// layer).
void comb(VoxelBuilder& vb, const BeehiveModel& hive) {
  const double px = vb.width() / 2, py = vb.height() / 2;
  beehive(vb, px + hive.combX, py + hive.combZ, hive.combLayer - 4, hive.combLayer + 4);
}

// A broken, hollow trunk taller than a person, the comb bulging out of a split in its side.
VoxelBuilder beehiveTrunk() {
  const BeehiveModel& hive = hiveOf("wild-beehive-trunk");
  VoxelBuilder vb(28, 28, hive.height);
  roots(vb, 14, 14, 8, kBark);
  for (int z = 0; z < hive.height; ++z) {
    for (int y = 0; y < 28; ++y) {
      for (int x = 0; x < 28; ++x) {
        const double d = std::hypot(x + 0.5 - 14, y + 0.5 - 14);
        // The splintered rim, up to the hive's full height.
        const int top = hive.height - 7 + static_cast<int>(noise(x / 2, y / 2, 0, 51) % 7);
        if (d > 6.5 || z > top) continue;
        if (d < 4 && z > 6) continue;  // hollow
        const double light = 0.4 + 0.06 * (x - y) / 3.0 - (noise(x, y, 0, 52) % 4 == 0 ? 0.25 : 0);
        vb.set(x, y, z, d < 4.8 && z >= top - 1 ? kBark[4] : tone(kBark, light, x, y, z, 53));
      }
    }
  }
  comb(vb, hive);
  return vb;
}

// A broad tree with the comb hanging under a long low branch, out beyond the trunk.
VoxelBuilder beehiveTree() {
  const BeehiveModel& hive = hiveOf("wild-beehive-tree");
  VoxelBuilder vb(56, 56, hive.height);
  const double cx = 28, cy = 28;
  const double combX = cx + hive.combX, combY = cy + hive.combZ;
  roots(vb, cx, cy, 7, kBark);
  limb(vb, cx, cy, 0, cx, cy, 30, 3.5, 2.5, kBark);
  // The branch the comb hangs from, ending just above the comb.
  limb(vb, cx, cy, 22, combX, combY, hive.combLayer + 5, 2, 1.2, kBark);
  const std::array<Blob, 5> crown = {{{28, 28, 45, 16, 16, 9},
                                      {17, 22, 37, 10, 10, 7},
                                      {40, 22, 38, 11, 10, 7},
                                      {28, 41, 37, 11, 9, 7},
                                      {combX - 3, combY - 4, 35, 9, 8, 6}}};
  for (size_t i = 0; i < crown.size(); ++i)
    foliage(vb, crown[i], kOakLeaves, 41 + static_cast<int>(i));
  comb(vb, hive);
  return vb;
}

// ---- palms ----

struct Palm {
  double baseX, baseY;
  double crownX, crownY;
  int crownZ;
  double trunkR;
  int fronds;
  double frondLength;
  int salt;
};

// A ringed trunk bending toward its crown, drooping fronds of leaflets and a few coconuts.
void palm(VoxelBuilder& vb, const Palm& p, bool coconuts) {
  for (int z = 0; z <= p.crownZ; ++z) {
    const double t = static_cast<double>(z) / p.crownZ;
    const double bend = t * t;  // the trunk leans more the higher it gets
    const double cx = p.baseX + (p.crownX - p.baseX) * bend,
                 cy = p.baseY + (p.crownY - p.baseY) * bend;
    const double r = p.trunkR * (1.15 - 0.3 * t);
    const int ri = static_cast<int>(std::ceil(r));
    for (int dy = -ri; dy <= ri; ++dy) {
      for (int dx = -ri; dx <= ri; ++dx) {
        if (dx * dx + dy * dy > r * r + 0.5) continue;
        const double ring = z % 3 == 0 ? -0.25 : 0;
        vb.set(std::floor(cx) + dx, std::floor(cy) + dy, z,
               tone(kPalmTrunk, 0.5 + 0.2 * (dx - dy) / (ri + 1.0) + ring, dx, dy, z, p.salt));
      }
    }
  }
  js::Mulberry32 rng(static_cast<uint32_t>(p.salt * 7919 + 13));
  for (int f = 0; f < p.fronds; ++f) {
    const double a = f * 2 * std::numbers::pi / p.fronds + rng.next() * 0.5;
    const double len = p.frondLength * (0.8 + 0.3 * rng.next());
    const double ux = std::cos(a), uy = std::sin(a);
    const int samples = static_cast<int>(len * 2);
    for (int i = 0; i <= samples; ++i) {
      const double s = static_cast<double>(i) / samples;
      // Rises a little off the crown, then droops.
      const double z = p.crownZ + 2 + 3 * s - 11 * s * s;
      const double x = p.crownX + ux * len * s, y = p.crownY + uy * len * s;
      const double half = 3.4 * std::sin(std::min(1.0, s * 1.4) * std::numbers::pi * 0.8) + 0.5;
      for (double w = -half; w <= half; w += 0.5) {
        const bool midrib = std::abs(w) <= 0.5;
        // Leaflets on every other step along the frond, so it reads as a comb, not a blob.
        if (!midrib && i % 2 != 0) continue;
        const double light =
            midrib ? 0.7 - 0.3 * s : 0.55 - 0.3 * std::abs(w) / half - 0.2 * s + 0.12 * (ux - uy);
        const double px = x - uy * w, py = y + ux * w;
        const double pz = z - std::abs(w) * 0.6;  // leaflets hang from the midrib
        vb.set(px, py, pz,
               tone(kPalmLeaves, light, static_cast<int>(px), static_cast<int>(py),
                    static_cast<int>(pz), p.salt + 1));
      }
    }
  }
  if (coconuts) {
    const Rgba nut = hexRgb("#6b4a22"), nutLight = hexRgb("#8a6532");
    for (int i = 0; i < 3; ++i) {
      const double a = i * 2.1 + 0.5;
      const double nx = p.crownX + std::cos(a) * 2.2, ny = p.crownY + std::sin(a) * 2.2;
      for (int dz = -1; dz <= 0; ++dz) {
        vb.set(nx, ny, p.crownZ + dz - 1, dz == 0 ? nutLight : nut);
        vb.set(nx + 1, ny, p.crownZ + dz - 1, nut);
      }
    }
  }
}

VoxelBuilder coconutPalm() {
  VoxelBuilder vb(56, 56, 46);
  palm(vb, {22, 30, 31, 27, 36, 2.6, 9, 19, 61}, true);
  return vb;
}

VoxelBuilder tallPalm() {
  VoxelBuilder vb(48, 48, 64);
  palm(vb, {22, 25, 26, 23, 54, 2.2, 8, 17, 71}, false);
  return vb;
}

VoxelBuilder palmCluster() {
  VoxelBuilder vb(72, 72, 54);
  palm(vb, {36, 38, 42, 30, 45, 2.4, 8, 17, 81}, true);
  palm(vb, {32, 40, 20, 34, 38, 2.2, 7, 15, 82}, false);
  palm(vb, {37, 41, 41, 55, 34, 2.0, 7, 14, 83}, true);
  return vb;
}

// ---- ground cover ----

// Blades of grass from a seeded generator: each leans out from a base near the centre and
// lightens toward its tip; some variants carry pale seed heads.
VoxelBuilder grassTuft(int variant) {
  VoxelBuilder vb(16, 16, 7);
  const Tones blades = {hexRgb("#2f5e26"), hexRgb("#3f7a2f"), hexRgb("#55933a"), hexRgb("#72ad47"),
                        hexRgb("#9cc65c")};
  const Rgba seedHead = hexRgb("#d9cf8a");
  js::Mulberry32 rng(grassTuftSeed(variant));
  const int count = 16 + static_cast<int>(rng.next() * 8);
  for (int b = 0; b < count; ++b) {
    const double bx = 8 + (rng.next() - 0.5) * 6, by = 8 + (rng.next() - 0.5) * 6;
    const double a = rng.next() * 2 * std::numbers::pi;
    const double lean = 0.3 + rng.next() * 0.5;
    const int height = 3 + static_cast<int>(rng.next() * 4);
    const bool seeded = rng.next() < 0.15;
    for (int z = 0; z < height; ++z) {
      const double t = static_cast<double>(z) / height;
      const double x = bx + std::cos(a) * lean * z * t * 2, y = by + std::sin(a) * lean * z * t * 2;
      const Rgba c = seeded && z == height - 1 ? seedHead : blades[std::min(4, 1 + z * 4 / height)];
      vb.set(x, y, z, c);
    }
  }
  return vb;
}

// Three wild bushes: a round one, a broad two-lobed one, and one with red berries.
VoxelBuilder wildBush(int variant) {
  VoxelBuilder vb(26, 26, 14);
  const int salt = 91 + variant * 5;
  switch (variant) {
    case 0:
      foliage(vb, {13, 13, 5, 10, 10, 6}, kBushLeaves, salt, 0);
      foliage(vb, {15, 11, 9, 6, 6, 4}, kBushLeaves, salt + 1, 0);
      break;
    case 1:
      foliage(vb, {9, 14, 4, 7, 8, 5}, kOakLeaves, salt, 0);
      foliage(vb, {17, 12, 5, 8, 8, 6}, kOakLeaves, salt + 1, 0);
      break;
    default: {
      foliage(vb, {13, 13, 5, 9, 9, 6}, kBushLeaves, salt, 0);
      const Rgba berry = hexRgb("#c8323a"), berryLight = hexRgb("#ee6a5e");
      for (int i = 0; i < 14; ++i) {
        const double a = i * 2.4, r = 4 + (i % 3) * 2;
        const double x = 13 + std::cos(a) * r, y = 13 + std::sin(a) * r;
        // Sit each berry on the surface of the bush.
        for (int z = 13; z >= 0; --z) {
          if (vb.filled(static_cast<int>(js::round(x)), static_cast<int>(js::round(y)), z)) {
            vb.set(x, y, z, i % 2 ? berry : berryLight);
            break;
          }
        }
      }
    }
  }
  return vb;
}

ModelRecipe natureRecipe(std::string id, std::string name, VoxelBuilder (*build)(),
                         ModelMetadata meta = {}) {
  meta.category = "nature";
  return {id, meta, [id, name, build] {
            return std::shared_ptr<const StackData>(natureStack(id, name, build()));
          }};
}

// Collision radius of a tree or palm: the prop rule, a fifth of its size within 1.5 to 6.
ModelMetadata propMeta(int size) {
  ModelMetadata meta;
  meta.radius = std::max(1.5, std::min(6.0, size * 0.2));
  meta.collision = true;
  return meta;
}

ModelRecipe variantRecipe(std::string id, std::string name, int variant, VoxelBuilder (*build)(int),
                          ModelMetadata meta) {
  meta.category = "nature";
  return {id, meta, [id, name, variant, build] {
            auto stack = natureStack(id, name, build(variant));
            stack->variant = variant;
            return std::shared_ptr<const StackData>(std::move(stack));
          }};
}

void addVariants(RecipeList& out, const std::string& base, const std::string& name, int count,
                 VoxelBuilder (*build)(int), const ModelMetadata& meta) {
  out.push_back(variantRecipe(base, name, 0, build, meta));
  for (int v = 0; v < count; ++v) {
    out.push_back(variantRecipe(base + "-v" + std::to_string(v), name, v, build, meta));
  }
}

}  // namespace

void addNatureModels(RecipeList& out) {
  ModelMetadata tuftMeta;
  tuftMeta.radius = 0;
  tuftMeta.collision = false;
  addVariants(out, "grass-tuft", "Tufo de grama", GRASS_TUFT_VARIANTS, grassTuft, tuftMeta);
  ModelMetadata bushMeta;
  bushMeta.radius = 2;
  bushMeta.collision = false;
  addVariants(out, "wild-bush", "Arbusto", WILD_BUSH_VARIANTS, wildBush, bushMeta);

  out.push_back(natureRecipe("grand-oak-tree", "Carvalho", grandOak, propMeta(64)));
  out.push_back(natureRecipe("flowering-ipe-tree", "Ipê florido", floweringIpe, propMeta(56)));
  out.push_back(natureRecipe("cypress-tree", "Cipreste", cypress, propMeta(24)));
  out.push_back(
      natureRecipe("wild-beehive-trunk", "Tronco com colmeia", beehiveTrunk, propMeta(28)));
  out.push_back(natureRecipe("wild-beehive-tree", "Árvore com colmeia", beehiveTree, propMeta(56)));
  out.push_back(natureRecipe("beach-coconut-palm", "Coqueiro", coconutPalm, propMeta(56)));
  out.push_back(natureRecipe("beach-palm-tree-tall", "Palmeira alta", tallPalm, propMeta(48)));
  out.push_back(
      natureRecipe("beach-palm-cluster", "Grupo de palmeiras", palmCluster, propMeta(72)));
}

}  // namespace tw::models
