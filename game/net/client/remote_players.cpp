/*
 * Keeps a record of each other player from the server's messages and moves those records smoothly
 * between packets. onMessage() sorts messages by type; a move writes targets, velocities and the
 * arrival time, and smooth(), called with the seconds since the last frame, brings the shown
 * position towards a point predicted from them. A player who drives is linked to the world's
 * vehicle entity, which then takes the player's position each time smooth() gets that far. The
 * link has to be released before a record goes away, so removals go through remove().
 */
#include "game/net/client/remote_players.h"

#include <cmath>
#include <limits>
#include <nlohmann/json.hpp>

#include "common/clock.h"
#include "common/json_util.h"
#include "game/world/world_map.h"

namespace tw::net {

namespace {

using Json = nlohmann::json;

// A marker compared exactly with targetElevation: while it is set there, heights from moves are
// not taken over.
constexpr double kEatenElevation = -999;

// fmod keeps the sign of its first argument, so a negative angle needs one more turn: -30 becomes
// 330.
double wrap360(double a) {
  a = std::fmod(a, 360.0);
  return a < 0 ? a + 360.0 : a;
}

// Applied to a difference of angles, this gives the shorter way round with its sign. From 350 to
// 10 the difference is -340, which becomes +20.
double wrap180(double a) {
  a = wrap360(a + 180.0);
  return a - 180.0;
}

// A value that is absent, unreadable or not finite comes back as nullopt, so callers can treat all
// three as not sent and no infinity or NaN gets into a record from here.
std::optional<double> number(const Json& m, std::string_view key) {
  const auto f = json::read<double>(m, key);
  if (!f.hasValue() || !std::isfinite(f.value())) return std::nullopt;
  return f.value();
}

std::optional<std::string> text(const Json& m, std::string_view key) {
  const auto f = json::read<std::string>(m, key);
  if (!f.hasValue()) return std::nullopt;
  return f.value();
}

std::optional<bool> flag(const Json& m, std::string_view key) {
  const auto f = json::read<bool>(m, key);
  if (!f.hasValue()) return std::nullopt;
  return f.value();
}

// An id-like field (a vehicle, a seat, an officer): text or a whole number.
std::optional<std::string> idField(const Json& m, std::string_view key) {
  if (!m.is_object()) return std::nullopt;
  const auto it = m.find(key);
  if (it == m.end()) return std::nullopt;
  // A null or a fraction has no id text and ends up as nullopt. That is how a null `vehicleId` in
  // a move clears the vehicle.
  std::string id = idText(*it);
  if (id.empty()) return std::nullopt;
  return id;
}

bool hasPosition(const Json& m) {
  return number(m, "x") && number(m, "y");
}

// Keeps the old value when the message has none, so a packet may carry just some of the fields.
template <class T>
void copy(std::optional<T> value, T& into) {
  if (value) into = std::move(*value);
}

// Name field: `name`, else `nickname`.
std::optional<std::string> nameOf(const Json& m) {
  if (auto n = text(m, "name")) return n;
  return text(m, "nickname");
}

}  // namespace

// Ids are compared as text, so 12, 12.0 and "12" must all come out as "12"; 12.5 gives an empty
// string, which callers take as no id. Below 1e15 a double holds whole numbers exactly and the
// cast cannot overflow.
std::string idText(const Json& value) {
  if (value.is_string()) return value.get<std::string>();
  if (value.is_number_integer()) return value.dump();
  if (value.is_number_float()) {
    const double d = value.get<double>();
    if (std::isfinite(d) && d == std::floor(d) && std::fabs(d) < 1e15) {
      return std::to_string(static_cast<long long>(d));
    }
  }
  return {};
}

RemotePlayers::RemotePlayers(world::WorldMap* world, const Clock& clock, RemotePlayerHooks hooks)
    : world_(world), clock_(clock), hooks_(std::move(hooks)) {}

std::vector<std::string> RemotePlayers::messageTypes() const {
  return {"welcome", "init", "player_joined", "player_moved", "player_left"};
}

void RemotePlayers::onMessage(const Json& message) {
  const std::string type = json::getOr<std::string>(message, "type", "");
  if (type == "welcome" || type == "init") {
    onWelcome(message);
  } else if (type == "player_joined") {
    onPlayerJoined(message);
  } else if (type == "player_moved") {
    onPlayerMoved(message);
  } else if (type == "player_left") {
    onPlayerLeft(message);
  }
}

// While the own id is unknown or empty nobody counts as the local player, so a record for them can
// come into being; smooth() drops it once the id is known.
bool RemotePlayers::isOwn(std::string_view id) const {
  if (!hooks_.ownId) return false;
  const std::string own = hooks_.ownId();
  return !own.empty() && own == id;
}

// The pointer stays good while other players come and go, because map nodes do not move; it ends
// with the removal of this player. It is null for an unknown id.
RemotePlayer* RemotePlayers::find(std::string_view id) {
  const auto it = players_.find(id);
  return it == players_.end() ? nullptr : &it->second;
}

RemotePlayer& RemotePlayers::create(const std::string& id, const Json& m) {
  RemotePlayer& rp = players_[id];
  rp = RemotePlayer{};
  rp.id = id;
  rp.nickname = nameOf(m).value_or("Player_" + id);
  copy(text(m, "color"), rp.color);
  // Shown value and target start out equal, so a new player appears in place and does not glide in
  // from 0, 0.
  rp.x = rp.targetX = number(m, "x").value_or(0);
  rp.y = rp.targetY = number(m, "y").value_or(0);
  rp.angle = rp.targetAngle = number(m, "angle").value_or(0);
  rp.elevation = rp.targetElevation = number(m, "elevation").value_or(0);
  rp.vx = number(m, "vx").value_or(0);
  rp.vy = number(m, "vy").value_or(0);
  rp.vz = number(m, "vz").value_or(0);
  rp.av = number(m, "av").value_or(0);
  // Zero means that no timed position exists, and smooth() then predicts nothing from the
  // velocities.
  rp.lastPacketAt = hasPosition(m) ? clock_.nowMs() : 0;
  rp.speed = number(m, "speed").value_or(0);
  copy(text(m, "mode"), rp.mode);
  // The default depends on the mode, which must therefore be read first.
  rp.vehicleRole = text(m, "vehicleRole").value_or(rp.mode == "passenger" ? "passenger" : "driver");
  copy(text(m, "vehicleType"), rp.vehicleType);
  rp.occupiedEntityId = idField(m, "vehicleId");
  // Without its own angle the turret points along the body, so the body's angle has to be set
  // before this.
  rp.turretAngle = rp.targetTurretAngle = number(m, "turretAngle").value_or(rp.angle);
  copy(text(m, "characterSkin"), rp.characterSkin);
  copy(text(m, "equippedWeapon"), rp.equippedWeapon);
  return rp;
}

// The list replaces everything known so far, and a message without one leaves no players at all.
// Players dropped here cause no toast and no onLeft call, unlike those who leave.
void RemotePlayers::onWelcome(const Json& message) {
  clear();
  const auto listIt = message.find("players");
  if (listIt == message.end()) return;
  // An id in the message itself comes first; the hook is asked only when there is none.
  std::string own = idField(message, "playerId").value_or(idField(message, "myId").value_or(""));
  if (own.empty() && hooks_.ownId) own = hooks_.ownId();
  const auto add = [&](const Json& p, std::string id) {
    if (!p.is_object()) return;
    if (id.empty()) id = idField(p, "id").value_or("");
    if (id.empty() || id == own) return;
    RemotePlayer& rp = create(id, p);
    // An entry in the list does not start any prediction: the player stands still at the listed
    // place until a move with a position arrives.
    rp.vx = rp.vy = rp.vz = rp.av = 0;
    rp.lastPacketAt = 0;
    rp.equippedWeapon = "pistol";
    linkVehicle(rp, &p);
  };
  if (listIt->is_array()) {
    for (const Json& p : *listIt) add(p, "");
  } else if (listIt->is_object()) {
    // In the object form an id inside the entry wins over the key it is stored under.
    for (const auto& [key, p] : listIt->items()) add(p, idField(p, "id").value_or(key));
  }
}

void RemotePlayers::onPlayerJoined(const Json& message) {
  const auto pIt = message.find("player");
  // The player's data may be nested under `player` or lie in the message itself.
  const Json& p = pIt != message.end() && pIt->is_object() ? *pIt : message;
  const std::string id = idField(p, "id").value_or(idField(p, "playerId").value_or(""));
  if (id.empty() || isOwn(id)) return;
  toast(nameOf(p).value_or("Player_" + id) + " entrou na cidade!", NoticeKind::Info);
  // A player who is already known keeps the record and with it the vehicle link; just the fields
  // that were sent change. Setting shown value and target together makes the player jump to the
  // new place without gliding.
  if (RemotePlayer* rp = find(id)) {
    copy(nameOf(p), rp->nickname);
    copy(text(p, "characterSkin"), rp->characterSkin);
    copy(text(p, "color"), rp->color);
    if (auto x = number(p, "x")) rp->x = rp->targetX = *x;
    if (auto y = number(p, "y")) rp->y = rp->targetY = *y;
    if (auto a = number(p, "angle")) rp->angle = rp->targetAngle = *a;
    if (auto e = number(p, "elevation")) rp->elevation = rp->targetElevation = *e;
    return;
  }
  RemotePlayer& rp = create(id, p);
  linkVehicle(rp, &p);
}

void RemotePlayers::onPlayerMoved(const Json& message) {
  const std::string id = idField(message, "id").value_or(idField(message, "playerId").value_or(""));
  if (id.empty() || isOwn(id)) return;
  RemotePlayer* rp = find(id);
  if (!rp) {
    // Without a position the new record would stand at 0, 0, so the player is created by a later
    // move that has one.
    if (!hasPosition(message)) return;
    rp = &create(id, message);
  }
  applyMoved(*rp, message);
}

// Writes the targets and leaves the shown position to smooth(). An absent field keeps its value;
// for the id fields a null that is present clears it, hence the contains() checks.
void RemotePlayers::applyMoved(RemotePlayer& rp, const Json& m) {
  const auto x = number(m, "x"), y = number(m, "y");
  if (x) rp.targetX = *x;
  if (y) rp.targetY = *y;
  copy(number(m, "angle"), rp.targetAngle);
  // A player a shark swallowed stays out of sight until it is spat out.
  if (auto e = number(m, "elevation"); e && rp.targetElevation != kEatenElevation) {
    rp.targetElevation = *e;
  }
  if (x && y) {
    // Missing velocities count as 0, which stops the extrapolation.
    rp.vx = number(m, "vx").value_or(0);
    rp.vy = number(m, "vy").value_or(0);
    rp.vz = number(m, "vz").value_or(0);
    rp.av = number(m, "av").value_or(0);
    rp.lastPacketAt = clock_.nowMs();
  }
  copy(number(m, "speed"), rp.speed);
  copy(text(m, "mode"), rp.mode);
  copy(text(m, "vehicleRole"), rp.vehicleRole);
  copy(text(m, "vehicleType"), rp.vehicleType);
  if (m.contains("vehicleId")) rp.occupiedEntityId = idField(m, "vehicleId");
  copy(flag(m, "isPoliceOnDuty"), rp.isPoliceOnDuty);
  copy(flag(m, "isSanitationOnDuty"), rp.isSanitationOnDuty);
  copy(flag(m, "carryingTrashBag"), rp.carryingTrashBag);
  copy(flag(m, "isDetained"), rp.isDetained);
  copy(flag(m, "isHandcuffed"), rp.isHandcuffed);
  if (m.contains("detainedInVehicle")) rp.detainedInVehicle = idField(m, "detainedInVehicle");
  if (m.contains("escortedBy")) rp.escortedBy = idField(m, "escortedBy");
  copy(number(m, "rotorAngle"), rp.rotorAngle);
  copy(number(m, "rotorRpm"), rp.rotorRpm);
  if (auto fuel = number(m, "fuel")) {
    rp.fuel = *fuel;
    // The vehicle id was updated above, so the fuel goes to the vehicle named in this same packet.
    if (rp.occupiedEntityId && hooks_.onVehicleFuel)
      hooks_.onVehicleFuel(*rp.occupiedEntityId, *fuel);
  }
  copy(number(m, "tiltForward"), rp.tiltForward);
  copy(number(m, "tiltRoll"), rp.tiltRoll);
  copy(number(m, "turretAngle"), rp.targetTurretAngle);
  if (const auto t = m.find("tuning"); t != m.end()) {
    // Absent keeps the old tuning, null clears it, and anything else is stored as JSON text.
    rp.tuning = t->is_null() ? std::nullopt : std::optional<std::string>(t->dump());
  }
  copy(flag(m, "isNitroActive"), rp.isNitroActive);
  copy(nameOf(m), rp.nickname);
  copy(text(m, "color"), rp.color);
  copy(flag(m, "isParachuting"), rp.isParachuting);
  copy(flag(m, "isFreefalling"), rp.isFreefalling);
  copy(flag(m, "isSwimming"), rp.isSwimming);
  copy(number(m, "swimTimer"), rp.swimTimer);
  copy(text(m, "equippedWeapon"), rp.equippedWeapon);
  copy(text(m, "characterSkin"), rp.characterSkin);
  copy(flag(m, "isDrifting"), rp.isDrifting);
  copy(number(m, "driftIntensity"), rp.driftIntensity);
  copy(flag(m, "isSitting"), rp.isSitting);
  copy(flag(m, "isSunbathing"), rp.isSunbathing);
  copy(flag(m, "isLying"), rp.isLying);
  if (m.contains("seatedSeatId")) rp.seatedSeatId = idField(m, "seatedSeatId");
  copy(number(m, "walkTimer"), rp.walkTimer);
  copy(flag(m, "isMoving"), rp.isMoving);
  // Comes after the fields above because mode, role and vehicle id decide whether the player
  // drives, and what.
  linkVehicle(rp, &m);
}

// The vehicle a player drives shows who drives it (it is drawn as that player) and follows it.
// A vehicle the player no longer drives is handed back to the world.
void RemotePlayers::linkVehicle(RemotePlayer& rp, const Json* message) {
  const bool drives = rp.drives();
  // Letting go comes before linking, so a switch from one vehicle to another frees the first.
  // drives() has to imply that occupiedEntityId is set, as it is dereferenced here and below.
  if (!drives || (rp.drivenEntity && rp.drivenEntityId != *rp.occupiedEntityId)) {
    releaseVehicle(rp);
  }
  if (!drives || !world_) return;
  if (!rp.drivenEntity) {
    // The world may not know the vehicle yet. The pointer then stays null and smooth() tries again
    // on a later frame.
    rp.drivenEntity = world_->getEntityById(std::string_view(*rp.occupiedEntityId));
    rp.drivenEntityId = *rp.occupiedEntityId;
  }
  world::Entity* e = rp.drivenEntity;
  if (!e) return;
  e->driverId = rp.id;
  // smooth() passes no message: it only needs the link, and there are no new fields to store.
  if (!message) return;
  if (auto r = number(*message, "rotorAngle")) e->setExtraField("rotorAngle", Json(*r).dump());
  if (const auto t = message->find("tuning"); t != message->end() && !t->is_null()) {
    e->setExtraField("tuning", t->dump());
  }
}

void RemotePlayers::releaseVehicle(RemotePlayer& rp) {
  // Cleared only while it still names this player, so a vehicle that someone else has taken over
  // keeps its new driver.
  if (rp.drivenEntity && rp.drivenEntity->driverId == rp.id) rp.drivenEntity->driverId.reset();
  rp.drivenEntity = nullptr;
  rp.drivenEntityId.clear();
}

void RemotePlayers::onPlayerLeft(const Json& message) {
  const std::string id = idField(message, "id").value_or(idField(message, "playerId").value_or(""));
  const auto it = players_.find(id);
  if (it == players_.end()) return;
  // The toast and the hook both need the record, so they come before the removal. For an unknown
  // id nothing is shown.
  toast(it->second.nickname + " desconectou.", NoticeKind::Warning);
  if (hooks_.onLeft) hooks_.onLeft(it->second);
  remove(it);
}

void RemotePlayers::remove(std::map<std::string, RemotePlayer, std::less<>>::iterator it) {
  // Without this the vehicle would go on naming a driver who is gone.
  releaseVehicle(it->second);
  players_.erase(it);
}

void RemotePlayers::clear() {
  while (!players_.empty()) remove(players_.begin());
}

void RemotePlayers::smooth(double dt) {
  using R = SmoothingRules;
  if (hooks_.ownId) {
    if (const auto own = players_.find(hooks_.ownId()); own != players_.end()) remove(own);
  }
  // The exponential form makes the correction independent of the frame rate: two half steps close
  // the same share of a gap as one whole step. With rate times dt at 0.1 the share is about 0.095,
  // and it stays below 1 however long the frame.
  const double correction = 1 - std::exp(-R::kCorrectionRate * dt);
  // This share grows in a straight line, so it is capped at 1 to keep a long frame from turning
  // the turret past its target.
  const double turretBlend = std::min(1.0, R::kTurretRate * dt);
  const double now = clock_.nowMs();
  const auto local = hooks_.localPosition ? hooks_.localPosition() : std::nullopt;
  for (auto& [id, rp] : players_) {
    // Far players are put on their last target without prediction, and the rest of the loop is
    // skipped for them, vehicle and animation timers included. Without a local position everyone
    // is smoothed.
    if (local &&
        std::hypot(rp.targetX - local->first, rp.targetY - local->second) > R::kFarDistance) {
      rp.x = rp.targetX;
      rp.y = rp.targetY;
      rp.elevation = rp.targetElevation;
      rp.angle = rp.targetAngle;
      continue;
    }
    // A record without a timed position gets an infinite age, which makes it neither fresh nor
    // moving and sets its velocities to 0 below.
    const double age = rp.lastPacketAt == 0 ? std::numeric_limits<double>::infinity()
                                            : (now - rp.lastPacketAt) / 1000.0;
    const bool fresh = age < R::kMaxExtrapolation;
    const bool moving = std::isfinite(age);
    const double t = moving ? std::min(age, R::kMaxExtrapolation) : 0;
    const double vx = moving ? rp.vx : 0, vy = moving ? rp.vy : 0;
    const double vz = moving ? rp.vz : 0, av = moving ? rp.av : 0;
    // Where the player should be by now: with vx 10 and a packet 0.1 s old, px is targetX + 1, as
    // long as the limit on t is not reached. Past that limit the point stops moving on.
    const double px = rp.targetX + vx * t, py = rp.targetY + vy * t;
    const double pe = rp.targetElevation + vz * t;
    // Too far off to glide there believably, so the player is placed on the predicted point.
    if (std::hypot(px - rp.x, py - rp.y) > R::kSnapDistance) {
      rp.x = px;
      rp.y = py;
      rp.elevation = pe;
    } else {
      // Moving at the player's own speed first leaves the correction only the remaining error to
      // close; with the correction alone the shown player would trail behind a moving target.
      if (fresh) {
        rp.x += vx * dt;
        rp.y += vy * dt;
        rp.elevation += vz * dt;
      }
      rp.x += (px - rp.x) * correction;
      rp.y += (py - rp.y) * correction;
      rp.elevation += (pe - rp.elevation) * correction;
    }
    if (fresh) rp.angle = wrap360(rp.angle + av * dt);
    // wrap180 makes the correction take the short way, so a turn from 350 to 10 goes 20 degrees
    // forward and not 340 back.
    rp.angle = wrap360(rp.angle + wrap180(rp.targetAngle + av * t - rp.angle) * correction);

    // Each frame builds on the last, so a NaN or infinity would never go away by itself. The
    // target replaces it, or 0 when the target is not finite either.
    const auto finiteOr = [](double& v, double target) {
      if (!std::isfinite(v)) v = std::isfinite(target) ? target : 0;
    };
    finiteOr(rp.x, rp.targetX);
    finiteOr(rp.y, rp.targetY);
    finiteOr(rp.angle, rp.targetAngle);
    finiteOr(rp.elevation, rp.targetElevation);

    rp.punchTimer = std::max(0.0, rp.punchTimer - dt);

    if (rp.drives() && world_) {
      // Covers a vehicle that was not in the world when its packet arrived.
      if (!rp.drivenEntity || rp.drivenEntityId != *rp.occupiedEntityId) linkVehicle(rp, nullptr);
      if (world::Entity* e = rp.drivenEntity) {
        e->x = rp.x;
        // The player's y is the entity's z; the height goes into elevation.
        e->z = rp.y;
        e->angle = rp.angle;
        e->elevation = rp.elevation;
      }
    }

    if (std::fabs(rp.speed) > 0.6 || rp.isMoving) {
      // The animation follows the speed but has a floor. A carriage at speed 52 advances by 9 a
      // second and never by less than 4.5; others at speed 60 advance by 10 and never by less than
      // 3.
      const double rate = rp.vehicleType == "horse-drawn-carriage"
                              ? std::max(4.5, std::fabs(rp.speed) / 52 * 9)
                              : std::max(3.0, std::fabs(rp.speed) / 6);
      rp.walkTimer += dt * rate;
    } else {
      rp.walkTimer = 0;
    }

    if (rp.vehicleType == "helicopter" || rp.vehicleType == "military-helicopter") {
      // A rotor speed of 0 or less counts as 100, so the rotor turns even when no speed was sent:
      // in 0.01 s it gains 100 * 0.01 * 28 = 28 degrees.
      const double rpm = rp.rotorRpm > 0 ? rp.rotorRpm : 100;
      rp.rotorAngle = std::fmod(rp.rotorAngle + rpm * dt * 28, 360.0);
    }
    if (rp.vehicleType == "retro-tank" || rp.vehicleType == "tank") {
      // The turret turns towards its own target angle, apart from the body, and also takes the
      // short way round.
      rp.turretAngle =
          wrap360(rp.turretAngle + wrap180(rp.targetTurretAngle - rp.turretAngle) * turretBlend);
    }
  }
}

}  // namespace tw::net
