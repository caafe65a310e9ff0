// Vehicles lost to the water (or burnt out) and brought back: the search for dry land that the game
// and the city server share, the world's side of a vehicle leaving and coming back, and the system
// that applies the city server's word on both (`vehicle_destroyed`, `vehicle_respawn`).
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "common/game_system.h"

namespace tw::world {
class WorldMap;
struct Entity;
}  // namespace tw::world

namespace tw::actors {

class PlayerController;

// The first point off the water on rings around (x, y): radii 32, 64, 96, 140, 200, 280 and
// 360 px, each tried at 0°, 45°, 90°, 135°, 180°, -135°, -90° and -45° (90° points north, to
// smaller y), rounded to whole px. Nothing when all of them are water.
std::optional<std::pair<double, double>> dryLandNear(
    double x, double y, const std::function<bool(double px, double py)>& isWater);

// Where a lost vehicle comes back.
struct VehicleComeback {
  std::string id;        // the world's id or unique id
  std::string uniqueId;  // may be empty
  std::string type;
  double x = 0, y = 0, angle = 0;
};
// The vehicle parked again at the pose: intact, visible, available, collidable, level, rotor
// stopped, nobody in it, a full tank. One the world no longer holds is made anew.
world::Entity* respawnVehicle(world::WorldMap& world, const VehicleComeback& back);
// Out of play until it comes back: destroyed, hidden, nobody in it, level, off the map.
void takeOffWorld(world::WorldMap& world, world::Entity& vehicle);

// The city server's news of lost vehicles: one gone (the local player riding it is thrown out)
// and one parked again.
class LostVehicles final : public GameSystem {
 public:
  LostVehicles(PlayerController& player, world::WorldMap& world) : player_(player), world_(world) {}

  std::vector<std::string> messageTypes() const override;
  void onMessage(const nlohmann::json& message) override;

 private:
  void onDestroyed(const nlohmann::json& message);
  void onRespawn(const nlohmann::json& message);

  PlayerController& player_;
  world::WorldMap& world_;
};

}  // namespace tw::actors
