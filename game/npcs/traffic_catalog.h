// The traffic fleet's vehicle list (weights for the random pick, top speeds, the few sizes of its
// own) and the drivers shown when one is pulled out of its car.
#pragma once

#include <functional>
#include <optional>
#include <string_view>
#include <vector>

#include "game/actors/vehicle_catalog.h"

namespace tw {
class Rng;
}

namespace tw::npcs {

struct TrafficType {
  std::string_view type;
  int weight = 0;
  double maxSpeed = 0;  // px/s
  double radius = 0;
  // A footprint of its own; the vehicle catalogue's otherwise.
  std::optional<actors::VehicleDimensions> dims;
};

inline constexpr double kDefaultTrafficMaxSpeed = 55;

// TRAFFIC_CATALOG, in its order (the weighted walk depends on it).
const std::vector<TrafficType>& trafficCatalog();
const TrafficType* findTrafficType(std::string_view type);
int trafficCatalogTotalWeight();

// A type drawn by weight among those `allowed` accepts (all when empty): a uniform number in
// [0, total weight) walks the list subtracting weights. Empty when nothing is allowed.
std::string_view pickTrafficType(Rng& rng,
                                 const std::function<bool(std::string_view)>& allowed = {});

// A traffic vehicle's footprint: the list's own size, else the vehicle catalogue's.
actors::VehicleDimensions trafficDimensions(std::string_view type);
// The list's top speed, 55 px/s for a type it does not hold.
double trafficMaxSpeed(std::string_view type);

// DRIVER_NPC_MAP: the driver models of a type (empty when it has none).
const std::vector<std::string_view>& driverNpcModels(std::string_view type);
// One of them at random, `npc-business-man` for a type without a list.
std::string_view pickDriverNpcModel(std::string_view type, Rng& rng);

// Police types of the fleet (they carry police officers and may run a siren).
bool isPoliceTrafficType(std::string_view type);
// Types that carry a siren of their own: police vehicles, the ambulance and the fire truck.
bool hasOwnSiren(std::string_view type);
// The types whose siren other traffic yields to when a player drives them with it on.
bool isPlayerSirenType(std::string_view type);

}  // namespace tw::npcs
