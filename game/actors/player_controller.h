// The local player's body: its pose in the world, the keys that move it and one physics step per
// frame, on foot, swimming or at the wheel. The controller reads the world through its physics
// queries and never draws or plays anything: views read its state and the events of the last step.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "common/game_system.h"
#include "game/actors/vehicle_catalog.h"
#include "game/world/world_physics.h"

namespace tw {
class Clock;
class Rng;
}  // namespace tw

namespace tw::world {
class WorldMap;
}

namespace tw::actors {

// Physical keys (USB HID usage codes) the controller listens to.
namespace hid {
inline constexpr int A = 4, C = 6, D = 7, F = 9, S = 22, W = 26;
inline constexpr int Enter = 40, Space = 44, Right = 79, Left = 80, Down = 81, Up = 82;
inline constexpr int KeypadEnter = 88, LeftShift = 225, RightShift = 229;
inline constexpr uint16_t kShiftModifiers = 0x0001 | 0x0002;  // either Shift held
}  // namespace hid

enum class PlayerMode { Character, Vehicle, Passenger, TrainDriver, TrainPassenger };
std::string_view modeName(PlayerMode mode);

// What the body is doing within its mode; the step runs exactly one branch per state.
enum class BodyState {
  Walking,   // on foot, free
  Seated,    // on a seat, frozen until a movement key
  Locked,    // movement lock, towed, dead or devoured
  Custody,   // driving while handcuffed or detained
  Swimming,  // on foot in water
  Falling,   // on foot above the surface below
  Airborne,  // free fall or parachute: another system moves the body
  Driving,   // at the wheel of a ground vehicle or boat
  Flying,    // at the controls of an aircraft or the hovering roadster
  Riding,    // a passenger, carried by the driver
  OnTrain,   // moved by the train
};

// The outcome of a collision query as the controller sees it.
struct Probe {
  bool isBlocked = false;
  double normalX = 0;
  double normalY = 0;
  double elevation = 0;
};

enum class ToastKind { Info, Success, Warning, Error };

// Something that happened in the last step, for the views and the game to react to.
struct PlayerEvent {
  enum class Kind {
    Toast,          // text, toastKind
    Splash,         // x, y
    WaterBubble,    // x, y, z, size
    BubblingSound,  //
    SkidMark,       // x, y to x2, y2, width, intensity
    TireSmoke,      // x, y, intensity
    SkidStarted,
    SkidEnded,
    EngineOn,   // text = vehicle type
    EngineOff,  //
    WeaponDropped,
    FuelEmpty,
    VehicleEnterRequest,  // vehicle
    VehicleEnter,         // vehicle
    VehicleExit,          // vehicle
    VehicleSunk,          // vehicle: the driven vehicle was lost to the water
    VehicleDestroyed,     // vehicle (type, id, x and y the sink point): gone under, for the server
    CarjackRequest,       // vehicle (id, type): a traffic car to take over
  };
  Kind kind = Kind::Toast;
  double x = 0, y = 0, z = 0, x2 = 0, y2 = 0;
  double size = 0, width = 0, intensity = 0;
  std::string text{};
  ToastKind toastKind = ToastKind::Info;
  struct Vehicle {
    std::string role;
    std::string type;
    std::string entityId;
    double x = 0, y = 0, angle = 0, elevation = 0, fuel = 100;
    bool isSunken = false;
  } vehicle{};
};

// The snapshot the network client sends, rounded as sent.
struct PlayerState {
  double x = 0, y = 0, angle = 0, speed = 0, elevation = 0;
  double vx = 0, vy = 0, vz = 0, av = 0;
  std::string mode, vehicleRole, vehicleType;
  std::optional<std::string> occupiedEntityId;
  double fuel = 100, turretAngle = 0, walkTimer = 0;
  bool isMoving = false;
  double flightAltitude = 0;
  bool isThrusterActive = false, isSpacexHover = false;
  int rotorAngle = 0, rotorRpm = 0;
  double tiltForward = 0, tiltRoll = 0;
  bool isParachuting = false, isFreefalling = false, isSwimming = false;
  double swimTimer = 0, punchTimer = 0;
  bool isSitting = false, isSunbathing = false, isLying = false;
  std::optional<std::string> seatedSeatId;
};

// Where a driver the passenger rides with is this frame.
struct RidePose {
  double x = 0, y = 0, angle = 0, elevation = 0, speed = 0;
  double rotorAngle = 0, rotorRpm = 0, tiltForward = 0, tiltRoll = 0;
};

// A traffic car within reach, for a carjack.
struct TrafficCarRef {
  std::string id, type;
};

// How a vehicle goes under: slowly unless `finalize`, with a toast unless `silent`.
struct SinkOptions {
  bool finalize = false;
  bool silent = false;
  // The city server said so: nothing to report, and it brings the vehicle back.
  bool fromServer = false;
};

// A boarding waiting for the server's answer.
struct PendingBoarding {
  std::string role;  // "driver" or "passenger"
  std::string vehicleType;
  std::string entityId;
  double scale = 1, x = 0, y = 0, angle = 0, elevation = 0;
  std::optional<std::string> driverId;
  double deadlineMs = 0;
};

// The server's answer to a boarding (or the local stand-in for one).
struct BoardingAck {
  std::optional<std::string> role, vehicleType, vehicleId;
  std::optional<double> fuel;
  std::optional<std::string> driverId;
};

// Sibling systems the controller asks about; every one is optional.
struct PlayerHooks {
  std::function<bool()> isJoined;  // in the city, join dialog closed
  std::function<bool()> isPaused;
  std::function<bool()> isConnected;
  std::function<bool()> isHandcuffed;
  std::function<bool()> isDetained;
  std::function<bool()> isBurnedDead;
  std::function<std::string()> currentWeapon;  // the weapon system's drawn weapon
  std::function<void()> standUp;               // leave the seat the player sits on
  std::function<double()> roadWetness;         // 0..1
  std::function<bool()> isNitroActive;
  // The train at a point: blocked, with its push-out direction.
  std::function<std::optional<Probe>(double x, double y, double radius)> trainCollision;
  // Whether a remote player id drives (online and not detained).
  std::function<bool(std::string_view driverId)> isActiveDriver;
  std::function<std::string()> localPlayerId;
  // The pose of a remote player who is driving (online, at the wheel), else nothing.
  std::function<std::optional<RidePose>(std::string_view playerId)> driverPose;
  // A remote player at the wheel of this vehicle, else nothing.
  std::function<std::optional<std::string>(std::string_view vehicleId)> findDriverOf;
  // The ride-hailing taxi's pose while the player rides in it.
  std::function<std::optional<RidePose>()> ridingTaxiPose;
  // The police vehicle the player is locked in, when detained.
  std::function<std::optional<std::string>()> detainedVehicleId;
  // The nearest traffic car within `maxDist` px (the traffic system answers).
  std::function<std::optional<TrafficCarRef>(double x, double y, double maxDist)>
      nearestTrafficVehicle;
  // Toggles a barrier gate within reach of the point; true when one was there.
  std::function<bool(double x, double y)> toggleBarrierNear;
  // Ejects the player from the aircraft with a parachute.
  std::function<void()> ejectFromAircraft;
};

class PlayerController final : public GameSystem {
 public:
  PlayerController(world::WorldMap& world, const Clock& clock, Rng& rng);

  // ---- the body ----
  double x = 0, y = 0;
  double angle = 0;  // degrees, 0 = east, 90 = north; kept in [0, 360)
  double speed = 0;  // px/s along the facing, negative backwards
  double elevation = 0;
  double verticalSpeed = 0;
  std::string vehicleRole = "driver";
  std::string vehicleType = "human-character";
  std::string characterSkin = "default";
  std::string nickname = "DerozIdavi";
  std::string color = "#00f0ff";
  bool visible = true;
  // The movement specification in force: on foot, swimming or the vehicle's.
  double maxSpeed = kOnFootSpec.maxSpeed, accel = kOnFootSpec.accel, brake = kOnFootSpec.brake;
  double friction = kOnFootSpec.friction, steerSpeed = kOnFootSpec.steerSpeed;
  double collisionRadius = kOnFootSpec.collisionRadius;
  struct Keys {
    bool forward = false, backward = false, left = false, right = false;
    bool shift = false, space = false, water = false;
  } keys;
  bool isMoving = false;
  double walkTimer = 0;
  double punchTimer = 0, punchDuration = 0.28;
  bool punchAlt = false;
  std::string equippedWeapon = "pistol";
  double analogSteer = 0;
  bool isSwimming = false;
  double swimTimer = 0, swimWaveBob = 0, swimWavePitch = 0, swimWaveRoll = 0;
  double tiltForward = 0, tiltRoll = 0;
  double flightAltitude = 0;
  bool isMovementLocked = false, isTowed = false, isDead = false, isDevouredByShark = false;
  bool isSitting = false, isSunbathing = false, isLying = false;
  std::optional<std::string> seatedSeatId, seatedSeatType;
  std::optional<double> seatedSeatAngle;
  bool isFreefalling = false, isParachuting = false;
  double netVx = 0, netVy = 0, netVz = 0, netAv = 0;
  std::string duty;  // "police", "sanitation" or empty
  bool carryingTrashBag = false;

  // ---- the vehicle ----
  std::optional<std::string> occupiedEntityId;
  std::optional<std::string> vehicleDriverId;
  double vehicleScale = 1;
  double fuel = 100;
  bool isRefueling = false, isOutOfFuel = false, isLimpMode = false;
  double driftFactor = 0, slideVx = 0, slideVy = 0;
  double driftSlipSpeed = 0, driftIntensity = 0;
  bool isDrifting = false;
  double waterSinkDepth = 0, waterSinkTimer = 0;
  bool anyWheelInWater = false, isOverWater = false;
  int waterWheelCount = 0;
  double amphibiousSubmersion = 0;
  std::optional<double> turretAngle;
  double rotorAngle = 0, rotorRpm = 0;
  int throttle = 0;  // 1 driving forward, -1 braking or reversing, 0 coasting (engine sound)
  bool engineRunning = false;

  PlayerHooks hooks;

  PlayerMode mode() const { return mode_; }
  BodyState bodyState() const;
  bool isInVehicle() const {
    return mode_ == PlayerMode::Vehicle || mode_ == PlayerMode::Passenger;
  }

  // ---- GameSystem ----
  void update(const FrameStep& step) override { update(step.dt); }
  bool onInput(const InputEvent& event) override;
  void onLeaveCity() override;

  // One frame: dt in seconds (the loop caps it at 0.08).
  void update(double dt);
  // What happened in the last step, after what happened between it and the step before (a key
  // press boarding a vehicle); each event is seen for one step.
  const std::vector<PlayerEvent>& events() const { return events_; }

  void setPosition(double px, double py, double facing = 0);
  // The city server moves the player (an operator's teleport, or back to the last plausible
  // position): off a train, out of a vehicle the normal way, then on foot at (px, py) with the
  // facing kept and at `atElevation`. Non-finite coordinates are ignored.
  void teleport(double px, double py, double atElevation);
  // Entering the city without a saved position: on foot at a random point within 12 px of the
  // city's centre (to 0.1 px), facing east, at rest, keys released.
  void joinAtSpawn();
  static constexpr double kSpawnSpread = 12;
  void resetKeys();
  // Back on foot with the on-foot specification: the one way out of every vehicle and train mode.
  void restoreCharacterPhysics();
  // Into a vehicle's seat with its specification.
  void takeDriverSeat(std::string_view type, std::optional<std::string> entityId);
  void takePassengerSeat(std::string_view type, std::optional<std::string> entityId,
                         std::optional<std::string> driverId);
  void boardTrain(bool asDriver);
  PlayerState getState() const;

  // ---- driving ----
  // The whole body placed at (px, py, facing) against the world and the train.
  Probe checkVehicleCollision(double px, double py, double facing,
                              std::optional<double> atElevation = std::nullopt) const;
  double refuel(double amount);
  double topSpeedNow() const { return topSpeed_; }

  // ---- boarding ----
  void interactVehicle();
  world::Entity* getNearestDrivableVehicle(double maxDist = 20) const;
  // Someone else drives it: a driver who is online, not detained, and not this player.
  bool hasOtherActiveDriver(const world::Entity& vehicle) const;
  // Asks for a seat in this vehicle as the F key does for the nearest one (the wheel when nobody
  // drives it); false when the player cannot board now (not on foot, handcuffed, a boarding
  // already pending).
  bool boardVehicle(world::Entity& vehicle);
  void confirmVehicleEnter(const BoardingAck& ack);
  void denyVehicleEnter();
  // The server says who drives a vehicle now; a provisional seat given to someone else is lost.
  void onVehicleDriverKnown(std::string_view vehicleId, const std::optional<std::string>& driverId);
  const std::optional<PendingBoarding>& pendingBoarding() const { return pending_; }
  bool seatIsProvisional() const { return provisionalSeat_; }
  // The passenger's driver left and the seat at the wheel is the player's now (refused in custody).
  bool promoteToDriver(std::optional<std::string> type = std::nullopt);
  // A vehicle lost to the water: it goes down over a few seconds (at once with `finalize`), is
  // hidden, and comes back on dry land after its respawn time.
  void sinkVehicleEntity(std::string_view id, double sinkX, double sinkY, SinkOptions options = {});
  size_t sinkingVehicleCount() const { return sinking_.size(); }
  size_t sunkVehicleCount() const { return sunk_.size(); }
  // Parked vehicles standing in water go down (the step runs this every 1.5 s).
  void sinkParkedVehiclesInWater();
  static constexpr double kWaterScanMs = 1500;
  static constexpr double kSinkSeconds = 5.2, kSinkFloor = -28, kSinkRate = 6.2;
  // The first free spot beside the vehicle for leaving it.
  std::pair<double, double> findExitSpot(const world::Entity* vehicle) const;

 private:
  bool joined() const { return !hooks.isJoined || hooks.isJoined(); }
  bool armed() const;
  void toast(std::string text, ToastKind kind = ToastKind::Info);
  void emit(PlayerEvent::Kind kind, double ex = 0, double ey = 0);
  void loadSpec(const DrivingSpec& spec);
  void stepOnFoot(double dt);
  void startSwimming();
  void stepVehicle(double dt);
  void sampleNetVelocity(double dt);
  Probe characterProbe(double px, double py, double radius, double atElevation) const;
  void exitVehicle();
  void boardNearest();
  void requestSeat(world::Entity& vehicle);
  void seatFromPending(const PendingBoarding& record, const BoardingAck& ack);
  void triggerVehicleSunken();
  void updateSinkingVehicles(double dt);
  void finalizeSinking(const std::string& id, double sinkX, double sinkY, SinkOptions options);
  void rideAlong();
  void revokeSeat();
  void updateSunkVehicles();
  std::string localDriverId() const;
  bool exitSpotFree(double px, double py, std::string_view ignoreId) const;

  world::WorldMap& world_;
  const Clock& clock_;
  Rng& rng_;
  PlayerMode mode_ = PlayerMode::Character;
  std::vector<PlayerEvent> events_;
  size_t stepEnd_ = 0;  // events_ raised up to the end of the last step
  bool wasOverWaterTile_ = false;
  bool wasWheelsWet_ = false;
  double topSpeed_ = kOnFootSpec.maxSpeed;
  double bubbleTimer_ = 0;
  double fuelToastMs_ = -1e18;
  std::optional<Probe> cachedProbe_;
  bool angleChanged_ = true;
  struct SkidAnchor {
    bool set = false;
    double x = 0, y = 0;
  } skidLeft_, skidRight_, skidCentre_;
  bool wasDrifting_ = false;
  std::optional<PendingBoarding> pending_;
  // Vehicles lost to the water, waiting to come back on dry land (offline only: the server
  // brings them back otherwise).
  struct SunkVehicle {
    std::string id;
    std::string type;
    double respawnAtMs = 0;
    double x = 0, y = 0, angle = 0;
  };
  std::vector<SunkVehicle> sunk_;
  // Vehicles going down, watched each step until they are gone.
  struct SinkingVehicle {
    std::string id;
    double x = 0, y = 0;
    SinkOptions options;
    double elapsed = 0, bubbleTimer = 0;
  };
  std::vector<SinkingVehicle> sinking_;
  double nextWaterScanMs_ = 0;
  bool provisionalSeat_ = false;
  struct Sample {
    bool set = false;
    double x = 0, y = 0, elevation = 0, angle = 0;
  } sample_;
};

}  // namespace tw::actors
