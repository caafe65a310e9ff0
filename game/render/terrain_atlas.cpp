/*
 * Paints the ground textures from position hashes and wrapping noise with fixed seeds, so a
 * rebuild gives the same pixels. The large atlases start from a noise-shaded base, and grass and
 * sand then get small details stamped over it in a fixed order, later writes replacing earlier
 * ones. Noise, waves and stamps all wrap at the image edge, which keeps repeated copies free of
 * seams. TerrainAtlases::get() runs the painters once, with the rock atlas ahead of the tile
 * images because the rock tile is cut from it.
 */
#include "game/render/terrain_atlas.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "game/render/terrain_noise.h"

namespace tw::render {

// The early return for a clear source also keeps outA above zero in the division. Example: white
// at alpha 15 over an opaque channel of 33 gives 15 + 33 × 240 / 255, about 46. The channel order
// does not matter as long as both pixels share it.
uint32_t over(uint32_t dst, uint32_t src) {
  const uint32_t sa = src >> 24;
  if (sa == 255) return src;
  if (sa == 0) return dst;
  const uint32_t da = dst >> 24;
  const double a = sa / 255.0, b = da / 255.0 * (1 - a), outA = a + b;
  uint32_t out = static_cast<uint32_t>(std::lround(outA * 255)) << 24;
  for (int shift = 0; shift < 24; shift += 8) {
    const double c = (((src >> shift) & 0xFF) * a + ((dst >> shift) & 0xFF) * b) / outA;
    out |= static_cast<uint32_t>(std::lround(c)) << shift;
  }
  return out;
}

namespace {

using models::Slice;

// Writes that wrap at the atlas edge, so stamps near it continue on the other side.
void put(Slice& img, int x, int y, uint32_t colour) {
  // Replaces the pixel, alpha included, without blending. In a 256-pixel image x = -1 lands in
  // column 255.
  img.at(positiveMod(x, img.width), positiveMod(y, img.height)) = colour;
}

// Expects h in [0, 1), as terrainHash returns, and so gives 0 to 255.
int atlasCoord(double h) {
  return static_cast<int>(std::floor(h * kAtlasPx));
}

// ---- living grass ----

Slice grassAtlas() {
  // Three layers go down in order: the shaded base, single blades, then clumps and flowers.
  // Swapping them would bury the later details.
  Slice img(kAtlasPx, kAtlasPx);
  static constexpr uint32_t kBase[] = {0x6aa838, 0x74b23c, 0x7ebb41, 0x88c547, 0x92ce4c};
  for (int y = 0; y < kAtlasPx; ++y) {
    for (int x = 0; x < kAtlasPx; ++x) {
      // The weights add up to 1, so n stays between 0 and 1. Noise gathers around the middle, so
      // the range is stretched before it is cut into five tones: n = 0.5 gives 2.4 and tone 2,
      // below about 0.31 is tone 0 and from about 0.71 is tone 4.
      const double n = 0.3 * terrainNoise(x, y, 64, 3) + 0.45 * terrainNoise(x, y, 32, 1) +
                       0.25 * terrainNoise(x, y, 16, 2);
      img.at(x, y) = px(kBase[std::clamp(static_cast<int>(std::floor((n - 0.18) * 7.5)), 0, 4)]);
    }
  }
  // Runs as a pass of its own because a blade in row 0 puts its tip in row 255, which a single
  // pass would later cover with base colour.
  for (int y = 0; y < kAtlasPx; ++y) {
    for (int x = 0; x < kAtlasPx; ++x) {
      const double h = terrainHash(x, y, 7);
      if (h < 0.075) {
        // Repeats the base noise so that a tip is brighter where the ground under it is light.
        const double n = 0.3 * terrainNoise(x, y, 64, 3) + 0.45 * terrainNoise(x, y, 32, 1) +
                         0.25 * terrainNoise(x, y, 16, 2);
        put(img, x, y, px(0x5a9631));
        put(img, x, y - 1, px(n > 0.55 ? 0xc3ea52 : 0xa6db42));
      } else if (h < 0.11) {
        put(img, x, y, px(0x68a737));
      } else if (h < 0.13) {
        put(img, x, y, px(0x5f9e33));
      }
    }
  }
  // Dark pixels under the clump go first, then the side blades and the taller middle one. Each
  // third clump gets an extra blade on the right.
  for (int i = 0; i < 88; ++i) {
    const int x = atlasCoord(terrainHash(i, 1, 11)), y = atlasCoord(terrainHash(i, 2, 11));
    for (int dx = -1; dx <= 1; ++dx) put(img, x + dx, y + 1, px(0x4f7f36));
    for (int side : {-1, 1}) {
      put(img, x + side, y, px(0x5a9631));
      put(img, x + side, y - 1, px(0xa6db42));
    }
    put(img, x, y, px(0x68a737));
    put(img, x, y - 1, px(0x68a737));
    put(img, x, y - 2, px(0xc3ea52));
    if (i % 3 == 0) {
      put(img, x + 2, y, px(0x5a9631));
      put(img, x + 2, y - 1, px(0xa6db42));
    }
  }
  int flowers = 0;
  // Spots with low noise are rejected, so flowers gather in patches instead of spreading evenly.
  // The loop ends at 100 flowers or after 1600 tries, whichever comes first.
  for (int i = 0; i < 1600 && flowers < 100; ++i) {
    const int x = atlasCoord(terrainHash(i, 5, 13)), y = atlasCoord(terrainHash(i, 6, 13));
    if (terrainNoise(x, y, 16, 9) < 0.58) continue;
    ++flowers;
    put(img, x, y + 2, px(0x4d8a2c));
    // One hash picks the kind: half the flowers are daisies, three in ten buttercups and the rest
    // clover.
    const double kind = terrainHash(i, 7, 13);
    if (kind < 0.5) {  // daisy
      put(img, x - 1, y, px(0xffffff));
      put(img, x, y - 1, px(0xffffff));
      put(img, x + 1, y, px(0xe2e8f0));
      put(img, x, y + 1, px(0xe2e8f0));
      put(img, x, y, px(0xfacc15));
    } else if (kind < 0.8) {  // buttercup
      put(img, x, y, px(0xfde047));
      put(img, x + 1, y, px(0xfde047));
      put(img, x, y - 1, px(0xf59e0b));
    } else {  // clover blossom
      put(img, x, y, px(0xc084fc));
      put(img, x - 1, y, px(0xc084fc));
      put(img, x, y - 1, px(0x9333ea));
    }
  }
  return img;
}

// ---- sand ----

struct Grain {
  // The probability is the share of pixels this grain takes; shares in a list are added up, so
  // their sum should stay below 1.
  uint32_t colour;
  double probability;
};

// The seed stands for a range, since sandBase uses seed to seed + 4 and seed + 9; two styles need
// seeds far enough apart not to share noise. The wind is in radians, spacing and warp in pixels.
// crestAt and troughAt are sine levels, both given as positive numbers, and a higher calm leaves
// fewer ripples.
struct SandStyle {
  int seed;
  uint32_t base[5];
  uint32_t crest, trough;
  double crestAt, troughAt;
  double wind, spacing, warp, calm;
  std::vector<Grain> grains;
};

// Colours a pixel in layers, each overriding the last: noise tone, ripple crest or trough, then a
// loose grain.
Slice sandBase(const SandStyle& s) {
  Slice img(kAtlasPx, kAtlasPx);
  const double cw = std::cos(s.wind), sw = std::sin(s.wind);
  for (int y = 0; y < kAtlasPx; ++y) {
    for (int x = 0; x < kAtlasPx; ++x) {
      const double n = 0.35 * terrainNoise(x, y, 64, s.seed) +
                       0.45 * terrainNoise(x, y, 32, s.seed + 1) +
                       0.2 * terrainNoise(x, y, 16, s.seed + 2);
      uint32_t c = s.base[std::clamp(static_cast<int>(std::floor((n - 0.2) * 5 * 1.6)), 0, 4)];
      // Distance along the wind, bent by up to half of warp either way so the ripple lines waver.
      // The pattern only joins at the edges if 256 pixels along x and along y both hold whole
      // waves, which the callers' angle and spacing must provide.
      const double u = x * cw + y * sw + (terrainNoise(x, y, 32, s.seed + 3) - 0.5) * s.warp;
      const double r = std::sin(2 * std::numbers::pi * u / s.spacing);
      if (terrainNoise(x, y, 64, s.seed + 4) > s.calm) {
        if (r > s.crestAt) c = s.crest;
        if (r < -s.troughAt) c = s.trough;
      }
      const double h = terrainHash(x, y, s.seed + 9);
      // One hash is tested against a running sum. For the dune, below 0.05 picks the first grain,
      // below 0.085 the second, below 0.095 the third, and above that the pixel keeps its colour.
      double acc = 0;
      for (const Grain& g : s.grains) {
        acc += g.probability;
        if (h < acc) {
          c = g.colour;
          break;
        }
      }
      img.at(x, y) = px(c);
    }
  }
  return img;
}

// Decoration i of a group: position from hashes (i, k, seed) and (i, k + 1, seed), kind from
// (i, 3, seed).
template <class Stamp>
void scatter(int count, int seed, int positionKey, Stamp&& stamp) {
  // The kind always uses key 3, so a positionKey of 2 or 3 would tie it to a coordinate. Groups
  // with different seeds land independently.
  for (int i = 0; i < count; ++i) {
    const int x = atlasCoord(terrainHash(i, positionKey, seed));
    const int y = atlasCoord(terrainHash(i, positionKey + 1, seed));
    stamp(i, x, y, terrainHash(i, 3, seed));
  }
}

// With this wind and spacing the ripple phase is (2x + y) × 12 / 256 waves, so 24 whole waves
// cross the atlas along x and 12 along y, and the edges meet. Changing the angle or the 60 alone
// can break that.
Slice duneAtlas() {
  const SandStyle style{21,
                        {0xd29f52, 0xd9a85b, 0xe0b064, 0xe6b86d, 0xecc178},
                        0xf0cc86,
                        0xc99448,
                        0.9,
                        0.93,
                        std::atan2(1, 2),
                        std::hypot(1, 2) * 256 / 60,
                        14,
                        0.42,
                        {{0xefcd82, 0.05}, {0xcf9c50, 0.035}, {0xb5843f, 0.01}}};
  Slice img = sandBase(style);
  static constexpr uint32_t kStones[] = {0xdfdacd, 0xb8b09f, 0x6e6558, 0x473f34};
  // The darker pixel at the lower right goes first so the stone covers any overlap; a kind above
  // 0.7 makes the stone two pixels wide.
  scatter(70, 31, 1, [&](int, int x, int y, double kind) {
    put(img, x + 1, y + 1, px(0xb78640));
    put(img, x, y, px(kStones[static_cast<int>(kind * 4) % 4]));
    if (kind > 0.7) put(img, x + 1, y, px(kStones[static_cast<int>(kind * 4) % 4]));
  });
  static constexpr uint32_t kDryGrass[] = {0x8a7a3c, 0xa8964c, 0xc6b262, 0xe3cf7a};
  scatter(26, 37, 4, [&](int, int x, int y, double kind) {
    // The kind is below 1, so tone is 0 to 2 and tone + 1 stays inside the four colours.
    const int tone = static_cast<int>(kind * 3);
    put(img, x, y, px(kDryGrass[tone]));
    put(img, x - 1, y - 1, px(kDryGrass[tone + 1]));
    put(img, x + 1, y - 1, px(kDryGrass[std::min(3, tone + 1)]));
  });
  scatter(12, 41, 6, [&](int, int x, int y, double kind) {
    const int dy = kind < 0.5 ? 0 : 1;
    put(img, x - 1, y, px(0x6b4a2a));
    put(img, x, y, px(0x6b4a2a));
    put(img, x + 1, y + dy, px(0x6b4a2a));
  });
  return img;
}

// The ripple phase here is (3x + y) × 5 / 256 waves: 15 whole waves along x and 5 along y. Higher
// sine levels and a higher calm than the dune's make the ripples thinner and rarer.
Slice beachAtlas() {
  const SandStyle style{57,
                        {0xeac579, 0xefcb80, 0xf3cf85, 0xf6d690, 0xf9de9f},
                        0xf9e2ae,
                        0xe8c077,
                        0.94,
                        0.96,
                        std::atan2(1, 3),
                        std::hypot(1, 3) * 256 / 50,
                        18,
                        0.58,
                        {{0xfff4d6, 0.012}, {0xfae3ad, 0.05}, {0xe2b769, 0.03}, {0xd2a45c, 0.006}}};
  Slice img = sandBase(style);
  static constexpr uint32_t kShells[] = {0xfdf6e3, 0xfbcfe8, 0xf472b6, 0xd97706,
                                         0xe2e8f0, 0x67e8f9, 0x0891b2};
  scatter(58, 61, 1, [&](int, int x, int y, double kind) {
    put(img, x, y + 1, px(0xd1a257));
    put(img, x, y, px(kShells[static_cast<int>(kind * 7) % 7]));
    if (kind < 0.3) put(img, x + 1, y, px(kShells[static_cast<int>(kind * 7) % 7]));
  });
  scatter(7, 67, 4, [&](int, int x, int y, double) {
    // Five pixels around the centre form the shape, and the lighter centre goes on last.
    for (auto [dx, dy] : {std::pair{-1, 0}, {1, 0}, {0, -1}, {-1, 1}, {1, 1}}) {
      put(img, x + dx, y + dy, px(0xf97316));
    }
    put(img, x, y, px(0xfdba74));
  });
  scatter(34, 71, 6, [&](int i, int x, int y, double) {
    put(img, x, y - 1, px(0xfae3ad));
    put(img, x, y, px(0xa87a3a));
    if (i % 3 == 0) {
      put(img, x + 2, y + 1, px(0xe2b769));
      put(img, x + 3, y - 1, px(0xe2b769));
      put(img, x + 4, y + 1, px(0xe2b769));
    }
  });
  return img;
}

// ---- rock ----

Slice rockAtlas() {
  // Tones are cut from noise at two scales, then cracks, bright specks and green patches override
  // them in that order, so green hides the other two.
  Slice img(kAtlasPx, kAtlasPx);
  static constexpr uint32_t kTones[] = {0x222832, 0x3d4653, 0x525d6c, 0x606c7d, 0x727f92, 0x8896a9};
  for (int y = 0; y < kAtlasPx; ++y) {
    for (int x = 0; x < kAtlasPx; ++x) {
      const double n = 0.5 * terrainNoise(x, y, 32, 81) + 0.5 * terrainNoise(x, y, 8, 82);
      uint32_t c = kTones[std::clamp(static_cast<int>(std::floor((n - 0.15) * 8)), 0, 5)];
      // Cracks where two noises cross; highlights on their upper lip.
      const double crack = std::abs(terrainNoise(x, y, 16, 83) - terrainNoise(x, y, 16, 84));
      if (crack < 0.02) c = 0x222832;
      // Picks about 2 in 100 pixels by position alone, whether or not a crack runs there.
      if (terrainHash(x, y, 85) < 0.02) c = 0xc2d1e4;
      if (terrainNoise(x, y, 32, 86) > 0.75) c = terrainHash(x, y, 87) < 0.5 ? 0x35662c : 0x1e3d19;
      img.at(x, y) = px(c);
    }
  }
  return img;
}

// ---- water ----

Slice waterAtlas(int v) {
  Slice img(kAtlasPx, kAtlasPx);
  // Moves all seeds by 100 per variant, so the three images share no noise and do not repeat each
  // other when layered.
  const int k = 100 * v;
  static constexpr uint32_t kTones[] = {0x245683, 0x2a5f8f, 0x2f6696, 0x336c9d, 0x3874a6, 0x3e7cae};
  for (int y = 0; y < kAtlasPx; ++y) {
    for (int x = 0; x < kAtlasPx; ++x) {
      const double n = 0.45 * terrainNoise(x, y, 64, 5 + k) + 0.35 * terrainNoise(x, y, 32, 6 + k) +
                       0.2 * terrainNoise(x, y, 16, 7 + k);
      uint32_t c = kTones[std::clamp(static_cast<int>(std::floor((n - 0.2) * 6 * 1.6)), 0, 5)];
      // Four whole waves along x plus a noise offset, both wrapping at 256, bend the bands below
      // by up to 3 pixels.
      const double wob =
          std::sin(2 * std::numbers::pi * 4 * x / 256 + 4 * terrainNoise(x, y, 32, 8 + k));
      // Twenty bands fit in 256 rows, one every 12.8 pixels. Only the extremes of the sine are
      // coloured, and only where s is high, so the lines come out thin and broken.
      const double band = std::sin(2 * std::numbers::pi * 20 * (y + 3 * wob) / 256);
      const double s = terrainNoise(x, y, 32, 9 + k);
      if (band > 0.94 && s > 0.45) c = 0x2b5d8a;
      if (band < -0.95 && s > 0.6) c = 0x3f7cb0;
      // The two noises are nearly equal along narrow curves, which draws fine lines on the lighter
      // water.
      if (std::abs(terrainNoise(x, y, 16, 10 + k) - terrainNoise(x, y, 16, 11 + k)) < 0.007 &&
          n > 0.55) {
        c = 0x3b78aa;
      }
      img.at(x, y) = px(c);
    }
  }
  return img;
}

// Both waves advance by whole turns as t goes from 0 to 1, so the last frame leads back into the
// first. The factors of x and y are whole numbers too, and the noise is given period P, so a frame
// also tiles with itself.
Slice waterFrame(int frame) {
  constexpr int P = kWaterFramePx;
  Slice img(P, P);
  const double t = static_cast<double>(frame) / WATER_FRAMES;
  const double tau = 2 * std::numbers::pi;
  for (int y = 0; y < P; ++y) {
    for (int x = 0; x < P; ++x) {
      const double warp = tau * terrainNoise(x, y, 32, 21, P);
      // Per frame, the crests of a move 1 pixel down (128 / 8 / 16) and those of b about 2.7
      // pixels up. The warp does not depend on t, so the bends stay in place while the waves pass
      // through.
      const double a = std::sin(tau * ((x + 8.0 * y) / P - t) + 0.25 * warp);
      const double b = std::sin(tau * ((-2.0 * x + 6.0 * y) / P + 2 * t) + 0.2 * warp);
      const double n23 = terrainNoise(x, y, 8, 23, P);
      if (a > 0.93 && n23 > 0.56) {
        const bool foam = a > 0.985 && n23 > 0.72 && terrainNoise(x, y, 32, 22, P) > 0.6;
        img.at(x, y) = foam ? px(0xcfe9fb, 180) : px(0x5b9fd2, 180);
      } else if (b > 0.95 && terrainNoise(x, y, 8, 24, P) > 0.64) {
        img.at(x, y) = px(0x7cb8e4, 130);
      }
    }
  }
  // Each glint keeps its place and has its own start in the cycle. A frame advances the phase by
  // 0.0625, a little more than the 0.06 window, so the white cross lasts one frame at most and is
  // usually followed by one dimmer frame.
  for (int i = 0; i < 70; ++i) {
    const int x = static_cast<int>(terrainHash(i, 1, 33) * P);
    const int y = static_cast<int>(terrainHash(i, 2, 33) * P);
    const double phase = std::fmod(t + terrainHash(i, 3, 33), 1.0);
    if (phase < 0.06) {
      put(img, x, y, px(0xffffff));
      put(img, x - 1, y, px(0x67e8f9, 180));
      put(img, x + 1, y, px(0x67e8f9, 180));
    } else if (phase < 0.12) {
      put(img, x, y, px(0x67e8f9, 200));
    }
  }
  return img;
}

// ---- flat tiles ----

Slice flatTile(uint32_t base) {
  Slice img(kTilePx, kTilePx);
  std::fill(img.pixels.begin(), img.pixels.end(), px(base));
  return img;
}

// Blends with over(), so a faint colour tints the tile instead of replacing it. A corner belongs
// to two edges and is blended twice.
void outline(Slice& img, uint32_t colour) {
  for (int i = 0; i < kTilePx; ++i) {
    for (auto [x, y] : {std::pair{i, 0}, {i, kTilePx - 1}, {0, i}, {kTilePx - 1, i}}) {
      img.at(x, y) = over(img.at(x, y), colour);
    }
  }
}

// Unlike put, this does not wrap, so the rectangle must lie inside the image.
void block(Slice& img, int x0, int y0, int w, int h, uint32_t colour) {
  for (int y = y0; y < y0 + h; ++y) {
    for (int x = x0; x < x0 + w; ++x) img.at(x, y) = over(img.at(x, y), colour);
  }
}

std::array<Slice, world::kTileTypeCount> tileImages(const Slice& rock) {
  using namespace world;
  std::array<Slice, kTileTypeCount> t;
  t[VOID] = flatTile(0x070a10);
  t[ASPHALT] = flatTile(0x161c27);
  t[CONCRETE] = flatTile(0x212838);
  outline(t[CONCRETE], px(0xffffff, 15));
  block(t[CONCRETE], 1, 1, 2, 2, px(0x2c364c));
  block(t[CONCRETE], 13, 1, 2, 2, px(0x2c364c));
  t[NEON_GRID] = flatTile(0x0b1624);
  outline(t[NEON_GRID], px(0x00f0ff, 89));
  block(t[NEON_GRID], 7, 7, 2, 2, px(0x00f0ff, 153));
  t[GRASS] = flatTile(0x112e1f);
  block(t[GRASS], 3, 4, 3, 2, px(0x174730));
  block(t[GRASS], 10, 9, 3, 2, px(0x174730));
  t[WATER] = flatTile(0x336c9d);
  block(t[WATER], 2, 5, 4, 1, px(0x3e7cae));
  block(t[WATER], 9, 11, 4, 1, px(0x2a5f8f));
  t[LUSH_GRASS] = flatTile(0x7ebb41);
  block(t[LUSH_GRASS], 4, 6, 1, 2, px(0x5a9631));
  block(t[LUSH_GRASS], 11, 3, 1, 2, px(0xa6db42));
  t[SAND] = flatTile(0xe0b064);
  t[BEACH_SAND] = flatTile(0xf3cf85);
  t[ROCK] = Slice(kTilePx, kTilePx);
  // Copies the top left 16 × 16 pixels of the rock atlas, the block that atlasPixel shows for tile
  // (0, 0).
  for (int y = 0; y < kTilePx; ++y) {
    for (int x = 0; x < kTilePx; ++x) t[ROCK].at(x, y) = rock.at(x, y);
  }
  return t;
}

}  // namespace

// The first call paints everything and later calls return the same object. C++ runs the
// initialiser of a local static once even when several threads arrive together; the others wait
// for it to finish.
const TerrainAtlases& TerrainAtlases::get() {
  static const TerrainAtlases atlases = [] {
    TerrainAtlases a;
    a.grass = grassAtlas();
    a.dune = duneAtlas();
    a.beach = beachAtlas();
    a.rock = rockAtlas();
    for (int v = 0; v < 3; ++v) a.water[v] = waterAtlas(v);
    a.tiles = tileImages(a.rock);
    for (int f = 0; f < WATER_FRAMES; ++f) a.waterFrames[f] = waterFrame(f);
    return a;
  }();
  return atlases;
}

}  // namespace tw::render
