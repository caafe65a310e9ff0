/*
 * Hands out tow trucks, at most one owned by a player at a time, and takes them back. A request
 * passes a chain of refusals, then takes the first candidate spot the city accepts, drops the
 * player's older truck and enters the new one in the city's vehicle table. That table holds the
 * vehicle itself; trucks_ holds just its owner and idle time, so the vehicle is looked up by id
 * whenever its state matters. Trucks leave through remove, which keeps trucks_, the city's table
 * and the players in step.
 */
#include "server/tow_trucks.h"

#include <algorithm>
#include <cmath>

#include "common/clock.h"
#include "game/actors/vehicle_catalog.h"
#include "server/city_server.h"

namespace tw::server {

namespace {

constexpr double kPi = 3.14159265358979323846;

// Beside the player first (the right hand, then the left), then behind and ahead, a little
// farther each round. Offsets are (degrees from the facing, px from the player).
constexpr std::pair<double, double> kSpotOffsets[] = {
    {-90, 26}, {90, 26}, {-90, 36}, {90, 36}, {180, 44},  {0, 44},
    {-90, 48}, {90, 48}, {180, 58}, {0, 58},  {-135, 52}, {135, 52},
};

// Rounds up, so a remaining 0.2 s reads as 1 and never as 0 while the player still has to wait.
std::string secondsText(double seconds) {
  return std::to_string(static_cast<int>(std::ceil(seconds)));
}

}  // namespace

// Facing 0° at (100, 100), the first offset (-90, 26) gives cos 0 and sin -1, hence (100, 126).
// Rounding to whole pixels also removes the tiny remainder floating point leaves for cos 90°.
std::vector<std::pair<double, double>> TowTrucks::candidateSpots(double x, double y, double angle) {
  std::vector<std::pair<double, double>> spots;
  for (const auto& [turn, dist] : kSpotOffsets) {
    const double a = (angle + turn) * kPi / 180;
    // Forward is (cos a, -sin a): y grows to the south.
    spots.emplace_back(std::round(x + std::cos(a) * dist), std::round(y - std::sin(a) * dist));
  }
  return spots;
}

// A passenger alone counts too, so a truck without a driver is not taken from under someone.
bool TowTrucks::occupied(const VehicleSeats& v) {
  return v.state.driverId.has_value() || !v.state.passengers.empty();
}

// Searches all trucks, whose number maxTrucks keeps small. A truck whose owner left has an empty
// ownerId and so matches no real player id.
std::optional<std::string> TowTrucks::truckOf(std::string_view playerId) const {
  for (const auto& [id, t] : trucks_) {
    if (t.ownerId == playerId) return id;
  }
  return std::nullopt;
}

// The refusals up to the spot search change nothing, so a refused player keeps the old truck and
// starts no new cooldown.
std::variant<const VehicleSeats*, std::string> TowTrucks::request(const Requester& r) {
  const net::PlayerUpdate& s = r.state;
  if (!r.hasPosition) return std::string("Posição desconhecida; tente de novo em instantes.");
  if (r.seated || s.mode != "character") {
    return std::string("Saia do veículo antes de pedir um guincho.");
  }
  if (s.isSwimming || s.isParachuting || s.isFreefalling) {
    return std::string("Você precisa estar a pé em terra firme para pedir um guincho.");
  }
  const double now = clock_.nowMs();
  if (auto it = lastPlacedMs_.find(r.playerId); it != lastPlacedMs_.end()) {
    // With a cooldown of 20 s and 5000 ms gone since the last truck, 20 - 5 leaves 15 s.
    const double wait = settings_.cooldownSeconds - (now - it->second) / 1000.0;
    if (wait > 0) return "Aguarde " + secondsText(wait) + " s para pedir outro guincho.";
  }
  const std::optional<std::string> previous = truckOf(r.playerId);
  if (previous) {
    // An old truck that is destroyed or no longer in the city does not block the request. The
    // limit on trucks is checked only for a player without one, because a replacement leaves the
    // total as it was.
    const VehicleSeats* old = city_.findVehicle(*previous);
    if (old && !old->destroyed && occupied(*old)) {
      return std::string("Seu guincho anterior está em uso por outro jogador.");
    }
  } else if (trucks_.size() >= settings_.maxTrucks) {
    return std::string("A central está sem guinchos livres; tente mais tarde.");
  }

  // The search runs while the old truck still stands, so finding no spot costs the player nothing.
  std::optional<std::pair<double, double>> spot;
  for (const auto& [x, y] : candidateSpots(s.x, s.y, s.angle)) {
    if (city_.fits(kTowTruckType, x, y, s.angle, s.elevation)) {
      spot = std::pair{x, y};
      break;
    }
  }
  if (!spot) return std::string("Não há espaço livre ao seu lado para o guincho.");

  // The new truck replaces the old one.
  if (previous) remove(*previous);

  VehicleSeats truck;
  // The running number gives a replacement a different id from the truck it replaces, so a late
  // message about the old one cannot hit the new one.
  truck.state.vehicleId = "tow-" + r.playerId + "-" + std::to_string(nextNumber_++);
  truck.state.uniqueId = truck.state.vehicleId;
  truck.state.vehicleType = std::string(kTowTruckType);
  truck.state.x = spot->first;
  truck.state.y = spot->second;
  truck.state.angle = s.angle;
  truck.state.elevation = s.elevation;
  truck.state.fuel = 100;
  truck.maxPassengers = std::max(0, actors::getVehicleCapacity(kTowTruckType).maxPassengers);
  const actors::VehicleDimensions d = actors::getVehicleDimensions(kTowTruckType);
  truck.reach = std::max(d.halfLength, d.radius) + 20;
  // Kept aside because truck is moved from on the next line.
  const std::string id = truck.state.vehicleId;
  city_.addVehicle(std::move(truck));
  // Looking the truck up again yields the table's own entry and confirms it was added. The owner
  // and cooldown are recorded only after that.
  const VehicleSeats* placed = city_.findVehicle(id);
  if (!placed) return std::string("Não foi possível posicionar o guincho.");
  // Idle time starts at placement, so a truck nobody ever boards also expires.
  trucks_[id] = Truck{r.playerId, now};
  lastPlacedMs_[r.playerId] = now;
  city_.broadcast(net::buildVehicleSpawned(placed->state), r.playerId);
  return placed;
}

// The id must not be a reference to a key of trucks_: the erase would destroy it before the next
// two calls use it. The callers pass copies.
void TowTrucks::remove(const std::string& vehicleId) {
  trucks_.erase(vehicleId);
  city_.removeVehicle(vehicleId);
  city_.broadcast(net::buildVehicleRemoved(vehicleId), {});
}

void TowTrucks::onPlayerLeft(std::string_view playerId) {
  lastPlacedMs_.erase(std::string(playerId));
  const std::optional<std::string> id = truckOf(playerId);
  if (!id) return;
  // An occupied truck stays for whoever sits in it. It loses its owner but remains in trucks_, so
  // tick still removes it once it has stood empty long enough.
  const VehicleSeats* v = city_.findVehicle(*id);
  if (!v || !occupied(*v)) {
    remove(*id);
  } else {
    trucks_[*id].ownerId.clear();
  }
}

void TowTrucks::tick() {
  const double now = clock_.nowMs();
  // Ids are collected first because remove erases from trucks_, which would invalidate the
  // iterator of the running loop.
  std::vector<std::string> gone;
  for (auto& [id, t] : trucks_) {
    const VehicleSeats* v = city_.findVehicle(id);
    // A truck lost to the water or burnt out is not brought back: its owner asks for another.
    if (!v || v->destroyed) {
      gone.push_back(id);
    } else if (occupied(*v)) {
      // Refreshed on each tick that finds someone inside, so the countdown runs from the last such
      // tick and not from the exact moment of leaving.
      t.idleSinceMs = now;
    } else if (now - t.idleSinceMs >= settings_.abandonSeconds * 1000.0) {
      gone.push_back(id);
    }
  }
  for (const std::string& id : gone) remove(id);
}

}  // namespace tw::server
