// Beach and pier: the three fairground rides (animated), the lifeguard posts, the kiosks and
// shacks, and the pier pieces (walkway, stairs, boat slip). None of them is walked into: they are
// painted voxel by voxel like the props, at the buildings' scale and palette.
#include <algorithm>
#include <cmath>
#include <numbers>

#include "game/models/buildings.h"
#include "game/models/props.h"

namespace tw::models::building {

void addStructure(RecipeList& out, Structure s) {
  ModelMetadata meta;
  meta.category = s.category;
  meta.collision = s.collision;
  meta.radius = 0.15 * std::max(s.width, s.height);
  out.push_back({s.id, meta, [s = std::move(s)] {
                   VoxelBuilder vb(s.width, s.height, s.layers);
                   s.paint(vb);
                   return std::shared_ptr<const StackData>(
                       makeStack(s.id, s.name, s.category, vb.toSlices()));
                 }});
}

void addAnimatedStructure(RecipeList& out, Structure s, int frames, std::string frameSet,
                          std::function<void(VoxelBuilder&, int frame)> frame) {
  ModelMetadata meta;
  meta.category = s.category;
  meta.collision = s.collision;
  meta.radius = 0.15 * std::max(s.width, s.height);
  out.push_back(
      {s.id, meta, [s = std::move(s), frames, set = std::move(frameSet), frame = std::move(frame)] {
         VoxelBuilder still(s.width, s.height, s.layers);
         s.paint(still);
         SlicePacker packer;
         std::vector<std::shared_ptr<const StackData>> poses;
         std::shared_ptr<StackData> base;
         for (int k = 0; k < frames; ++k) {
           VoxelBuilder vb = still;
           frame(vb, k);
           for (const Slice& slice : vb.toSlices()) packer.add(slice);
           auto pose = makeStack(s.id, s.name, s.category, {});
           pose->width = s.width;
           pose->height = s.height;
           pose->slices = packer.take();
           if (k == 0) base = std::make_shared<StackData>(*pose);
           poses.push_back(std::move(pose));
         }
         base->frameSets[set] = std::move(poses);
         return std::shared_ptr<const StackData>(std::move(base));
       }});
}

namespace {

using props::ball;
using props::cone;
using props::cylinder;
using props::grain;
using props::post;
using props::ring;
using props::stripes;

constexpr double kPi = std::numbers::pi;

// Empties an inclusive box.
void carve(VoxelBuilder& vb, int x0, int x1, int y0, int y1, int z0, int z1) {
  for (int z = z0; z <= z1; ++z) {
    for (int y = y0; y <= y1; ++y) {
      for (int x = x0; x <= x1; ++x) vb.clear(x, y, z);
    }
  }
}

const Rgba RED = props::RED, YELLOW = props::YELLOW, BLUE = props::BLUE, BLACK = props::BLACK,
           GOLD = hexRgb("#e2b33c"), TEAL = hexRgb("#2fa7a0"), CREAM = hexRgb("#f4ead2"),
           NAVY = hexRgb("#23395b"), PINK = hexRgb("#ee7fb0"), BULB = hexRgb("#fff2a8");
const Rgba PLANK = hexRgb("#a47a52"), PLANK_DARK = hexRgb("#7a5636"), PILE = hexRgb("#5e4a3a");

// Deck planks running across x, a darker seam every fourth.
Paint planks(Rgba a, Rgba seam, char across = 'x') {
  return Paint::Fn([=](int x, int y, int) -> std::optional<Rgba> {
    const int v = across == 'x' ? x : y;
    if (v % 4 == 3) return seam;
    return spatialHash(v / 4, across == 'x' ? y / 9 : x / 9, 0) % 5 == 0 ? shadeRgb(a, 0.92) : a;
  });
}

// Which of `n` equal sectors around (cx, cy) the point lies in, the sectors turned by `phase`.
int sectorOf(double x, double y, double cx, double cy, int n, double phase) {
  double a = std::atan2(y - cy, x - cx) - phase;
  a = std::fmod(a, 2 * kPi);
  if (a < 0) a += 2 * kPi;
  return static_cast<int>(a / (2 * kPi / n)) % n;
}

// ---- Ferris wheel: 12 gondolas in three colours on a double rim; 24 frames turn it by a quarter
// turn, after which the colours are back in place. ----
constexpr double kWheelX = 60, kWheelZ = 66, kWheelR = 50;

void ferrisStill(VoxelBuilder& vb) {
  const Rgba steel = hexRgb("#dfe4ea"), steelDark = hexRgb("#9aa3ad");
  vb.box(30, 89, 8, 41, 0, 2, grain(hexRgb("#8c8478"), 0.05));
  vb.box(32, 87, 10, 39, 3, 3, planks(PLANK, PLANK_DARK));
  // The boarding ramp and its rails, under the lowest gondola.
  vb.box(50, 70, 41, 49, 0, 1, grain(hexRgb("#8c8478"), 0.05));
  for (int x : {50, 70}) vb.box(x, x, 38, 49, 2, 9, steelDark);
  // Two A-frames carry the axle, braced halfway up.
  for (int y : {6, 42}) {
    vb.beamXZ(20, 0, kWheelX, kWheelZ, 1.3, y, y + 1, steel);
    vb.beamXZ(100, 0, kWheelX, kWheelZ, 1.3, y, y + 1, steel);
    vb.beamXZ(36, 26, 84, 26, 0.8, y, y + 1, steelDark);
    vb.box(17, 23, y - 1, y + 2, 0, 3, steelDark);
    vb.box(97, 103, y - 1, y + 2, 0, 3, steelDark);
  }
  vb.drumY(kWheelX, kWheelZ, 3.2, 5, 44, steelDark);
  vb.drumY(kWheelX, kWheelZ, 5.5, 15, 34, steel);
  // The ticket booth by the ramp.
  vb.box(78, 92, 42, 49, 0, 15, stripes(RED, CREAM, 3, 'x'));
  vb.box(80, 90, 49, 49, 7, 12, props::GLASS);
  vb.box(76, 94, 40, 49, 16, 17, RED);
}

void ferrisFrame(VoxelBuilder& vb, int k) {
  const double phase = k * (kPi / 2) / 24;
  const Rgba steel = hexRgb("#eef1f5"), truss = hexRgb("#b9c1ca");
  const Rgba cabins[] = {RED, YELLOW, TEAL};
  const int x0 = static_cast<int>(kWheelX - kWheelR - 2),
            x1 = static_cast<int>(kWheelX + kWheelR + 2);
  const int z0 = static_cast<int>(kWheelZ - kWheelR - 2),
            z1 = static_cast<int>(kWheelZ + kWheelR + 2);
  // The rims: an outer and an inner ring joined by struts, bulbs on the outer ring.
  for (int rimY : {16, 33}) {
    for (int z = z0; z <= z1; ++z) {
      for (int x = x0; x <= x1; ++x) {
        const double dx = x - kWheelX, dz = z - kWheelZ, d = std::hypot(dx, dz);
        if (d < kWheelR - 6.5 || d > kWheelR + 0.8) continue;
        const double a = std::atan2(dz, dx) - phase;
        const double along = std::remainder(a, 2 * kPi / 48) * d;  // px from the nearest strut
        if (d >= kWheelR - 0.8) {
          const bool bulb = std::abs(std::remainder(a, 2 * kPi / 96) * d) < 0.6;
          vb.set(x, rimY, z,
                 bulb ? ((sectorOf(x, z, kWheelX, kWheelZ, 96, phase) % 2) ? BULB : PINK) : steel);
        } else if (d <= kWheelR - 5.2 || std::abs(along) < 0.7) {
          vb.set(x, rimY, z, truss);
        }
      }
    }
    for (int i = 0; i < 12; ++i) {
      const double a = phase + i * kPi / 6;
      vb.beamXZ(kWheelX, kWheelZ, kWheelX + (kWheelR - 5) * std::cos(a),
                kWheelZ + (kWheelR - 5) * std::sin(a), 0.6, rimY, rimY, truss);
    }
  }
  // The gondolas hang level below their pins.
  for (int i = 0; i < 12; ++i) {
    const double a = phase + i * kPi / 6;
    const int px = static_cast<int>(std::lround(kWheelX + kWheelR * std::cos(a)));
    const int pz = static_cast<int>(std::lround(kWheelZ + kWheelR * std::sin(a)));
    const Rgba c = cabins[i % 3], dark = shadeRgb(c, 0.75);
    vb.box(px, px, 15, 34, pz, pz, steel);  // the pin through both rims
    vb.box(px, px, 24, 25, pz - 3, pz - 1, truss);
    vb.box(px - 4, px + 4, 19, 30, pz - 12, pz - 12, dark);  // floor
    vb.box(px - 4, px + 4, 19, 30, pz - 11, pz - 8, c);      // the tub
    carve(vb, px - 3, px + 3, 20, 29, pz - 10, pz - 8);
    vb.box(px - 2, px + 2, 21, 28, pz - 11, pz - 10, hexRgb("#5a4a40"));  // benches
    for (int cx : {px - 4, px + 4}) {
      for (int cy : {19, 30}) vb.box(cx, cx, cy, cy, pz - 7, pz - 4, truss);
    }
    vb.box(px - 5, px + 5, 18, 31, pz - 4, pz - 3, c);  // the canopy
    vb.box(px - 3, px + 3, 20, 29, pz - 2, pz - 2, dark);
  }
}

// ---- Carousel: two rings of eight horses rising and falling on golden poles under a striped
// tent; 24 frames turn it by an eighth, which brings every horse and stripe back in place. ----
constexpr double kCarC = 40;

void carouselStill(VoxelBuilder& vb) {
  cylinder(vb, kCarC, kCarC, 39, 0, 1, grain(hexRgb("#8c8478"), 0.04));
  cylinder(vb, kCarC, kCarC, 37, 2, 3, planks(hexRgb("#b98b5e"), hexRgb("#8d6640"), 'y'));
  ring(vb, kCarC, kCarC, 37, 2, 4, GOLD);
  // The centre drum: mirrors between gilded bands, with the organ front to the south.
  cylinder(vb, kCarC, kCarC, 7, 4, 36, Paint::Fn([](int x, int y, int z) -> std::optional<Rgba> {
             if (z < 7 || z > 33 || z % 9 == 0) return GOLD;
             const int s = sectorOf(x + 0.5, y + 0.5, kCarC, kCarC, 12, 0);
             return s % 2 ? hexRgb("#c9e3ee") : hexRgb("#8b2236");
           }));
  // The finial and its pennant on top of the tent.
  cylinder(vb, kCarC, kCarC, 1.5, 48, 52, GOLD);
  vb.box(41, 44, 40, 40, 52, 55, RED);
}

void horse(VoxelBuilder& vb, double cx, double cy, double facing, int base, Rgba coat,
           Rgba saddle) {
  const double c = std::cos(facing), s = std::sin(facing);
  for (int z = base; z <= base + 13; ++z) {
    for (int y = static_cast<int>(cy) - 9; y <= static_cast<int>(cy) + 9; ++y) {
      for (int x = static_cast<int>(cx) - 9; x <= static_cast<int>(cx) + 9; ++x) {
        const double dx = x + 0.5 - cx, dy = y + 0.5 - cy;
        const double t = dx * c + dy * s, r = -dx * s + dy * c;  // along and across the horse
        const int h = z - base;
        std::optional<Rgba> p;
        if (std::abs(t) <= 4 && std::abs(r) <= 1.5 && h >= 5 && h <= 8) p = coat;
        if (t > 3 && t <= 5.5 && std::abs(r) <= 1 && h >= 8 && h <= 11) p = coat;        // neck
        if (t > 4.5 && t <= 7.5 && std::abs(r) <= 1 && h >= 11 && h <= 12) p = coat;     // head
        if (t > 2.5 && t <= 4.5 && std::abs(r) <= 0.6 && h >= 12 && h <= 13) p = BLACK;  // mane
        if (std::abs(t) >= 2.5 && std::abs(t) <= 4 && std::abs(r) <= 1 && h >= 1 && h <= 4) {
          p = shadeRgb(coat, 0.85);
        }
        if (t >= -6.5 && t < -4 && std::abs(r) <= 0.6 && h >= 5 && h <= 7) p = BLACK;  // tail
        if (std::abs(t) <= 1.5 && std::abs(r) <= 1.6 && h == 9) p = saddle;
        if (p) vb.set(x, y, z, *p);
      }
    }
  }
}

void carouselFrame(VoxelBuilder& vb, int k) {
  const double phase = k * (kPi / 4) / 24;
  const int bob = static_cast<int>(std::lround(3 * std::sin(2 * kPi * k / 24)));
  struct Ring {
    double r, offset;
    int base;
    Rgba coat, saddle;
  };
  for (const Ring& ring : {Ring{30, 0, 10 + bob, hexRgb("#f6f3ea"), RED},
                           Ring{19, kPi / 8, 10 - bob, hexRgb("#9a6a42"), BLUE}}) {
    for (int i = 0; i < 8; ++i) {
      const double a = phase + ring.offset + i * kPi / 4;
      const double hx = kCarC + ring.r * std::cos(a), hy = kCarC + ring.r * std::sin(a);
      horse(vb, hx, hy, a + kPi / 2, ring.base, ring.coat, ring.saddle);
      vb.box(static_cast<int>(hx), static_cast<int>(hx), static_cast<int>(hy), static_cast<int>(hy),
             4, 35, GOLD);
    }
  }
  // The tent: a valance of scallops and bulbs, then the striped cone up to the finial.
  for (int z = 33; z <= 49; ++z) {
    const double r = z <= 37 ? 39 : 39 - (z - 37) * 3.1;
    if (r < 1) break;
    for (int y = 0; y < 80; ++y) {
      for (int x = 0; x < 80; ++x) {
        const double d = std::hypot(x + 0.5 - kCarC, y + 0.5 - kCarC);
        if (d > r + 0.5) continue;
        const int sec = sectorOf(x + 0.5, y + 0.5, kCarC, kCarC, 16, phase);
        if (z <= 37) {
          if (d < r - 1.5) continue;
          const int fine = sectorOf(x + 0.5, y + 0.5, kCarC, kCarC, 64, phase);
          if (z == 33 && fine % 4 != 1) continue;  // scallops
          vb.set(x, y, z, z == 36 && fine % 2 ? BULB : (sec % 2 ? RED : CREAM));
        } else {
          if (z < 48 && d < r - 2.5) continue;  // hollow, so the shade falls inside
          vb.set(x, y, z, sec % 2 ? RED : CREAM);
        }
      }
    }
  }
}

// ---- Viking ship: the longship swings 40 degrees either way under an A-frame; 24 frames are one
// full swing out and back. ----
constexpr double kPivotX = 50, kPivotZ = 56, kArm = 40;

void vikingStill(VoxelBuilder& vb) {
  const Rgba frame = hexRgb("#3c4a5c"), frameLight = hexRgb("#5d7088");
  vb.box(8, 91, 4, 55, 0, 1, grain(hexRgb("#8c8478"), 0.04));
  vb.box(20, 79, 16, 43, 2, 2, planks(PLANK, PLANK_DARK));
  for (int y : {3, 55}) {
    vb.beamXZ(12, 0, kPivotX, kPivotZ, 1.4, y, y + 1, frame);
    vb.beamXZ(88, 0, kPivotX, kPivotZ, 1.4, y, y + 1, frame);
    vb.beamXZ(28, 26, 72, 26, 0.8, y, y + 1, frameLight);
    vb.box(9, 15, y - 1, y + 2, 0, 3, frameLight);
    vb.box(85, 91, y - 1, y + 2, 0, 3, frameLight);
  }
  vb.drumY(kPivotX, kPivotZ, 2.5, 2, 57, frameLight);
  // The queue rail and the operator's box.
  for (int x = 20; x <= 80; x += 6) vb.box(x, x, 48, 48, 2, 10, STEEL);
  vb.box(20, 80, 48, 48, 10, 10, YELLOW);
  vb.box(84, 97, 44, 57, 0, 18, NAVY);
  vb.box(86, 95, 44, 44, 8, 14, props::GLASS);
}

void vikingFrame(VoxelBuilder& vb, int k) {
  const double swing = (40.0 * kPi / 180) * std::sin(2 * kPi * k / 24);
  const double c = std::cos(swing), s = std::sin(swing);
  const Rgba hull = hexRgb("#8a5a34"), hullDark = hexRgb("#5e3b22"), stripe = hexRgb("#c8402e");
  const Rgba shields[] = {RED, YELLOW, BLUE, hexRgb("#f0ece0")};
  // Every voxel of the swing's reach, turned back into the ship's frame: a along the ship,
  // b up from the keel, w across it.
  for (int z = 2; z < vb.layers(); ++z) {
    for (int x = 0; x < vb.width(); ++x) {
      const double dx = x + 0.5 - kPivotX, dz = z + 0.5 - kPivotZ;
      const double a = dx * c + dz * s, b = -dx * s + dz * c + kArm;
      if (b < 0 || b > 26 || std::abs(a) > 44) continue;
      for (int y = 16; y <= 43; ++y) {
        const double w = std::abs(y + 0.5 - 30);
        const double len = 31 + b * 0.45;  // the hull flares towards the gunwale
        const double half = std::min(11.0, 3 + b * 0.9) * (1 - std::pow(std::abs(a) / len, 4));
        std::optional<Rgba> p;
        if (b <= 11 && std::abs(a) <= len && w <= half) {
          const bool shell = w > half - 1.6 || b < 1.5;
          if (shell) {
            p = b >= 9 ? stripe : (static_cast<int>(b) % 3 == 0 ? hullDark : hull);
          } else if (static_cast<int>(b) == 5 && std::fmod(std::abs(a) + 100, 7) < 2) {
            p = hexRgb("#6b4a30");  // the benches
          } else if (b < 3) {
            p = hullDark;
          }
          // Round shields along both sides at the gunwale.
          if (shell && w > half - 1.6 && b >= 7 && b <= 10 && std::abs(a) < 24) {
            const int n = static_cast<int>(std::floor((a + 24) / 6));
            const double u = a + 24 - n * 6 - 3;
            if (u * u + (b - 8.5) * (b - 8.5) <= 2.6) p = shields[(n + (y > 30)) % 4];
          }
        }
        // Dragon head at the prow (+a) and a curled tail at the stern.
        const double end = std::abs(a) - len;
        if (end > -3 && end < 6 && b > 6 && b < 10 + (a > 0 ? 14 : 10) && w <= 1.5 &&
            std::abs(end - (b - 10) * 0.25) < 2.2) {
          p = a > 0 ? hexRgb("#2f7d4a") : hull;
        }
        if (a > 0 && end > 1 && end < 6 && b >= 22 && b <= 23 && w <= 2) p = hexRgb("#2f7d4a");
        if (a > 0 && end > 4 && end < 6 && b == 22 && w >= 1 && w <= 1.5) p = YELLOW;  // eyes
        if (p) vb.set(x, y, z, *p);
      }
    }
  }
  // The arms from the axle to both ends of the hull, just outside its sides.
  for (double along : {-18.0, 18.0}) {
    const double ex = kPivotX + along * c - (10 - kArm) * s;
    const double ez = kPivotZ + along * s + (10 - kArm) * c;
    for (int y : {16, 43}) vb.beamXZ(kPivotX, kPivotZ, ex, ez, 0.9, y, y, hexRgb("#5d7088"));
  }
  // A mast with a striped sail in the middle.
  for (double b = 10; b <= 30; b += 0.5) {
    vb.set(kPivotX - (b - kArm) * s, 29, kPivotZ + (b - kArm) * c, hexRgb("#6b4a30"));
    vb.set(kPivotX - (b - kArm) * s, 30, kPivotZ + (b - kArm) * c, hexRgb("#6b4a30"));
  }
  for (double b = 16; b <= 28; b += 0.5) {
    for (double a = -7; a <= 7; a += 0.5) {
      const Rgba sail = static_cast<int>(std::floor((a + 7) / 3.5)) % 2 ? RED : CREAM;
      vb.set(kPivotX + a * c - (b - kArm) * s, 31, kPivotZ + a * s + (b - kArm) * c, sail);
    }
  }
}

// ---- Lifeguard stations ----

void lifeguardArtDeco(VoxelBuilder& vb) {
  const Rgba wall = hexRgb("#f3efe4"), mint = hexRgb("#7fcfc0"), trim = hexRgb("#2f8f9a");
  vb.box(2, 69, 2, 53, 0, 3, grain(hexRgb("#d9cdb4"), 0.04));
  // A long low body with rounded (stepped) ends and speed lines, a stepped tower in the middle.
  for (int z = 4; z <= 34; ++z) {
    for (int y = 8; y <= 45; ++y) {
      for (int x = 6; x <= 65; ++x) {
        const double ex = x < 16   ? 16 - x
                          : x > 55 ? x - 55
                                   : 0,
                     ey = y < 18   ? 18 - y
                          : y > 35 ? y - 35
                                   : 0;
        if (ex * ex + ey * ey > 110) continue;
        const bool band = z == 14 || z == 16 || z == 26;
        vb.set(x, y, z, band ? trim : (z <= 7 ? mint : wall));
      }
    }
  }
  // Windows: a wide band of glass on the sea side (south), portholes on the ends.
  vb.box(18, 53, 45, 45, 18, 24, props::GLASS);
  vb.box(18, 53, 8, 8, 18, 24, props::GLASS);
  for (int y : {22, 31}) {
    for (int z = 18; z <= 24; ++z) {
      for (int yy = y - 3; yy <= y + 3; ++yy) {
        if ((yy - y) * (yy - y) + (z - 21) * (z - 21) <= 9) {
          vb.set(6, yy, z, props::GLASS);
          vb.set(65, yy, z, props::GLASS);
        }
      }
    }
  }
  vb.box(30, 41, 45, 46, 4, 16, FRAME);  // the door
  vb.box(31, 40, 46, 46, 5, 15, hexRgb("#3c6e8f"));
  vb.box(6, 65, 8, 45, 35, 36, trim);  // parapet and flat roof
  vb.box(8, 63, 10, 43, 35, 35, hexRgb("#d8d0c0"));
  carve(vb, 8, 63, 10, 43, 36, 36);
  // The stepped tower with the lookout.
  vb.box(26, 45, 18, 35, 37, 48, wall);
  vb.box(26, 45, 35, 35, 40, 46, props::GLASS);
  vb.box(28, 43, 20, 33, 49, 54, wall);
  vb.box(28, 43, 33, 33, 50, 53, props::GLASS);
  vb.box(26, 45, 18, 35, 49, 49, trim);
  vb.box(30, 41, 22, 31, 55, 57, mint);
  vb.box(25, 46, 36, 37, 42, 46, RED);  // "SALVA-VIDAS" board
  for (int x = 27; x <= 44; x += 2) vb.box(x, x, 37, 37, 43, 45, WHITE);
  post(vb, 35, 26, 58, 75, STEEL);  // the flag mast
  vb.box(36, 44, 26, 26, 69, 74, Paint::Fn([](int x, int, int z) -> std::optional<Rgba> {
           return (x + z) % 4 < 2 ? RED : YELLOW;
         }));
  // Rescue gear by the door: a red buoy ring and a board.
  ring(vb, 24, 47, 2.5, 10, 11, RED);
  vb.box(48, 50, 46, 47, 4, 22, YELLOW);
}

void lifeguardClassic(VoxelBuilder& vb) {
  const Rgba wood = hexRgb("#d8c8a8"), red = hexRgb("#c8382c");
  // Piles, a deck at layers 16-18 with a rail, a hut with a pitched red roof.
  for (int x : {6, 26, 46}) {
    for (int y : {6, 36}) post(vb, x, y, 0, 16, PILE, 2);
  }
  vb.beamXZ(6, 2, 26, 14, 0.6, 7, 7, PILE);
  vb.beamXZ(26, 2, 46, 14, 0.6, 37, 37, PILE);
  vb.box(2, 53, 2, 41, 16, 18, planks(PLANK, PLANK_DARK));
  for (int x = 2; x <= 53; x += 5) {
    vb.box(x, x, 2, 2, 19, 25, WHITE);
    vb.box(x, x, 41, 41, 19, 25, WHITE);
  }
  vb.box(2, 53, 2, 2, 25, 25, WHITE);
  vb.box(2, 53, 41, 41, 25, 25, WHITE);
  // The hut, red and white boards, windows all round.
  vb.box(10, 45, 8, 33, 19, 40, stripes(wood, shadeRgb(wood, 0.9), 2, 'z'));
  carve(vb, 12, 43, 10, 31, 19, 40);
  vb.box(10, 45, 8, 33, 19, 22, red);
  for (int x : {16, 34}) vb.box(x, x + 7, 8, 8, 27, 35, props::GLASS);
  for (int x : {16, 34}) vb.box(x, x + 7, 33, 33, 27, 35, props::GLASS);
  vb.box(45, 45, 14, 27, 27, 35, props::GLASS);
  vb.box(10, 10, 16, 24, 19, 36, hexRgb("#3c6e8f"));  // the door to the ramp
  vb.box(12, 43, 10, 31, 19, 19, planks(PLANK, PLANK_DARK));
  for (int k = 0; k < 12; ++k) vb.box(7, 52, 5 + k, 36 - k, 41 + k, 41 + k, k == 0 ? WHITE : red);
  // The ramp down to the sand on the south, through a gap in the rail; a cross and flags.
  carve(vb, 20, 27, 41, 41, 19, 25);
  for (int i = 0; i <= 17; ++i) {
    const int z = 17 - i;
    vb.box(20, 27, 42 + i, 42 + i, std::max(0, z - 2), z, i % 3 ? PLANK : PLANK_DARK);
    if (i % 4 == 0) {
      vb.box(20, 20, 42 + i, 42 + i, z + 1, z + 8, WHITE);
      vb.box(27, 27, 42 + i, 42 + i, z + 1, z + 8, WHITE);
    }
  }
  vb.box(20, 35, 33, 33, 23, 25, WHITE);
  vb.box(26, 29, 33, 33, 22, 26, red);
  post(vb, 50, 38, 19, 60, STEEL);
  vb.box(51, 58, 38, 38, 54, 59,
         Paint::Fn([](int, int, int z) -> std::optional<Rgba> { return z > 56 ? RED : YELLOW; }));
}

// ---- Beach lifeguard towers: a tall chair on splayed legs, a box with a roof, a ramp. ----
struct TowerStyle {
  Rgba box, trim, roof;
  bool rescue;
};

void lifeguardTower(VoxelBuilder& vb, const TowerStyle& st) {
  const Rgba leg = hexRgb("#e8e2d4");
  for (int x : {4, 25}) {
    for (int y : {4, 25}) {
      const double tx = x < 16 ? 9 : 20, ty = y < 16 ? 9 : 20;
      for (int z = 0; z <= 24; ++z) {
        const double f = z / 24.0;
        vb.box(static_cast<int>(x + (tx - x) * f), static_cast<int>(x + (tx - x) * f) + 1,
               static_cast<int>(y + (ty - y) * f), static_cast<int>(y + (ty - y) * f) + 1, z, z,
               leg);
      }
    }
  }
  vb.box(7, 22, 7, 22, 12, 12, leg);  // the brace ring
  carve(vb, 8, 21, 8, 21, 12, 12);
  vb.box(5, 26, 5, 26, 25, 26, planks(PLANK, PLANK_DARK));
  // The lookout box with a window band on all sides and its door to the deck (south).
  vb.box(8, 23, 8, 23, 27, 52, st.box);
  vb.box(8, 23, 8, 23, 40, 48, props::GLASS);
  vb.box(8, 23, 8, 23, 32, 33, st.trim);
  carve(vb, 9, 22, 9, 22, 27, 52);
  carve(vb, 13, 18, 23, 23, 27, 50);
  for (int x = 5; x <= 26; x += 3) vb.box(x, x, 26, 26, 27, 36, leg);
  vb.box(5, 26, 26, 26, 36, 36, leg);
  // The roof: a shallow pyramid overhanging the deck.
  for (int k = 0; k < 5; ++k) {
    vb.box(5 + k * 2, 26 - k * 2, 5 + k * 2, 26 - k * 2, 53 + k, 53 + k, st.roof);
  }
  // The ramp down to the sand on the east: steps a character can climb.
  for (int i = 0; i <= 7; ++i) {
    const int top = 23 - i * 3;
    vb.box(27 + 2 * i, 28 + 2 * i, 12, 19, std::max(0, top - 2), top, i % 2 ? PLANK_DARK : PLANK);
  }
  vb.box(27, 42, 11, 11, 0, 1, PLANK_DARK);
  if (st.rescue) {
    // Rescue boards and buoy on the deck, a red cross on the box, a siren and a flag.
    vb.box(24, 25, 10, 11, 27, 46, YELLOW);
    vb.box(5, 6, 10, 11, 27, 44, RED);
    ring(vb, 15.5, 24.5, 2.5, 33, 34, RED);
    vb.box(13, 18, 8, 8, 27, 38, WHITE);
    vb.box(15, 16, 8, 8, 28, 37, RED);
    vb.box(13, 18, 8, 8, 32, 33, RED);
    vb.box(15, 16, 15, 16, 58, 60, hexRgb("#ff4a3a"));
  } else {
    vb.box(13, 18, 23, 23, 50, 51, RED);
  }
  post(vb, 24, 7, 27, 68, STEEL);
  vb.box(24, 24, 8, 14, 62, 67,
         st.rescue ? RED : Paint(Paint::Fn([](int, int, int z) -> std::optional<Rgba> {
           return z > 56 ? RED : YELLOW;
         })));
}

// ---- Kiosks and shacks ----
struct KioskStyle {
  Rgba wall, trim, roof, roofB, counter;
  bool thatch;
  Rgba goods;
};

// A square beach kiosk: a serving hatch on every side under a wide roof, a counter with stools,
// a menu board and what it sells on the counter.
void beachKiosk(VoxelBuilder& vb, const KioskStyle& st) {
  const int n = vb.width() - 1;
  vb.box(4, n - 4, 4, n - 4, 0, 2, planks(PLANK, PLANK_DARK));
  vb.box(10, n - 10, 10, n - 10, 3, 30, st.wall);
  carve(vb, 11, n - 11, 11, n - 11, 3, 30);
  // Hatches above the counters on all four sides.
  for (int z = 16; z <= 27; ++z) {
    for (int u = 14; u <= n - 14; ++u) {
      vb.clear(u, 10, z);
      vb.clear(u, n - 10, z);
      vb.clear(10, u, z);
      vb.clear(n - 10, u, z);
    }
  }
  vb.box(8, n - 8, 8, n - 8, 14, 15, st.counter);
  carve(vb, 11, n - 11, 11, n - 11, 14, 15);
  vb.box(10, n - 10, 10, n - 10, 3, 5, st.trim);
  vb.box(10, n - 10, 10, n - 10, 28, 30, st.trim);
  // Inside: the fridge, the shelf of goods, the till.
  vb.box(12, 17, 12, 17, 3, 24, WHITE);
  vb.box(12, n - 12, 12, 13, 18, 18, Paint::Fn([&](int x, int, int) -> std::optional<Rgba> {
           return x % 3 == 0 ? st.goods : (x % 3 == 1 ? YELLOW : RED);
         }));
  vb.box(n - 16, n - 13, n - 16, n - 13, 16, 18, DARK);
  // Goods on the counters: drinks and coconuts.
  for (int u = 14; u <= n - 14; u += 5) {
    vb.box(u, u, 8, 8, 16, 18, st.goods);
    ball(vb, u + 0.5, n - 8 + 0.5, 17, 1.2, hexRgb("#6b4a2a"));
  }
  // Stools on the south side.
  for (int u = 12; u <= n - 12; u += 8) {
    post(vb, u, n - 4, 3, 9, STEEL);
    vb.box(u - 1, u + 1, n - 5, n - 3, 10, 10, st.trim);
  }
  // Corner posts and the roof.
  for (int x : {6, n - 7}) {
    for (int y : {6, n - 7}) post(vb, x, y, 3, 31, st.thatch ? hexRgb("#8a6a3a") : st.trim, 2);
  }
  const int top = vb.layers() - 1;
  for (int z = 31; z <= top - 2; ++z) {
    const int in = (z - 31) * 2;
    if (in > n / 2) break;
    vb.box(1 + in, n - 1 - in, 1 + in, n - 1 - in, z, z,
           Paint::Fn([&, z](int x, int y, int) -> std::optional<Rgba> {
             if (st.thatch) {
               return spatialHash(x, y, z) % 3 ? st.roof : st.roofB;
             }
             const int s = sectorOf(x + 0.5, y + 0.5, n / 2.0, n / 2.0, 16, 0.1);
             return s % 2 ? st.roof : st.roofB;
           }));
  }
  if (st.thatch) {
    // A fringe of straw hanging below the eaves.
    vb.box(0, n, 0, n, 29, 30, Paint::Fn([&](int x, int y, int z) -> std::optional<Rgba> {
             const bool edge = x <= 1 || y <= 1 || x >= n - 1 || y >= n - 1;
             if (!edge || (spatialHash(x, y, 0) % 3 == 0 && z == 29)) return std::nullopt;
             return st.roofB;
           }));
  }
  // The menu board hung under the eaves on the south side.
  vb.box(n / 2 - 8, n / 2 + 8, n - 9, n - 9, 24, 29, DARK);
  for (int x = n / 2 - 6; x <= n / 2 + 6; x += 2) vb.box(x, x, n - 8, n - 8, 25, 28, st.goods);
}

// The churros stand: a striped cart-kiosk with a giant churro and a cone of sugar on top.
void churrosKiosk(VoxelBuilder& vb) {
  const Rgba brown = hexRgb("#b8793a");
  vb.box(2, 29, 2, 21, 0, 1, planks(PLANK, PLANK_DARK));
  vb.box(4, 27, 4, 19, 2, 16, stripes(hexRgb("#e9574a"), CREAM, 3, 'x'));
  vb.box(4, 27, 19, 19, 10, 14, Rgba{250, 250, 240, 150});  // the glass of the hot case
  vb.box(6, 25, 17, 18, 11, 12, brown);
  vb.box(3, 28, 3, 20, 17, 17, CREAM);
  for (int x : {4, 27}) {
    for (int y : {4, 19}) post(vb, x, y, 18, 27, WHITE);
  }
  vb.box(1, 30, 1, 22, 28, 29, stripes(hexRgb("#e9574a"), CREAM, 3, 'x'));
  vb.box(1, 30, 22, 22, 26, 27, Paint::Fn([](int x, int, int) -> std::optional<Rgba> {
           return x % 3 == 0 ? std::nullopt : std::optional<Rgba>(hexRgb("#e9574a"));
         }));
  // The giant churro, a ridged arch.
  for (int i = 0; i <= 40; ++i) {
    const double t = i / 40.0 * kPi;
    const double x = 16 - 11 * std::cos(t), z = 30 + 9 * std::sin(t);
    ball(vb, x, 11.5, z, 1.8, i % 3 == 0 ? shadeRgb(brown, 0.8) : brown);
  }
  for (int i = 0; i <= 40; i += 4) {
    const double t = i / 40.0 * kPi;
    vb.set(16 - 11 * std::cos(t), 11, 30 + 9 * std::sin(t) + 2, WHITE);  // sugar
  }
}

// The fish and chips shack: blue and white planks, a serving hatch with its awning, a fish on
// the ridge, benches and a barrel outside.
void fishAndChips(VoxelBuilder& vb) {
  const Rgba blue = hexRgb("#3f7cb0"), white = hexRgb("#f2f0ea");
  vb.box(0, 55, 0, 39, 0, 2, planks(PLANK, PLANK_DARK));
  vb.box(6, 49, 4, 27, 3, 30, stripes(blue, white, 3, 'x'));
  carve(vb, 8, 47, 6, 25, 3, 30);
  vb.box(8, 47, 6, 25, 3, 3, planks(hexRgb("#c9c2b4"), hexRgb("#a9a294")));
  // Hatch and counter on the south side, the fryer and the till inside.
  for (int x = 14; x <= 41; ++x) {
    for (int z = 14; z <= 25; ++z) vb.clear(x, 27, z), vb.clear(x, 26, z);
  }
  vb.box(12, 43, 26, 30, 13, 13, WOOD);
  vb.box(10, 22, 8, 13, 3, 13, STEEL);
  vb.box(11, 21, 9, 12, 13, 13, hexRgb("#e8b640"));  // the oil
  vb.box(30, 45, 7, 10, 3, 12, WOOD_DARK);
  vb.box(30, 45, 7, 8, 18, 26, Paint::Fn([](int x, int, int z) -> std::optional<Rgba> {
           return (x + z) % 3 ? std::optional<Rgba>(hexRgb("#f4d06f")) : std::nullopt;
         }));
  vb.box(10, 45, 28, 34, 27, 27, stripes(blue, white, 3, 'x'));  // awning
  vb.box(10, 45, 34, 34, 25, 26, blue);
  // The pitched roof and the fish sign along the ridge.
  for (int k = 0; k <= 8; ++k)
    vb.box(4, 51, 2 + k, 29 - k, 31 + k, 31 + k, k % 2 ? NAVY : shadeRgb(NAVY, 1.2));
  const Rgba fish = hexRgb("#f0a030");
  for (int x = 14; x <= 38; ++x) {
    const double t = (x - 14) / 24.0;
    const int h = static_cast<int>(5 * std::sin(t * kPi));
    if (x < 34) vb.box(x, x, 15, 16, 41 - h, 41 + h, fish);
  }
  vb.box(34, 38, 15, 16, 38, 44, Paint::Fn([](int x, int, int z) -> std::optional<Rgba> {
           return std::abs(z - 41) <= (x - 33) ? std::optional<Rgba>(hexRgb("#f0a030"))
                                               : std::nullopt;
         }));
  vb.box(17, 17, 17, 17, 42, 42, BLACK);
  vb.box(4, 51, 29, 29, 31, 33, blue);
  for (int x = 16; x <= 40; x += 2) vb.box(x, x, 30, 30, 32, 32, WHITE);  // the name board
  // Benches outside and a barrel.
  for (int x : {6, 36}) {
    vb.box(x, x + 13, 35, 37, 7, 8, WOOD);
    for (int lx : {x + 1, x + 12}) vb.box(lx, lx, 35, 37, 3, 6, WOOD_DARK);
  }
  cylinder(vb, 52, 34, 2.5, 3, 12, stripes(WOOD, WOOD_DARK, 3, 'z'));
}

// The coaster station: a covered platform beside the track, a train of cars waiting, the lift
// hill's first lattice bents rising off to the east.
void coasterStation(VoxelBuilder& vb) {
  const Rgba timber = hexRgb("#c9a57a"), timberDark = hexRgb("#8f6c46"), rail = hexRgb("#6a6e74");
  const Rgba roof = hexRgb("#b03a32");
  vb.box(0, 95, 0, 55, 0, 1, grain(hexRgb("#8c8478"), 0.04));
  // Platform on the south half, the track along the north half.
  vb.box(6, 70, 28, 50, 2, 8, timberDark);
  vb.box(6, 70, 28, 50, 9, 9, planks(PLANK, PLANK_DARK, 'x'));
  for (int x = 8; x <= 68; x += 6) vb.box(x, x, 28, 28, 10, 16, YELLOW);  // the gates
  vb.box(6, 70, 28, 28, 16, 16, YELLOW);
  for (int i = 0; i <= 4; ++i)
    vb.box(70 + i * 3, 72 + i * 3, 36, 46, 2, std::max(2, 8 - i * 2), timber);
  // The track through the station, then climbing the lift hill to the east.
  const auto trackZ = [](int x) { return x < 64 ? 9.0 : 9 + (x - 64) * 0.9; };
  for (int x = 0; x <= 95; ++x) {
    const int z = static_cast<int>(trackZ(x));
    vb.box(x, x, 12, 25, z - 1, z - 1, timberDark);  // the ties
    if (x % 3 == 0) vb.box(x, x, 11, 26, z - 1, z - 1, timber);
    vb.box(x, x, 14, 14, z, z, rail);
    vb.box(x, x, 23, 23, z, z, rail);
    if (x % 2 == 0) vb.box(x, x, 18, 19, z, z, hexRgb("#3a3c40"));  // the chain
  }
  // The lattice bents under the rising track.
  for (int x = 66; x <= 94; x += 7) {
    const int z = static_cast<int>(trackZ(x)) - 2;
    for (int y : {12, 25}) post(vb, x, y, 0, z, timber, 1);
    for (int h = 4; h < z; h += 8) vb.box(x, x, 12, 25, h, h, timberDark);
    vb.beamXY(x, 12, x, 25, 0.5, z, z, timberDark);
    for (int h = 0; h + 8 < z; h += 8) {
      for (int t = 0; t <= 8; ++t) vb.set(x, 12 + t * 13 / 8, h + t, timberDark);
    }
  }
  for (int x = 4; x <= 60; x += 8) {
    for (int y : {11, 26}) post(vb, x, y, 2, 8, timberDark);
  }
  // The train: four cars in red and yellow with lap bars.
  for (int c = 0; c < 4; ++c) {
    const int x0 = 10 + c * 13;
    const Rgba body = c % 2 ? YELLOW : RED;
    vb.box(x0, x0 + 11, 13, 24, 10, 15, body);
    carve(vb, x0 + 1, x0 + 10, 14, 23, 13, 15);
    vb.box(x0 + 2, x0 + 9, 14, 23, 12, 12, BLACK);
    vb.box(x0 + 2, x0 + 3, 14, 23, 13, 17, hexRgb("#2b2b30"));  // seat backs
    vb.box(x0 + 7, x0 + 8, 14, 23, 13, 17, hexRgb("#2b2b30"));
  }
  vb.box(62, 66, 13, 24, 10, 16, Paint::Fn([](int, int, int z) -> std::optional<Rgba> {
           return z % 2 ? RED : YELLOW;
         }));  // the lead car's nose
  // The station roof on timber posts, a gabled canopy over platform and track.
  for (int x = 6; x <= 66; x += 12) {
    for (int y : {8, 52}) post(vb, x, y, 2, 38, timber, 2);
  }
  for (int k = 0; k <= 10; ++k) {
    vb.box(2, 72, 4 + k * 2, 55 - k * 2, 39 + k, 39 + k,
           Paint::Fn([&, k](int x, int, int) -> std::optional<Rgba> {
             return k == 0 ? timberDark : (x % 4 == 0 ? shadeRgb(roof, 0.85) : roof);
           }));
  }
  // The name board on the gable.
  vb.box(20, 52, 55, 55, 30, 38, hexRgb("#2b3a55"));
  for (int x = 22; x <= 50; x += 2) vb.box(x, x, 55, 55, 32, 36, x % 4 ? YELLOW : WHITE);
}

// ---- Pier pieces. Deck layers 0-9 (piles, then planks on top); rails and furniture from 10. ----
constexpr int kDeckTop = 9;

void piles(VoxelBuilder& vb, int x0, int x1, int y0, int y1, int step) {
  for (int x = x0; x <= x1; x += step) {
    for (int y : {y0, y1}) cylinder(vb, x + 1, y + 1, 1.6, 0, kDeckTop - 2, grain(PILE, 0.08));
  }
}

void railing(VoxelBuilder& vb, int x0, int x1, int y, int base) {
  const Rgba white = hexRgb("#f0ede4");
  for (int x = x0; x <= x1; x += 4) vb.box(x, x, y, y, base, base + 9, white);
  vb.box(x0, x1, y, y, base + 9, base + 10, white);
  vb.box(x0, x1, y, y, base + 5, base + 5, white);
}

void deckWalkway(VoxelBuilder& vb) {
  const int n = vb.width() - 1;
  piles(vb, 2, n - 2, 2, 39, 15);
  vb.box(0, n, 2, 41, kDeckTop - 3, kDeckTop - 2, PLANK_DARK);  // the joists
  vb.box(0, n, 1, 42, kDeckTop - 1, kDeckTop, planks(PLANK, PLANK_DARK));
  railing(vb, 0, n, 2, kDeckTop + 1);
  railing(vb, 0, n, 41, kDeckTop + 1);
  // A lamp post on the south rail.
  post(vb, 32, 41, kDeckTop + 1, kDeckTop + 30, BLACK);
  vb.box(30, 34, 40, 42, kDeckTop + 31, kDeckTop + 33, props::LAMP_GLOW);
  vb.box(30, 34, 40, 42, kDeckTop + 34, kDeckTop + 34, BLACK);
}

void deckStairs(VoxelBuilder& vb) {
  // Steps of three layers rising along +x from the sand to the deck, solid underneath.
  const int n = vb.width() - 1;
  for (int x = 0; x <= n; ++x) {
    const int top = std::min(kDeckTop, 2 + (x / 4) * 2);
    vb.box(x, x, 3, 40, 0, top - 1, PLANK_DARK);
    vb.box(x, x, 3, 40, top, top, x % 4 == 3 ? PLANK_DARK : PLANK);
    const int rail = top + 1;
    for (int y : {2, 41}) {
      vb.box(x, x, y, y, rail + 9, rail + 10, hexRgb("#f0ede4"));
      if (x % 4 == 0) vb.box(x, x, y, y, 2, rail + 9, hexRgb("#f0ede4"));
    }
  }
}

void boatDockSlip(VoxelBuilder& vb) {
  // A walkway across the west end and two fingers reaching east either side of the slip.
  const int n = vb.width() - 1;
  piles(vb, 2, 20, 2, 44, 16);
  for (int y : {3, 12, 35, 44}) {
    for (int x = 24; x <= n - 2; x += 16)
      cylinder(vb, x + 1, y, 1.6, 0, kDeckTop - 2, grain(PILE, 0.08));
  }
  vb.box(0, 23, 1, 46, kDeckTop - 1, kDeckTop, planks(PLANK, PLANK_DARK));
  vb.box(24, n, 1, 14, kDeckTop - 1, kDeckTop, planks(PLANK, PLANK_DARK));
  vb.box(24, n, 33, 46, kDeckTop - 1, kDeckTop, planks(PLANK, PLANK_DARK));
  vb.box(0, n, 2, 13, kDeckTop - 3, kDeckTop - 2, PLANK_DARK);
  vb.box(0, n, 34, 45, kDeckTop - 3, kDeckTop - 2, PLANK_DARK);
  // Bollards and tyre fenders along the slip, a life ring and a cleat at the end.
  for (int x = 30; x <= n - 4; x += 20) {
    for (int y : {13, 34}) {
      cylinder(vb, x, y + 0.5, 1.3, kDeckTop + 1, kDeckTop + 4, BLACK);
      vb.box(x - 1, x + 1, y, y, kDeckTop + 5, kDeckTop + 5, BLACK);
    }
    ring(vb, x + 10, 15.5, 1.6, kDeckTop - 4, kDeckTop - 3, BLACK);
    ring(vb, x + 10, 32.5, 1.6, kDeckTop - 4, kDeckTop - 3, BLACK);
  }
  railing(vb, 0, n, 1, kDeckTop + 1);
  railing(vb, 0, n, 46, kDeckTop + 1);
  ring(vb, 10, 44, 2.3, kDeckTop + 6, kDeckTop + 7, hexRgb("#f05a3a"));
  vb.box(n - 1, n, 20, 27, 0, kDeckTop - 4, YELLOW);  // the bumper at the slip's mouth
}

// The lifeguard post at the pier's end: a tall stilt hut with a wrap-round balcony.
void pierLifeguardTower(VoxelBuilder& vb) {
  piles(vb, 2, 34, 2, 34, 16);
  vb.box(0, 39, 0, 39, kDeckTop - 1, kDeckTop, planks(PLANK, PLANK_DARK));
  for (int x : {8, 30}) {
    for (int y : {8, 30}) post(vb, x, y, kDeckTop + 1, 34, hexRgb("#e8e2d4"), 2);
  }
  // The stair up the north side, outside the balcony, to a gap in its rail.
  for (int i = 0; i <= 8; ++i) {
    vb.box(12 + i * 2, 13 + i * 2, 0, 3, kDeckTop + 1, kDeckTop + 1 + i * 3,
           i % 2 ? PLANK_DARK : PLANK);
  }
  vb.box(4, 35, 4, 35, 35, 36, planks(PLANK, PLANK_DARK));
  railing(vb, 4, 35, 4, 37);
  railing(vb, 4, 35, 35, 37);
  carve(vb, 28, 33, 4, 4, 37, 47);
  vb.box(10, 29, 10, 29, 37, 62, Paint::Fn([](int x, int y, int z) -> std::optional<Rgba> {
           return z < 41 ? std::optional<Rgba>(NAVY) : (x + y) % 2 ? WHITE : shadeRgb(WHITE, 0.94);
         }));
  vb.box(10, 29, 10, 29, 47, 57, props::GLASS);
  carve(vb, 11, 28, 11, 28, 37, 62);
  carve(vb, 17, 22, 29, 29, 37, 60);
  for (int k = 0; k < 6; ++k)
    vb.box(6 + 2 * k, 33 - 2 * k, 6 + 2 * k, 33 - 2 * k, 63 + k, 63 + k, RED);
  vb.box(4, 35, 35, 35, 44, 48, RED);  // the "SALVA-VIDAS" board on the balcony rail
  for (int x = 6; x <= 33; x += 2) vb.box(x, x, 36, 36, 45, 47, WHITE);
  post(vb, 19, 19, 69, 86, STEEL);
  vb.box(20, 26, 19, 19, 80, 85,
         Paint::Fn([](int, int, int z) -> std::optional<Rgba> { return z > 82 ? RED : YELLOW; }));
  ring(vb, 36.5, 20.5, 2.4, 30, 31, hexRgb("#f05a3a"));
}

// The rides: what stands still, and frame k of the loop painted over it.
struct Ride {
  const char* id;
  const char* name;
  int width, height, layers;
  void (*still)(VoxelBuilder&);
  void (*frame)(VoxelBuilder&, int);
};
constexpr Ride kRides[] = {
    {"pier-ferris-wheel", "Roda-gigante", 120, 50, 120, ferrisStill, ferrisFrame},
    {"pier-carousel-classic", "Carrossel", 80, 80, 56, carouselStill, carouselFrame},
    {"pier-viking-ship-ride", "Barco viking", 100, 60, 62, vikingStill, vikingFrame},
};

}  // namespace

std::shared_ptr<const StackData> paintRidePose(const std::string& id, int frame) {
  for (const Ride& r : kRides) {
    if (id != r.id) continue;
    VoxelBuilder vb(r.width, r.height, r.layers);
    r.still(vb);
    r.frame(vb, frame);
    return makeStack(r.id, r.name, "building", vb.toSlices());
  }
  return nullptr;
}

}  // namespace tw::models::building

namespace tw::models {

void addSeasideModels(RecipeList& out) {
  using namespace building;
  // The rides turn on the shared clock: 24 frames each.
  for (const Ride& r : kRides) {
    addAnimatedStructure(out, {r.id, r.name, r.width, r.height, r.layers, r.still}, 24,
                         "animFrames", r.frame);
  }
  addStructure(out,
               {"lifeguard-station-artdeco", "Posto de salva-vidas", 72, 56, 76, lifeguardArtDeco});
  addStructure(out,
               {"lifeguard-station-classic", "Posto de salva-vidas", 56, 60, 60, lifeguardClassic});
  const KioskStyle kiosk{hexRgb("#f2ead8"), hexRgb("#2f8f9a"), hexRgb("#2f8f9a"),
                         hexRgb("#f2ead8"), hexRgb("#c9a57a"), false,
                         hexRgb("#3fb0e0")};
  const KioskStyle tropical{hexRgb("#b89a62"), hexRgb("#6f8f3a"), hexRgb("#d8b46a"),
                            hexRgb("#a88440"), hexRgb("#8a6a3a"), true,
                            hexRgb("#f07a3a")};
  const KioskStyle sunset{hexRgb("#f6b26b"), hexRgb("#c0406a"), hexRgb("#ef6f4f"),
                          hexRgb("#f7d47a"), hexRgb("#f0e0c8"), false,
                          hexRgb("#f05a8a")};
  addStructure(out, {"beach-kiosk", "Quiosque de praia", 48, 48, 44,
                     [kiosk](VoxelBuilder& vb) { beachKiosk(vb, kiosk); }});
  addStructure(out, {"beach-kiosk-tropical", "Quiosque tropical", 48, 48, 44,
                     [tropical](VoxelBuilder& vb) { beachKiosk(vb, tropical); }});
  addStructure(out, {"beach-kiosk-sunset", "Quiosque pôr do sol", 48, 48, 44,
                     [sunset](VoxelBuilder& vb) { beachKiosk(vb, sunset); }});
  addStructure(
      out, {"beach-lifeguard-tower", "Torre de salva-vidas", 48, 32, 70, [](VoxelBuilder& vb) {
              lifeguardTower(vb, {hexRgb("#f2f0ea"), hexRgb("#3fa0d8"), hexRgb("#3f7cb0"), false});
            }});
  addStructure(
      out, {"beach-lifeguard-tower-rescue", "Torre de resgate", 48, 32, 70, [](VoxelBuilder& vb) {
              lifeguardTower(vb, {hexRgb("#d8382c"), hexRgb("#f2d640"), hexRgb("#f2f0ea"), true});
            }});
  addStructure(out, {"pier-lifeguard-tower", "Torre de salva-vidas do píer", 40, 40, 88,
                     pierLifeguardTower});
  addStructure(out, {"pier-wooden-coaster-station", "Estação da montanha-russa", 96, 56, 52,
                     coasterStation});
  addStructure(out, {"pier-churros-kiosk", "Quiosque de churros", 32, 24, 42, churrosKiosk});
  addStructure(out,
               {"pier-fish-and-chips-shack", "Barraca de peixe frito", 56, 40, 46, fishAndChips});
  addStructure(out, {"pier-boat-dock-slip", "Vaga de barco", 96, 48, 20, boatDockSlip});
  addStructure(out, {"pier-deck-stairs", "Escada do píer", 24, 44, 22, deckStairs});
  addStructure(out, {"pier-deck-walkway", "Passarela do píer", 64, 44, 44, deckWalkway});
}

}  // namespace tw::models
