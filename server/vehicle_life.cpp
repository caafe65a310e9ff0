/*
 * Takes lost vehicles out of play and returns them later, tying each vehicle's destroyed flag to a
 * queue of return times. onMap notes where the loaded map parks each vehicle, onDestroyed checks a
 * report, sets the flag, empties the seats and queues the return, and tick clears the flag and
 * moves the vehicle back. The vehicles belong to the city and are looked up by id each time, so a
 * map change in between leaves no stale pointer.
 */
#include "server/vehicle_life.h"

#include <algorithm>
#include <cmath>

#include "common/clock.h"
#include "game/actors/lost_vehicles.h"
#include "game/actors/vehicle_catalog.h"
#include "server/city_server.h"

namespace tw::server {

namespace {

// Boats, aircraft and amphibious vehicles stay up; the carriage's horse swims it out.
bool sinks(std::string_view type) {
  return type != "horse-drawn-carriage" && !type.starts_with("pier-") &&
         !actors::isBoatType(type) && !actors::isAircraftType(type) &&
         !actors::isAmphibiousType(type);
}

}  // namespace

WaterMap::WaterMap(int width, int height, int tileSize, std::vector<bool> isWater)
    : width_(width), height_(height), tileSize_(tileSize), water_(std::move(isWater)) {
  // isWater indexes the grid without a size check, so a list that doesn't match the dimensions
  // becomes an empty map, dry everywhere.
  if (water_.size() != static_cast<size_t>(std::max(0, width_) * std::max(0, height_))) {
    water_.clear();
    width_ = height_ = 0;
  }
}

bool WaterMap::isWater(double x, double y) const {
  if (!std::isfinite(x) || !std::isfinite(y) || tileSize_ <= 0) return false;
  // Floor rather than a cast, so that tiles left of the origin round the right way: with 64 tiles
  // of 16 px, x = -40 gives -3 + 32 = 29. The range check runs on doubles, before huge values
  // could overflow an index.
  const double tx = std::floor(x / tileSize_) + width_ / 2;
  const double ty = std::floor(y / tileSize_) + height_ / 2;
  if (tx < 0 || ty < 0 || tx >= width_ || ty >= height_) return false;
  return water_[static_cast<size_t>(ty) * width_ + static_cast<size_t>(tx)];
}

void VehicleLife::onMap(std::map<std::string, VehicleSeats, std::less<>>& vehicles) {
  parked_.clear();
  for (auto& [id, v] : vehicles) {
    parked_[id] = {v.state.x, v.state.y, v.state.angle, v.state.elevation};
  }
  // The new map's entries replace the flags, so they are set again here; tick skips a vehicle that
  // isn't flagged.
  for (const Waiting& w : waiting_) {
    if (auto it = vehicles.find(w.vehicleId); it != vehicles.end()) it->second.destroyed = true;
  }
}

bool VehicleLife::onDestroyed(std::string_view senderId, const net::Json& message) {
  const std::optional<net::VehicleDestroyed> d = net::parseVehicleDestroyed(message);
  VehicleSeats* v = d ? city_.findVehicle(d->vehicleId) : nullptr;
  if (!v || v->destroyed || v->state.vehicleType == "horse-drawn-carriage") return false;
  net::VehicleState& s = v->state;
  const bool byDriver = s.driverId && *s.driverId == senderId;
  // Anyone may report a vehicle nobody drives going under where the map has water.
  const bool sunkUnattended = !s.driverId && sinks(s.vehicleType) && water_.isWater(s.x, s.y);
  if (!byDriver && !sunkUnattended) return false;

  v->destroyed = true;
  // A copy, so the loop doesn't depend on what unseat does to the vehicle's own seats.
  std::vector<std::string> riders = s.passengers;
  if (s.driverId) riders.insert(riders.begin(), *s.driverId);
  for (const std::string& id : riders) city_.unseat(id);
  s.driverId.reset();
  s.passengers.clear();

  net::VehicleDestroyed out;
  out.vehicleId = s.vehicleId;
  out.uniqueId = s.uniqueId;
  out.vehicleType = s.vehicleType;
  out.x = s.x;
  out.y = s.y;
  out.elevation = s.elevation;
  out.cause = d->cause;
  out.isSunken = d->isSunken;
  city_.broadcast(net::buildVehicleDestroyed(out));

  // The server's override wins over the vehicle's own time, then the default; 0 is accepted and
  // falls due at the next tick.
  double seconds = respawnSecondsOverride.value_or(v->respawnTime.value_or(kDefaultRespawnSeconds));
  if (!std::isfinite(seconds) || seconds < 0) seconds = kDefaultRespawnSeconds;
  waiting_.push_back({s.vehicleId, clock_.nowMs() + seconds * 1000});
  return true;
}

void VehicleLife::tick() {
  const double now = clock_.nowMs();
  std::vector<std::string> due;
  std::erase_if(waiting_, [&](const Waiting& w) {
    if (now < w.atMs) return false;
    due.push_back(w.vehicleId);
    return true;
  });
  for (const std::string& id : due) {
    VehicleSeats* v = city_.findVehicle(id);
    if (!v || !v->destroyed) continue;  // gone with a new map, or back already
    net::VehicleState& s = v->state;
    Pose pose{s.x, s.y, s.angle, s.elevation};
    // A vehicle with no noted pose returns where it was lost.
    if (auto it = parked_.find(id); it != parked_.end()) pose = it->second;
    const auto isWater = [this](double x, double y) { return water_.isWater(x, y); };
    if (isWater(pose.x, pose.y)) {
      // If no dry land is found, the pose stays as it was, on water.
      if (const auto dry = actors::dryLandNear(pose.x, pose.y, isWater)) {
        pose.x = dry->first;
        pose.y = dry->second;
        pose.elevation = 0;
      }
    }
    v->destroyed = false;
    s.x = pose.x;
    s.y = pose.y;
    s.angle = pose.angle;
    s.elevation = pose.elevation;
    s.rotorAngle = 0;
    s.fuel = 100;
    s.driverId.reset();
    s.passengers.clear();
    city_.broadcast(
        net::buildVehicleRespawn({s.vehicleId, s.uniqueId, s.vehicleType, s.x, s.y, s.angle}));
  }
}

}  // namespace tw::server
