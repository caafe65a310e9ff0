// Explosion debris: scorched parts thrown from a wrecked vehicle, lying where they fell. Small,
// low and without collision, so they never block a path.
#include <cmath>
#include <numbers>

#include "game/models/catalog.h"
#include "game/models/noise.h"
#include "game/models/toolkit.h"
#include "game/models/voxel_builder.h"

namespace tw::models {
namespace {

struct DebrisPalette {
  Rgba paint = hexRgb("#8c2f2b"), paintDark = hexRgb("#6a2421");
  Rgba metal = hexRgb("#7b8188"), metalDark = hexRgb("#555a60"), metalLight = hexRgb("#a4abb2");
  Rgba soot = hexRgb("#2a2826"), rubber = hexRgb("#1f2022"), tread = hexRgb("#34363a");
  Rgba glass = hexRgb("#8fb6c9"), wing = hexRgb("#8f979e"), wingStripe = hexRgb("#3d5a80");
};
const DebrisPalette kDebris;

// Soot over a base colour: black flecks, denser in burnt patches, and uneven darkening.
Paint scorched(Rgba base) {
  return Paint::Fn([base](int x, int y, int z) -> std::optional<Rgba> {
    const uint32_t h = hashNoise(x, y, z);
    const bool burntPatch = hashNoise(x / 4, y / 4, 97) % 3 == 0;
    if (h % (burntPatch ? 2 : 7) == 0) return kDebris.soot;
    return shadeRgb(base, 0.75 + (h >> 8) % 6 * 0.05);
  });
}

// A tyre on its side: a ring of rubber around a dull rim.
VoxelBuilder wheel() {
  VoxelBuilder vb(14, 14, 5);
  for (int z = 0; z < 5; ++z) {
    for (int y = 0; y < 14; ++y) {
      for (int x = 0; x < 14; ++x) {
        const double d = std::hypot(x + 0.5 - 7, y + 0.5 - 7);
        if (d > 6.6) continue;
        const bool wall = z == 0 || z == 4;
        if (d > 4.2) {
          const bool groove = !wall && static_cast<int>(std::atan2(y - 7, x - 7) * 4) % 2 == 0;
          vb.set(x, y, z, groove ? kDebris.tread : kDebris.rubber);
        } else if (z <= 2) {
          vb.set(x, y, z,
                 d < 1.5  ? kDebris.metalDark
                 : z == 2 ? kDebris.metalLight
                          : kDebris.metal);
        }
      }
    }
  }
  return vb;
}

// A door lying flat, bent up at one end, its window frame empty but for a few shards.
VoxelBuilder carDoor() {
  VoxelBuilder vb(20, 12, 4);
  vb.box(0, 19, 0, 11, 0, 0, scorched(kDebris.paint));
  vb.box(14, 19, 0, 11, 1, 1, scorched(kDebris.paint));  // the buckled end
  vb.box(2, 11, 1, 10, 1, 1, kDebris.paintDark);         // frame of the window
  for (int y = 2; y <= 9; ++y) {
    for (int x = 3; x <= 10; ++x) vb.clear(x, y, 1);
  }
  vb.set(4, 3, 1, kDebris.glass);
  vb.set(8, 7, 1, kDebris.glass);
  vb.box(16, 17, 4, 5, 2, 2, kDebris.metalLight);  // handle
  return vb;
}

// A crumpled bonnet: a panel folded into a ridge across its middle.
VoxelBuilder hood() {
  VoxelBuilder vb(22, 18, 5);
  for (int x = 0; x < 22; ++x) {
    const int lift = static_cast<int>(std::lround(3.5 * std::sin(x / 21.0 * std::numbers::pi)));
    vb.box(x, x, 1, 16, lift, lift, scorched(kDebris.paint));
    if (lift > 0) vb.box(x, x, 1, 1, 0, lift - 1, kDebris.paintDark);
  }
  return vb;
}

// An engine block: cylinder bank, head, pulleys and a manifold, blackened.
VoxelBuilder engineBlock() {
  VoxelBuilder vb(16, 14, 10);
  vb.box(1, 14, 2, 11, 0, 5, scorched(kDebris.metalDark));
  vb.box(2, 13, 3, 10, 6, 7, scorched(kDebris.metal));
  for (int c = 0; c < 4; ++c) vb.box(3 + c * 3, 4 + c * 3, 5, 8, 8, 8, kDebris.metalLight);
  vb.drumY(14.5, 3, 2, 0, 1, kDebris.rubber);                // pulley
  vb.box(0, 0, 4, 9, 1, 4, kDebris.metal);                   // bell housing flange
  vb.box(3, 12, 12, 13, 3, 5, scorched(kDebris.metalDark));  // exhaust manifold
  return vb;
}

// A bumper torn off, bent into a shallow V.
VoxelBuilder bumper() {
  VoxelBuilder vb(26, 8, 4);
  for (int x = 0; x < 26; ++x) {
    const int y = 1 + std::abs(x - 13) / 5;
    vb.box(x, x, y, y + 2, 0, 2, scorched(kDebris.metalDark));
    if (x % 6 == 2) vb.box(x, x, y, y, 1, 1, kDebris.metalLight);
  }
  return vb;
}

// A twisted piece of chassis: two rails, a cross member and a stub of floor pan.
VoxelBuilder chassisChunk() {
  VoxelBuilder vb(30, 18, 6);
  for (int x = 0; x < 30; ++x) {
    const int twist = x > 18 ? (x - 18) / 4 : 0;
    vb.box(x, x, 2, 3, twist, twist + 1, scorched(kDebris.metalDark));
    vb.box(x, x, 14, 15, 0, 1, scorched(kDebris.metalDark));
  }
  vb.box(8, 10, 2, 15, 0, 1, kDebris.metal);
  vb.box(0, 12, 4, 13, 0, 0, scorched(kDebris.paint));
  return vb;
}

// An aircraft wing section: a thin tapering aerofoil with a roundel stripe and a torn root.
VoxelBuilder planeWing() {
  VoxelBuilder vb(50, 22, 5);
  for (int x = 0; x < 50; ++x) {
    const double t = x / 49.0;
    const int chord = static_cast<int>(std::lround(20 - 8 * t));
    const int y0 = 1 + (20 - chord) / 3;
    for (int y = y0; y < y0 + chord; ++y) {
      const double u = static_cast<double>(y - y0) / chord;
      const int thick = u < 0.45 ? 2 : u < 0.8 ? 1 : 0;  // thick leading edge
      const bool torn = x < 3 && hashNoise(x, y, 0) % 3 == 0;
      if (torn) continue;
      const Rgba skin = x >= 30 && x < 34 ? kDebris.wingStripe : kDebris.wing;
      for (int z = 0; z <= thick; ++z)
        vb.set(x, y, z, x < 6 ? scorched(skin).at(x, y, z).value() : skin);
    }
  }
  return vb;
}

ModelRecipe debrisRecipe(std::string id, std::string name, VoxelBuilder (*build)()) {
  ModelMetadata meta;
  meta.collision = false;
  meta.category = "debris";
  return {
      id, meta, [id, name, build] {
        return std::shared_ptr<const StackData>(makeStack(id, name, "debris", build().toSlices()));
      }};
}

}  // namespace

void addDebrisModels(RecipeList& out) {
  out.push_back(debrisRecipe("debris-wheel", "Roda solta", wheel));
  out.push_back(debrisRecipe("debris-car-door", "Porta de carro", carDoor));
  out.push_back(debrisRecipe("debris-hood", "Capô amassado", hood));
  out.push_back(debrisRecipe("debris-engine-block", "Bloco de motor", engineBlock));
  out.push_back(debrisRecipe("debris-bumper", "Para-choque", bumper));
  out.push_back(debrisRecipe("debris-chassis-chunk", "Pedaço de chassi", chassisChunk));
  out.push_back(debrisRecipe("debris-plane-wing", "Asa de avião", planeWing));
}

}  // namespace tw::models
