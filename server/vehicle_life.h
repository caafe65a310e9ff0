// Vehicles lost and brought back. A player's word that a vehicle went under is taken only from its
// driver, or for a vehicle that stands on water, and once; the vehicle then leaves the city (its
// seats freed, everyone told) and after its respawn time is parked again where the map placed it,
// on dry land.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "game/net/protocol.h"

namespace tw {
class Clock;
}

namespace tw::server {

struct VehicleSeats;

// Which ground tiles of the map are water: a grid of `tileSize` px tiles, `width` x `height`,
// centred on the world's origin as the map's own grid is.
class WaterMap {
 public:
  WaterMap() = default;
  // `isWater` holds one entry per tile, row by row.
  WaterMap(int width, int height, int tileSize, std::vector<bool> isWater);
  bool isWater(double x, double y) const;

 private:
  int width_ = 0, height_ = 0, tileSize_ = 16;
  std::vector<bool> water_;
};

class VehicleLife {
 public:
  static constexpr double kDefaultRespawnSeconds = 15;

  // What the city lends: its vehicles, its seat rules and its broadcast.
  struct City {
    std::function<VehicleSeats*(std::string_view id)> findVehicle;
    // Everyone in the vehicle leaves it (the seat table is told; the vehicle's seats are cleared
    // afterwards).
    std::function<void(const std::string& playerId)> unseat;
    std::function<void(std::string text)> broadcast;
  };

  VehicleLife(const Clock& clock, City city) : clock_(clock), city_(std::move(city)) {}

  void setWater(WaterMap water) { water_ = std::move(water); }
  // A map was loaded: its poses are where its vehicles come back to. One still waiting to come
  // back stays out of play.
  void onMap(std::map<std::string, VehicleSeats, std::less<>>& vehicles);
  // `vehicle_destroyed` from a player; false when refused.
  bool onDestroyed(std::string_view senderId, const net::Json& message);
  // Brings back the vehicles whose time has come. Call a few times a second.
  void tick();
  // When set, every lost vehicle comes back after this many seconds.
  std::optional<double> respawnSecondsOverride;

  size_t waiting() const { return waiting_.size(); }

 private:
  struct Pose {
    double x = 0, y = 0, angle = 0, elevation = 0;
  };
  struct Waiting {
    std::string vehicleId;
    double atMs = 0;
  };
  const Clock& clock_;
  City city_;
  WaterMap water_;
  std::unordered_map<std::string, Pose> parked_;  // the map's pose, by vehicle id
  std::vector<Waiting> waiting_;
};

}  // namespace tw::server
