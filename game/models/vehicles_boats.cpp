// Boats: the speedboat and the cabin cruiser. Hulls taper to the bow at +X and rise from a V keel.
#include <algorithm>
#include <cmath>

#include "game/models/vehicle_parts.h"
#include "game/models/vehicles.h"

namespace tw::models {
namespace {

using namespace vehicle;

constexpr const char* kCategory = "boat";

struct HullDesign {
  int length = 58, width = 28;
  int deckZ = 7;        // the deck layer
  double bowStart = 0;  // fraction of the length where the sides start to close in
  Rgba topsides{}, bottom{}, deck{};
  Rgba bootStripe{};
};

// Half the beam at x: full aft, closing to a point at the bow along a curve.
double halfBeam(const HullDesign& h, int x) {
  const double full = h.width / 2.0 - 0.5;
  const double start = h.bowStart * (h.length - 1);
  if (x <= start) return full;
  const double t = (x - start) / (h.length - 1 - start);
  return full * std::sqrt(std::max(0.0, 1.0 - t * t));
}

// Fills the hull: a V bottom rising towards the bow, topsides with a boot stripe, a deck on top.
void buildHull(VoxelBuilder& b, const HullDesign& h) {
  const double cy = (h.width - 1) / 2.0;
  for (int x = 0; x < h.length; ++x) {
    const double half = halfBeam(h, x);
    const double bowLift = std::max(0.0, (x - 0.7 * h.length) / (0.3 * h.length)) * 3.0;
    for (int y = 0; y < h.width; ++y) {
      const double off = std::abs(y - cy);
      if (off > half) continue;
      const int keel = static_cast<int>(off * 0.35 + bowLift);
      for (int z = keel; z <= h.deckZ; ++z) {
        const bool edge = off > half - 1.0 || x == 0;
        Rgba c = z == h.deckZ ? h.deck : (z <= 2 ? h.bottom : h.topsides);
        if (edge && z == 3) c = h.bootStripe;
        if (z == h.deckZ && edge) c = WHITE;  // the gunwale
        b.set(x, y, z, c);
      }
    }
  }
}

}  // namespace

StackPtr generateSpeedBoat() {
  VoxelBuilder b(58, 28, 20);
  HullDesign h;
  h.deckZ = 8;
  h.bowStart = 0.45;
  h.topsides = hexRgb("#d8342c");
  h.bottom = hexRgb("#1e2a3a");
  h.deck = hexRgb("#eef0f2");
  h.bootStripe = WHITE;
  buildHull(b, h);
  // The open cockpit sunk into the deck, seats, the raked windscreen and the outboard motor.
  for (int z = 6; z <= 8; ++z) {
    for (int y = 6; y <= 21; ++y) {
      for (int x = 14; x <= 34; ++x) b.clear(x, y, z);
    }
  }
  b.box(14, 34, 6, 21, 5, 5, hexRgb("#c9a678"));
  for (int y : {7, 16}) {
    b.box(24, 28, y, y + 4, 6, 7, WHITE);
    b.box(23, 23, y, y + 4, 6, 11, WHITE);
  }
  b.box(14, 16, 6, 21, 6, 8, WHITE);  // the rear bench
  for (int y = 6; y <= 21; ++y) {
    b.set(35, y, 9, GLASS);
    b.set(35, y, 10, GLASS_BRIGHT);
    b.set(34, y, 11, GLASS);
  }
  b.box(33, 33, 10, 11, 8, 9, TRIM);  // the wheel
  // The wakeboard tower arching over the cockpit.
  for (int y : {6, 21}) b.beamXZ(20, 8, 24, 18, 0.6, y, y, CHROME);
  b.box(23, 25, 6, 21, 18, 18, CHROME);
  b.box(0, 3, 10, 17, 6, 14, hexRgb("#26292e"));
  b.box(0, 1, 12, 15, 1, 5, hexRgb("#4b5563"));
  b.box(0, 3, 11, 16, 15, 15, hexRgb("#e23b2e"));
  b.box(56, 56, 13, 14, 8, 9, HEADLIGHT);  // bow light
  tailLights(b, 4, 2, 25, 1, 8, 8);
  return vehicle::finishStack(b, "speed-boat", "Lancha Esportiva V6", kCategory);
}

StackPtr generateCabinCruiser() {
  VoxelBuilder b(78, 32, 26);
  HullDesign h;
  h.length = 78;
  h.width = 32;
  h.deckZ = 9;
  h.bowStart = 0.5;
  h.topsides = hexRgb("#1e3a5f");
  h.bottom = hexRgb("#7f1d1d");
  h.deck = hexRgb("#d2b48c");
  h.bootStripe = WHITE;
  buildHull(b, h);
  // The saloon with a wraparound window band, the flybridge on its roof, the swim platform.
  shellBox(b, 18, 52, 5, 26, 9, 18, WHITE);
  sideWindows(b, 20, 50, 5, 26, 12, 15, 7, hexRgb("#cbd5e1"));
  for (int y = 6; y <= 25; ++y) {
    b.set(52, y, 12, GLASS);
    b.set(52, y, 13, GLASS_BRIGHT);
    b.set(52, y, 14, GLASS);
  }
  b.box(22, 44, 7, 24, 19, 19, WHITE);
  for (int y : {7, 24}) b.box(22, 44, y, y, 20, 21, CHROME);  // flybridge rails
  b.box(38, 40, 12, 19, 20, 21, WHITE);                       // helm console
  b.box(41, 41, 12, 19, 21, 22, GLASS);
  b.box(26, 30, 10, 21, 20, 20, hexRgb("#1e3a5f"));  // seats
  b.box(30, 32, 15, 16, 22, 25, TRIM);               // radar mast
  b.box(29, 33, 15, 16, 25, 25, WHITE);
  b.box(0, 3, 6, 25, 4, 4, h.deck);  // swim platform
  b.box(75, 76, 15, 16, 10, 11, HEADLIGHT);
  tailLights(b, 4, 2, 29, 1, 9, 9);
  return vehicle::finishStack(b, "cabin-cruiser", "Iate Cabin Cruiser Luxo", kCategory);
}

}  // namespace tw::models
