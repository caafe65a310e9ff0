#include "server/traffic_fleet.h"

#include <algorithm>
#include <cmath>
#include <unordered_set>

#include "common/clock.h"
#include "common/log.h"
#include "common/rng.h"
#include "game/actors/vehicle_catalog.h"
#include "game/npcs/traffic_catalog.h"
#include "game/npcs/traffic_system.h"
#include "game/npcs/traffic_world.h"
#include "game/world/world_map.h"
#include "server/city_server.h"
#include "server/id_sequence.h"

namespace tw::server {

namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr double kStandingSpeed = 1;  // px/s: below it a car counts as standing
constexpr int kHiddenCellTries = 12;  // cells tried for one car started near a player
// px round a car within which the driving model may care about a player (its sensors reach
// 170 px ahead, a detour's look down the opposite lane a little over 400).
constexpr double kPlayerInterest = 600;

double dist2(double ax, double ay, double bx, double by) {
  return (ax - bx) * (ax - bx) + (ay - by) * (ay - by);
}

}  // namespace

// The map as the cars see it, with the city's vehicles where the city has them: the map's
// parked vehicles are moved to the poses of the vehicle table (players drive them away), and the
// server's own vehicles (tow trucks, taken cars) are added to the list.
class TrafficFleet::World final : public npcs::WorldMapTrafficWorld {
 public:
  World(world::WorldMap& map, const City& city) : WorldMapTrafficWorld(map), city_(city) {
    // The map's own vehicles, by the id the vehicle table keeps them under.
    for (world::Entity* e : map.getDrivableVehicles()) byId_[e->idText()] = e;
    extraVehiclesSource = [this] {
      std::vector<npcs::WorldVehicleInfo> extra;
      for (const auto& [id, v] : city_.vehicles()) {
        if (byId_.contains(id)) continue;
        npcs::WorldVehicleInfo w;
        w.id = id;
        w.type = v.state.vehicleType;
        w.x = v.state.x;
        w.y = v.state.y;
        w.angle = v.state.angle;
        w.elevation = v.state.elevation;
        w.destroyed = v.destroyed;
        w.visible = !v.destroyed;
        w.hasDriver = v.state.driverId.has_value();
        extra.push_back(std::move(w));
      }
      return extra;
    };
    playersSource = [this] {
      // Only the players near a car: the driving model looks a few hundred px round each car,
      // and a crowd elsewhere would cost every car a look at each of them every step.
      std::vector<npcs::PlayerInfo> players = city_.players();
      if (!system) return players;
      const auto& cars = system->vehicles();
      std::erase_if(players, [&](const npcs::PlayerInfo& p) {
        return std::none_of(cars.begin(), cars.end(), [&](const auto& c) {
          return dist2(c->x, c->y, p.x, p.y) <= kPlayerInterest * kPlayerInterest;
        });
      });
      return players;
    };
  }

  void refresh() override {
    for (const auto& [id, v] : city_.vehicles()) {
      auto it = byId_.find(id);
      if (it == byId_.end()) continue;
      world::Entity& e = *it->second;
      e.x = v.state.x;
      e.z = v.state.y;
      e.angle = v.state.angle;
      e.elevation = v.state.elevation;
      e.isDestroyed = v.destroyed;
      e.driverId = v.state.driverId;
    }
    WorldMapTrafficWorld::refresh();
  }

  const npcs::TrafficSystem* system = nullptr;  // the cars that look for players

 private:
  const City& city_;
  std::unordered_map<std::string, world::Entity*> byId_;
};

TrafficFleet::TrafficFleet(const Clock& clock, Rng& rng, IdSequence& carIds, IdSequence& takenIds,
                           TrafficFleetSettings settings, City city)
    : clock_(clock),
      rng_(rng),
      carIds_(carIds),
      takenIds_(takenIds),
      settings_(settings),
      city_(std::move(city)) {}

TrafficFleet::~TrafficFleet() = default;

void TrafficFleet::setWorld(world::WorldMap* world) {
  system_.reset();
  world_.reset();
  farSeconds_.clear();
  allowedTypes_.clear();
  spread_ = false;
  map_ = world;
  if (!world || settings_.cars <= 0) return;
  world_ = std::make_unique<World>(*world, city_);
  npcs::TrafficSystem::Options options;
  options.maxVehicles = settings_.cars;
  system_ = std::make_unique<npcs::TrafficSystem>(*world_, rng_, options);
  system_->rebuildGraph();
  world_->system = system_.get();
  system_->onVehicleFinished = [this](const npcs::TrafficVehicle& car) {
    ++counters_.finished;
    farSeconds_.erase(car.id);
  };
  for (const npcs::TrafficType& t : npcs::trafficCatalog()) {
    if (world->getModel(t.type)) allowedTypes_.emplace_back(t.type);
  }
  if (allowedTypes_.empty()) {
    log::warn("[Trânsito] Nenhum modelo de veículo de tráfego no mapa; trânsito desligado");
  }
}

size_t TrafficFleet::size() const {
  return system_ ? system_->vehicles().size() : 0;
}

const npcs::TrafficVehicle* TrafficFleet::find(std::string_view id) const {
  return system_ ? system_->find(id) : nullptr;
}

bool TrafficFleet::insideAnyView(double x, double y, double margin,
                                 const std::vector<View>& views) const {
  for (const View& v : views) {
    const double r = v.radius + margin;
    if (dist2(x, y, v.x, v.y) <= r * r) return true;
  }
  return false;
}

bool TrafficFleet::startOn(std::vector<std::pair<int, int>>& cells, int attempts) {
  if (allowedTypes_.empty()) return false;
  const auto allowed = [this](std::string_view type) {
    return std::find(allowedTypes_.begin(), allowedTypes_.end(), type) != allowedTypes_.end();
  };
  for (int i = 0; i < attempts && !cells.empty(); ++i) {
    // Draw a cell without putting it back.
    const size_t k = static_cast<size_t>(rng_.below(static_cast<int>(cells.size())));
    const auto [rx, ry] = cells[k];
    cells[k] = cells.back();
    cells.pop_back();
    const std::string_view type = npcs::pickTrafficType(rng_, allowed);
    if (type.empty()) return false;
    const std::string id = "traffic_" + std::to_string(carIds_.next());
    if (system_->spawnVehicle(type, id, rx, ry)) {
      ++counters_.started;
      return true;
    }
  }
  return false;
}

std::vector<double> TrafficFleet::outOfSight(const std::vector<View>& views) const {
  const auto& nodes = system_->graph().cells();
  std::vector<double> margin(nodes.size(), 1e18);
  for (size_t i = 0; i < nodes.size(); ++i) {
    const double cx = nodes[i].rx * npcs::kRoadSize, cy = nodes[i].ry * npcs::kRoadSize;
    for (const View& v : views) {
      margin[i] = std::min(margin[i], std::sqrt(dist2(cx, cy, v.x, v.y)) - v.radius);
    }
  }
  return margin;
}

std::vector<std::pair<int, int>> TrafficFleet::spawnCells(const std::vector<double>& margin,
                                                          Sight sight, const View* near) const {
  const auto& nodes = system_->graph().cells();
  std::vector<std::pair<int, int>> cells;
  if (sight == Sight::kLeastSeen) {
    std::vector<size_t> order(nodes.size());
    for (size_t i = 0; i < order.size(); ++i) order[i] = i;
    // The best third, so that cars starting one after another do not queue on one cell.
    const size_t n = std::min(order.size(), std::max<size_t>(kHiddenCellTries, order.size() / 3));
    std::partial_sort(order.begin(), order.begin() + static_cast<std::ptrdiff_t>(n), order.end(),
                      [&](size_t a, size_t b) { return margin[a] > margin[b]; });
    for (size_t k = 0; k < n; ++k) cells.emplace_back(nodes[order[k]].rx, nodes[order[k]].ry);
    return cells;
  }
  const double outer = near ? near->radius + settings_.farMargin : 0;
  for (size_t i = 0; i < nodes.size(); ++i) {
    if (margin[i] <= settings_.spawnMargin) continue;
    const double cx = nodes[i].rx * npcs::kRoadSize, cy = nodes[i].ry * npcs::kRoadSize;
    if (sight == Sight::kHiddenNear && dist2(cx, cy, near->x, near->y) > outer * outer) continue;
    cells.emplace_back(nodes[i].rx, nodes[i].ry);
  }
  return cells;
}

void TrafficFleet::refill(const std::vector<View>& views) {
  const int missing = settings_.cars - static_cast<int>(size());
  if (missing <= 0) return;
  const std::vector<double> margin = outOfSight(views);
  if (!spread_) {
    // The first cars go out over the whole network, out of sight of whoever is already there.
    spread_ = true;
    std::vector<std::pair<int, int>> cells = spawnCells(margin, Sight::kHidden, nullptr);
    for (int i = 0; i < missing && startOn(cells, static_cast<int>(cells.size())); ++i) {
    }
    return;
  }
  for (int i = 0; i < std::min(missing, settings_.spawnsPerStep); ++i) {
    // Near the player with the fewest cars around.
    const View* poorest = nullptr;
    size_t fewest = SIZE_MAX;
    for (const View& v : views) {
      const double r = v.radius + settings_.farMargin;
      size_t n = 0;
      for (const auto& car : system_->vehicles()) n += dist2(car->x, car->y, v.x, v.y) <= r * r;
      if (n < fewest) {
        fewest = n;
        poorest = &v;
      }
    }
    // Out of sight near that player, else out of sight anywhere, else where it is least seen
    // (every road in somebody's view: a crowd spread over the whole city), at the rim of the
    // views, where the circle reaches beyond the corners of the screen.
    bool started = false;
    for (Sight sight : {Sight::kHiddenNear, Sight::kHidden, Sight::kLeastSeen}) {
      if (sight == Sight::kHiddenNear && !poorest) continue;
      std::vector<std::pair<int, int>> cells = spawnCells(margin, sight, poorest);
      if ((started = startOn(cells, kHiddenCellTries))) break;
    }
    if (!started) return;  // no room now; the next step tries again
  }
}

void TrafficFleet::forget(const std::string& id) {
  farSeconds_.erase(id);
}

void TrafficFleet::step(double dt, const std::vector<View>& views) {
  if (!system_ || system_->graph().empty()) return;
  system_->update(dt);
  if (!views.empty()) {
    // Cars that stay far from every view, or stand in a jam nobody watches, give way to cars
    // near the players.
    std::vector<std::string> gone;
    for (const auto& car : system_->vehicles()) {
      const bool far = !insideAnyView(car->x, car->y, settings_.farMargin, views);
      const bool unseen = !insideAnyView(car->x, car->y, settings_.spawnMargin, views);
      double& t = farSeconds_[car->id];
      t = far ? t + dt : 0;
      if (t >= settings_.farSeconds ||
          (unseen && car->slowTime >= settings_.stuckSeconds && car->speed < kStandingSpeed)) {
        gone.push_back(car->id);
      }
    }
    for (const std::string& id : gone) {
      system_->dropVehicle(id);
      forget(id);
      ++counters_.moved;
    }
  }
  refill(views);
}

void TrafficFleet::carsIn(double x, double y, double radius, std::vector<size_t>& out) const {
  if (!system_) return;
  const double r2 = radius * radius;
  const auto& cars = system_->vehicles();
  for (size_t i = 0; i < cars.size(); ++i) {
    if (dist2(cars[i]->x, cars[i]->y, x, y) <= r2) out.push_back(i);
  }
}

const npcs::TrafficVehicle& TrafficFleet::car(size_t index) const {
  return *system_->vehicles()[index];
}

net::TrafficCar TrafficFleet::wireCar(const npcs::TrafficVehicle& car) {
  net::TrafficCar c;
  c.id = car.id;
  c.type = car.type;
  c.x = car.x;
  c.y = car.y;
  c.angle = car.angle;
  c.speed = car.speed;
  c.lateralOffset = car.lateralOffset;
  c.elevation = car.elevation;
  c.siren = car.isSirenActive;
  c.policeState = car.policeState;
  c.driverNpcModel = car.driverNpcModel;
  c.stuck = car.isStuck();
  c.yielding = car.isYielding();
  return c;
}

std::variant<net::Carjack, std::string> TrafficFleet::carjack(std::string_view trafficId,
                                                              const Taker& by) {
  const npcs::TrafficVehicle* car = find(trafficId);
  if (!car) {
    if (system_ &&
        (system_->isVehicleRetired(trafficId) || system_->isVehicleDestroyed(trafficId))) {
      return std::string("Este veículo não está mais disponível.");
    }
    return std::string("Veículo não encontrado.");
  }
  // The nearest edge of the body: a long bus is taken at its side as a car is.
  double gap = 1e18;
  for (const actors::CollisionDisk& d :
       actors::getVehicleCollisionDisks(car->x, car->y, car->angle, car->type, car->dims)) {
    gap = std::min(gap, std::hypot(d.x - by.x, d.y - by.y) - d.radius);
  }
  if (gap > settings_.carjackReach) return std::string("Veículo longe demais.");

  net::Carjack c;
  c.vehicleId = car->id;
  c.vehicleType = car->type;
  c.newEntityId = "jack_" + std::to_string(takenIds_.next());
  c.x = car->x;
  c.y = car->y;
  c.angle = car->angle;
  c.elevation = 0;
  // The driver lands beside the driver's door (the left side), facing away from the car.
  net::NpcRecord npc;
  npc.id = car->driverNpcId;
  npc.model = car->driverNpcModel.empty() ? std::string("npc-business-man") : car->driverNpcModel;
  const double a = car->angle * kPi / 180;
  const double side = car->dims.halfWidth + 10;
  npc.x = car->x - std::sin(a) * side;
  npc.y = car->y - std::cos(a) * side;
  npc.angle = car->angle + 90;
  npc.state = "EJECTING";
  c.npc = npc;

  VehicleSeats v;
  v.state.vehicleId = c.newEntityId;
  v.state.uniqueId = c.newEntityId;
  v.state.vehicleType = car->type;
  v.state.x = c.x;
  v.state.y = c.y;
  v.state.angle = c.angle;
  v.state.driverId = by.playerId;
  v.maxPassengers = std::max(0, actors::getVehicleCapacity(car->type, map_).maxPassengers);
  const actors::VehicleDimensions d = actors::getVehicleDimensions(car->type);
  v.reach = std::max(d.halfLength, d.radius) + 20;
  system_->retireVehicle(trafficId);
  forget(c.vehicleId);
  city_.addVehicle(std::move(v));
  taken_[c.newEntityId] = clock_.nowMs();
  ++counters_.taken;
  return c;
}

void TrafficFleet::tick() {
  const double now = clock_.nowMs();
  const Vehicles& vehicles = city_.vehicles();
  std::vector<std::string> gone;
  for (auto& [id, idleSince] : taken_) {
    auto it = vehicles.find(id);
    if (it == vehicles.end()) {
      gone.push_back(id);  // already out of the city (a new map without it)
      continue;
    }
    const net::VehicleState& s = it->second.state;
    if (it->second.destroyed) {
      gone.push_back(id);  // lost: not brought back
    } else if (s.driverId || !s.passengers.empty()) {
      idleSince = now;
    } else if (now - idleSince >= settings_.abandonSeconds * 1000.0) {
      gone.push_back(id);
    }
  }
  for (const std::string& id : gone) {
    const bool inCity = vehicles.contains(id);
    taken_.erase(id);
    if (inCity) {
      city_.removeVehicle(id);
      city_.broadcast(net::buildVehicleRemoved(id));
    }
  }
}

}  // namespace tw::server
