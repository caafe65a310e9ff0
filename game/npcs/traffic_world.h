// Everything the driving model asks of the world, behind one interface: the server runs traffic on
// its world model, the client on its own, tests on small fakes. The lists are snapshots taken by
// refresh(), which the traffic system calls once at the start of every update.
#pragma once

#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "game/actors/player_controller.h"
#include "game/actors/vehicle_catalog.h"
#include "game/npcs/road_graph.h"

namespace tw::world {
class WorldMap;
struct Entity;
}  // namespace tw::world

namespace tw::npcs {

// A vehicle of the world (parked, or driven by a player), not a traffic car.
struct WorldVehicleInfo {
  std::string id;
  std::string type;
  double x = 0, y = 0, angle = 0;
  double elevation = 0;
  bool visible = true;
  bool destroyed = false;
  bool hasDriver = false;
  double scale = 1;
  std::optional<actors::VehicleDimensions> dims;  // the catalogue's when empty
};

struct PlayerInfo {
  std::string id;
  double x = 0, y = 0;
  double elevation = 0;
  double angle = 0;       // the body's or the vehicle's heading, degrees
  double vx = 0, vy = 0;  // px/s, for predicting where a pedestrian walks
  actors::PlayerMode mode = actors::PlayerMode::Character;
  std::string vehicleType;  // what it drives or rides, empty on foot
  std::string vehicleId;
  double speed = 0;
  bool sirenOn = false;  // its vehicle's siren
  bool inVehicle() const {
    return mode == actors::PlayerMode::Vehicle || mode == actors::PlayerMode::Passenger;
  }
};

struct BarrierGateInfo {
  std::string id;
  double x = 0, y = 0, angle = 0;
  std::optional<bool> isOpen;
  double armProgress = 0;  // 0 down, 1 raised
  // The arm counts as down for traffic.
  bool isClosed() const {
    if (isOpen.has_value()) return !*isOpen;
    return armProgress < 0.7;
  }
};

// One car of the train as a box on the ground.
struct TrainCarInfo {
  double x = 0, y = 0, angle = 0;
  double length = 62, width = 26;
};

// A siren that is not a traffic car's own (a player's police car, ambulance or fire truck).
struct SirenSource {
  std::string id;
  double x = 0, y = 0;
  double speed = 0, angle = 0;
  std::string vehicleType;
};

class TrafficWorld {
 public:
  virtual ~TrafficWorld() = default;

  // Takes fresh snapshots of the moving things below; called once per traffic update.
  virtual void refresh() {}

  virtual std::vector<RoadGraph::CellRef> roadCells() const = 0;
  virtual bool hasRoadAt(int rx, int ry) const = 0;
  // Whether the static world blocks a traffic body of `radius` at (x, y) on the ground.
  virtual bool blocksVehicleProbe(double x, double y, double radius,
                                  std::string_view ignoreId) const = 0;

  virtual const std::vector<WorldVehicleInfo>& worldVehicles() const = 0;
  virtual const std::vector<PlayerInfo>& players() const = 0;
  virtual const std::vector<BarrierGateInfo>& barrierGates() const = 0;
  virtual const std::vector<TrainCarInfo>& trainCars() const = 0;
  virtual const std::vector<SirenSource>& playerSirens() const = 0;
  // Wild bushes a car drives through break (a world without bushes ignores it).
  virtual void breakBushesNear(double /*x*/, double /*y*/, double /*radius*/, double /*speed*/,
                               double /*angle*/) {}
};

// A TrafficWorld over lists the test or caller fills directly; roads are a set of cells and the
// static world blocks nowhere unless `blocked` says so.
class ListTrafficWorld : public TrafficWorld {
 public:
  std::vector<RoadGraph::CellRef> roads;
  std::vector<WorldVehicleInfo> vehicles;
  std::vector<PlayerInfo> playerList;
  std::vector<BarrierGateInfo> gates;
  std::vector<TrainCarInfo> train;
  std::vector<SirenSource> sirens;
  std::function<bool(double x, double y, double radius)> blocked;

  std::vector<RoadGraph::CellRef> roadCells() const override { return roads; }
  bool hasRoadAt(int rx, int ry) const override;
  bool blocksVehicleProbe(double x, double y, double radius, std::string_view) const override {
    return blocked && blocked(x, y, radius);
  }
  const std::vector<WorldVehicleInfo>& worldVehicles() const override { return vehicles; }
  const std::vector<PlayerInfo>& players() const override { return playerList; }
  const std::vector<BarrierGateInfo>& barrierGates() const override { return gates; }
  const std::vector<TrainCarInfo>& trainCars() const override { return train; }
  const std::vector<SirenSource>& playerSirens() const override { return sirens; }
};

// Traffic on a WorldMap: roads from its road layer, the static probe through its physics query in
// mode "vehicle" at elevation 0, barrier gates and world vehicles from its entities. Players, the
// train and player sirens come from callbacks (the server fills them from its sessions, the client
// from its own state); without a callback the list is empty.
class WorldMapTrafficWorld : public TrafficWorld {
 public:
  explicit WorldMapTrafficWorld(world::WorldMap& world) : world_(world) {}

  std::function<std::vector<PlayerInfo>()> playersSource;
  std::function<std::vector<TrainCarInfo>()> trainSource;
  std::function<std::vector<SirenSource>()> sirenSource;
  // Extra vehicles the world map does not hold (other players' cars on the client); added to the
  // world's own drivable vehicles.
  std::function<std::vector<WorldVehicleInfo>()> extraVehiclesSource;
  // Whether a world vehicle has a driver; by default its `driverId`.
  std::function<bool(const world::Entity&)> hasDriver;
  // Whether bushes break under traffic (the server broadcasts the break); off by default.
  bool breakBushes = false;

  void refresh() override;
  std::vector<RoadGraph::CellRef> roadCells() const override;
  bool hasRoadAt(int rx, int ry) const override;
  bool blocksVehicleProbe(double x, double y, double radius,
                          std::string_view ignoreId) const override;
  const std::vector<WorldVehicleInfo>& worldVehicles() const override { return vehicles_; }
  const std::vector<PlayerInfo>& players() const override { return players_; }
  const std::vector<BarrierGateInfo>& barrierGates() const override { return gates_; }
  const std::vector<TrainCarInfo>& trainCars() const override { return train_; }
  const std::vector<SirenSource>& playerSirens() const override { return sirens_; }
  void breakBushesNear(double x, double y, double radius, double speed, double angle) override;

  world::WorldMap& worldMap() { return world_; }

 private:
  world::WorldMap& world_;
  std::vector<WorldVehicleInfo> vehicles_;
  std::vector<PlayerInfo> players_;
  std::vector<BarrierGateInfo> gates_;
  std::vector<TrainCarInfo> train_;
  std::vector<SirenSource> sirens_;
};

}  // namespace tw::npcs
