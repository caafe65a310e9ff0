/*
 * Places the server's vehicles in the local world and follows the player's own tow truck from the
 * chat command to the wheel. The ack, the spawn message and the welcome all go through
 * placeServerVehicle, but the ack alone goes on to ask for the driver's seat. From then on
 * awaited_ holds the truck's id across frames, and update clears it once the player drives that
 * truck or the boarding comes to nothing.
 */
#include "game/app/tow_truck_link.h"

#include <nlohmann/json.hpp>

#include "game/actors/lost_vehicles.h"
#include "game/actors/player_controller.h"
#include "game/net/client/network_client.h"
#include "game/ui/toasts.h"
#include "game/world/world_map.h"

namespace tw::game {

world::Entity* placeServerVehicle(world::WorldMap& world, const net::VehicleState& v) {
  if (v.vehicleType.empty() || !world.getModel(v.vehicleType)) return nullptr;
  // A state without a uniqueId uses its vehicleId for both, so the entity can be found again by
  // either lookup in onWelcome.
  world::Entity* e =
      actors::respawnVehicle(world, {v.vehicleId, v.uniqueId.empty() ? v.vehicleId : v.uniqueId,
                                     v.vehicleType, v.x, v.y, v.angle});
  if (!e) return nullptr;
  e->elevation = v.elevation;
  // The extra field is stored as JSON text, hence the dump of a plain number.
  e->setExtraField("fuel", nlohmann::json(v.fuel).dump());
  e->driverId = v.driverId;
  e->passengers = v.passengers;
  return e;
}

std::vector<std::string> TowTruckLink::messageTypes() const {
  return {std::string(net::type::kTowTruckAck), std::string(net::type::kTowTruckDenied),
          std::string(net::type::kVehicleSpawned), std::string(net::type::kVehicleRemoved)};
}

void TowTruckLink::request() {
  auto line = [this](std::string_view text) {
    if (chatLine) chatLine(text);
  };
  // The connection is checked first, so a driver who is offline gets the offline line.
  if (!network_.connected()) return line(kTowTruckOfflineLine);
  if (player_.isInVehicle()) return line(kTowTruckOnFootLine);
  network_.sendRaw(net::buildTowTruckRequest({player_.x, player_.y, player_.angle}));
  line(kTowTruckAskedLine);
}

void TowTruckLink::onWelcome(const nlohmann::json& welcome) {
  const std::optional<net::Welcome> w = net::parseWelcome(welcome);
  if (!w) return;
  for (const net::VehicleState& v : w->vehicles) {
    const std::string& key = v.uniqueId.empty() ? v.vehicleId : v.uniqueId;
    // A match on either id counts as known, and that entity keeps its pose and driver.
    if (!world_.getEntityById(std::string_view(key)) &&
        !world_.getEntityById(std::string_view(v.vehicleId))) {
      placeServerVehicle(world_, v);
    }
  }
}

void TowTruckLink::onMessage(const nlohmann::json& message) {
  const std::string_view type = net::messageType(message);
  if (type == net::type::kTowTruckAck) {
    onAck(message);
  } else if (type == net::type::kTowTruckDenied) {
    // An unreadable refusal and one with an empty reason both end in the same fallback text.
    const std::string reason = net::parseTowTruckDenied(message).value_or("");
    const std::string text =
        std::string(kTowTruckDeniedPrefix) + (reason.empty() ? "a central não respondeu." : reason);
    if (chatLine) chatLine(text);
    toasts_.show(text, ToastType::Warning);
  } else if (type == net::type::kVehicleSpawned) {
    if (const auto v = net::parseVehicleSync(message)) placeServerVehicle(world_, *v);
  } else if (type == net::type::kVehicleRemoved) {
    const std::optional<std::string> id = net::parseVehicleRemoved(message);
    // An unreadable message or an unknown id gives null and changes nothing; so does the vehicle
    // this player occupies.
    world::Entity* e = id ? world_.getEntityById(std::string_view(*id)) : nullptr;
    // Hidden rather than deleted: views and remote players may still hold the entity this frame.
    if (e && !(player_.occupiedEntityId && *player_.occupiedEntityId == *id)) {
      actors::takeOffWorld(world_, *e);
    }
  }
}

void TowTruckLink::onAck(const nlohmann::json& message) {
  const std::optional<net::VehicleState> v = net::parseTowTruckAck(message);
  if (!v) return;
  world::Entity* truck = placeServerVehicle(world_, *v);
  if (!truck) return;
  awaited_ = v->vehicleId;
  // The truck is ours to drive once the server gives us the seat.
  if (!player_.boardVehicle(*truck)) awaited_.reset();
}

void TowTruckLink::update(const FrameStep&) {
  if (!awaited_) return;
  // Being a passenger, or driving another vehicle, does not count as taking the truck.
  if (player_.isInVehicle() && player_.vehicleRole == "driver" && player_.occupiedEntityId &&
      *player_.occupiedEntityId == *awaited_) {
    toasts_.show(kTowTruckTakenToast, ToastType::Success);
    awaited_.reset();
  } else if (!player_.pendingBoarding() && !player_.isInVehicle()) {
    awaited_.reset();  // refused: the seat went elsewhere
  }
}

}  // namespace tw::game
