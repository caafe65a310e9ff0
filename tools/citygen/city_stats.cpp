#include "tools/citygen/city_stats.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <set>
#include <vector>

#include "game/core/world_map.h"

namespace tw::citygen {

namespace {

using world::Cell;
using world::Layer;

using CellSet = std::set<std::pair<int, int>>;

CellSet layerCells(const world::WorldMap& world, bool world::Entity::*flag,
                   std::optional<int> world::Entity::*cx, std::optional<int> world::Entity::*cy) {
  CellSet cells;
  for (const auto& e : world.entities()) {
    if (e.get()->*flag) cells.insert({*(e.get()->*cx), *(e.get()->*cy)});
  }
  return cells;
}

constexpr std::array<std::pair<int, int>, 4> kSteps = {{{0, -1}, {1, 0}, {0, 1}, {-1, 0}}};

int neighbours(const CellSet& cells, std::pair<int, int> c) {
  int n = 0;
  for (auto [dx, dy] : kSteps) n += cells.count({c.first + dx, c.second + dy}) ? 1 : 0;
  return n;
}

int components(const CellSet& cells) {
  CellSet seen;
  int count = 0;
  for (const auto& start : cells) {
    if (seen.count(start)) continue;
    ++count;
    std::vector<std::pair<int, int>> stack{start};
    seen.insert(start);
    while (!stack.empty()) {
      const auto c = stack.back();
      stack.pop_back();
      for (auto [dx, dy] : kSteps) {
        const std::pair<int, int> n{c.first + dx, c.second + dy};
        if (cells.count(n) && seen.insert(n).second) stack.push_back(n);
      }
    }
  }
  return count;
}

bool isStraight(const world::Entity* e) {
  return e && (e->type == "road-straight" || e->type == "rail-straight");
}

void countTiles(const world::WorldMap& world, CityStats& s) {
  s.minTx = world.width();
  s.minTy = world.height();
  for (int ty = 0; ty < world.height(); ++ty) {
    for (int tx = 0; tx < world.width(); ++tx) {
      const uint8_t t = world.getTile(tx, ty);
      if (world::isKnownTile(t)) ++s.tiles[t];
      ++s.tileTotal;
      if (t == world::VOID) continue;
      s.minTx = std::min(s.minTx, tx);
      s.minTy = std::min(s.minTy, ty);
      s.maxTx = std::max(s.maxTx, tx);
      s.maxTy = std::max(s.maxTy, ty);
    }
  }
}

void countEntities(const world::WorldMap& world, CityStats& s) {
  bool first = true;
  for (const auto& e : world.entities()) {
    ++s.entities;
    ++s.byCategory[e->category.empty() ? "props" : e->category];
    ++s.byType[e->type];
    if (e->isRailwayCrossing) ++s.crossingGates;
    if (e->type.starts_with("traffic-barrier-gate") && !e->isRailwayCrossing) ++s.barrierGates;
    if (e->isVehicle && e->respawnTime) ++s.parkedVehicles;
    if (e->type == "mountain-ramp") ++s.mountainRamps;
    if (world::WorldMap::isVegetationType(e->type) && world.isPointCoveredByObject(e->x, e->z)) {
      ++s.vegetationUnderObjects;
    }
    s.minX = first ? e->x : std::min(s.minX, e->x);
    s.maxX = first ? e->x : std::max(s.maxX, e->x);
    s.minZ = first ? e->z : std::min(s.minZ, e->z);
    s.maxZ = first ? e->z : std::max(s.maxZ, e->z);
    first = false;
  }
}

void checkNetworks(const world::WorldMap& world, CityStats& s) {
  const CellSet roads = layerCells(world, &world::Entity::isRoad, &world::Entity::roadCellX,
                                   &world::Entity::roadCellY);
  const CellSet rails = layerCells(world, &world::Entity::isRail, &world::Entity::railCellX,
                                   &world::Entity::railCellY);
  s.roadCells = static_cast<int>(roads.size());
  s.roadComponents = components(roads);
  for (const auto& c : roads) {
    const int n = neighbours(roads, c);
    s.roadDeadEnds += n == 1;
    s.roadTees += n == 3;
    s.roadCrosses += n == 4;
  }
  s.railCells = static_cast<int>(rails.size());
  s.railLoopClosed = !rails.empty() && components(rails) == 1 &&
                     std::all_of(rails.begin(), rails.end(),
                                 [&](const auto& c) { return neighbours(rails, c) == 2; });
  for (const auto& c : rails) {
    if (!roads.count(c)) continue;
    ++s.levelCrossings;
    const Cell cell{c.first, c.second};
    if (isStraight(world.getAt(Layer::Road, cell)) && isStraight(world.getAt(Layer::Rail, cell))) {
      ++s.straightCrossings;
    }
  }
}

}  // namespace

CityStats computeStats(const world::WorldMap& world) {
  CityStats s;
  countTiles(world, s);
  countEntities(world, s);
  checkNetworks(world, s);
  return s;
}

std::string formatStats(const CityStats& s) {
  std::string out;
  char line[256];
  const auto add = [&](const char* fmt, auto... args) {
    std::snprintf(line, sizeof line, fmt, args...);
    out += line;
  };
  add("tiles: %d\n", s.tileTotal);
  for (int t = 0; t < world::kTileTypeCount; ++t) {
    add("  %-11s %7d  %5.1f %%\n", std::string(world::TILE_TYPES[t].name).c_str(), s.tiles[t],
        100.0 * s.tiles[t] / std::max(1, s.tileTotal));
  }
  add("non-void tiles: columns %d-%d, rows %d-%d\n", s.minTx, s.maxTx, s.minTy, s.maxTy);
  add("entities: %d, x %.1f .. %.1f, z %.1f .. %.1f\n", s.entities, s.minX, s.maxX, s.minZ, s.maxZ);
  out += "by category:\n";
  for (const auto& [k, v] : s.byCategory) add("  %-12s %6d\n", k.c_str(), v);
  out += "by type:\n";
  for (const auto& [k, v] : s.byType) add("  %-34s %6d\n", k.c_str(), v);
  add("roads: %d cells, %d component(s), %d dead ends, %d tees, %d crossings\n", s.roadCells,
      s.roadComponents, s.roadDeadEnds, s.roadTees, s.roadCrosses);
  add("rails: %d cells, loop %s\n", s.railCells, s.railLoopClosed ? "closed" : "OPEN");
  add("level crossings: %d (%d straight over straight), %d crossing gates\n", s.levelCrossings,
      s.straightCrossings, s.crossingGates);
  add("barrier gates: %d; parked vehicles: %d; mountain ramps: %d\n", s.barrierGates,
      s.parkedVehicles, s.mountainRamps);
  add("vegetation under roads or objects: %d\n", s.vegetationUnderObjects);
  return out;
}

}  // namespace tw::citygen
