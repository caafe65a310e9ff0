/*
 * Holds the weighted list of traffic vehicles and the table of driver models, and answers lookups
 * and random picks from them. Both tables are built once, on first use, and are then only read, so
 * references and pointers into them stay valid while the program runs. Lookups by type name fall
 * back to the vehicle catalogue, a default speed or a default driver when the tables have no
 * entry. Random picks take the caller's Rng, so a fixed sequence of draws gives a repeatable
 * result.
 */
#include "game/npcs/traffic_catalog.h"

#include <algorithm>
#include <unordered_map>

#include "common/rng.h"

namespace tw::npcs {

namespace {

// Derives the half extents from the full ones, so a caller cannot give sizes that disagree. The
// radius is passed separately and need not equal the entry's own: the boom crane truck has 19 in
// its entry and 18 here.
actors::VehicleDimensions size(double length, double width, double radius) {
  return {length, width, length / 2, width / 2, radius};
}

// Each row is type, weight, top speed, radius and footprint, where {} leaves the footprint to the
// vehicle catalogue. Weights are relative: they add up to 136, so the taxi's 9 is a chance of
// about 6.6 percent. Reordering rows changes which type a given draw selects.
std::vector<TrafficType> makeCatalog() {
  return {
      {"cyber-car", 12, 62, 10, {}},
      {"classic-sedan", 14, 55, 10, {}},
      {"taxi", 9, 58, 10, {}},
      {"pickup-truck", 9, 52, 11, {}},
      {"sports-convertible", 7, 70, 10, {}},
      {"hot-rod", 5, 68, 9, {}},
      {"bus", 4, 42, 16, {}},
      {"police-car", 4, 75, 10, {}},
      {"ambulance", 3, 60, 12, {}},
      {"food-truck", 3, 46, 12, {}},
      {"fire-truck", 2, 48, 15, {}},
      {"limousine", 3, 50, 15, {}},
      {"street-sweeper", 3, 38, 10, {}},
      {"garbage-truck", 3, 44, 15, {}},
      {"tractor", 2, 34, 14, size(56, 28, 14)},
      {"armored-truck", 2, 42, 17, size(82, 34, 17)},
      {"police-cruiser", 3, 76, 10, {}},
      {"police-transport-van", 2, 52, 16, {}},
      {"military-truck", 1, 40, 13, {}},
      {"military-hummer", 2, 50, 15, {}},
      {"retro-tank", 1, 28, 15, {}},
      {"amphibious-tank", 1, 30, 15, {}},
      {"refrigerated-truck", 2, 40, 18, {}},
      {"tow-truck", 2, 40, 15, {}},
      {"motorhome-van", 2, 42, 15, {}},
      {"minivan", 4, 52, 13, {}},
      {"hatchback", 6, 58, 11, {}},
      {"logging-truck", 1, 32, 18, {}},
      {"jeep", 4, 55, 12, {}},
      {"executive-suv", 4, 58, 14, {}},
      {"retro-supercar", 3, 74, 12, {}},
      {"rally-car", 3, 66, 10, {}},
      {"go-kart", 1, 38, 9, size(34, 20, 9)},
      {"construction-backhoe-loader", 1, 26, 16, size(74, 32, 16)},
      {"construction-boom-crane-truck", 1, 24, 19, size(96, 36, 18)},
      {"construction-cement-mixer-truck", 1, 28, 18, size(88, 34, 17)},
      {"construction-heavy-dump-truck", 1, 26, 19, size(88, 38, 19)},
      {"construction-crawler-excavator", 1, 18, 21, size(84, 40, 20)},
      {"construction-crawler-bulldozer", 1, 18, 21, size(72, 38, 19)},
      {"construction-motor-grader", 1, 22, 18, size(96, 32, 16)},
      {"construction-road-roller", 1, 20, 16, size(66, 32, 16)},
      {"construction-telehandler", 1, 24, 16, size(74, 32, 16)},
  };
}

using DriverMap = std::unordered_map<std::string_view, std::vector<std::string_view>>;

// The keys and models are views of string literals, which outlive the map. The table is
// independent of the traffic list: motorcycle has drivers here but no traffic row, while hatchback
// has a row but no drivers.
DriverMap makeDriverMap() {
  DriverMap m;
  auto put = [&](std::initializer_list<std::string_view> types,
                 std::initializer_list<std::string_view> models) {
    // Assignment replaces the list, so naming a type in a second call would drop its earlier
    // models.
    for (auto t : types) m[t] = models;
  };
  put({"taxi"}, {"npc-taxi-driver"});
  put({"bus"}, {"npc-business-man", "npc-hoodie-guy", "npc-old-man"});
  put({"ambulance"}, {"npc-nurse"});
  put({"police-car", "police-cruiser", "police-transport-van", "military-hummer", "retro-tank",
       "amphibious-tank"},
      {"police-officer"});
  put({"pickup-truck"}, {"npc-trucker", "npc-hoodie-guy"});
  put({"motorcycle"}, {"npc-delivery-driver", "npc-punk-rocker"});
  put({"quad-bike"}, {"npc-delivery-driver"});
  put({"fire-truck", "street-sweeper", "construction-crawler-excavator",
       "construction-backhoe-loader", "construction-crawler-bulldozer",
       "construction-heavy-dump-truck", "construction-cement-mixer-truck",
       "construction-road-roller", "construction-motor-grader", "construction-telehandler",
       "construction-boom-crane-truck"},
      {"construction-worker"});
  put({"tractor"}, {"construction-worker", "npc-trucker"});
  put({"garbage-truck", "military-truck", "refrigerated-truck", "tow-truck", "logging-truck",
       "food-truck"},
      {"npc-trucker"});
  put({"armored-truck"}, {"npc-business-man"});
  put({"horse-drawn-carriage"}, {"npc-tourist"});
  put({"go-kart"}, {"npc-punk-rocker"});
  put({"limousine"}, {"npc-business-man", "npc-business-woman"});
  put({"cyber-car"},
      {"npc-business-man", "npc-business-woman", "npc-hoodie-guy", "npc-summer-girl"});
  put({"classic-sedan"}, {"npc-business-man", "npc-old-man", "npc-tourist"});
  put({"sports-convertible"}, {"npc-business-woman", "npc-punk-rocker", "npc-summer-girl"});
  put({"hot-rod"}, {"npc-punk-rocker", "npc-hoodie-guy"});
  return m;
}

const DriverMap& driverMap() {
  static const DriverMap m = makeDriverMap();
  return m;
}

}  // namespace

const std::vector<TrafficType>& trafficCatalog() {
  static const std::vector<TrafficType> catalog = makeCatalog();
  return catalog;
}

// Compares names exactly and returns the first match, or null for a type outside the list.
const TrafficType* findTrafficType(std::string_view type) {
  for (const TrafficType& t : trafficCatalog()) {
    if (t.type == type) return &t;
  }
  return nullptr;
}

int trafficCatalogTotalWeight() {
  int total = 0;
  for (const TrafficType& t : trafficCatalog()) total += t.weight;
  return total;
}

// The filter runs twice for each type, once for the sum and once for the walk, so it must give the
// same answer both times.
std::string_view pickTrafficType(Rng& rng, const std::function<bool(std::string_view)>& allowed) {
  int total = 0;
  for (const TrafficType& t : trafficCatalog()) {
    if (!allowed || allowed(t.type)) total += t.weight;
  }
  // With nothing to choose from, no random number is drawn.
  if (total <= 0) return {};
  double roll = rng.next() * total;
  std::string_view last;
  for (const TrafficType& t : trafficCatalog()) {
    if (allowed && !allowed(t.type)) continue;
    last = t.type;
    roll -= t.weight;
    // The test is strict, so each type owns a half-open range: a roll of exactly 12 leaves 0 after
    // cyber-car and goes on to classic-sedan.
    if (roll < 0) return t.type;
  }
  // Reached only if the subtractions never take the roll below zero, for instance through
  // floating-point rounding at the top end; the last allowed type is then used.
  return last;
}

actors::VehicleDimensions trafficDimensions(std::string_view type) {
  const TrafficType* t = findTrafficType(type);
  // Only the footprint is taken from the entry; its separate radius field plays no part.
  if (t && t->dims) return *t->dims;
  return actors::getVehicleDimensions(type);
}

double trafficMaxSpeed(std::string_view type) {
  const TrafficType* t = findTrafficType(type);
  return t ? t->maxSpeed : kDefaultTrafficMaxSpeed;
}

const std::vector<std::string_view>& driverNpcModels(std::string_view type) {
  // A static empty list gives the returned reference something lasting to refer to when the type
  // is unknown.
  static const std::vector<std::string_view> kNone;
  auto it = driverMap().find(type);
  return it == driverMap().end() ? kNone : it->second;
}

std::string_view pickDriverNpcModel(std::string_view type, Rng& rng) {
  const auto& list = driverNpcModels(type);
  // The default is returned without a draw, whereas a list with a single model still uses one.
  if (list.empty()) return "npc-business-man";
  return list[static_cast<size_t>(rng.below(static_cast<int>(list.size())))];
}

// Narrower than the set of types driven by police officers: military-hummer and the two tanks have
// that driver but are not police types here.
bool isPoliceTrafficType(std::string_view type) {
  return type == "police-car" || type == "police-cruiser" || type == "police-transport-van";
}

bool hasOwnSiren(std::string_view type) {
  return isPoliceTrafficType(type) || type == "ambulance" || type == "fire-truck";
}

// Unlike hasOwnSiren, this leaves out police-cruiser and police-transport-van.
bool isPlayerSirenType(std::string_view type) {
  return type == "police-car" || type == "ambulance" || type == "fire-truck";
}

}  // namespace tw::npcs
