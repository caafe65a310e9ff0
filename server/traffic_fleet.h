// The city's traffic: the computer-driven cars on the roads of the loaded map, driven by the shared
// driving model, and the cars players took from it.
//
// The fleet keeps its cars where the players are. At start it spreads them over the whole road
// network; afterwards a car that stays far from every player's view for a while, or that ends at
// a dead end it cannot turn round in, leaves and a new one (with a new id) starts on a road cell
// near the player whose surroundings have the fewest cars, but outside every player's view, so
// that nobody sees a car appear or vanish. A car starts only where its pose is clear.
//
// A car taken by a player (carjack) leaves the fleet for good and becomes a world vehicle of the
// city with the player at the wheel; like a tow truck, it leaves the city once nobody has sat in
// it for a few minutes, or when it is lost.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <variant>
#include <vector>

#include "game/net/protocol.h"

namespace tw {
class Clock;
class Rng;
namespace world {
class WorldMap;
}
namespace npcs {
struct PlayerInfo;
class TrafficSystem;
struct TrafficVehicle;
}  // namespace npcs
}  // namespace tw

namespace tw::server {

class IdSequence;
struct VehicleSeats;

struct TrafficFleetSettings {
  int cars = 25;
  double farMargin = 600;    // px beyond a view circle: a car farther from every view is far
  double farSeconds = 10;    // far this long: it goes, and a new one starts near a player
  double stuckSeconds = 90;  // standing this long outside every view: it goes too (a jam)
  double spawnMargin = 160;  // px a new car's cell keeps outside every view circle
  int spawnsPerStep = 2;     // cars started at most per step
  // How far a player may be from a car's body to take it: the client asks within 20 px, and the
  // car and the player both moved since the client saw them.
  double carjackReach = 60;
  double abandonSeconds = 180;  // a taken car nobody sat in this long leaves the city
};

class TrafficFleet {
 public:
  using Vehicles = std::map<std::string, VehicleSeats, std::less<>>;
  // What the city lends: its players and vehicles as the cars must see them, its vehicle table and
  // its broadcast.
  struct City {
    std::function<std::vector<npcs::PlayerInfo>()> players;
    std::function<const Vehicles&()> vehicles;
    std::function<void(VehicleSeats vehicle)> addVehicle;
    std::function<void(std::string_view id)> removeVehicle;
    std::function<void(std::string text)> broadcast;  // to everyone
  };
  // A player's view circle.
  struct View {
    double x = 0, y = 0, radius = 0;
  };

  TrafficFleet(const Clock& clock, Rng& rng, IdSequence& carIds, IdSequence& takenIds,
               TrafficFleetSettings settings, City city);
  ~TrafficFleet();
  TrafficFleet(const TrafficFleet&) = delete;
  TrafficFleet& operator=(const TrafficFleet&) = delete;

  // Drives on this map from now on (null: no traffic). The fleet starts over; the cars taken from
  // it stay in the city.
  void setWorld(world::WorldMap* world);
  // One step of every car, then the cars far from every view move near a player and missing ones
  // start. Without views (nobody online) the fleet just drives.
  void step(double dt, const std::vector<View>& views);
  // Takes out the taken cars that were abandoned or lost. Call a few times a second.
  void tick();

  // The fleet's cars whose centre lies in the circle, as indices for car().
  void carsIn(double x, double y, double radius, std::vector<size_t>& out) const;
  const npcs::TrafficVehicle& car(size_t index) const;
  // A car as traffic_sync carries it.
  static net::TrafficCar wireCar(const npcs::TrafficVehicle& car);
  const npcs::TrafficVehicle* find(std::string_view id) const;
  size_t size() const;
  const npcs::TrafficSystem* system() const { return system_.get(); }

  // A player on foot takes the car `trafficId`; it becomes a world vehicle with the player as its
  // driver. The answer's fields (without playerId), or the refusal in words the player reads.
  struct Taker {
    std::string playerId;
    double x = 0, y = 0;  // where the server last saw the player
  };
  std::variant<net::Carjack, std::string> carjack(std::string_view trafficId, const Taker& by);
  bool ownsTaken(std::string_view vehicleId) const {
    return taken_.contains(std::string(vehicleId));
  }
  size_t takenCount() const { return taken_.size(); }

  struct Counters {
    uint64_t started = 0;   // cars that started (at the spread and later)
    uint64_t moved = 0;     // far cars that gave way to one near a player
    uint64_t finished = 0;  // cars that ended at a dead end
    uint64_t taken = 0;
  };
  const Counters& counters() const { return counters_; }

 private:
  class World;
  // Starts a car of a random type on one of the cells (shuffled), trying a few; false when none
  // had room.
  bool startOn(std::vector<std::pair<int, int>>& cells, int attempts);
  // How far each road cell's centre lies outside the nearest view circle (negative: inside).
  std::vector<double> outOfSight(const std::vector<View>& views) const;
  // Where a new car may start: road cells out of every view near `near` (within its radius and
  // the far margin), out of every view anywhere, or the third least seen.
  enum class Sight { kHiddenNear, kHidden, kLeastSeen };
  std::vector<std::pair<int, int>> spawnCells(const std::vector<double>& margin, Sight sight,
                                              const View* near) const;
  bool insideAnyView(double x, double y, double margin, const std::vector<View>& views) const;
  void refill(const std::vector<View>& views);
  void forget(const std::string& id);

  const Clock& clock_;
  Rng& rng_;
  IdSequence& carIds_;
  IdSequence& takenIds_;
  TrafficFleetSettings settings_;
  City city_;
  world::WorldMap* map_ = nullptr;
  std::unique_ptr<World> world_;
  std::unique_ptr<npcs::TrafficSystem> system_;
  std::vector<std::string> allowedTypes_;               // catalogue types the map has models for
  std::unordered_map<std::string, double> farSeconds_;  // by car id
  std::unordered_map<std::string, double> taken_;       // vehicle id → nobody inside since (ms)
  bool spread_ = false;  // the first cars went out over the whole network
  Counters counters_;
};

}  // namespace tw::server
