// Figures over a city: tile shares, entity counts, network checks and extents, for --stats and
// for the tests.
#pragma once

#include <array>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "game/world/world_types.h"

namespace tw::world {
class WorldMap;
}

namespace tw::citygen {

// The cargo plane lifts off at 100 px/s and gains 85 px/s on the ground every second, so it needs
// v^2 / 2a of runway, plus its collision radius so its nose stays on the concrete.
inline constexpr double kCargoPlaneTakeOffSpeed = 100;
inline constexpr double kCargoPlaneAcceleration = 85;
inline constexpr double kCargoPlaneRadius = 36;
inline constexpr double kCargoPlaneRunwayNeeded =
    kCargoPlaneTakeOffSpeed * kCargoPlaneTakeOffSpeed / (2 * kCargoPlaneAcceleration) +
    kCargoPlaneRadius;

// One fixture a feature of the game looks for: how many stand in the city, and how many of those
// stand where they cannot work (off their ground, or away from the road they need).
struct FixtureCount {
  std::string name;
  int count = 0;
  int misplaced = 0;
};

// Street furniture of one kind (lamps, benches, ...): how many stand in the city.
struct PropKindCount {
  std::string name;
  int count = 0;
};

// What stands in one district: its road cells, buildings and props.
struct DistrictCount {
  std::string name;
  int roadCells = 0, buildings = 0, props = 0;
};

// The largest square of open grass: lush grass tiles on which nothing but grass tufts and wild
// bushes stands. Its edge in px and its centre.
struct OpenSquare {
  double edge = 0;
  double x = 0, z = 0;
};
OpenSquare largestOpenSquare(const world::WorldMap& world);

// The catalogue's buildings (walk-in parts excepted) and props.
struct CatalogueShare {
  int buildings = 0, buildingsPlaced = 0;
  int props = 0, propsPlaced = 0;
  std::vector<std::string> buildingsMissing;  // catalogue buildings the city does not hold
};

// The catalogue's building ids that stand in a city only as part of another model: the roofed
// shell and the open interior of a walk-in building, which the drawing puts together.
bool isWalkInPart(std::string_view id);

struct CityStats {
  std::array<int, world::kTileTypeCount> tiles{};
  int tileTotal = 0;
  std::map<std::string, int> byCategory;
  std::map<std::string, int> byType;
  int entities = 0;

  int roadCells = 0;
  int roadComponents = 0;  // 1 when every road cell is reachable from every other
  int roadDeadEnds = 0, roadTees = 0, roadCrosses = 0;
  int railCells = 0;
  bool railLoopClosed = false;  // one component, every cell with exactly two rail neighbours
  int levelCrossings = 0;       // cells holding road and rail
  int straightCrossings = 0;    // of those, a straight road over a straight rail
  int crossingGates = 0;
  int barrierGates = 0;  // player-operated
  int parkedVehicles = 0;
  int vegetationUnderObjects = 0;  // vegetation on road squares or inside a colliding footprint
  int plantsOverTrackBed = 0;      // trees, tufts or bushes reaching over the ballast of a track
  int mountainRamps = 0;
  std::vector<FixtureCount> fixtures;    // in the order of the fixture table
  std::vector<PropKindCount> propKinds;  // in the order of the kind table
  // Props (gates excepted, which close roads on purpose) whose standing part reaches a driving
  // lane or a pavement, or the way into a building's door.
  int propsOnLanes = 0, propsOnPavements = 0, propsInDoorways = 0;
  // Clear runway ahead of the parked cargo plane that has the least; 0 without a cargo plane.
  double cargoPlaneRunway = 0;

  std::vector<DistrictCount> districts;  // in the order of the district table
  OpenSquare openSquare;
  CatalogueShare catalogue;

  int minTx = 0, minTy = 0, maxTx = -1, maxTy = -1;  // non-void tiles
  double minX = 0, minZ = 0, maxX = 0, maxZ = 0;     // entity positions
};

CityStats computeStats(const world::WorldMap& world);
// The fixture of that name; null when the table has no such fixture.
const FixtureCount* findFixture(const CityStats& stats, std::string_view name);
// How many props of that kind; -1 when the table has no such kind.
int propKindCount(const CityStats& stats, std::string_view name);
std::string formatStats(const CityStats& stats);

}  // namespace tw::citygen
