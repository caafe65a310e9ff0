/*
 * Turns key events into held-key flags and moves the player once per update. Each update drops the
 * last step's events, settles timed work such as an unanswered boarding request, then picks one
 * BodyState, which decides whether the body walks, drives, rides or stays put. Velocity is sampled
 * last, from the position the step ended on, and getState rounds the result for the network. The
 * seat and train changes go through restoreCharacterPhysics first, so no value it clears leaks
 * from one mode into the next.
 */
#include "game/actors/player_controller.h"

#include <algorithm>
#include <cmath>

#include "common/clock.h"
#include "common/js_math.h"
#include "common/rng.h"
#include "game/world/world_map.h"

namespace tw::actors {

namespace {

constexpr double kPi = 3.14159265358979323846;
// The armed branch of stepOnFoot repeats this 98 as a literal, so the two must change together.
constexpr double kSprintSpeed = 98;
// The mean height of a swimmer; the wave bob of up to 1.6 moves it between -16.6 and -13.4.
constexpr double kSwimElevation = -15;

double rad(double deg) {
  return deg * kPi / 180;
}
double normaliseAngle(double a) {
  // fmod keeps the sign of its input, so -30 stays -30 here and needs the 360 added to become 330,
  // while 725 becomes 5.
  a = std::fmod(a, 360.0);
  return a < 0 ? a + 360 : a;
}
// A factor the game applies once per frame at 60 frames per second, for a step of dt seconds.
double perFrame(double factor, double dt) {
  // A step of 1/60 s gives an exponent of 1 and one of 1/30 s gives 2, so 0.85 becomes 0.7225: the
  // same slowdown per second at either rate.
  return std::pow(factor, dt * 60);
}
// Rounded to `digits` decimals as the network sends it: scaled, rounded half up, scaled back, so
// that 0.07 stays 0.07 on the wire and not 0.07000000000000001.
double roundTo(double v, int digits) {
  // A digits value other than 1 means two decimals.
  const double scale = digits == 1 ? 10.0 : 100.0;
  return js::round(v * scale) / scale;
}

}  // namespace

std::string_view modeName(PlayerMode mode) {
  switch (mode) {
    case PlayerMode::Character:
      return "character";
    case PlayerMode::Vehicle:
      return "vehicle";
    case PlayerMode::Passenger:
      return "passenger";
    case PlayerMode::TrainDriver:
      return "train_driver";
    case PlayerMode::TrainPassenger:
      return "train_passenger";
  }
  return "character";
}

PlayerController::PlayerController(world::WorldMap& world, const Clock& clock, Rng& rng)
    : world_(world), clock_(clock), rng_(rng) {}

// The gates of the step in their order: the first that holds names the state.
BodyState PlayerController::bodyState() const {
  // Seated comes before Locked, so a locked player who sits is still Seated, and update lets a
  // movement key stand them up.
  if (isSitting || isSunbathing) return BodyState::Seated;
  // A hook may be unset; it is tested before the call, and an unset one counts as false.
  const bool burned = hooks.isBurnedDead && hooks.isBurnedDead();
  if (isMovementLocked || isTowed || isDead || isDevouredByShark || burned) {
    return BodyState::Locked;
  }
  switch (mode_) {
    case PlayerMode::Passenger:
      return BodyState::Riding;
    case PlayerMode::TrainDriver:
    case PlayerMode::TrainPassenger:
      return BodyState::OnTrain;
    case PlayerMode::Vehicle: {
      // Custody is looked at only in Vehicle mode; handcuffs alone do not change the state of
      // someone on foot.
      const bool custody =
          (hooks.isHandcuffed && hooks.isHandcuffed()) || (hooks.isDetained && hooks.isDetained());
      if (custody) return BodyState::Custody;
      if (isAircraftType(vehicleType) || isFlyingRoadsterType(vehicleType)) {
        return BodyState::Flying;
      }
      return BodyState::Driving;
    }
    case PlayerMode::Character:
      break;
  }
  if (isFreefalling || isParachuting) return BodyState::Airborne;
  if (isSwimming) return BodyState::Swimming;
  // Falling runs the same stepOnFoot as Walking, which is what brings verticalSpeed back to 0 on
  // landing.
  if (verticalSpeed < 0) return BodyState::Falling;
  return BodyState::Walking;
}

bool PlayerController::armed() const {
  auto isFirearm = [](std::string_view w) { return w == "pistol" || w == "rifle"; };
  return isFirearm(equippedWeapon) || (hooks.currentWeapon && isFirearm(hooks.currentWeapon()));
}

void PlayerController::toast(std::string text, ToastKind kind) {
  PlayerEvent& e = events_.emplace_back();
  e.kind = PlayerEvent::Kind::Toast;
  e.text = std::move(text);
  e.toastKind = kind;
}

void PlayerController::emit(PlayerEvent::Kind kind, double ex, double ey) {
  PlayerEvent& e = events_.emplace_back();
  e.kind = kind;
  e.x = ex;
  e.y = ey;
}

// Copies the handling numbers only and leaves the current speed alone, so callers that change
// seats zero it themselves. On foot, topSpeed_ is overwritten again in each step.
void PlayerController::loadSpec(const DrivingSpec& spec) {
  maxSpeed = spec.maxSpeed;
  accel = spec.accel;
  brake = spec.brake;
  friction = spec.friction;
  steerSpeed = spec.steerSpeed;
  collisionRadius = spec.collisionRadius;
  topSpeed_ = spec.maxSpeed;
}

// ---- input ----

bool PlayerController::onInput(const InputEvent& event) {
  using namespace hid;
  const int k = event.scancode;
  // Releases are handled before the lock and pause checks below; otherwise a key let go during a
  // pause would stay held afterwards.
  if (event.kind == InputEvent::Kind::KeyUp) {
    if (k == W || k == Up) keys.forward = false;
    if (k == S || k == Down) keys.backward = false;
    if (k == A || k == Left) keys.left = false;
    if (k == D || k == Right) keys.right = false;
    if (k == LeftShift || k == RightShift) keys.shift = false;
    if (k == Space || k == C) keys.space = keys.water = false;
    return false;
  }
  if (isMovementLocked || !joined() || (hooks.isPaused && hooks.isPaused())) return false;
  // Shift may have gone down while the check above refused input; the modifier bits on the next
  // key press pick it up.
  if (event.modifiers & kShiftModifiers) keys.shift = true;
  // The assignment is intended: it sets the flag and returns true, which reports the key as used.
  if (k == W || k == Up) return keys.forward = true;
  if (k == S || k == Down) return keys.backward = true;
  if (k == A || k == Left) return keys.left = true;
  if (k == D || k == Right) return keys.right = true;
  if (k == LeftShift || k == RightShift) return keys.shift = true;
  if (k == Space || k == C) return keys.space = keys.water = true;
  if (k == F || k == Enter || k == KeypadEnter) {
    // Auto-repeat is swallowed, so holding the key down does not trigger the vehicle action over
    // and over.
    if (!event.repeat) interactVehicle();
    return true;
  }
  return false;
}

void PlayerController::onLeaveCity() {
  resetKeys();
  pending_.reset();
  sunk_.clear();
  sinking_.clear();
  // Zero makes the water scan due at once on the next joined update instead of after the old
  // delay.
  nextWaterScanMs_ = 0;
  provisionalSeat_ = false;
  restoreCharacterPhysics();
}

// ---- state changes ----

void PlayerController::setPosition(double px, double py, double facing) {
  x = px;
  y = py;
  angle = normaliseAngle(facing);
  speed = 0;
}

void PlayerController::teleport(double px, double py, double atElevation) {
  // A bad coordinate cancels the whole teleport before anything changes, while a bad elevation
  // merely falls back to 0 below.
  if (!std::isfinite(px) || !std::isfinite(py)) return;
  if (mode_ == PlayerMode::Vehicle || mode_ == PlayerMode::Passenger) {
    speed = 0;
    exitVehicle();
  }
  // A locked door or an airborne aircraft keeps exitVehicle from letting go; the server's word
  // wins over both.
  if (mode_ != PlayerMode::Character) restoreCharacterPhysics();
  const double facing = angle;
  setPosition(px, py, facing);
  elevation = std::isfinite(atElevation) ? atElevation : 0;
  toast("✨ Teleportado.");
}

void PlayerController::joinAtSpawn() {
  restoreCharacterPhysics();
  resetKeys();
  const auto draw = [this] {
    // Keeps one decimal, so a draw of 12.34 becomes 12.3.
    return std::round(rng_.uniform(-kSpawnSpread, kSpawnSpread) * 10) / 10;
  };
  // Two separate statements fix the order of the draws, x before y, so the same random sequence
  // gives the same spawn point.
  const double px = draw();
  const double py = draw();
  setPosition(px, py, 0);
  elevation = 0;
  // Neither helper called above clears the seat, so it is done here; a leftover flag would make
  // bodyState report Seated.
  isSitting = isSunbathing = isLying = false;
  seatedSeatId.reset();
  seatedSeatType.reset();
  seatedSeatAngle.reset();
}

// Clears more than the keys: speed, swimming, drift and the death flags go too. Mode, vehicle type
// and seat stay, which is why onLeaveCity and joinAtSpawn also call restoreCharacterPhysics. While
// the player is not joined, update runs this on each step.
void PlayerController::resetKeys() {
  keys = {};
  speed = 0;
  isMoving = false;
  analogSteer = 0;
  isFreefalling = isParachuting = isSwimming = isDead = isDevouredByShark = false;
  swimTimer = swimWaveBob = swimWavePitch = swimWaveRoll = 0;
  driftFactor = slideVx = slideVy = driftSlipSpeed = driftIntensity = 0;
  isDrifting = false;
  skidLeft_ = skidRight_ = skidCentre_ = {};
}

void PlayerController::restoreCharacterPhysics() {
  // Must run before the lines that reset mode_ and engineRunning, since it tests both. A second
  // call in a row finds them cleared and raises no second EngineOff.
  if (mode_ == PlayerMode::Vehicle && engineRunning) emit(PlayerEvent::Kind::EngineOff, x, y);
  mode_ = PlayerMode::Character;
  vehicleRole = "driver";
  // On foot, vehicleType names the character's look, chosen from the duty and, for sanitation,
  // from whether a bag is carried.
  if (duty == "police") {
    vehicleType = "human-character-police";
  } else if (duty == "sanitation") {
    vehicleType = carryingTrashBag ? "human-character-garbage-bag" : "human-character-garbage";
  } else {
    vehicleType = "human-character";
  }
  occupiedEntityId.reset();
  vehicleDriverId.reset();
  vehicleScale = 1;
  flightAltitude = verticalSpeed = 0;
  rotorAngle = rotorRpm = 0;
  tiltForward = tiltRoll = 0;
  isSwimming = false;
  swimTimer = swimWaveBob = swimWavePitch = swimWaveRoll = 0;
  isFreefalling = isParachuting = isDead = isDevouredByShark = false;
  waterSinkDepth = waterSinkTimer = amphibiousSubmersion = 0;
  anyWheelInWater = isOverWater = false;
  waterWheelCount = 0;
  driftFactor = slideVx = slideVy = driftSlipSpeed = driftIntensity = 0;
  isDrifting = wasDrifting_ = false;
  isOutOfFuel = isLimpMode = false;
  throttle = 0;
  engineRunning = false;
  cachedProbe_.reset();
  provisionalSeat_ = false;
  loadSpec(kOnFootSpec);
}

// The restore runs first, so moving straight from a running vehicle to another raises EngineOff
// and then EngineOn. It also overwrites vehicleType, so type must not be a view into that string.
void PlayerController::takeDriverSeat(std::string_view type, std::optional<std::string> entityId) {
  restoreCharacterPhysics();
  mode_ = PlayerMode::Vehicle;
  vehicleRole = "driver";
  vehicleType = std::string(type);
  occupiedEntityId = std::move(entityId);
  speed = 0;
  loadSpec(getDrivingSpec(type));
  engineRunning = true;
  wasWheelsWet_ = false;
  angleChanged_ = true;
  PlayerEvent& e = events_.emplace_back();
  e.kind = PlayerEvent::Kind::EngineOn;
  e.text = vehicleType;
}

// The on-foot numbers and a stopped engine remain from the restore, so leaving a passenger seat
// raises no EngineOff. As in takeDriverSeat, type must not view vehicleType.
void PlayerController::takePassengerSeat(std::string_view type, std::optional<std::string> entityId,
                                         std::optional<std::string> driverId) {
  restoreCharacterPhysics();
  mode_ = PlayerMode::Passenger;
  vehicleRole = "passenger";
  vehicleType = std::string(type);
  occupiedEntityId = std::move(entityId);
  vehicleDriverId = std::move(driverId);
  speed = 0;
}

// Sets no vehicle type or entity: vehicleType stays the on-foot one chosen by the restore.
void PlayerController::boardTrain(bool asDriver) {
  restoreCharacterPhysics();
  mode_ = asDriver ? PlayerMode::TrainDriver : PlayerMode::TrainPassenger;
  speed = 0;
}

// ---- the step ----

void PlayerController::update(double dt) {
  // The last step's events go; those raised since it ended (a key between frames boarding a
  // vehicle) stay for this step's readers.
  events_.erase(events_.begin(),
                events_.begin() + static_cast<std::ptrdiff_t>(std::min(stepEnd_, events_.size())));
  // The destructor marks the queue's length on every way out, the early return included. If a step
  // ends with 3 events and a key then adds a fourth, the next update erases 3 and keeps the new
  // one.
  struct MarkStepEnd {
    PlayerController& p;
    ~MarkStepEnd() { p.stepEnd_ = p.events_.size(); }
  } markStepEnd{*this};
  // These two run even when the player is not joined; onLeaveCity empties both lists.
  if (!sinking_.empty()) updateSinkingVehicles(dt);
  if (!sunk_.empty()) updateSunkVehicles();
  if (joined() && clock_.nowMs() >= nextWaterScanMs_) {
    nextWaterScanMs_ = clock_.nowMs() + kWaterScanMs;
    sinkParkedVehiclesInWater();
  }
  if (pending_ && clock_.nowMs() >= pending_->deadlineMs) {
    // No answer in time: seat the player here rather than leave them standing by the door.
    const PendingBoarding record = *pending_;
    const bool connected = hooks.isConnected && hooks.isConnected();
    confirmVehicleEnter({});
    // The seat counts as provisional only when there is a connection and the player really ended
    // up in the vehicle that was asked for.
    provisionalSeat_ = connected && isInVehicle() && occupiedEntityId == record.entityId;
  }
  if (!joined()) {
    resetKeys();
    // With the position at rest, the smoothed velocities decay to 0 here instead of freezing at
    // their last values.
    sampleNetVelocity(dt);
    return;
  }
  // Read after the boarding timeout above, so a player seated by it gets the new state in this
  // same step.
  BodyState state = bodyState();
  if (state == BodyState::Seated) {
    const bool moving = keys.forward || keys.backward || keys.left || keys.right || keys.space;
    if (moving) {
      if (hooks.standUp) {
        hooks.standUp();
      }
      // Covers an unset hook, or one that left the flags up; without it the player would stay
      // Seated.
      if (isSitting || isSunbathing) {
        isSitting = isSunbathing = isLying = false;
        seatedSeatId.reset();
        elevation = 0;
      }
      // Picked afresh so that the key press already moves the player in this step; it can also
      // come out as Locked.
      state = bodyState();
    } else {
      speed = 0;
      isMoving = false;
      if (seatedSeatAngle) angle = normaliseAngle(*seatedSeatAngle);
    }
  }
  switch (state) {
    case BodyState::Seated:
      break;
    case BodyState::Locked:
      speed = 0;
      isMoving = false;
      if (isDevouredByShark) {
        elevation = -999;
        visible = false;
      }
      break;
    case BodyState::Riding:
      speed = 0;
      isMoving = false;
      rideAlong();
      break;
    case BodyState::Custody:
    case BodyState::OnTrain:
      speed = 0;
      isMoving = false;
      break;
    case BodyState::Flying:
      // Flight has its own model; until it is in, an aircraft stands where it was boarded.
      speed = 0;
      isMoving = false;
      break;
    case BodyState::Airborne:
      tiltForward = tiltRoll = 0;
      break;
    case BodyState::Driving:
      stepVehicle(dt);
      break;
    case BodyState::Walking:
    case BodyState::Swimming:
    case BodyState::Falling:
      stepOnFoot(dt);
      break;
  }
  sampleNetVelocity(dt);
}

Probe PlayerController::characterProbe(double px, double py, double radius,
                                       double atElevation) const {
  // The world's ground plane is x and z, so the controller's y goes in as z and normalZ comes back
  // as the y normal.
  const world::PhysicsResult r = world_.queryWorldPhysicsAt(world::PhysicsQuery{
      .x = px,
      .z = py,
      .playerRadius = radius,
      .playerMode = "character",
      .pixelScale = 1.0,
      .currentElevation = atElevation,
      .entityHeightLayers = 18,
  });
  Probe p{r.isBlocked, r.normalX, r.normalZ, r.elevation};
  // A train can only add a block, never lift one. Its normal replaces the world's, but the
  // elevation stays the world's.
  if (hooks.trainCollision) {
    if (auto hit = hooks.trainCollision(px, py, radius); hit && hit->isBlocked) {
      p.isBlocked = true;
      p.normalX = hit->normalX;
      p.normalY = hit->normalY;
    }
  }
  return p;
}

void PlayerController::startSwimming() {
  isSwimming = true;
  elevation = kSwimElevation;
  verticalSpeed = 0;
  // Halves the speed once, on entry; stepOnFoot calls this only when the player is not yet
  // swimming.
  speed *= 0.5;
  equippedWeapon = "unarmed";
  emit(PlayerEvent::Kind::WeaponDropped);
  emit(PlayerEvent::Kind::Splash, x, y);
}

void PlayerController::stepOnFoot(double dt) {
  tiltForward = tiltRoll = 0;
  flightAltitude = 0;
  // The on-foot numbers must stay within both limits, or they would be reloaded on each step.
  if (friction > 0.88 || maxSpeed > 100) loadSpec(kOnFootSpec);  // a vehicle's numbers left over

  // Water.
  const bool overWater = world_.getTileAtWorld(x, y) == world::WATER;
  // Above 2.0 the body counts as standing over the water, as on a bridge, and does not start to
  // swim.
  if (overWater && !isSwimming && elevation <= 2.0) startSwimming();
  if (isSwimming && (!overWater || elevation > 2.0)) {
    isSwimming = false;
    elevation = 0;
    steerSpeed = kOnFootSpec.steerSpeed;
  }

  // Speed.
  double fr = isSwimming ? 0.88 : friction;
  double acceleration = accel;
  double top = keys.shift ? kSprintSpeed : maxSpeed;
  if (isSwimming) {
    acceleration = 90;
    top = keys.shift ? 52 : 36;
    // Overwrites the on-foot turn rate, so both places that end a swim in this method put it back.
    steerSpeed = 240;
    swimTimer += dt * (isMoving ? (keys.shift ? 4.8 : 3.4) : 1.2);
  }
  topSpeed_ = top;
  // Reverse is capped at half: 49 with shift held on land, 18 for a plain swim.
  const double topReverse = top / 2;
  if (keys.forward) {
    speed += acceleration * dt;
  } else if (keys.backward) {
    speed -= brake * dt;
  } else {
    speed *= perFrame(fr, dt);
  }
  // Comes on top of the friction or the thrust above: at 60 frames per second, 98 falls to 83.3 in
  // one step.
  if (keys.space) speed *= perFrame(0.85, dt);
  speed = std::clamp(speed, -topReverse, top);
  isMoving = std::abs(speed) > 1.2;

  // Turning and animation.
  const bool isArmed = armed();
  // With a firearm, left and right strafe further down, so they must not turn the body here.
  if (!isArmed) {
    if (keys.left) angle += steerSpeed * dt;
    if (keys.right) angle -= steerSpeed * dt;
  }
  punchTimer = std::max(0.0, punchTimer - dt);
  if (!isArmed) {
    if (isMoving || keys.forward || keys.backward) {
      // The stride advances by 5 to 10 per second: a full sprint gives 98 / 98 * 10 = 10, while 20
      // of 98 gives about 2 and is raised to 5.
      walkTimer += dt * std::max(5.0, std::abs(speed) / top * 10);
    } else {
      walkTimer = 0;
    }
  }
  angle = normaliseAngle(angle);

  // Displacement.
  const double fx = std::cos(rad(angle)), fy = -std::sin(rad(angle));
  double nx = x + fx * speed * dt, ny = y + fy * speed * dt;
  if (isArmed) {
    // The unit vector to the left of the facing: (0, -1) at angle 0.
    const double lx = -std::sin(rad(angle)), ly = -std::cos(rad(angle));
    double mx = 0, my = 0;
    if (keys.forward) mx += fx, my += fy;
    if (keys.backward) mx -= 0.75 * fx, my -= 0.75 * fy;
    if (keys.left) mx += 0.85 * lx, my += 0.85 * ly;
    if (keys.right) mx -= 0.85 * lx, my -= 0.85 * ly;
    const double len = std::hypot(mx, my);
    if (len > 0.05) {
      // This is the full pace whatever the direction; the real pace is in the vector. Walking
      // backwards alone has length 0.75, so the body covers 52.5 per second while speed reads 70.
      speed = (keys.shift ? 98 : 70) * (isSwimming ? 0.5 : 1);
      isMoving = true;
      walkTimer += dt * (keys.shift ? 11 : 7.5);
      // Shortens long vectors only. Forward with left has length 1.31 and is scaled back to 1, so
      // a diagonal is no faster than straight ahead.
      const double k = 1 / std::max(1.0, len);
      nx = x + mx * k * speed * dt;
      ny = y + my * k * speed * dt;
    } else {
      speed = 0;
      isMoving = false;
      walkTimer = 0;
      nx = x;
      ny = y;
    }
  }

  // Collision and wall sliding.
  const double probeElevation = isSwimming ? 0 : elevation;
  const Probe probe = characterProbe(nx, ny, 3.0, probeElevation);
  if (!probe.isBlocked) {
    x = nx;
    y = ny;
  } else {
    const bool xFree = !characterProbe(nx, y, 3.0, probeElevation).isBlocked;
    // Tried only when x is blocked, so a slide moves along one axis at most.
    const bool yFree = !xFree && !characterProbe(x, ny, 3.0, probeElevation).isBlocked;
    if (xFree || yFree) {
      if (xFree) x = nx;
      if (yFree) y = ny;
      speed *= perFrame(0.96, dt);
    } else {
      speed = 0;
      const double len = std::hypot(probe.normalX, probe.normalY);
      if (len > 0.001) {
        // The push-outs are per frame at 60 fps: scale them with the step.
        const double frames = dt * 60;
        const double nxn = probe.normalX / len, nyn = probe.normalY / len;
        const double mx = nx - x, my = ny - y;
        // A negative d is the part of the move that goes into the wall; the next lines take it out
        // and add a small push outwards. For normal (1, 0) and move (-1.6, 0.5), d is -1.6, and at
        // one frame the target is x + 0.35, y + 0.5.
        const double d = mx * nxn + my * nyn;
        const double tx = x + mx - std::min(0.0, d) * nxn + 0.35 * frames * nxn;
        const double ty = y + my - std::min(0.0, d) * nyn + 0.35 * frames * nyn;
        if (!characterProbe(tx, ty, 3.0, probeElevation).isBlocked) {
          x = tx;
          y = ty;
        } else {
          // Starts from the old position and is applied without a probe, to work a body out of
          // something it already overlaps.
          x += 0.55 * frames * nxn;
          y += 0.55 * frames * nyn;
        }
      }
    }
  }

  // Bushes give way to a sprint or a punch.
  const bool sprinting = keys.shift && std::abs(speed) > 35;
  if (sprinting || punchTimer > 0) {
    for (world::Entity* bush : world_.getBushesNear(x, y, 28)) {
      // The search reaches 28, but only bushes closer than 16 break. The bush's z is the
      // controller's y.
      if (world_.isBushBroken(*bush) || std::hypot(bush->x - x, bush->z - y) >= 16) continue;
      // A punch hits with a fixed 50, even in the middle of a sprint.
      world_.breakBush(*bush, punchTimer > 0 ? 50 : std::abs(speed), angle);
    }
  }

  // Height.
  const double target = characterProbe(x, y, 2.0, probeElevation).elevation;
  if (isSwimming) {
    // Ground higher than 1.2 under the new position ends the swim and lifts the body onto it.
    if (!overWater || target > 1.2) {
      isSwimming = false;
      elevation = std::max(0.0, target);
      tiltForward = tiltRoll = 0;
      steerSpeed = kOnFootSpec.steerSpeed;  // back to the on-foot turn rate at once
    } else {
      const double t = clock_.nowMs() / 1000;
      // The position is part of the phase, so swimmers in different places do not bob in unison.
      swimWaveBob = std::sin(3.0 * t + 0.05 * x + 0.05 * y) * 1.6;
      swimWavePitch = std::cos(1.8 * t + 0.04 * y) * 2.5;
      swimWaveRoll = std::sin(2.2 * t + 0.04 * x) * 3.5;
      elevation = kSwimElevation + swimWaveBob;
      tiltForward = swimWavePitch + (isMoving ? 8 : 0);
      tiltRoll = swimWaveRoll;
    }
    // Skips the step and fall logic below, which would pull a swimmer from the wave height to the
    // ground height.
    return;
  }
  const double d = target - elevation;
  // Differences of up to 4 either way, such as kerbs, snap at once. A deeper drop falls under
  // gravity until the rest is within 4 and snaps; a higher rise eases up, by about 42% of the gap
  // per step at 60 frames per second.
  if (d > 0 && d <= 4.0) {
    elevation = target;
    verticalSpeed = 0;
  } else if (d < 0 && d >= -4.0) {
    elevation = target;
    verticalSpeed = 0;
  } else if (d < 0) {
    verticalSpeed -= 260 * dt;
    elevation = std::max(target, elevation + verticalSpeed * dt);
    if (elevation <= target) verticalSpeed = 0;
  } else {
    elevation += (target - elevation) * std::min(1.0, 25 * dt);
  }
}

// ---- network ----

void PlayerController::sampleNetVelocity(double dt) {
  // The first call has nothing to compare with, so it only stores the sample.
  if (!sample_.set) {
    sample_ = {true, x, y, elevation, angle};
    return;
  }
  const double vx = (x - sample_.x) / (dt > 0 ? dt : 1);
  const double vy = (y - sample_.y) / (dt > 0 ? dt : 1);
  const double vz = (elevation - sample_.elevation) / (dt > 0 ? dt : 1);
  // Takes the short way round: from 350 to 10 the difference is -340, which becomes 20.
  double da = std::fmod(angle - sample_.angle, 360.0);
  if (da > 180) da -= 360;
  if (da <= -180) da += 360;
  double av = da / (dt > 0 ? dt : 1);
  // Stored before the checks below, so a jump such as a teleport spoils one step only and the next
  // compares with the new place.
  sample_ = {true, x, y, elevation, angle};
  // A step of no length refreshes the sample but leaves the velocities as they were.
  if (dt <= 0) return;
  // Too fast for real movement: at 60 frames per second, 600 means more than 10 units in one step.
  if (std::hypot(vx, vy) > 600 || std::abs(vz) > 400) {
    netVx = netVy = netVz = netAv = 0;
    return;
  }
  if (std::abs(av) > 900) av = 0;
  // Moves a third of the way to the new value at 60 frames per second, and all the way from steps
  // of 0.05 s.
  const double k = std::min(1.0, 20 * dt);
  netVx += (vx - netVx) * k;
  netVy += (vy - netVy) * k;
  netVz += (vz - netVz) * k;
  netAv += (av - netAv) * k;
  // Smoothing alone only creeps towards 0; the cut-off lets a resting player send exactly 0.
  if (std::abs(netVx) < 0.5) netVx = 0;
  if (std::abs(netVy) < 0.5) netVy = 0;
  if (std::abs(netVz) < 0.5) netVz = 0;
  if (std::abs(netAv) < 1.0) netAv = 0;
}

PlayerState PlayerController::getState() const {
  PlayerState s;
  s.x = roundTo(x, 2);
  s.y = roundTo(y, 2);
  s.angle = roundTo(angle, 1);
  s.speed = roundTo(speed, 1);
  s.elevation = roundTo(elevation, 1);
  s.vx = roundTo(netVx, 1);
  s.vy = roundTo(netVy, 1);
  s.vz = roundTo(netVz, 1);
  s.av = roundTo(netAv, 1);
  s.mode = std::string(modeName(mode_));
  s.vehicleRole =
      vehicleRole.empty() ? (mode_ == PlayerMode::Passenger ? "passenger" : "driver") : vehicleRole;
  s.vehicleType = vehicleType;
  s.occupiedEntityId = occupiedEntityId;
  s.fuel = roundTo(fuel, 1);
  // Without a turret angle the body's angle is sent, rounded to whole degrees instead of one
  // decimal.
  s.turretAngle = turretAngle ? roundTo(*turretAngle, 1) : js::round(angle);
  s.walkTimer = walkTimer;
  s.isMoving = isMoving;
  s.flightAltitude = roundTo(flightAltitude, 1);
  s.rotorAngle = static_cast<int>(js::round(rotorAngle));
  s.rotorRpm = static_cast<int>(js::round(rotorRpm));
  s.tiltForward = roundTo(tiltForward, 1);
  s.tiltRoll = roundTo(tiltRoll, 1);
  s.isParachuting = isParachuting;
  s.isFreefalling = isFreefalling;
  s.isSwimming = isSwimming;
  s.swimTimer = roundTo(swimTimer, 2);
  s.punchTimer = roundTo(punchTimer, 2);
  s.isSitting = isSitting;
  s.isSunbathing = isSunbathing;
  s.isLying = isLying;
  s.seatedSeatId = seatedSeatId;
  return s;
}

}  // namespace tw::actors
