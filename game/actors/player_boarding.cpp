// Boarding and leaving vehicles, and vehicles lost to the water.
#include <algorithm>
#include <cmath>
#include <tuple>

#include "common/clock.h"
#include "common/log.h"
#include "common/rng.h"
#include "game/actors/lost_vehicles.h"
#include "game/actors/player_controller.h"
#include "game/world/world_map.h"

namespace tw::actors {

namespace {

constexpr double kPi = 3.14159265358979323846;
// A request is given this long to be answered: requestSeat adds it to the clock, so one sent at
// 1000 ms carries a deadline of 1450 ms.
constexpr double kAnswerWaitMs = 450;
double rad(double deg) {
  return deg * kPi / 180;
}
// fmod keeps the sign of its first argument, hence the second step: 370 gives 10 at once, while
// -30 stays -30 and is then lifted to 330.
double normaliseAngle(double a) {
  a = std::fmod(a, 360.0);
  return a < 0 ? a + 360 : a;
}

// Fuel is kept as text in an extra field. strtod leaves end at the start when it reads no number,
// so a missing field and unreadable text both come back empty, and the caller picks the default.
std::optional<double> fuelOf(const world::Entity& e) {
  const std::string* raw = e.extraField("fuel");
  if (!raw) return std::nullopt;
  char* end = nullptr;
  const double v = std::strtod(raw->c_str(), &end);
  return end != raw->c_str() ? std::optional<double>(v) : std::nullopt;
}

}  // namespace

// The name written into a vehicle's driverId and compared with it later. A missing hook and an
// empty id both give the same fixed name, so offline play still has a driver to recognise.
std::string PlayerController::localDriverId() const {
  std::string id = hooks.localPlayerId ? hooks.localPlayerId() : std::string();
  return id.empty() ? "local_driver" : id;
}

// Picks the vehicle whose body, not centre, is closest. Each candidate's offset from the player is
// turned into the vehicle's own axes and measured to the edge of its scaled rectangle; a null
// result means none is within reach. The player's y corresponds to an entity's z.
world::Entity* PlayerController::getNearestDrivableVehicle(double maxDist) const {
  world::Entity* best = nullptr;
  double bestDist = 1e18;
  for (world::Entity* e : world_.getDrivableVehicles()) {
    if (e->isDestroyed || !e->visible || !e->isAvailable) continue;
    const double elev = e->elevation.value_or(0);
    if (elev < -6) continue;
    // The occupied vehicle may be known by either of its two ids, so both are compared before it
    // is passed over.
    if (occupiedEntityId &&
        (*occupiedEntityId == e->idText() || *occupiedEntityId == e->uniqueId)) {
      continue;
    }
    const double dx = x - e->x, dy = y - e->z;
    // A cheap test on the centre before the trigonometry. The extra 55 leaves room for the body,
    // since the reach itself is measured from the edge: at 20, centres up to 75 away on each axis
    // go on.
    if (std::abs(dx) > maxDist + 55 || std::abs(dy) > maxDist + 55) continue;
    const bool boat = isBoatType(e->type, &world_);
    const bool aircraft = isAircraftType(e->type);
    // Vehicles on another level, such as a bridge overhead, are ruled out; boats and aircraft are
    // allowed a larger difference in height.
    if (std::abs(elev - elevation) > (boat ? 32 : aircraft ? 28 : 16)) continue;
    const VehicleDimensions d = getVehicleDimensions(e->type);
    const double a = rad(e->angle);
    // The heading is (cos a, -sin a), because y grows downwards: at 90 degrees a vehicle faces -y.
    // These two lines project the offset on the heading and on the direction square to it.
    const double along = dx * std::cos(a) - dy * std::sin(a);
    const double across = dx * -std::sin(a) - dy * std::cos(a);
    // What is left after clamping is the part outside the body: with a half length of 20, an
    // offset of 30 leaves 10 and one of 15 leaves 0. A player standing inside the rectangle
    // therefore has distance 0.
    const double ex = along - std::clamp(along, -d.halfLength * e->scale, d.halfLength * e->scale);
    const double ey = across - std::clamp(across, -d.halfWidth * e->scale, d.halfWidth * e->scale);
    const double dist = std::hypot(ex, ey);
    // Boats and aircraft get a minimum reach. The 20 used by boardNearest becomes 24 for a boat
    // and 22 for an aircraft.
    const double reach = boat       ? std::max(maxDist, 24.0)
                         : aircraft ? std::max(maxDist, 22.0)
                                    : maxDist;
    // The strict comparison lets the first of two equally near vehicles win.
    if (dist <= reach && dist < bestDist) {
      best = e;
      bestDist = dist;
    }
  }
  return best;
}

// Decides between the wheel and a passenger seat. A driverId alone is not enough: the driver must
// be someone else and reported active. Without the isActiveDriver hook the wheel counts as free.
bool PlayerController::hasOtherActiveDriver(const world::Entity& vehicle) const {
  return vehicle.driverId && *vehicle.driverId != localDriverId() && hooks.isActiveDriver &&
         hooks.isActiveDriver(*vehicle.driverId);
}

// One key both boards and leaves, so the order of the checks settles what a press means; the first
// one that applies ends the call.
void PlayerController::interactVehicle() {
  if (!joined() || (hooks.isPaused && hooks.isPaused())) return;
  // A barrier gate at hand is what F works first.
  if (hooks.toggleBarrierNear && hooks.toggleBarrierNear(x, y)) return;
  // Leaving is handled ahead of the handcuff check because exitVehicle has its own custody test,
  // with its own message.
  if (isInVehicle()) {
    exitVehicle();
    return;
  }
  if (mode_ != PlayerMode::Character) return;
  if (hooks.isHandcuffed && hooks.isHandcuffed()) {
    toast("🔒 Você está algemado sob custódia policial!", ToastKind::Warning);
    return;
  }
  boardNearest();
}

// World vehicles come first; the traffic hook is asked when none of them is in reach. Taking a
// traffic car changes nothing on the player here, it just raises a request event.
void PlayerController::boardNearest() {
  world::Entity* vehicle = getNearestDrivableVehicle(20);
  if (!vehicle) {
    // A traffic car at hand is taken by force: the traffic system and the server decide.
    if (hooks.nearestTrafficVehicle) {
      if (std::optional<TrafficCarRef> car = hooks.nearestTrafficVehicle(x, y, 20)) {
        PlayerEvent& e = events_.emplace_back();
        e.kind = PlayerEvent::Kind::CarjackRequest;
        e.vehicle.type = car->type;
        e.vehicle.entityId = car->id;
        toast("Roubando veículo: " + car->type + "...");
        return;
      }
    }
    toast("Nenhum veículo ou barco por perto para entrar (F)! Aproxime-se mais.");
    return;
  }
  requestSeat(*vehicle);
}

// Boarding a given vehicle from code, with no distance check and no message for the refusals made
// here. True means that a request is waiting or that the player is already seated, as happens
// offline; a full vehicle gives false.
bool PlayerController::boardVehicle(world::Entity& vehicle) {
  if (!joined() || mode_ != PlayerMode::Character || pending_) return false;
  if (hooks.isHandcuffed && hooks.isHandcuffed()) return false;
  requestSeat(vehicle);
  return pending_.has_value() || isInVehicle();
}

// Chooses the role, checks for room, then freezes the vehicle's pose in pending_ and raises the
// request. The seat itself is taken in seatFromPending, reached through confirmVehicleEnter.
void PlayerController::requestSeat(world::Entity& target) {
  world::Entity* vehicle = &target;
  const bool hasDriver = hasOtherActiveDriver(*vehicle);
  const models::Capacity cap = getVehicleCapacity(vehicle->type, &world_);
  PendingBoarding record;
  record.role = hasDriver ? "passenger" : "driver";
  if (hasDriver) {
    if (cap.maxPassengers <= 0) {
      toast("Este veículo comporta apenas 1 pessoa!", ToastKind::Warning);
      return;
    }
    // The passenger list does not count the driver, hence the 1 in the message: 9 riders in a bus
    // for 10 read as 10/10.
    const int riders = static_cast<int>(vehicle->passengers.size());
    if (riders >= cap.maxPassengers) {
      toast(
          "Veículo lotado! (" + std::to_string(1 + riders) + "/" + std::to_string(cap.total) + ")",
          ToastKind::Warning);
      return;
    }
    record.driverId = vehicle->driverId;
  }
  // Placed after the room checks, so pressing again beside a full vehicle still says why, even
  // while another request is waiting.
  if (pending_) return;  // one boarding at a time
  record.vehicleType = vehicle->type;
  // The unique id is preferred and the plain id stands in when it is empty.
  // sinkParkedVehiclesInWater and finalizeSinking use the same rule.
  record.entityId = vehicle->uniqueId.empty() ? vehicle->idText() : vehicle->uniqueId;
  record.scale = vehicle->scale;
  record.x = vehicle->x;
  record.y = vehicle->z;
  record.angle = vehicle->angle;
  record.elevation = vehicle->elevation.value_or(elevation);
  record.deadlineMs = clock_.nowMs() + kAnswerWaitMs;
  // Must be stored before the offline confirmation below, because confirmVehicleEnter seats nobody
  // without a pending record.
  pending_ = record;
  PlayerEvent& e = events_.emplace_back();
  e.kind = PlayerEvent::Kind::VehicleEnterRequest;
  e.vehicle = {record.role, record.vehicleType, record.entityId, record.x,
               record.y,    record.angle,       record.elevation};
  // Without a connection nobody else can answer: the seat is ours at once.
  if (!(hooks.isConnected && hooks.isConnected())) {
    // The last two fields, fuel and driver, stay empty so that seatFromPending falls back on the
    // vehicle's own fuel and the recorded driver.
    confirmVehicleEnter(
        {record.role, record.vehicleType, record.entityId, std::nullopt, std::nullopt});
  }
}

// With a request waiting, the answer turns it into a seat. With none waiting, it can at most
// confirm a provisional seat in the same vehicle; other answers are ignored.
void PlayerController::confirmVehicleEnter(const BoardingAck& ack) {
  if (!pending_) {
    // A late acknowledgement of a seat taken on the fallback makes it final.
    if (provisionalSeat_ && ack.vehicleId && ack.vehicleId == occupiedEntityId) {
      provisionalSeat_ = false;
    }
    return;
  }
  // Copied out first, since the reset destroys the stored record while seating still needs it.
  const PendingBoarding record = *pending_;
  pending_.reset();
  seatFromPending(record, ack);
}

// Takes the seat by merging the answer with the record: each field present in the answer wins, the
// rest come from the moment of the request. The player is moved to the vehicle's recorded pose. An
// id unknown to the world still gives the seat, but no entity is updated.
void PlayerController::seatFromPending(const PendingBoarding& record, const BoardingAck& ack) {
  const std::string role = ack.role.value_or(record.role);
  const std::string type = ack.vehicleType.value_or(record.vehicleType);
  const std::string id = ack.vehicleId.value_or(record.entityId);
  x = record.x;
  y = record.y;
  angle = record.angle;
  world::Entity* entity = world_.getEntityById(std::string_view(id));
  if (role == "passenger") {
    takePassengerSeat(type, id, ack.driverId ? ack.driverId : record.driverId);
    elevation = record.elevation;
    toast("Entrou como passageiro em: " + type);
  } else {
    takeDriverSeat(type, id);
    vehicleScale = record.scale;
    elevation = record.elevation;
    toast(isFlyingRoadsterType(type)
              ? "🚀 Cyber Roadster SpaceX: Segure ESPAÇO para ativar os propulsores e planar!"
              : "Entrou no veículo: " + type);
    if (entity) {
      entity->driverId = localDriverId();
      // Home is noted the first time and kept after that, so a car driven far away and lost in
      // water goes back to where it was first boarded, not to its last stop.
      if (!entity->spawnX) {
        entity->spawnX = entity->x;
        entity->spawnZ = entity->z;
        entity->spawnAngle = entity->angle;
      }
    }
    // The answer's fuel comes first, then the amount stored on the entity, then a full 100.
    // Passengers skip this, so their event carries whatever fuel the controller already held.
    fuel = ack.fuel ? *ack.fuel : entity && fuelOf(*entity) ? *fuelOf(*entity) : 100.0;
    if (entity) {
      entity->setExtraField("fuel", std::to_string(fuel));
      // The vehicle's own collision stays off while it is driven. exitVehicle on dry ground and
      // revokeSeat turn it on again.
      entity->hasCollision = false;
      world_.invalidateEntityCaches();
    }
  }
  PlayerEvent& e = events_.emplace_back();
  e.kind = PlayerEvent::Kind::VehicleEnter;
  e.vehicle = {role, type, id, x, y, angle, elevation, fuel};
}

// Covers a refusal on both sides of the deadline: before it there is a pending record to drop,
// after it a provisional seat to give back. A confirmed seat is left alone.
void PlayerController::denyVehicleEnter() {
  pending_.reset();
  // A seat taken on the fallback while the server was still deciding is not ours after all.
  if (provisionalSeat_) revokeSeat();
}

// Settles a provisional seat from the vehicle's known driver. Our own id makes it final and
// another id costs us the wheel, while no driver at all, or a passenger's seat, leaves things as
// they are.
void PlayerController::onVehicleDriverKnown(std::string_view vehicleId,
                                            const std::optional<std::string>& driverId) {
  if (!provisionalSeat_ || !occupiedEntityId || *occupiedEntityId != vehicleId) return;
  if (driverId && *driverId == localDriverId()) {
    provisionalSeat_ = false;
  } else if (driverId && vehicleRole == "driver") {
    revokeSeat();
  }
}

// Back on foot beside the vehicle, which is parked again as it was, without a word to the server.
void PlayerController::revokeSeat() {
  provisionalSeat_ = false;
  if (!occupiedEntityId) return;
  world::Entity* entity = world_.getEntityById(std::string_view(*occupiedEntityId));
  const bool wasDriver = vehicleRole == "driver";
  // Worked out before restoreCharacterPhysics, since findExitSpot reads the player's
  // collisionRadius and elevation.
  const std::pair<double, double> spot = findExitSpot(entity);
  // A passenger's vehicle is not touched: its driver and collision belong to whoever holds the
  // wheel.
  if (entity && wasDriver) {
    entity->driverId.reset();
    entity->hasCollision = true;
    world_.invalidateEntityCaches();
  }
  restoreCharacterPhysics();
  x = spot.first;
  y = spot.second;
  speed = 0;
}

// Probes with a body of radius 4 at the player's present elevation. The vehicle being left is
// ignored, or it could block the spots close beside it. Water is not looked at here.
bool PlayerController::exitSpotFree(double px, double py, std::string_view ignoreId) const {
  return !world_
              .queryWorldPhysicsAt(world::PhysicsQuery{.x = px,
                                                       .z = py,
                                                       .playerRadius = 4,
                                                       .playerMode = "character",
                                                       .ignoreEntityId = ignoreId,
                                                       .currentElevation = elevation})
              .isBlocked;
}

// Tries eight directions at each distance, nearest ring first, around the vehicle or, without one,
// around the player. The first free spot wins, except that a boat gets a second search for one
// that is not water.
std::pair<double, double> PlayerController::findExitSpot(const world::Entity* vehicle) const {
  const double vx = vehicle ? vehicle->x : x, vy = vehicle ? vehicle->z : y;
  const double facing = vehicle ? vehicle->angle : angle;
  const std::string ignore = vehicle ? vehicle->idText() : std::string();
  // Grows with the collision radius but not below 16: a radius of 8.5 gives 13.6 + 6 = 19.6, while
  // 5 would give 14 and is raised to 16.
  const double b = std::max(16.0, 1.6 * collisionRadius + 6);
  // Degrees from the heading, in order of preference: left, right, behind, ahead, then the rear
  // diagonals and the front ones. Facing 90, the first points to 180, which is west.
  const double offsets[] = {90, -90, 180, 0, 135, -135, 45, -45};
  const double distances[] = {b, b + 8, b + 16, b + 24, 16};
  const bool boat = vehicle && isBoatType(vehicle->type, &world_);
  std::optional<std::pair<double, double>> found;
  // For a boat the first pass keeps any free spot, even in the water, and the second replaces it
  // if it finds one off the water. Other vehicles take the result of the first pass.
  for (int pass = 0; pass < (boat ? 2 : 1); ++pass) {
    for (double dist : distances) {
      for (double off : offsets) {
        const double a = rad(facing + off);
        const double px = vx + std::cos(a) * dist, py = vy - std::sin(a) * dist;
        if (!exitSpotFree(px, py, ignore)) continue;
        if (pass == 1 && world_.getTileAtWorld(px, py) == world::WATER) continue;
        found = {px, py};
        if (pass == 0) break;
        return *found;  // a dock or the shore
      }
      if (found && pass == 0) break;
    }
  }
  // When no probe was free the player is put b to the east of the centre, without a further check.
  return found ? *found : std::pair{vx + b, vy};
}

// Refuses under custody or in low flight, ejects from higher up, and otherwise parks or sinks the
// vehicle and puts the player on foot or in the water. The vehicle's state is read before
// restoreCharacterPhysics and its fate in water is settled last.
void PlayerController::exitVehicle() {
  const bool custody =
      (hooks.isHandcuffed && hooks.isHandcuffed()) || (hooks.isDetained && hooks.isDetained());
  if (custody) {
    toast("🔒 As portas da viatura estão trancadas pela polícia!", ToastKind::Warning);
    return;
  }
  const std::string type = vehicleType;
  const bool aircraft = isAircraftType(type) || isFlyingRoadsterType(type);
  // Three outcomes by height: up to 2 the player steps out, above 6 or with an elevation over 8
  // the eject hook takes over, and between them the exit is refused. A flight altitude of 4 at
  // elevation 5 is refused.
  if (aircraft && flightAltitude > 2) {
    if ((elevation > 8 || flightAltitude > 6) && hooks.ejectFromAircraft) {
      hooks.ejectFromAircraft();
      return;
    }
    toast("Pouse o veículo antes de desembarcar ou suba mais para ejetar de pára-quedas!");
    return;
  }
  const bool driver = mode_ == PlayerMode::Vehicle;
  const std::string id = occupiedEntityId.value_or("");
  const bool land = !isBoatType(type, &world_) && type != "amphibious-tank" && !aircraft;
  // Any one sign of water is enough, so a car with a single wheel in the sea counts as lost when
  // its driver leaves.
  const bool inWater = land && (isOverWater || anyWheelInWater || waterSinkDepth > 0 ||
                                world_.getTileAtWorld(x, y) == world::WATER);
  world::Entity* entity = id.empty() ? nullptr : world_.getEntityById(std::string_view(id));
  // The player's own pose is overwritten further down, while the parked entity, the exit event and
  // the sinking still need the vehicle's.
  const double vx = x, vy = y, va = angle, ve = elevation;
  if (driver && entity) {
    entity->x = vx;
    entity->z = vy;
    entity->angle = va;
    entity->elevation = ve;
    // In water the entity is not released here: sinkVehicleEntity clears its driver and keeps it
    // unavailable, and parking it first would open it to others.
    if (!inWater) {
      entity->driverId.reset();
      entity->setExtraField("fuel", std::to_string(fuel));
      entity->visible = entity->hasCollision = entity->isAvailable = true;
      entity->isDestroyed = false;
      world_.invalidateEntityCaches();
      world_.notifyEntityMoved(entity);
    }
  }
  // Comes after the entity has been moved to where it was driven, because the search starts from
  // the entity's position.
  const std::pair<double, double> spot = findExitSpot(entity);
  PlayerEvent exit;
  exit.kind = PlayerEvent::Kind::VehicleExit;
  exit.vehicle = {vehicleRole, type, id, vx, vy, va, ve, fuel, driver && inWater};
  restoreCharacterPhysics();
  x = spot.first;
  y = spot.second;
  speed = 0;
  const world::PhysicsResult ground = world_.queryWorldPhysicsAt(world::PhysicsQuery{
      .x = x, .z = y, .playerRadius = 1.8, .playerMode = "character", .currentElevation = ve});
  elevation = std::max(0.0, ground.elevation);
  // Ground higher than 1.2 over a water tile, such as a dock, keeps the player on foot; lower than
  // that, the player swims and loses the weapon in hand.
  if (world_.getTileAtWorld(x, y) == world::WATER && elevation <= 1.2) {
    isSwimming = true;
    elevation = -15;
    equippedWeapon = "unarmed";
    emit(PlayerEvent::Kind::WeaponDropped);
    emit(PlayerEvent::Kind::Splash, x, y);
  }
  events_.push_back(std::move(exit));
  if (driver && inWater) {
    sinkVehicleEntity(id, vx, vy);
    toast("🌊 O veículo afundou na água e será guinchado de volta em breve!");
  } else {
    toast((driver ? "Saiu do veículo: " : "Desembarcou do veículo: ") + type);
  }
}

// Starts a slow sinking, or finishes the loss at once when asked to finalize, when the entity is
// unknown or destroyed, or when it already lies at the floor.
void PlayerController::sinkVehicleEntity(std::string_view id, double sinkX, double sinkY,
                                         SinkOptions options) {
  if (id.empty()) return;
  world::Entity* e = world_.getEntityById(id);
  if (e && e->type == "horse-drawn-carriage") return;  // the horse swims it out
  const std::string key(id);
  // A vehicle already going down is not entered twice, or it would be finalised twice. This holds
  // for a finalize request too.
  if (std::any_of(sinking_.begin(), sinking_.end(),
                  [&](const SinkingVehicle& s) { return s.id == key; })) {
    return;
  }
  if (!options.finalize && e && !e->isDestroyed && e->elevation.value_or(0) > kSinkFloor) {
    // It goes down where it stands; nobody can take it or run into it meanwhile.
    e->isAvailable = e->hasCollision = false;
    e->driverId.reset();
    world_.invalidateEntityCaches();
    sinking_.push_back({key, sinkX, sinkY, options});
    return;
  }
  finalizeSinking(key, sinkX, sinkY, options);
}

// Lowers each sinking vehicle by one step and drops those taken away. Finished ones are gathered
// in done and finalised after the list has been compacted.
void PlayerController::updateSinkingVehicles(double dt) {
  std::vector<SinkingVehicle> done;
  std::erase_if(sinking_, [&](SinkingVehicle& s) {
    world::Entity* e = world_.getEntityById(std::string_view(s.id));
    if (!e || e->isDestroyed || !e->visible) return true;  // taken away meanwhile
    s.elapsed += dt;
    // A vehicle above zero starts from the surface: at 6.2 a second and a step of 0.1, both 2 and
    // 0 become -0.62. The floor stops it from going deeper.
    const double depth =
        std::max(kSinkFloor, std::min(0.0, e->elevation.value_or(0)) - kSinkRate * dt);
    e->elevation = depth;
    e->tiltForward = 5 + 2 * std::sin(2.8 * s.elapsed);
    e->tiltRoll = 3 * std::cos(2.4 * s.elapsed);
    s.bubbleTimer += dt;
    if (s.bubbleTimer >= 0.12) {
      // The timer restarts from zero instead of keeping the remainder, so a long step still makes
      // one bubble per vehicle.
      s.bubbleTimer = 0;
      PlayerEvent& b = events_.emplace_back();
      b.kind = PlayerEvent::Kind::WaterBubble;
      b.x = s.x + rng_.uniform(-9, 9);
      b.y = s.y + rng_.uniform(-9, 9);
      b.z = std::max(2.0, -depth);
      b.size = 2;
    }
    if (depth > kSinkFloor && s.elapsed < kSinkSeconds) return false;
    done.push_back(s);
    return true;
  });
  for (const SinkingVehicle& s : done) finalizeSinking(s.id, s.x, s.y, s.options);
}

// Ends a sinking: splash and bubbles, the message, then the vehicle is taken off the world and its
// return arranged.
void PlayerController::finalizeSinking(const std::string& id, double sinkX, double sinkY,
                                       SinkOptions options) {
  world::Entity* e = world_.getEntityById(std::string_view(id));
  if (!e) {
    // The vehicle under another name: the first intact one at the sink point.
    for (world::Entity* v : world_.getDrivableVehicles()) {
      if (v->visible && !v->isDestroyed && std::hypot(v->x - sinkX, v->z - sinkY) <= 45) {
        e = v;
        break;
      }
    }
  }
  // Tested before any effect, so a second report of the same loss makes neither splash nor toast.
  if (e && e->isDestroyed) return;  // gone already
  emit(PlayerEvent::Kind::Splash, sinkX, sinkY);
  for (int i = 0; i < 22; ++i) {
    PlayerEvent& b = events_.emplace_back();
    b.kind = PlayerEvent::Kind::WaterBubble;
    const double a = rng_.uniform(0, 2 * kPi), r = rng_.uniform(0, 24);
    b.x = sinkX + std::cos(a) * r;
    b.y = sinkY + std::sin(a) * r;
    b.z = rng_.uniform(8, 26);
    const double size = rng_.next();
    b.size = size < 0.4 ? 1 : size < 0.89 ? 2 : 3;
  }
  if (!options.silent) toast("🌊 O veículo afundou na água e será guinchado de volta!");
  if (!e) return;

  SunkVehicle s;
  s.id = e->uniqueId.empty() ? e->idText() : e->uniqueId;
  s.type = e->type;
  s.x = e->spawnX.value_or(e->x);
  s.y = e->spawnZ.value_or(e->z);
  s.angle = e->spawnAngle.value_or(e->angle);
  const auto isWater = [this](double px, double py) {
    return world_.getTileAtWorld(px, py) == world::WATER;
  };
  if (isWater(s.x, s.y)) {
    // The first dry tile on rings around the sink point.
    if (const auto dry = dryLandNear(sinkX, sinkY, isWater)) std::tie(s.x, s.y) = *dry;
  }
  // respawnTime is in seconds and the clock in milliseconds; without one, the vehicle is due 15000
  // ms from now.
  s.respawnAtMs = clock_.nowMs() + e->respawnTime.value_or(15) * 1000;
  // A loss reported by the server is not sent back to it as an event.
  if (!options.fromServer) {
    PlayerEvent& gone = events_.emplace_back();
    gone.kind = PlayerEvent::Kind::VehicleDestroyed;
    gone.vehicle.type = e->type;
    gone.vehicle.entityId = s.id;
    gone.vehicle.x = std::round(sinkX * 10) / 10;
    gone.vehicle.y = std::round(sinkY * 10) / 10;
    gone.vehicle.isSunken = true;
  }
  takeOffWorld(world_, *e);
  // While connected the server brings the vehicle back; offline the client does.
  if (!options.fromServer && !(hooks.isConnected && hooks.isConnected())) {
    sunk_.push_back(std::move(s));
  }
}

// Returns the vehicles whose time has come and forgets them in the same pass. The clock is read
// once, so all entries are judged against the same moment.
void PlayerController::updateSunkVehicles() {
  const double now = clock_.nowMs();
  std::erase_if(sunk_, [&](const SunkVehicle& s) {
    if (now < s.respawnAtMs) return false;
    respawnVehicle(world_, {s.id, "", s.type, s.x, s.y, s.angle});
    return true;
  });
}

namespace {

// Vehicles that float or fly stay up; piers are no vehicles at all.
bool sinksInWater(const world::Entity& e, const world::WorldMap& world) {
  const std::string_view t = e.type;
  return !t.starts_with("pier-") && !isBoatType(t, &world) && !isAircraftType(t) &&
         !world::isAmphibiousType(t, world.getModel(t));
}

}  // namespace

// Finds the wet vehicles first and sinks them afterwards, because sinkVehicleEntity invalidates
// the entity caches while the search is walking the world's vehicles.
void PlayerController::sinkParkedVehiclesInWater() {
  std::vector<std::pair<std::string, std::pair<double, double>>> wet;
  // The world's vehicles: by category, flag or a vehicle word in the type (a scarecrow is none).
  for (const world::Entity* vehicle : world_.getDrivableVehicles()) {
    const world::Entity& e = *vehicle;
    // Any driverId protects a vehicle here, whether or not that driver is active, unlike the seat
    // rule in hasOtherActiveDriver.
    if (e.isDestroyed || !e.visible || !e.isAvailable || e.driverId || !e.passengers.empty()) {
      continue;
    }
    if (e.elevation.value_or(0) > 2.5 || e.x <= -10000 || e.z <= -10000) continue;
    if (world_.getTileAtWorld(e.x, e.z) != world::WATER || !sinksInWater(e, world_)) continue;
    const std::string id = e.uniqueId.empty() ? e.idText() : e.uniqueId;
    if (occupiedEntityId && (*occupiedEntityId == id || *occupiedEntityId == e.idText())) continue;
    wet.push_back({id, {e.x, e.z}});
  }
  for (const auto& [id, at] : wet) {
    // The silent option travels with the sinking entry, so the toast is held back at the end as
    // well.
    sinkVehicleEntity(id, at.first, at.second, SinkOptions{.silent = true});
  }
}

// Gives a rider the pose of whoever moves the vehicle, trying one source after another. With
// neither a pose nor an entity, the player stays as before.
void PlayerController::rideAlong() {
  std::optional<std::string> vehicleId = occupiedEntityId;
  if (!vehicleId && hooks.detainedVehicleId) vehicleId = hooks.detainedVehicleId();
  if (!vehicleId) return;
  std::optional<RidePose> pose = hooks.ridingTaxiPose ? hooks.ridingTaxiPose() : std::nullopt;
  if (pose) {
    x = pose->x;
    y = pose->y;
    angle = normaliseAngle(pose->angle);
    elevation = pose->elevation;
    speed = pose->speed;
    return;
  }
  // The driver: the one remembered, else whoever drives this vehicle, else its entity's driver.
  const auto poseOf = [this](std::string_view id) {
    return hooks.driverPose ? hooks.driverPose(id) : std::nullopt;
  };
  // The remembered id is replaced below only by one that yielded a pose, so a failed lookup does
  // not erase it.
  if (vehicleDriverId) pose = poseOf(*vehicleDriverId);
  if (!pose && hooks.findDriverOf) {
    if (std::optional<std::string> id = hooks.findDriverOf(*vehicleId)) {
      pose = poseOf(*id);
      if (pose) vehicleDriverId = std::move(id);
    }
  }
  world::Entity* entity = world_.getEntityById(std::string_view(*vehicleId));
  if (!pose && entity && entity->driverId) {
    pose = poseOf(*entity->driverId);
    if (pose) vehicleDriverId = entity->driverId;
  }
  if (pose) {
    x = pose->x;
    y = pose->y;
    angle = normaliseAngle(pose->angle);
    elevation = pose->elevation;
    speed = pose->speed;
    rotorAngle = pose->rotorAngle;
    rotorRpm = pose->rotorRpm;
    tiltForward = pose->tiltForward;
    tiltRoll = pose->tiltRoll;
  } else if (entity) {
    // Nobody at the wheel: sit still where the vehicle is parked.
    x = entity->x;
    y = entity->z;
    angle = normaliseAngle(entity->angle);
    elevation = entity->elevation.value_or(elevation);
    speed = tiltForward = tiltRoll = 0;
  }
}

// Moves a passenger to the wheel of the same vehicle, unless in custody. The pose and scale are
// saved and put back around takeDriverSeat, so the change of seat does not shift the player.
bool PlayerController::promoteToDriver(std::optional<std::string> type) {
  const bool custody = (hooks.isHandcuffed && hooks.isHandcuffed()) ||
                       (hooks.isDetained && hooks.isDetained()) || vehicleRole == "prisoner";
  if (custody) {
    log::warn("[Player] Promoção a motorista ignorada: jogador sob custódia.");
    return false;
  }
  const double px = x, py = y, pa = angle, pe = elevation, scale = vehicleScale;
  // A copy, so that the id passed on does not depend on the member while the seat is being
  // changed.
  const std::optional<std::string> id = occupiedEntityId;
  takeDriverSeat(type.value_or(vehicleType), id);
  x = px, y = py, angle = pa, elevation = pe, vehicleScale = scale;
  toast("O motorista saiu! Você assumiu o volante.", ToastKind::Success);
  return true;
}

}  // namespace tw::actors
