// The traffic fleet: its vehicles, the road graph they drive on, the junctions' right of way, and
// the queries the driving model asks (is a pose clear, is an exit clear, what lies on the route).
// Headless: the city server runs the authoritative fleet with it and the client drives its own
// ride-hailing taxi with it.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "game/npcs/intersection_controller.h"
#include "game/npcs/road_graph.h"
#include "game/npcs/traffic_vehicle.h"
#include "game/npcs/traffic_world.h"
#include "game/world/world_physics.h"

namespace tw {
class Rng;
}

namespace tw::npcs {

struct SirenInfo {
  std::string id;
  double x = 0, y = 0;
  double speed = 0, angle = 0;
  std::string vehicleType;
  double dist = 0;
};

// A point on a vehicle's remaining route.
struct RouteProbe {
  double x = 0, y = 0;
  double heading = 0;  // degrees
};

class TrafficSystem {
 public:
  struct Options {
    int maxVehicles = 25;
    bool enabled = true;
  };

  TrafficSystem(TrafficWorld& world, Rng& rng, Options options);
  TrafficSystem(TrafficWorld& world, Rng& rng) : TrafficSystem(world, rng, Options{}) {}
  ~TrafficSystem();
  TrafficSystem(const TrafficSystem&) = delete;
  TrafficSystem& operator=(const TrafficSystem&) = delete;

  // Rebuilds the nodes and the junctions from the world's road cells.
  void rebuildGraph();
  const RoadGraph& graph() const { return graph_; }

  // A fleet vehicle of `type` at the in point of road cell (rx, ry) (through `fromPort`, else a
  // connected side at random), or nullptr when the cell is no road, the pose is not clear, the
  // fleet is full or the id is taken. An empty id gets "traffic_" and a running number.
  TrafficVehicle* spawnVehicle(std::string_view type, std::string id, int rx, int ry,
                               std::optional<Port> fromPort = {});
  // The ride-hailing taxi (type `taxi`, top speed 64), driven by this system but steered by its
  // hooks; the fleet limit does not apply.
  TrafficVehicle* spawnDodivAdudTaxi(int rx, int ry, std::optional<Port> fromPort = {},
                                     std::string id = {});

  // One step of every vehicle. Vehicles that finish (no next cell and no way round) are removed
  // and reported through onVehicleFinished.
  void update(double dt);
  std::function<void(const TrafficVehicle&)> onVehicleFinished;

  // Destroyed (or sunk): removed and never re-added. False when the id is not in the fleet.
  bool removeVehicle(std::string_view id);
  // Carjacked: removed and never re-added.
  bool retireVehicle(std::string_view id);
  // Taken out without being remembered: a fleet that never reuses an id (the city server's)
  // recycles its cars with this, so the remembered sets do not grow for ever.
  bool dropVehicle(std::string_view id);
  bool isVehicleDestroyed(std::string_view id) const;
  bool isVehicleRetired(std::string_view id) const;
  // Drops every vehicle (the remembered ids stay).
  void clear();

  const std::vector<std::unique_ptr<TrafficVehicle>>& vehicles() const { return vehicles_; }
  TrafficVehicle* find(std::string_view id);
  const TrafficVehicle* find(std::string_view id) const;
  std::vector<const TrafficVehicle*> getTrafficNear(double x, double y, double radius) const;
  std::vector<SirenInfo> getNearbyEmergencySirens(double x, double y, double maxDist = 240,
                                                  std::string_view excludeId = {}) const;
  // The fleet as the world's body query sees it (hand it to WorldMap::trafficBodies so players
  // collide with traffic).
  std::vector<world::MovingBody> movingBodies() const;
  // Whether any siren (a fleet vehicle's own or a player's) sounds anywhere.
  bool anySirenActive() const;

  // ---- queries of the driving model ----
  bool isIntersection(int rx, int ry) const;
  IntersectionController* getIntersection(int rx, int ry);
  const IntersectionController* getIntersection(int rx, int ry) const;
  std::optional<RoadGraph::CellRef> getNextConnectedCell(int rx, int ry, Port port) const;
  Port chooseNextExitPort(int rx, int ry, Port fromPort);
  // Every disk of `vehicle` at the pose stands on road, clear of the static world, the other
  // traffic, world vehicles and players.
  bool isTrafficPoseClear(const TrafficVehicle& vehicle, double x, double y, double angle) const;
  // The lane beyond the exit `port` of (rx, ry) has room for `id`.
  bool isExitClear(int rx, int ry, Port port, std::string_view id) const;
  // A detour path round what blocks `vehicle`, or empty when none is clear.
  std::vector<PathPoint> planObstacleBypass(const TrafficVehicle& vehicle) const;
  // Nothing comes the other way in the opposite lane over `distance` px ahead.
  bool isOncomingCorridorClear(const TrafficVehicle& vehicle, double distance) const;
  // The point `distance` px ahead along the vehicle's remaining route (beyond its end: straight
  // on along the last segment).
  RouteProbe getRouteProbe(const TrafficVehicle& vehicle, double distance) const;
  // The same measured from the vehicle's place on its lane line (its position less its lateral
  // offset), so a vehicle squeezed aside still probes along its lane.
  RouteProbe getLaneProbe(const TrafficVehicle& vehicle, double distance) const;
  // A parked vehicle's disk comes within half width + its radius + 8 px of the remaining route.
  bool parkedVehicleBlocksRoute(const TrafficVehicle& vehicle,
                                const WorldVehicleInfo& parked) const;
  const std::vector<WorldVehicleInfo>& getWorldVehicles() const { return world_.worldVehicles(); }
  // A closed barrier gate's arm lies within 24 px of the segment (x1, y1)-(x2, y2).
  bool isBlockedByBarrierGate(double x1, double y1, double x2, double y2) const;
  // A car of the train lies within `radius` of (x, y).
  bool isBlockedByTrain(double x, double y, double radius) const;

  // ---- spatial lookups (buckets of 160 px, rebuilt at every update) ----
  // Fleet vehicles whose centre may lie within the box (x ± r, y ± r); callers test exactly.
  void forEachVehicleNear(double x, double y, double r,
                          const std::function<void(const TrafficVehicle&)>& fn) const;
  void forEachWorldVehicleNear(double x, double y, double r,
                               const std::function<void(const WorldVehicleInfo&)>& fn) const;

  TrafficWorld& world() { return world_; }
  const TrafficWorld& world() const { return world_; }
  Rng& rng() { return rng_; }
  const Options& options() const { return options_; }
  // Simulated seconds since the system started (advanced by update).
  double now() const { return now_; }

  // Scales every vehicle's target speed (rain slows the fleet).
  double weatherFactor = 1;

 private:
  friend struct TrafficVehicle;
  void rebuildBuckets();
  void reindex();
  void releaseEverywhere(std::string_view id);
  std::unique_ptr<TrafficVehicle> makeVehicle(std::string_view type, std::string id, int rx, int ry,
                                              std::optional<Port> fromPort);
  TrafficVehicle* place(std::unique_ptr<TrafficVehicle> v);
  RouteProbe walkRoute(const TrafficVehicle& v, double fromX, double fromY, double distance) const;
  static int64_t bucketKey(int bx, int by) {
    return (static_cast<int64_t>(by) << 32) ^ static_cast<uint32_t>(bx);
  }

  TrafficWorld& world_;
  Rng& rng_;
  Options options_;
  RoadGraph graph_;
  std::unordered_map<int64_t, std::unique_ptr<IntersectionController>> intersections_;
  std::vector<std::unique_ptr<TrafficVehicle>> vehicles_;
  struct TextHash {
    using is_transparent = void;
    size_t operator()(std::string_view s) const { return std::hash<std::string_view>{}(s); }
  };
  std::unordered_map<std::string, TrafficVehicle*, TextHash, std::equal_to<>> byId_;
  std::unordered_set<std::string> destroyed_;
  std::unordered_set<std::string> retired_;
  uint64_t nextNumber_ = 1;
  double now_ = 0;
  bool updating_ = false;
  std::unordered_map<int64_t, std::vector<const TrafficVehicle*>> buckets_;
  std::unordered_map<int64_t, std::vector<const WorldVehicleInfo*>> worldBuckets_;
  bool sirenActive_ = false;
  std::unordered_set<std::string> silentRemoval_;
};

}  // namespace tw::npcs
