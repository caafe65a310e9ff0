// Figures over a city: tile shares, entity counts, network checks and extents, for --stats and
// for the tests.
#pragma once

#include <array>
#include <map>
#include <string>

#include "game/core/world_types.h"

namespace tw::world {
class WorldMap;
}

namespace tw::citygen {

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
  int mountainRamps = 0;

  int minTx = 0, minTy = 0, maxTx = -1, maxTy = -1;  // non-void tiles
  double minX = 0, minZ = 0, maxX = 0, maxZ = 0;     // entity positions
};

CityStats computeStats(const world::WorldMap& world);
std::string formatStats(const CityStats& stats);

}  // namespace tw::citygen
