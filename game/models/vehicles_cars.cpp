// Cars: the everyday fleet, the sports and off-road cars, the three workshop cars in their
// default look, and the go-kart.
#include <cmath>

#include "game/models/vehicle_parts.h"
#include "game/models/vehicles.h"

namespace tw::models {
namespace {

using namespace vehicle;

constexpr const char* kCategory = "vehicle";

// Roof rails along both sides of a roof at layer z.
void roofRails(VoxelBuilder& b, int x0, int x1, int yL, int yR, int z) {
  b.box(x0, x1, yL, yL, z, z, CHROME);
  b.box(x0, x1, yR, yR, z, z, CHROME);
}

// A spare wheel hung on the rear face, its axle along x.
void spareWheel(VoxelBuilder& b, int x0, int x1, double cy, double cz, double r) {
  b.drumX(
      x0, x1, cy, [cz](int) { return cz; }, [r](int) { return r; }, TYRE);
  b.drumX(
      x0, x0, cy, [cz](int) { return cz; }, [r](int) { return r * 0.5; }, RIM);
}

// A rear wing: two uprights and a blade across the car.
void rearWing(VoxelBuilder& b, int x0, int x1, int yL, int yR, int zPost, int zBlade, Rgba blade,
              Rgba post) {
  const int mid = (yL + yR) / 2;
  for (int y : {mid - (yR - yL) / 4, mid + (yR - yL) / 4}) {
    b.box(x0 + 1, x0 + 1, y, y, zPost, zBlade - 1, post);
  }
  b.box(x0, x1, yL, yR, zBlade, zBlade, blade);
}

}  // namespace

StackPtr generateCyberCar() {
  VoxelBuilder b(42, 20, 20);
  CarDesign d;
  d.paint = hexRgb("#2b3040");
  d.hoodZ = 8;
  d.deckZ = 10;
  d.beltZ = 10;
  d.cabinRear = 11;
  d.cabinFront = 29;
  d.roofZ = 19;
  d.rakeR = 0.9;
  d.rakeF = 1.3;
  d.rim = hexRgb("#3de8ff");
  buildCar(b, d);
  // Neon sill line and a full-width light blade across the nose.
  const Rgba neon = hexRgb("#00e5ff");
  stripe(b, 3, 38, 0, 19, 4, 4, neon);
  b.box(41, 41, 3, 16, 6, 6, HEADLIGHT);
  b.box(0, 0, 3, 16, 8, 8, TAILLIGHT);
  return vehicle::finishStack(b, "cyber-car", "Cyber Car", kCategory);
}

StackPtr generateClassicSedan() {
  VoxelBuilder b(64, 28, 24);
  CarDesign d;
  d.length = 64;
  d.width = 28;
  d.layers = 24;
  d.paint = hexRgb("#2f5486");
  d.bumper = CHROME;
  d.wheelR = 5;
  d.rearAxle = 13;
  d.frontAxle = 50;
  d.sillZ = 3;
  d.hoodZ = 12;
  d.deckZ = 12;
  d.beltZ = 12;
  d.cabinRear = 20;
  d.cabinFront = 44;
  d.roofZ = 23;
  d.rakeR = 0.8;
  d.rakeF = 1.0;
  d.bPillars = {32};
  buildCar(b, d);
  // Chrome side moulding and a chrome grille between the headlights.
  stripe(b, 2, 61, 0, 27, 7, 7, CHROME);
  b.box(63, 63, 7, 20, 9, 9, CHROME);
  return vehicle::finishStack(b, "classic-sedan", "Sedã Clássico", kCategory);
}

StackPtr generateHatchback() {
  VoxelBuilder b(46, 24, 20);
  CarDesign d;
  d.length = 46;
  d.width = 24;
  d.layers = 20;
  d.paint = hexRgb("#c8322e");
  d.rearAxle = 9;
  d.frontAxle = 37;
  d.hoodZ = 9;
  d.deckZ = 10;
  d.beltZ = 10;
  d.cabinRear = 4;
  d.cabinFront = 30;
  d.roofZ = 19;
  d.rakeR = 0.4;
  d.rakeF = 1.3;
  d.tailDrop = 0;
  d.bPillars = {18};
  buildCar(b, d);
  // A roof spoiler over the hatch.
  b.box(6, 8, 3, 20, 19, 19, TRIM);
  return vehicle::finishStack(b, "hatchback", "Apex Hot Hatch Turbo GT-R", kCategory);
}

StackPtr generateMinivan() {
  VoxelBuilder b(56, 26, 23);
  CarDesign d;
  d.length = 56;
  d.width = 26;
  d.layers = 23;
  d.paint = hexRgb("#8fa3b8");
  d.wheelR = 4.5;
  d.rearAxle = 11;
  d.frontAxle = 45;
  d.hoodZ = 10;
  d.deckZ = 11;
  d.beltZ = 11;
  d.cabinRear = 2;
  d.cabinFront = 40;
  d.roofZ = 22;
  d.rakeR = 0.2;
  d.rakeF = 1.6;
  d.tumble = 5;
  d.tailDrop = 0;
  d.bPillars = {15, 28};
  buildCar(b, d);
  // Sliding-door rail and roof bars.
  stripe(b, 16, 30, 0, 25, 9, 9, TRIM);
  roofRails(b, 6, 30, 4, 21, 22);
  return vehicle::finishStack(b, "minivan", "Minivan Familiar Luxo (7P)", kCategory);
}

StackPtr generateJeep() {
  VoxelBuilder b(48, 26, 22);
  CarDesign d;
  d.length = 48;
  d.width = 26;
  d.layers = 22;
  d.paint = hexRgb("#4a6b3a");
  d.wheelR = 5.5;
  d.rearAxle = 10;
  d.frontAxle = 38;
  d.sillZ = 4;
  d.hoodZ = 13;
  d.deckZ = 13;
  d.beltZ = 13;
  d.cabinRear = 3;
  d.cabinFront = 29;
  d.roofZ = 21;
  d.rakeR = 0;
  d.rakeF = 0.5;
  d.tumble = 0;
  d.corner = 1;
  d.noseDrop = 0;
  d.tailDrop = 0;
  d.bPillars = {16};
  buildCar(b, d);
  // Black wheel-arch flares, seven-slot grille, a soft top and the spare wheel at the back.
  stripe(b, 0, 47, 1, 24, 4, 5, TRIM);
  for (int y = 6; y <= 19; y += 2) b.box(47, 47, y, y, 8, 11, TRIM);
  b.box(4, 28, 2, 23, 21, 21, hexRgb("#2d3327"));
  spareWheel(b, 0, 1, 13, 12, 4.5);
  return vehicle::finishStack(b, "jeep", "Apex Trail-Blazer 4x4 (Jeep Rubicon)", kCategory);
}

StackPtr generateExecutiveSuv() {
  VoxelBuilder b(58, 26, 22);
  CarDesign d;
  d.length = 58;
  d.width = 26;
  d.layers = 22;
  d.paint = hexRgb("#1c1f26");
  d.bumper = hexRgb("#2a2d35");
  d.wheelR = 5;
  d.rearAxle = 12;
  d.frontAxle = 46;
  d.sillZ = 3;
  d.hoodZ = 12;
  d.deckZ = 12;
  d.beltZ = 12;
  d.cabinRear = 4;
  d.cabinFront = 40;
  d.roofZ = 21;
  d.rakeR = 0.3;
  d.rakeF = 1.3;
  d.tumble = 5;
  d.tailDrop = 0;
  d.bPillars = {17, 28};
  d.rim = CHROME;
  buildCar(b, d);
  stripe(b, 2, 55, 0, 25, 7, 7, CHROME);
  b.box(57, 57, 6, 19, 8, 10, CHROME);  // the big grille
  roofRails(b, 8, 32, 3, 22, 21);
  return vehicle::finishStack(b, "executive-suv", "Vanguard Sovereign SUV (Presidential V12)",
                              kCategory);
}

StackPtr generateRetroSupercar() {
  VoxelBuilder b(50, 26, 16);
  CarDesign d;
  d.length = 50;
  d.width = 26;
  d.layers = 16;
  d.paint = hexRgb("#d11a1a");
  d.rearAxle = 10;
  d.frontAxle = 40;
  d.hoodZ = 7;
  d.deckZ = 9;
  d.beltZ = 8;
  d.cabinRear = 17;
  d.cabinFront = 34;
  d.roofZ = 15;
  d.rakeR = 1.0;
  d.rakeF = 1.4;
  d.tumble = 3;
  d.noseDrop = 2;
  d.tailDrop = 0;
  buildCar(b, d);
  // Side strakes over the air intakes and a louvred engine cover.
  for (int z = 4; z <= 6; ++z) stripe(b, 11, 22, 0, 25, z, z, (z % 2 == 0) ? TRIM : d.paint);
  for (int x = 3; x <= 14; x += 2) b.box(x, x, 5, 20, 9, 9, TRIM);
  b.box(0, 0, 3, 22, 6, 7, TAILLIGHT);  // the full-width tail lamp
  return vehicle::finishStack(b, "retro-supercar", "Rosso F512 Retro Supercar (Testarossa)",
                              kCategory);
}

StackPtr generateHotRod() {
  VoxelBuilder b(46, 24, 18);
  CarDesign d;
  d.length = 46;
  d.width = 24;
  d.layers = 18;
  d.paint = hexRgb("#15161a");
  d.bumper = CHROME;
  d.wheelR = 5.5;
  d.frontWheelR = 3.5;
  d.rearAxle = 9;
  d.frontAxle = 39;
  d.sillZ = 3;
  d.hoodZ = 9;
  d.deckZ = 9;
  d.beltZ = 9;
  d.cabinRear = 8;
  d.cabinFront = 22;
  d.roofZ = 17;
  d.rakeR = 0.3;
  d.rakeF = 0.6;
  d.tumble = 0;
  d.bodyInset = 3;
  d.noseDrop = 1;
  d.rim = hexRgb("#d8262b");
  buildCar(b, d);
  // Flames licking back along the sides, the chrome engine and blower ahead of the cabin.
  const Rgba flameA = hexRgb("#ff7a1a"), flameB = hexRgb("#ffd23f");
  for (int x = 24; x <= 44; ++x) {
    const int reach = (44 - x) % 6;
    stripe(b, x, x, 0, 23, 5, 5 + reach / 2, reach < 3 ? flameA : flameB);
  }
  b.box(26, 36, 8, 15, 10, 11, CHROME);
  b.box(29, 33, 9, 14, 12, 13, hexRgb("#9aa3ad"));
  b.box(30, 32, 10, 13, 14, 14, hexRgb("#d8262b"));
  return vehicle::finishStack(b, "hot-rod", "Skull & Flames V8 Hot Rod ('32 Deuce Coupe)",
                              kCategory);
}

StackPtr generateRallyCar() {
  VoxelBuilder b(46, 24, 20);
  CarDesign d;
  d.length = 46;
  d.width = 24;
  d.layers = 20;
  d.paint = hexRgb("#1d4fb8");
  d.wheelR = 4.5;
  d.rearAxle = 9;
  d.frontAxle = 37;
  d.sillZ = 3;
  d.hoodZ = 10;
  d.deckZ = 11;
  d.beltZ = 11;
  d.cabinRear = 10;
  d.cabinFront = 30;
  d.roofZ = 18;
  d.rakeR = 0.8;
  d.rakeF = 1.1;
  d.rim = hexRgb("#e9c22a");
  buildCar(b, d);
  // Gold and white livery bands, bonnet scoop, roof vent, light pod and the tall rear wing.
  stripe(b, 0, 45, 0, 23, 6, 6, WHITE);
  stripe(b, 0, 45, 0, 23, 7, 7, hexRgb("#e9c22a"));
  b.box(34, 38, 10, 13, 11, 11, TRIM);
  b.box(16, 19, 10, 13, 19, 19, TRIM);
  b.box(44, 44, 6, 17, 11, 11, HEADLIGHT);
  rearWing(b, 0, 4, 2, 21, 12, 19, WHITE, TRIM);
  return vehicle::finishStack(b, "rally-car", "Apex WRC Turbo AWD Rally Car", kCategory);
}

StackPtr generateTuningSedan() {
  VoxelBuilder b(64, 32, 24);
  const Rgba paint = hexRgb("#0284c7"), light = hexRgb("#00f0ff"), carbon = hexRgb("#1b1d22");
  CarDesign d;
  d.length = 64;
  d.width = 32;
  d.layers = 24;
  d.paint = paint;
  d.wheelR = 5;
  d.rearAxle = 13;
  d.frontAxle = 51;
  d.sillZ = 2;
  d.hoodZ = 7;
  d.deckZ = 7;
  d.beltZ = 7;
  d.cabinRear = 18;
  d.cabinFront = 44;
  d.roofZ = 17;
  d.rakeR = 1.0;
  d.rakeF = 1.5;
  d.tumble = 3;
  d.bodyInset = 2;
  d.noseDrop = 1;
  d.bPillars = {31};
  d.rim = hexRgb("#2b2f36");
  buildCar(b, d);
  // Widebody flares over each wheel and red callipers behind the spokes.
  for (double ax : {d.rearAxle, d.frontAxle}) {
    const int x = static_cast<int>(ax);
    b.box(x - 6, x + 6, 1, 1, 6, 7, paint);
    b.box(x - 6, x + 6, 30, 30, 6, 7, paint);
    b.box(x + 1, x + 2, 3, 3, 3, 5, hexRgb("#d11a1a"));
    b.box(x + 1, x + 2, 28, 28, 3, 5, hexRgb("#d11a1a"));
  }
  // Racing stripes over body, hood and roof; highlight line along the shoulders.
  stripe(b, 0, 63, 12, 13, 0, 23, WHITE);
  stripe(b, 0, 63, 18, 19, 0, 23, WHITE);
  stripe(b, 0, 63, 2, 29, 6, 6, light);
  // Carbon splitter, the diffuser with four exhaust tips, and the GT wing.
  b.box(60, 63, 3, 28, 1, 1, carbon);
  b.box(0, 2, 4, 27, 1, 2, carbon);
  for (int y : {8, 10, 21, 23}) b.box(0, 0, y, y, 2, 2, hexRgb("#60a5fa"));
  rearWing(b, 0, 5, 3, 28, 8, 20, carbon, carbon);
  b.box(0, 1, 3, 28, 21, 21, carbon);  // the wing's raised trailing edge
  return vehicle::finishStack(b, "tuning-sedan", "Apex Sentinel GT", kCategory);
}

StackPtr generateTuningVan() {
  VoxelBuilder b(68, 34, 26);
  const Rgba paint = hexRgb("#0f172a"), upper = hexRgb("#334155"), red = hexRgb("#dc2626");
  // Chassis, bumpers, bull bar and side pipes.
  b.box(2, 65, 3, 30, 1, 2, CHASSIS);
  wheelPair(b, {13, 5, 0}, 1, 32, 3, hexRgb("#9aa3ad"));
  wheelPair(b, {54, 5, 0}, 1, 32, 3, hexRgb("#9aa3ad"));
  // Two-tone box body: dark below the belt, grey above, flat roof deck.
  b.box(0, 67, 2, 31, 3, 9, paint);
  b.box(0, 67, 2, 31, 3, 3, CHASSIS);
  b.box(48, 67, 2, 31, 9, 9, paint);  // the short bonnet top
  b.cab(truckCab(0, 49, 2, 31, 10, 19, upper, 3));
  sideWindows(b, 4, 42, 2, 31, 12, 17, 8, upper);
  b.box(0, 46, 2, 31, 19, 21, upper);  // roof deck
  // Grille with quad headlights, the tubular bull bar and the red diagonal stripe.
  b.box(67, 67, 8, 25, 5, 8, TRIM);
  headlights(b, 67, 3, 30, 4, 7, 8);
  b.box(67, 67, 3, 30, 4, 4, INDICATOR);
  b.box(67, 67, 2, 31, 2, 3, CHROME);
  tailLights(b, 0, 3, 30, 3, 6, 8);
  for (int x = 8; x <= 46; ++x) {
    const int z = 4 + (x - 8) / 5;
    stripe(b, x, x, 0, 33, z, z + 1, red);
  }
  // Side pipes, sun visor with amber lamps, roof spoiler, safari rack with spare and LED bar.
  b.box(20, 44, 0, 0, 3, 3, CHROME);
  b.box(20, 44, 33, 33, 3, 3, CHROME);
  b.box(46, 49, 3, 30, 20, 20, TRIM);
  b.box(48, 48, 6, 27, 21, 21, INDICATOR);
  b.box(0, 3, 3, 30, 22, 22, TRIM);
  b.box(12, 40, 4, 29, 22, 22, hexRgb("#3f3f46"));
  b.drumY(22, 24, 4, 12, 21, TYRE);
  b.box(40, 41, 5, 28, 23, 23, HEADLIGHT);
  return vehicle::finishStack(b, "tuning-van", "Vanguard Street Custom (Van)", kCategory);
}

StackPtr generateTuningClassic() {
  VoxelBuilder b(66, 30, 22);
  const Rgba paint = hexRgb("#7f1d1d"), light = hexRgb("#dc2626");
  CarDesign d;
  d.length = 66;
  d.width = 30;
  d.layers = 22;
  d.paint = paint;
  d.bumper = CHROME;
  d.wheelR = 5.5;
  d.frontWheelR = 4.5;
  d.rearAxle = 13;
  d.frontAxle = 52;
  d.sillZ = 3;
  d.hoodZ = 7;
  d.deckZ = 7;
  d.beltZ = 7;
  d.cabinRear = 17;
  d.cabinFront = 40;
  d.roofZ = 17;
  d.rakeR = 1.2;
  d.rakeF = 1.1;
  d.tumble = 3;
  d.noseDrop = 0;
  d.tailDrop = 0;
  d.corner = 1;
  buildCar(b, d);
  // Twin stripes over hood, roof and tail; a highlight along the coke-bottle shoulders.
  stripe(b, 0, 65, 11, 12, 0, 21, WHITE);
  stripe(b, 0, 65, 17, 18, 0, 21, WHITE);
  stripe(b, 0, 65, 1, 28, 6, 6, light);
  // Supercharger blower through the hood with its red butterflies up at the roof line.
  b.box(46, 54, 11, 18, 8, 12, hexRgb("#9aa3ad"));
  b.box(48, 52, 12, 17, 13, 14, CHROME);
  b.box(49, 51, 13, 16, 15, 17, hexRgb("#e11d1d"));
  // Ducktail lip, side-dump headers and fat rear slicks with white letters.
  b.box(0, 2, 3, 26, 8, 8, TRIM);
  b.box(26, 28, 9, 20, 18, 19, paint);  // the roof peak's lip
  for (int y : {0, 29}) b.box(24, 30, y, y, 3, 4, CHROME);
  wheelPair(b, {13, 5.5, 0}, 0, 29, 5, hexRgb("#e5e7eb"));
  return vehicle::finishStack(b, "tuning-classic", "Phoenix RT-69 Muscle", kCategory);
}

StackPtr generateGoKart() {
  VoxelBuilder b(34, 20, 10);
  const Rgba frame = hexRgb("#e8551b"), seat = hexRgb("#1f2937");
  // Tube frame, side pods and the front fairing with its two lamps.
  b.box(4, 30, 5, 14, 1, 1, CHASSIS);
  b.box(8, 24, 3, 4, 2, 3, frame);
  b.box(8, 24, 15, 16, 2, 3, frame);
  b.box(27, 33, 5, 14, 2, 4, frame);
  headlights(b, 33, 6, 13, 2, 3, 4);
  b.box(0, 2, 4, 15, 2, 3, TRIM);  // rear bumper
  tailLights(b, 0, 5, 14, 2, 3, 3);
  // Engine on the right, the bucket seat and the steering wheel.
  b.box(5, 9, 12, 15, 2, 5, hexRgb("#6b7280"));
  b.box(10, 15, 6, 13, 2, 3, seat);
  b.box(9, 10, 6, 13, 4, 8, seat);
  b.box(21, 21, 8, 11, 5, 5, TYRE);
  b.box(19, 20, 9, 10, 3, 4, CHASSIS);
  b.box(24, 25, 9, 10, 5, 9, frame);  // number plate upright
  wheelPair(b, {6, 3, 0}, 0, 19, 3);
  wheelPair(b, {28, 2.5, 0}, 1, 18, 2);
  return vehicle::finishStack(b, "go-kart", "Kart", kCategory);
}

}  // namespace tw::models
