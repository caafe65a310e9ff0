/*
 * Connects the mirrored fleet of traffic cars to the player, the world and the audio. Messages
 * change the mirror, update moves it each frame, and the callbacks set in the constructor let the
 * others ask for its cars whenever they need them. A carjack takes a car out of the mirror and
 * turns it into a world entity with a driver. Sounds run on a slower tick of their own, with
 * sirens_ remembering which sirens were on at the last one.
 */
#include "game/app/traffic_link.h"

#include <nlohmann/json.hpp>

#include "game/actors/lost_vehicles.h"
#include "game/actors/player_controller.h"
#include "game/audio/audio_system.h"
#include "game/net/client/network_client.h"
#include "game/net/client/remote_players.h"
#include "game/net/protocol.h"
#include "game/npcs/traffic_catalog.h"
#include "game/npcs/traffic_mirror.h"
#include "game/npcs/traffic_world.h"
#include "game/ui/toasts.h"
#include "game/world/world_map.h"

namespace tw::game {

namespace {

// Put before the car's id to make the sound id, so car "traffic_9" sounds as "traffic_traffic_9".
// sirens_ keeps the full form, ready to be passed back when switching off.
constexpr std::string_view kSirenPrefix = "traffic_";

// An unknown or empty mode counts as on foot, and the vehicle fields then stay empty.
actors::PlayerMode modeOf(std::string_view mode) {
  if (mode == "vehicle") return actors::PlayerMode::Vehicle;
  if (mode == "passenger") return actors::PlayerMode::Passenger;
  return actors::PlayerMode::Character;
}

}  // namespace

// The mirror keeps working on *trafficWorld_, so that member has to be declared, and so built,
// before mirror_; destruction then runs the other way round.
TrafficLink::TrafficLink(Deps deps)
    : deps_(deps),
      trafficWorld_(std::make_unique<npcs::WorldMapTrafficWorld>(deps.world)),
      mirror_(std::make_unique<npcs::TrafficMirror>(*trafficWorld_, deps.rng)) {
  // The local taxi keeps clear of the players, and pulls over for the player's own siren.
  trafficWorld_->playersSource = [this] {
    std::vector<npcs::PlayerInfo> out;
    const actors::PlayerController& p = deps_.player;
    // This reference points into the vector, and adding the remote players may move its elements.
    // All writes to it have to come before that loop.
    npcs::PlayerInfo& me = out.emplace_back();
    me.id = deps_.network.myId();
    me.x = p.x;
    me.y = p.y;
    me.elevation = p.elevation;
    me.angle = p.angle;
    me.vx = p.netVx;
    me.vy = p.netVy;
    me.mode = p.mode();
    if (p.isInVehicle()) {
      me.vehicleType = p.vehicleType;
      me.vehicleId = p.occupiedEntityId.value_or("");
    }
    me.speed = p.speed;
    // Vehicle mode is required, so riding as a passenger does not count as running the siren.
    me.sirenOn = p.mode() == actors::PlayerMode::Vehicle && deps_.audio.isSirenActive();
    for (const auto& [id, rp] : deps_.remotePlayers.players()) {
      npcs::PlayerInfo& info = out.emplace_back();
      info.id = id;
      info.x = rp.x;
      info.y = rp.y;
      info.elevation = rp.elevation;
      info.angle = rp.angle;
      info.vx = rp.vx;
      info.vy = rp.vy;
      info.mode = modeOf(rp.mode);
      // The mode has to be filled in before this question is asked.
      if (info.inVehicle()) {
        info.vehicleType = rp.vehicleType;
        info.vehicleId = rp.occupiedEntityId.value_or("");
      }
      info.speed = rp.speed;
    }
    return out;
  };
  trafficWorld_->sirenSource = [this] {
    std::vector<npcs::SirenSource> out;
    const actors::PlayerController& p = deps_.player;
    // Yields one source or none: the player must be driving, with the siren on, in a type that
    // counts as a siren vehicle.
    if (p.mode() == actors::PlayerMode::Vehicle && deps_.audio.isSirenActive() &&
        npcs::isPlayerSirenType(p.vehicleType)) {
      out.push_back({deps_.network.myId(), p.x, p.y, p.speed, p.angle, p.vehicleType});
    }
    return out;
  };
  deps_.player.hooks.nearestTrafficVehicle =
      [this](double x, double y, double maxDist) -> std::optional<actors::TrafficCarRef> {
    const npcs::MirroredVehicle* car =
        mirror_->nearestVehicle(x, y, deps_.player.elevation, maxDist);
    if (!car) return std::nullopt;
    return actors::TrafficCarRef{car->id, car->type};
  };
  deps_.world.trafficBodies = [this] {
    std::vector<world::MovingBody> bodies;
    // The world's ground plane is x and z, so the car's y goes into z. The ids and types are
    // copied into strings the bodies own.
    for (const npcs::TrafficCarView& car : mirror_->cars()) {
      bodies.push_back({.id = std::string(car.id),
                        .type = std::string(car.type),
                        .x = car.x,
                        .z = car.y,
                        .angle = car.angle});
    }
    return bodies;
  };
}

// Both callbacks capture this, while the world and the player are merely referenced and may live
// on; left in place, they would call into a destroyed link.
TrafficLink::~TrafficLink() {
  deps_.world.trafficBodies = nullptr;
  deps_.player.hooks.nearestTrafficVehicle = nullptr;
}

void TrafficLink::onWelcome(const nlohmann::json& welcome) {
  const std::optional<net::Welcome> w = net::parseWelcome(welcome);
  if (w) mirror_->onWelcome(w->traffic);
}

std::vector<std::string> TrafficLink::messageTypes() const {
  return {std::string(net::type::kTrafficSync), std::string(net::type::kCarjackAck),
          std::string(net::type::kCarjackDenied), std::string(net::type::kCarjackBroadcast)};
}

void TrafficLink::onMessage(const nlohmann::json& message) {
  const std::string_view type = net::messageType(message);
  if (type == net::type::kTrafficSync) {
    // An empty list is still a valid snapshot and clears the road; a message that fails to parse
    // leaves the fleet as it was.
    if (const auto cars = net::parseTrafficSync(message)) mirror_->handleServerTrafficSync(*cars);
  } else if (type == net::type::kCarjackAck) {
    onCarjack(message, true);
  } else if (type == net::type::kCarjackBroadcast) {
    onCarjack(message, false);
  } else if (type == net::type::kCarjackDenied) {
    const std::string reason = net::parseCarjackDenied(message).value_or("");
    deps_.toasts.show(reason.empty() ? std::string(kCarjackDeniedToast) : reason,
                      ToastType::Warning);
  }
}

// The traffic car leaves the fleet and stays in the city as a world vehicle with its new driver:
// this player (the ack) or another one (the broadcast).
void TrafficLink::onCarjack(const nlohmann::json& message, bool own) {
  const std::optional<net::Carjack> c = net::parseCarjack(message);
  // Checked before anything changes, so a message without a new entity id leaves the car in the
  // fleet.
  if (!c || c->newEntityId.empty()) return;
  // Retiring does more than remove the car: a late snapshot that still lists it cannot bring it
  // back. A new welcome makes the id usable again.
  mirror_->retireVehicle(c->vehicleId);
  std::string driver = own ? deps_.network.myId() : c->playerId;
  if (own && driver.empty()) driver = "local_driver";
  world::WorldMap& world = deps_.world;
  // An entity already known under the new id keeps its place and driver, and gets just the source
  // field below.
  world::Entity* e = world.getEntityById(std::string_view(c->newEntityId));
  if (!e && !c->vehicleType.empty()) {
    e = actors::respawnVehicle(
        world, {c->newEntityId, c->newEntityId, c->vehicleType, c->x, c->y, c->angle});
    if (e) e->driverId = driver;
  }
  // Stored as JSON text, so the id carries its quotes and has to be parsed when read back.
  if (e) e->setExtraField("sourceTrafficId", nlohmann::json(c->vehicleId).dump());
  if (!own) return;

  deps_.toasts.show("Veículo roubado com sucesso: " + c->vehicleType + "!", ToastType::Success);
  actors::PlayerController& p = deps_.player;
  p.takeDriverSeat(c->vehicleType, c->newEntityId);
  // The pose comes from the message: a player at (100, 100) who takes a car at (130, 100) is moved
  // to the car.
  p.x = c->x;
  p.y = c->y;
  p.angle = c->angle;
  p.elevation = c->elevation;
  p.vehicleScale = 1;
  p.fuel = 100;
  deps_.audio.playUIClick();
}

void TrafficLink::update(const FrameStep& step) {
  // Reads the events left by the player's own update, which therefore has to run earlier in the
  // frame. Requests made while offline are not sent.
  for (const actors::PlayerEvent& e : deps_.player.events()) {
    if (e.kind == actors::PlayerEvent::Kind::CarjackRequest && deps_.network.connected()) {
      deps_.network.sendCarjackRequest(e.vehicle.entityId);
    }
  }
  const auto [camX, camY] =
      cameraCentre ? cameraCentre() : std::pair(deps_.player.x, deps_.player.y);
  mirror_->update(step.dt, camX, camY);
  // The first update plays at once, since lastSoundMs_ starts far in the past. The wait then
  // counts from the frame that played: with 16 ms frames, 48 ms is too early and the next sound
  // comes at 64 ms.
  if (step.nowMs - lastSoundMs_ >= kSoundIntervalMs) {
    lastSoundMs_ = step.nowMs;
    updateSound();
  }
}

// Engines and horns of the fleet and of the other players' vehicles, and the fleet's sirens.
void TrafficLink::updateSound() {
  const actors::PlayerController& p = deps_.player;
  const double yaw = cameraAngle ? cameraAngle() : 0;
  const std::vector<npcs::TrafficCarView> cars = mirror_->cars();
  std::vector<audio::TrafficVehicleSound> sounds;
  sounds.reserve(cars.size());
  std::set<std::string> sirens;
  for (const npcs::TrafficCarView& car : cars) {
    audio::TrafficVehicleSound& s = sounds.emplace_back();
    s.id = std::string(car.id);
    s.x = car.x;
    s.y = car.y;
    s.speed = car.speed;
    s.maxSpeed = car.maxSpeed;
    s.type = std::string(car.type);
    s.stuckTimer = car.stuckTimer;
    s.isYielding = car.yielding;
    s.yieldTimer = car.yieldTimer;
    if (car.sirenOn) {
      std::string id = std::string(kSirenPrefix).append(car.id);
      // Repeated on each sound tick while the siren runs, so its position follows both the car and
      // the listener.
      deps_.audio.setRemoteSiren(id, true, audio::SoundPosition{car.x, car.y, p.x, p.y, yaw},
                                 std::string(car.type));
      sirens.insert(std::move(id));
    }
  }
  // Switches off what sounded at the last tick but not now, whether the car stopped its siren or
  // left the fleet. With a and b before and b now, a is silenced. This has to happen before
  // sirens_ is replaced.
  for (const std::string& id : sirens_) {
    if (!sirens.contains(id)) deps_.audio.setRemoteSiren(id, false, std::nullopt);
  }
  sirens_ = std::move(sirens);

  std::vector<audio::RemotePlayerSound> remotes;
  for (const auto& [id, rp] : deps_.remotePlayers.players()) {
    remotes.push_back({id, rp.mode, rp.x, rp.y, rp.speed, rp.vehicleType});
  }
  deps_.audio.updateTrafficAudio(sounds, p.x, p.y, yaw, remotes);
}

void TrafficLink::onLeaveCity() {
  mirror_->clear();
  // sirens_ is the one record of which sirens are on, so they are switched off before it is
  // cleared.
  for (const std::string& id : sirens_) deps_.audio.setRemoteSiren(id, false, std::nullopt);
  sirens_.clear();
  deps_.audio.stopAllTrafficAudio();
}

}  // namespace tw::game
