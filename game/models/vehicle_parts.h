// Shared parts of the vehicle models: one palette for lights, glass, tyres and trim, and helpers
// that put wheels, lights, windows and liveries where every vehicle has them. Vehicles face +X:
// headlights on the front face (high x), tail lights on the rear face (x = 0).
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "game/models/car_body.h"
#include "game/models/stack.h"
#include "game/models/voxel_builder.h"

namespace tw::models::vehicle {

// Colours every family shares. Headlight and tail-light tones appear nowhere else, so a viewer
// (and a test) can find a vehicle's front and rear by them.
inline constexpr Rgba HEADLIGHT{255, 246, 196, 255};
inline constexpr Rgba TAILLIGHT{214, 32, 40, 255};
inline constexpr Rgba INDICATOR{255, 150, 30, 255};
inline constexpr Rgba GLASS{70, 110, 140, 200};
inline constexpr Rgba GLASS_BRIGHT{170, 215, 240, 210};
inline constexpr Rgba TYRE{30, 31, 34, 255};
inline constexpr Rgba TREAD{48, 50, 54, 255};
inline constexpr Rgba RIM{168, 174, 182, 255};
inline constexpr Rgba HUB{90, 94, 100, 255};
inline constexpr Rgba CHROME{205, 212, 220, 255};
inline constexpr Rgba TRIM{44, 46, 52, 255};  // bumpers, sills, grilles
inline constexpr Rgba CHASSIS{36, 37, 40, 255};
inline constexpr Rgba PILLAR{34, 36, 42, 255};
inline constexpr Rgba INTERIOR{52, 48, 46, 255};
inline constexpr Rgba SEAT{67, 62, 59, 255};
inline constexpr Rgba BEACON_RED{230, 36, 48, 255};
inline constexpr Rgba BEACON_BLUE{40, 90, 240, 255};
inline constexpr Rgba WHITE{236, 238, 240, 255};

// A wheel on each side of an axle at x = cx: the tyre spans `tread` voxels inwards from the
// outer faces y = 0 and y = width - 1 of the builder (or of the given side limits).
struct Axle {
  double cx = 0;
  double r = 4;
  double cz = 0;  // centre height; 0 means r (standing on layer 0)
};
void wheelPair(VoxelBuilder& b, const Axle& axle, int yLeft, int yRight, int tread = 3,
               Rgba rim = RIM);

// A pair of lamps on a face: `x` is the face column, the lamps span [y0, y0 + w) from each side
// edge inwards (yLeft and yRight are the outermost columns of the body), layers z0..z1.
void lampPair(VoxelBuilder& b, int x, int yLeft, int yRight, int w, int z0, int z1, Rgba colour);
inline void headlights(VoxelBuilder& b, int x, int yLeft, int yRight, int w, int z0, int z1) {
  lampPair(b, x, yLeft, yRight, w, z0, z1, HEADLIGHT);
}
inline void tailLights(VoxelBuilder& b, int x, int yLeft, int yRight, int w, int z0, int z1) {
  lampPair(b, x, yLeft, yRight, w, z0, z1, TAILLIGHT);
}

// Side windows cut into a box wall: panes of `pane` voxels with one-voxel posts, on both long
// sides (y = yLeft and y = yRight), between x0 and x1, layers z0..z1.
void sideWindows(VoxelBuilder& b, int x0, int x1, int yLeft, int yRight, int z0, int z1, int pane,
                 Rgba post);

// A hollow box: walls, floor and roof only, so windows cut into the walls show an empty inside.
void shellBox(VoxelBuilder& b, int x0, int x1, int y0, int y1, int z0, int z1, const Paint& paint);

// A roof light bar across the car at x0..x1: red on the left, blue on the right.
void lightBar(VoxelBuilder& b, int x0, int x1, int y0, int y1, int z);

// Paints a livery band over the paintwork inside the box: glass, lamps, tyres, pillars and the
// cabin interior keep their colours, and empty voxels stay empty.
void stripe(VoxelBuilder& b, int x0, int x1, int y0, int y1, int z0, int z1, Rgba colour);

// The usual passenger-car body: shell with wheel arches, glass cabin, bumpers, lights, wheels.
struct CarDesign {
  int length = 42, width = 20, layers = 20;
  Rgba paint{};
  Rgba bumper = TRIM;
  double wheelR = 4;
  double frontWheelR = 0;  // 0: the same as the rear
  double rearAxle = 9, frontAxle = 33;
  int sillZ = 2;                           // bottom layer of the body
  int hoodZ = 9;                           // bonnet height at the cowl
  int deckZ = 9;                           // boot height
  int beltZ = 9;                           // body top under the cabin
  double cabinRear = 12, cabinFront = 28;  // at the belt line
  int roofZ = 19;                          // the roof layer
  double rakeR = 0.6, rakeF = 0.9;         // cabin slopes per layer
  int tumble = 4;                          // cabin sides step in every `tumble` layers
  int noseDrop = 2;                        // the bonnet falls this much towards the nose
  int tailDrop = 1;                        // the boot falls this much towards the tail
  int corner = 2;
  int bodyInset = 1;            // body sides inside the wheels' outer faces
  std::vector<int> bPillars{};  // extra pillar columns of the cabin
  Rgba rim = RIM;
  bool convertible = false;  // open cockpit: windscreen only, no roof
  std::function<bool(int x, int y)> openTop{};
};
// Builds the car into `b` (sized length x width x layers).
void buildCar(VoxelBuilder& b, const CarDesign& d);

// A vehicle cab of the truck kind, with a flat windscreen and the cab interior of the builder.
CabSpec truckCab(int x0, int x1, int y0, int y1, int z0, int z1, Rgba paint, int slant = 0);

// Lit slices of the builder as a finished stack.
std::shared_ptr<StackData> finishStack(const VoxelBuilder& b, std::string id, std::string name,
                                       std::string category);

}  // namespace tw::models::vehicle
