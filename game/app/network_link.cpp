/*
 * Connects the local player to the server in both directions. Outgoing, playerUpdate copies the
 * player's state into an update message, and VehicleSeatLink::update turns the player's boarding,
 * exit and loss events into requests. Incoming, onMessage applies seat answers, promotions and
 * teleports to the player, and vehicle news to the matching world entity. Boarding takes both
 * halves: the request goes out in update, and the player is seated or refused when the answer
 * arrives in onMessage. A passenger is then placed anew in each update, from its remote driver or
 * from the vehicle entity.
 */
#include "game/app/network_link.h"

#include <cmath>
#include <nlohmann/json.hpp>

#include "common/json_util.h"
#include "game/actors/player_controller.h"
#include "game/net/client/network_client.h"
#include "game/net/client/remote_players.h"
#include "game/ui/toasts.h"
#include "game/world/world_map.h"

namespace tw::game {

namespace {

using Json = nlohmann::json;

// A key whose idText is empty counts as missing, so callers have one absent case to test.
std::optional<std::string> idField(const Json& m, std::string_view key) {
  const auto it = m.find(key);
  if (it == m.end()) return std::nullopt;
  std::string id = net::idText(*it);
  if (id.empty()) return std::nullopt;
  return id;
}

// Text such as "far" and non-finite values count as absent, so they never reach a position or an
// angle.
std::optional<double> number(const Json& m, std::string_view key) {
  const auto f = json::read<double>(m, key);
  if (!f.hasValue() || !std::isfinite(f.value())) return std::nullopt;
  return f.value();
}

}  // namespace

net::PlayerUpdate playerUpdate(const actors::PlayerController& player) {
  const actors::PlayerState s = player.getState();
  net::PlayerUpdate u;
  u.x = s.x;
  u.y = s.y;
  u.elevation = s.elevation;
  u.angle = s.angle;
  u.speed = s.speed;
  u.walkTimer = s.walkTimer;
  // The absolute value makes reversing count: a speed of -0.7 is moving, 0.5 is not unless the
  // state's own flag says so.
  u.isMoving = s.isMoving || std::fabs(s.speed) > 0.6;
  u.vx = s.vx;
  u.vy = s.vy;
  u.vz = s.vz;
  u.av = s.av;
  u.mode = s.mode;
  u.vehicleRole = s.vehicleRole;
  u.vehicleType = s.vehicleType;
  u.vehicleId = s.occupiedEntityId;
  u.fuel = s.fuel;
  u.isDrifting = player.isDrifting;
  u.driftIntensity = player.driftIntensity;
  // The hook may be unset, and calling an empty std::function throws, so it is tested first.
  u.isNitroActive = player.hooks.isNitroActive && player.hooks.isNitroActive();
  u.rotorAngle = s.rotorAngle;
  u.rotorRpm = s.rotorRpm;
  u.flightAltitude = s.flightAltitude;
  u.tiltForward = s.tiltForward;
  u.tiltRoll = s.tiltRoll;
  u.turretAngle = s.turretAngle;
  u.equippedWeapon = player.equippedWeapon.empty() ? "unarmed" : player.equippedWeapon;
  u.isSprinting = player.keys.shift;
  u.isParachuting = s.isParachuting;
  u.isFreefalling = s.isFreefalling;
  u.isSwimming = s.isSwimming;
  u.swimTimer = s.swimTimer;
  u.isPoliceOnDuty = player.duty == "police";
  u.isSanitationOnDuty = player.duty == "sanitation";
  u.carryingTrashBag = player.carryingTrashBag;
  u.characterSkin = player.characterSkin.empty() ? "default" : player.characterSkin;
  u.isSitting = s.isSitting;
  u.isSunbathing = s.isSunbathing;
  u.isLying = s.isLying;
  u.seatedSeatId = s.seatedSeatId;
  return u;
}

// These six types are the ones onMessage branches on; a type added there must be listed here too,
// since callers route by this list.
std::vector<std::string> VehicleSeatLink::messageTypes() const {
  return {"vehicle_enter_ack",      "vehicle_enter_denied",  "vehicle_sync",
          "vehicle_driver_changed", "vehicle_role_promoted", "admin_teleport"};
}

void VehicleSeatLink::onMessage(const Json& m) {
  const std::string type = json::getOr<std::string>(m, "type", "");
  if (type == "vehicle_enter_ack") {
    actors::BoardingAck ack;
    // A role or vehicleType missing from the message leaves the default that BoardingAck starts
    // with.
    if (auto v = json::read<std::string>(m, "role"); v.hasValue()) ack.role = v.value();
    if (auto v = json::read<std::string>(m, "vehicleType"); v.hasValue()) {
      ack.vehicleType = v.value();
    }
    ack.vehicleId = idField(m, "vehicleId");
    ack.driverId = idField(m, "driverId");
    ack.fuel = number(m, "fuel");
    player_.confirmVehicleEnter(ack);
    // Tuning is kept on the entity as JSON text, so it needs both an id in the message and an
    // entity known under that id; otherwise it is dropped while the boarding still stands.
    if (const auto t = m.find("tuning"); t != m.end() && !t->is_null() && ack.vehicleId) {
      if (world::Entity* e = world_.getEntityById(std::string_view(*ack.vehicleId))) {
        e->setExtraField("tuning", t->dump());
      }
    }
  } else if (type == "vehicle_enter_denied") {
    const std::string reason = json::getOr<std::string>(m, "reason", "");
    toasts_.show(reason.empty() ? "Não foi possível entrar no veículo." : reason,
                 ToastType::Warning);
    player_.denyVehicleEnter();
  } else if (type == "vehicle_sync" || type == "vehicle_driver_changed") {
    onVehicleSync(m);
  } else if (type == "admin_teleport") {
    const auto x = number(m, "x"), y = number(m, "y");
    // Both coordinates must be finite numbers or the whole teleport is ignored; a missing
    // elevation becomes 0.
    if (x && y) player_.teleport(*x, *y, number(m, "elevation").value_or(0));
  } else if (type == "vehicle_role_promoted") {
    // A promotion that arrives after the player has left the passenger seat is ignored, so nobody
    // on foot is put behind the wheel.
    if (player_.mode() != actors::PlayerMode::Passenger) return;
    toasts_.show("O motorista saiu! Você assumiu o volante.", ToastType::Success);
    const std::string vehicleType = json::getOr<std::string>(m, "vehicleType", "");
    player_.takeDriverSeat(vehicleType.empty() ? player_.vehicleType : vehicleType,
                           player_.occupiedEntityId);
    // The local player now drives, so the remote driver remembered for followDriver no longer
    // applies.
    player_.vehicleDriverId.reset();
  }
}

// Applies a partial update: a number missing from the message leaves the entity's value alone. The
// driver is different, being replaced each time, so a message without driverId empties the
// driver's seat.
void VehicleSeatLink::onVehicleSync(const Json& m) {
  // The entity is looked up by vehicleId, or by id if that is missing; uniqueId is tried when
  // neither finds one.
  const auto vehicleId = idField(m, "vehicleId") ? idField(m, "vehicleId") : idField(m, "id");
  world::Entity* e = vehicleId ? world_.getEntityById(std::string_view(*vehicleId)) : nullptr;
  if (!e) {
    if (const auto unique = idField(m, "uniqueId")) {
      e = world_.getEntityById(std::string_view(*unique));
    }
  }
  // News about a destroyed vehicle must not make it visible and available again further down.
  if (!e || e->isDestroyed) return;
  if (auto x = number(m, "x")) e->x = *x;
  // The message's y is the entity's z, as both name the second ground axis; height travels as
  // elevation.
  if (auto y = number(m, "y")) e->z = *y;
  if (auto a = number(m, "angle")) e->angle = *a;
  if (auto el = number(m, "elevation")) e->elevation = *el;
  if (auto r = number(m, "rotorAngle")) e->setExtraField("rotorAngle", Json(*r).dump());
  if (auto f = number(m, "fuel")) e->setExtraField("fuel", Json(*f).dump());
  if (const auto t = m.find("tuning"); t != m.end() && !t->is_null()) {
    e->setExtraField("tuning", t->dump());
  }
  e->driverId = idField(m, "driverId");
  // Without a passengers array the present list stays; an empty array clears it.
  if (const auto p = m.find("passengers"); p != m.end() && p->is_array()) {
    e->passengers.clear();
    for (const Json& id : *p) {
      if (std::string text = net::idText(id); !text.empty()) e->passengers.push_back(text);
    }
  }
  e->visible = e->isAvailable = true;
  // The car the local player drives does not collide with its own driver.
  const std::string ownId = network_.myId();
  // Until the server has given an id, myId may be empty, and then no driver can be the local
  // player. With id "me", a car driven by "me" loses its collision and one driven by "p2" keeps
  // it.
  e->hasCollision = !(e->driverId && !ownId.empty() && *e->driverId == ownId);
  // The fields above were written straight into the entity, so the map's caches are dropped once
  // they are all in place.
  world_.invalidateEntityCaches();
  if (vehicleId) player_.onVehicleDriverKnown(*vehicleId, e->driverId);
}

void VehicleSeatLink::update(const FrameStep&) {
  using Kind = actors::PlayerEvent::Kind;
  // The events belong to the player's last step, so the player must be updated before this link.
  for (const actors::PlayerEvent& e : player_.events()) {
    if (e.kind == Kind::VehicleEnterRequest) {
      network_.sendVehicleEnter({e.vehicle.entityId, e.vehicle.type, e.vehicle.role, e.vehicle.x,
                                 e.vehicle.y, e.vehicle.angle});
    } else if (e.kind == Kind::VehicleExit && !e.vehicle.isSunken) {
      net::VehicleExit exit;
      exit.vehicleId = e.vehicle.entityId;
      exit.vehicleType = e.vehicle.type;
      exit.role = e.vehicle.role;
      exit.x = e.vehicle.x;
      exit.y = e.vehicle.y;
      exit.angle = e.vehicle.angle;
      exit.elevation = e.vehicle.elevation;
      exit.fuel = e.vehicle.fuel;
      network_.sendVehicleExit(exit);
    } else if (e.kind == Kind::VehicleDestroyed && network_.connected()) {
      // Lost to the water: the server takes it out for everyone and brings it back.
      network_.sendVehicleDestroyed(e.vehicle.entityId, e.vehicle.type, e.vehicle.x, e.vehicle.y,
                                    std::nullopt, e.vehicle.isSunken);
    }
  }
  followDriver();
}

// A passenger rides where its driver is: the remote driver of that vehicle, else the parked
// vehicle itself.
void VehicleSeatLink::followDriver() {
  if (player_.mode() != actors::PlayerMode::Passenger || !player_.occupiedEntityId) return;
  const std::string& target = *player_.occupiedEntityId;
  const auto drivesTarget = [&](const net::RemotePlayer& rp) {
    return rp.mode == "vehicle" && rp.vehicleRole == "driver" && rp.occupiedEntityId == target;
  };
  const net::RemotePlayer* driver = nullptr;
  // The remembered driver is tried first; the search through all remote players runs when that one
  // is unknown or not in a vehicle.
  if (player_.vehicleDriverId) {
    const net::RemotePlayer* rp = remotePlayers_.find(*player_.vehicleDriverId);
    if (rp && rp->mode == "vehicle") driver = rp;
  }
  if (!driver) {
    for (const auto& [id, rp] : remotePlayers_.players()) {
      if (drivesTarget(rp)) {
        driver = &rp;
        // Remembering the id lets the next step find this driver without searching.
        player_.vehicleDriverId = id;
        break;
      }
    }
  }
  if (driver) {
    player_.x = driver->x;
    player_.y = driver->y;
    player_.angle = driver->angle;
    player_.elevation = driver->elevation;
    player_.speed = driver->speed;
    player_.tiltForward = driver->tiltForward;
    player_.tiltRoll = driver->tiltRoll;
    return;
  }
  // With no remote driver the passenger stays with the entity, at rest and level; if that is
  // missing too, the player's position is left as it was.
  if (const world::Entity* e = world_.getEntityById(std::string_view(target))) {
    player_.x = e->x;
    player_.y = e->z;
    player_.angle = e->angle;
    player_.elevation = e->elevation.value_or(0);
    player_.speed = 0;
    player_.tiltForward = player_.tiltRoll = 0;
  }
}

}  // namespace tw::game
