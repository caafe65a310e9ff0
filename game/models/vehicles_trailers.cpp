// Trailers: the riveted aluminium caravan, the dessert-and-coffee kiosk trailer and the film
// star's trailer. Each has its hitch at the front (+X) and one axle under the middle.
#include <algorithm>
#include <cmath>

#include "game/models/vehicle_parts.h"
#include "game/models/vehicles.h"

namespace tw::models {
namespace {

using namespace vehicle;

constexpr const char* kCategory = "vehicle";

// The A-frame drawbar with its coupling head and the jockey wheel.
void drawbar(VoxelBuilder& b, int x0, int x1, int width, int z) {
  const double cy = (width - 1) / 2.0;
  b.beamXY(x0, cy - 5, x1, cy, 0.6, z, z, TRIM);
  b.beamXY(x0, cy + 5, x1, cy, 0.6, z, z, TRIM);
  b.box(x1 - 1, x1, static_cast<int>(cy), static_cast<int>(cy) + 1, z, z + 1, CHROME);
  b.box(x1 - 4, x1 - 4, static_cast<int>(cy), static_cast<int>(cy) + 1, 0, z, HUB);
}

// A box trailer body from x0 to x1 with rounded vertical edges.
void trailerBox(VoxelBuilder& b, int x0, int x1, int width, int z0, int z1, const Paint& paint) {
  for (int z = z0; z <= z1; ++z) {
    for (int y = 1; y <= width - 2; ++y) {
      for (int x = x0; x <= x1; ++x) {
        const bool corner = (x == x0 || x == x1) && (y == 1 || y == width - 2);
        if (!corner) b.set(x, y, z, paint);
      }
    }
  }
}

}  // namespace

StackPtr generateTrailerAirstreamClassic() {
  VoxelBuilder b(42, 20, 20);
  const Rgba alu = hexRgb("#c7ccd2"), seam = hexRgb("#a3aab3");
  // The capsule: a rounded section along the length, its ends curving down like a loaf.
  for (int x = 1; x <= 35; ++x) {
    const double t = std::abs(x - 18.0) / 17.5;
    const double endCurve = std::sqrt(std::max(0.0, 1.0 - std::pow(t, 6)));
    const int top = 4 + static_cast<int>(15 * endCurve);
    for (int z = 4; z <= top; ++z) {
      const double shoulder = std::max(0.0, (z - (top - 4.0)) / 4.0);
      const double half = 8.5 - 3.0 * shoulder * shoulder;
      for (int y = 0; y < 20; ++y) {
        if (std::abs(y - 9.5) <= half) b.set(x, y, z, x % 6 == 0 ? seam : alu);
      }
    }
  }
  sideWindows(b, 5, 30, 1, 18, 11, 13, 6, alu);
  b.box(22, 25, 18, 18, 5, 14, seam);  // the door
  b.box(23, 24, 18, 18, 12, 13, GLASS);
  b.box(35, 35, 5, 14, 11, 13, GLASS);
  stripe(b, 1, 35, 0, 19, 7, 7, hexRgb("#2b6cb0"));
  tailLights(b, 1, 2, 17, 2, 6, 7);
  drawbar(b, 35, 41, 20, 5);
  wheelPair(b, {18, 3.5, 0}, 0, 19, 2);
  return vehicle::finishStack(b, "trailer-airstream-classic", "Trailer Clássico de Alumínio",
                              kCategory);
}

StackPtr generateDessertCoffeeTrailer() {
  VoxelBuilder b(42, 20, 20);
  const Rgba mint = hexRgb("#9ee0c9"), pink = hexRgb("#f4a6c1"), cream = hexRgb("#fff4e0");
  trailerBox(b, 2, 33, 20, 4, 16, mint);
  b.box(2, 33, 1, 18, 17, 17, cream);  // roof
  stripe(b, 2, 33, 0, 19, 4, 6, pink);
  // The serving hatch on the kerb side under a striped awning; a coffee cup sign on the roof.
  b.box(9, 26, 18, 18, 9, 14, hexRgb("#4a3426"));
  b.box(9, 26, 18, 18, 9, 9, cream);
  for (int x = 8; x <= 27; ++x) b.box(x, x, 19, 19, 15, 15, (x / 2) % 2 ? pink : cream);
  for (int z = 18; z <= 19; ++z) {
    for (int y = 7; y <= 12; ++y) {
      for (int x = 14; x <= 21; ++x) {
        if (std::hypot(x - 17.5, y - 9.5) <= (z == 19 ? 3.2 : 2.6)) b.set(x, y, z, WHITE);
      }
    }
  }
  b.box(16, 19, 9, 10, 19, 19, hexRgb("#6f4e37"));  // the coffee
  tailLights(b, 2, 2, 17, 2, 7, 8);
  drawbar(b, 33, 41, 20, 5);
  wheelPair(b, {17, 3.5, 0}, 0, 19, 2);
  return vehicle::finishStack(b, "dessert-coffee-trailer", "Trailer de Doces e Café", kCategory);
}

StackPtr generateMovieCelebrityTrailer() {
  VoxelBuilder b(42, 20, 22);
  const Rgba gloss = hexRgb("#15171c"), gold = hexRgb("#d4af37");
  trailerBox(b, 1, 34, 20, 4, 19, gloss);
  b.box(1, 34, 2, 17, 20, 20, hexRgb("#2a2d35"));
  b.box(8, 16, 3, 16, 21, 21, hexRgb("#9aa3ad"));  // the air conditioner
  // Tinted windows, a chrome belt line, the star on the door and fold-down steps.
  sideWindows(b, 4, 30, 1, 18, 12, 16, 7, gloss);
  stripe(b, 1, 34, 0, 19, 9, 9, CHROME);
  b.box(20, 24, 18, 18, 5, 17, hexRgb("#23262d"));
  b.box(22, 22, 18, 18, 13, 15, gold);
  b.box(21, 23, 18, 18, 14, 14, gold);
  b.box(20, 24, 19, 19, 3, 4, CHROME);
  tailLights(b, 1, 2, 17, 2, 7, 8);
  drawbar(b, 34, 41, 20, 5);
  wheelPair(b, {15, 3.5, 0}, 0, 19, 2);
  wheelPair(b, {21, 3.5, 0}, 0, 19, 2);
  return vehicle::finishStack(b, "movie-celebrity-trailer", "Trailer de Celebridade", kCategory);
}

}  // namespace tw::models
