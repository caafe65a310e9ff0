// Tow trucks handed out on request. A player on foot asks; the server places a truck of its own
// beside where it last saw that player, on a spot the truck fits, tells everyone, and answers the
// player, who then takes the wheel with an ordinary boarding request. One truck per player at a
// time: asking again replaces the first one. A truck nobody sits in for a few minutes, or whose
// owner left while nobody sat in it, leaves the city.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <variant>
#include <vector>

#include "game/net/protocol.h"

namespace tw {
class Clock;
}

namespace tw::server {

struct VehicleSeats;

inline constexpr std::string_view kTowTruckType = "tow-truck";

struct TowTruckSettings {
  double cooldownSeconds = 20;  // between two trucks for the same player
  double abandonSeconds = 180;  // nobody inside this long: the truck goes
  size_t maxTrucks = 24;        // in the whole city at once
};

class TowTrucks {
 public:
  // What the city lends: its vehicle table, where a truck fits, and its broadcast.
  struct City {
    std::function<VehicleSeats*(std::string_view id)> findVehicle;
    std::function<void(VehicleSeats truck)> addVehicle;
    std::function<void(std::string_view id)> removeVehicle;
    // Whether a vehicle of the type fits at the pose (ground, water, buildings, other vehicles).
    std::function<bool(std::string_view type, double x, double y, double angle, double elevation)>
        fits;
    // To everyone, except the player with the id when one is given.
    std::function<void(std::string text, std::string_view exceptPlayerId)> broadcast;
  };

  // The requester as the server knows it.
  struct Requester {
    std::string playerId;
    bool hasPosition = false;  // a plausible position is known
    bool seated = false;       // holds a seat in the seat table
    net::PlayerUpdate state;   // its last accepted state
  };

  TowTrucks(const Clock& clock, City city, TowTruckSettings settings = {})
      : clock_(clock), city_(std::move(city)), settings_(settings) {}

  // The truck placed for the player, or the reason it was refused (Portuguese, shown to the
  // player as is).
  std::variant<const VehicleSeats*, std::string> request(const Requester& r);
  // The owner left the city: its truck goes now when empty, else when abandoned.
  void onPlayerLeft(std::string_view playerId);
  // Takes out abandoned and lost trucks. Call a few times a second.
  void tick();

  size_t count() const { return trucks_.size(); }
  bool owns(std::string_view vehicleId) const { return trucks_.contains(std::string(vehicleId)); }
  // The truck a player owns now.
  std::optional<std::string> truckOf(std::string_view playerId) const;

  // The spots tried beside a player facing `angle`, nearest first: (x, y) pairs.
  static std::vector<std::pair<double, double>> candidateSpots(double x, double y, double angle);

 private:
  struct Truck {
    std::string ownerId;  // empty once the owner left
    double idleSinceMs = 0;
  };
  void remove(const std::string& vehicleId);
  static bool occupied(const VehicleSeats& v);

  const Clock& clock_;
  City city_;
  TowTruckSettings settings_;
  std::unordered_map<std::string, Truck> trucks_;         // by vehicle id
  std::unordered_map<std::string, double> lastPlacedMs_;  // by player id, while online
  uint64_t nextNumber_ = 1;
};

}  // namespace tw::server
