/*
 * Applies the server's messages about lost and returned vehicles to the local world, and holds the
 * ring search for dry land. A loss first throws out the local player if riding, then sinks the
 * entity or takes it off the map. The entity stays in the world, flagged as destroyed, so that a
 * later respawn can find it by either id and restore it in place. Both directions must set the
 * same flags in opposite ways, and both invalidate the world's entity caches afterwards.
 */
#include "game/actors/lost_vehicles.h"

#include <charconv>
#include <cmath>
#include <nlohmann/json.hpp>

#include "game/actors/player_controller.h"
#include "game/net/protocol.h"
#include "game/world/world_map.h"

namespace tw::actors {

namespace {

constexpr double kPi = 3.14159265358979323846;
double rad(double deg) {
  return deg * kPi / 180;
}

constexpr double kOffMap = -999999;
constexpr double kRiderMatchPx = 30;  // the same type this near counts as the player's vehicle
constexpr double kThrownBehindPx = 32;
constexpr double kSwimElevation = -15;

// The whole text has to be a number: "4242" gives 4242, while "12a", an empty id or one too large
// for int64_t gives nothing.
std::optional<int64_t> numericId(std::string_view id) {
  int64_t n = 0;
  auto [end, ec] = std::from_chars(id.data(), id.data() + id.size(), n);
  if (ec != std::errc() || end != id.data() + id.size()) return std::nullopt;
  return n;
}

world::Entity* findVehicle(const world::WorldMap& world, std::string_view id,
                           std::string_view uniqueId) {
  world::Entity* e = world.getEntityById(id);
  if (!e && !uniqueId.empty()) e = world.getEntityById(uniqueId);
  return e;
}

}  // namespace

std::optional<std::pair<double, double>> dryLandNear(
    double x, double y, const std::function<bool(double px, double py)>& isWater) {
  // Smaller rings come first, but within a ring the order of angles decides, so the result favours
  // east over an equally near point elsewhere.
  for (double r : {32, 64, 96, 140, 200, 280, 360}) {
    for (double deg : {0, 45, 90, 135, 180, -135, -90, -45}) {
      // Rounded before the water test, so the point returned is exactly the one tested. From (0,
      // 0) the first tries are (32, 0) and (23, -23).
      const double px = std::round(x + std::cos(rad(deg)) * r);
      const double py = std::round(y - std::sin(rad(deg)) * r);
      if (!isWater(px, py)) return std::pair{px, py};
    }
  }
  return std::nullopt;
}

world::Entity* respawnVehicle(world::WorldMap& world, const VehicleComeback& back) {
  world::Entity* e = findVehicle(world, back.id, back.uniqueId);
  if (!e) {
    // A vehicle can't be made without a type; one the world still holds comes back even if the
    // type is empty.
    if (back.type.empty()) return nullptr;
    e = &world.addEntity(
        back.type, back.x, back.y, back.angle, 1, numericId(back.id), [&](world::Entity& made) {
          made.uniqueId =
              back.uniqueId.empty() ? "inst_" + back.id + "_" + back.type : back.uniqueId;
          made.category = "vehicle";
          made.isVehicle = true;
        });
  }
  // From here on, found and new vehicles are treated alike, so a respawn for one still in play
  // also moves, empties and refuels it.
  e->isDestroyed = false;
  e->visible = e->isAvailable = e->hasCollision = true;
  e->x = back.x;
  e->z = back.y;
  e->angle = back.angle;
  // A scale of 0 would leave the vehicle without size; any other scale is kept.
  e->scale = e->scale == 0 ? 1 : e->scale;
  e->elevation = 0;
  e->tiltForward = e->tiltRoll = 0;
  e->driverId.reset();
  e->passengers.clear();
  e->setExtraField("fuel", "100");
  // Reset only where the field exists, so vehicles without a rotor don't gain one.
  if (e->extraField("rotorAngle")) e->setExtraField("rotorAngle", "0");
  world.invalidateEntityCaches();
  world.notifyEntityMoved(e);
  return e;
}

void takeOffWorld(world::WorldMap& world, world::Entity& vehicle) {
  vehicle.isDestroyed = true;
  vehicle.visible = vehicle.isAvailable = vehicle.hasCollision = false;
  vehicle.driverId.reset();
  vehicle.passengers.clear();
  vehicle.tiltForward = vehicle.tiltRoll = 0;
  vehicle.x = vehicle.z = kOffMap;
  world.invalidateEntityCaches();
}

std::vector<std::string> LostVehicles::messageTypes() const {
  return {std::string(net::type::kVehicleDestroyed), std::string(net::type::kVehicleRespawn)};
}

void LostVehicles::onMessage(const nlohmann::json& message) {
  const std::string_view type = net::messageType(message);
  if (type == net::type::kVehicleDestroyed) onDestroyed(message);
  if (type == net::type::kVehicleRespawn) onRespawn(message);
}

void LostVehicles::onDestroyed(const nlohmann::json& message) {
  const std::optional<net::VehicleDestroyed> d = net::parseVehicleDestroyed(message);
  if (!d || d->vehicleType == "horse-drawn-carriage") return;
  world::Entity* e = findVehicle(world_, d->vehicleId, d->uniqueId);

  // The local player riding it is thrown out, as a driver who takes it under is.
  const auto isIt = [&](const std::string& id) {
    // The message and the entity may each know the vehicle by a different id, so all four are
    // compared. Empty unique ids are skipped, or two missing ones would match.
    return id == d->vehicleId || (!d->uniqueId.empty() && id == d->uniqueId) ||
           (e && (id == e->idText() || (!e->uniqueId.empty() && id == e->uniqueId)));
  };
  // Without an id match, a vehicle of the same type within 30 px of the reported point counts.
  // This runs before the check on e, so a rider is thrown out even when the world doesn't hold the
  // vehicle.
  const bool riding =
      player_.isInVehicle() && ((player_.occupiedEntityId && isIt(*player_.occupiedEntityId)) ||
                                (player_.vehicleType == d->vehicleType &&
                                 std::hypot(player_.x - d->x, player_.y - d->y) <= kRiderMatchPx));
  if (riding) {
    // Taken before the physics are restored, so the throw starts from the riding pose. Facing 0 at
    // x = 100 lands at x = 68; y takes the opposite sign because north is towards smaller y.
    const double px = player_.x, py = player_.y, facing = player_.angle;
    player_.restoreCharacterPhysics();
    player_.x = px - std::cos(rad(facing)) * kThrownBehindPx;
    player_.y = py + std::sin(rad(facing)) * kThrownBehindPx;
    player_.speed = 0;
    if (d->isSunken) {
      player_.isSwimming = true;
      player_.elevation = kSwimElevation;
      player_.equippedWeapon = "unarmed";
    }
  }

  if (!e || e->isDestroyed) return;  // gone already (the sender's own, or sunk here too)
  if (d->isSunken) {
    // Down at once with its splash and bubbles; the server brings it back.
    player_.sinkVehicleEntity(e->idText(), d->x, d->y,
                              SinkOptions{.finalize = true, .silent = true, .fromServer = true});
  }
  // Handles the burnt vehicle, and a sunken one that the sinking above did not already mark as
  // destroyed.
  if (!e->isDestroyed) takeOffWorld(world_, *e);
}

void LostVehicles::onRespawn(const nlohmann::json& message) {
  const std::optional<net::VehicleRespawn> r = net::parseVehicleRespawn(message);
  // A message that doesn't parse, such as one without a position, changes nothing.
  if (!r) return;
  respawnVehicle(world_, {r->vehicleId, r->uniqueId, r->vehicleType, r->x, r->y, r->angle});
}

}  // namespace tw::actors
