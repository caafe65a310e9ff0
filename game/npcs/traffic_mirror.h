// The client's copy of the city server's traffic fleet. Every `traffic_sync` is the complete set of
// cars around this player: known cars take the new pose as a target and glide to it (or jump when
// it is far), new ones appear where the server puts them, and the ones left out are gone. Cars
// that were destroyed or carjacked are remembered so a late list never brings them back, until
// the next welcome (a restarted server hands out its ids again). Beside the mirrored cars the
// client drives vehicles of its own (the ride-hailing taxi) with the fleet's driving model, and
// those see the mirrored cars as traffic to brake for.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

#include "game/npcs/traffic_system.h"
#include "game/npcs/traffic_world.h"

namespace tw {
class Rng;
}
namespace tw::net {
struct TrafficCar;
}

namespace tw::npcs {

// A car of the server's fleet as this client shows it.
struct MirroredVehicle {
  std::string id;
  std::string type = "sedan";
  double x = 0, y = 0, angle = 0;
  double targetX = 0, targetY = 0, targetAngle = 0;
  double speed = 0;
  double lateralOffset = 0;  // already in x and y: the server places the car in its lane
  double elevation = 0;
  std::string driverNpcModel;
  bool isSirenActive = false;
  std::string policeState;
  // As the server last said: held up behind something, pulling over for a siren; and for how
  // long this client has been told so (the horns are played from these).
  bool stuck = false, yielding = false;
  double stuckTimer = 0, yieldTimer = 0;
  // Stopped short of a closed barrier gate or the train.
  bool isWaitingAtGate = false;
};

// One traffic car of either kind, as the views and the player's reach see it.
struct TrafficCarView {
  std::string_view id, type;
  double x = 0, y = 0, angle = 0, elevation = 0, speed = 0, maxSpeed = 0;
  bool sirenOn = false;
  bool local = false;  // driven by this client (the taxi)
  double stuckTimer = 0, yieldTimer = 0;
  bool yielding = false;
};

class TrafficMirror {
 public:
  // Cars closer than this to their new target glide to it; farther ones jump.
  static constexpr double kSnapDistance = 60;
  // The share of the gap a car closes per second of glide (capped at the whole gap).
  static constexpr double kGlideRate = 14;
  // A local vehicle other than the taxi this far from the camera is dropped.
  static constexpr double kLocalKeepDistance = 2200;
  // The local fleet's size on the desktop.
  static constexpr int kMaxLocalVehicles = 12;

  // `world` answers the driving model's questions for the local vehicles and the gate and train
  // tests for the mirrored ones; it must outlive the mirror.
  TrafficMirror(TrafficWorld& world, Rng& rng);
  ~TrafficMirror();
  TrafficMirror(const TrafficMirror&) = delete;
  TrafficMirror& operator=(const TrafficMirror&) = delete;

  // A `traffic_sync` list (also the welcome's): the complete set of the server's cars here.
  void handleServerTrafficSync(const std::vector<net::TrafficCar>& list);
  // A welcome from the server: the destroyed and carjacked ids are forgotten (a restarted server
  // numbers its cars from the start again), then its traffic list is applied.
  void onWelcome(const std::vector<net::TrafficCar>& traffic);

  // One frame: the local vehicles drive, the mirrored ones move toward their targets. The camera
  // centre decides which stray local vehicles are dropped.
  void update(double dt, double camX, double camY);

  // Destroyed or sunk: dropped and never shown again (until the next welcome).
  void removeVehicle(std::string_view id);
  // Carjacked: dropped and never shown again (until the next welcome).
  void retireVehicle(std::string_view id);
  bool isVehicleDestroyed(std::string_view id) const;
  bool isVehicleRetired(std::string_view id) const;
  // Drops every car, mirrored and local (the remembered ids stay).
  void clear();

  // The ride-hailing taxi at the in point of road cell (rx, ry), driven here; nullptr when the
  // cell is no road or the spot is taken.
  TrafficVehicle* spawnDodivAdudTaxi(int rx, int ry, std::optional<Port> fromPort = {});

  const std::vector<MirroredVehicle>& vehicles() const { return vehicles_; }
  const MirroredVehicle* find(std::string_view id) const;
  TrafficSystem& local() { return *local_; }
  const TrafficSystem& local() const { return *local_; }

  // Every car shown: the mirrored ones, then the local ones.
  std::vector<TrafficCarView> cars() const;

  // The car a player on foot at (x, y, elevation) can take: not a local one, at most 16 layers
  // above or below and not sunk below -6 layers, nearest by the distance to the edge of a 36 x 20
  // box around it, within `maxDist`.
  const MirroredVehicle* nearestVehicle(double x, double y, double elevation, double maxDist) const;

  // Sirens sounding within `maxDist` of (x, y): the fleet's own and the players' (the world's).
  std::vector<SirenInfo> getNearbyEmergencySirens(double x, double y, double maxDist = 240,
                                                  std::string_view excludeId = {}) const;

 private:
  class LocalWorld;
  void ensureGraph();
  void moveMirrored(double dt);
  bool stoppedByGateOrTrain(const MirroredVehicle& v, double nextX, double nextY) const;

  TrafficWorld& world_;
  std::unique_ptr<LocalWorld> localWorld_;
  std::unique_ptr<TrafficSystem> local_;
  std::vector<MirroredVehicle> vehicles_;
  std::unordered_set<std::string> destroyed_, retired_;
  size_t roadCellCount_ = 0;
  double gateRefreshTimer_ = 0;
  double roadCheckTimer_ = 0;
};

}  // namespace tw::npcs
