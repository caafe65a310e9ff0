/*
 * Fills a scene with wandering walkers and cars that follow road cells, all driven by one seeded
 * generator, so the order of random() calls decides the outcome. Walkers and cars share one actor
 * list, while their motion state sits in two separate lists. The update pairs them by counting
 * each kind as it goes, so the lists must keep the same relative order.
 */
#include "game/render/fake_actors.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "game/render/actors.h"
#include "game/world/world_map.h"

namespace tw::render {
namespace {

constexpr double kRoadCell = world::WorldMap::kRoadCell;
constexpr const char* kCarModels[] = {
    "taxi", "classic-sedan", "hatchback",    "minivan",
    "bus",  "police-car",    "pickup-truck", "sports-convertible"};
constexpr const char* kSkins[] = {"default", "blonde", "beach"};
constexpr const char* kNames[] = {"Ana", "Bia", "Caio", "Duda", "Enzo", "Gabi", "Leo", "Malu"};
constexpr const char* kColors[] = {"#ff4d6d", "#ffd23f", "#00f0ff", "#7cff6b", "#b388ff"};

}  // namespace

double FakeActors::random() {
  // xorshift32: the same people in the same places for a seed.
  state_ ^= state_ << 13;
  state_ ^= state_ >> 17;
  state_ ^= state_ << 5;
  // The low 24 bits over 2^24 give a value from 0 up to but not including 1, so multiplying by a
  // list's size yields a valid index.
  return (state_ & 0xffffff) / double(0x1000000);
}

// Xorshift never leaves a state of 0, so seed 0 is replaced by 1. The map is kept by reference and
// must outlive this object.
FakeActors::FakeActors(const world::WorldMap& world, double x, double z, int players, int cars,
                       uint32_t seed, double radius)
    : world_(world), state_(seed ? seed : 1), centreX_(x), centreZ_(z), radius_(radius) {
  for (int i = 0; i < players; ++i) {
    Actor a;
    a.kind = Actor::Kind::RemotePlayer;
    a.id = "fake" + std::to_string(i);
    a.nickname = std::string(kNames[i % 8]) + std::to_string(i);
    a.color = kColors[i % 5];
    // The square root spreads people evenly over the disc: a draw of 0.25 gives half the radius,
    // which encloses a quarter of the area.
    const double r = radius * std::sqrt(random()), t = random() * 2 * std::numbers::pi;
    a.x = x + r * std::cos(t), a.z = z + r * std::sin(t);
    a.angle = random() * 360;
    a.model = characterModelFor({.skin = kSkins[i % 3]});
    a.wantedLevel = i % 7 == 3 ? 2 : 0;
    actors_.push_back(std::move(a));
    // Speed is 25 to 55 px/s and the turn rate -30 to 30 degrees per second.
    walkers_.push_back({25 + 30 * random(), (random() - 0.5) * 60, random() * 4});
  }
  // Road pieces near the centre, nearest first.
  std::vector<std::pair<double, const world::Entity*>> roads;
  for (const auto& e : world.entities()) {
    if (e->isRoad) roads.push_back({std::hypot(e->x - x, e->z - z), e.get()});
  }
  std::sort(roads.begin(), roads.end(),
            [](const auto& a, const auto& b) { return a.first < b.first; });
  // Cars start on the 60 nearest road pieces at most, then reuse them from the first. The empty
  // check also prevents a remainder by zero.
  for (int i = 0; i < cars && !roads.empty(); ++i) {
    const world::Entity* road =
        roads[static_cast<size_t>(i) % std::min<size_t>(roads.size(), 60)].second;
    Actor a;
    a.kind = Actor::Kind::Traffic;
    a.id = std::to_string(i);
    a.model = kCarModels[i % 8];
    a.x = road->x, a.z = road->z;
    // Both ends start on the same spot, so nextLeg() sees no way back and may pick any
    // neighbouring road.
    Car car{60 + 40 * random(), a.x, a.z, a.x, a.z, 1};
    nextLeg(car, a);
    // Set after nextLeg(), which resets it to 0, so cars start spread along their legs.
    car.t = random();
    actors_.push_back(std::move(a));
    cars_.push_back(car);
  }
}

// Picks the next road cell beside the car's current one (never straight back when avoidable).
void FakeActors::nextLeg(Car& car, Actor& actor) {
  const world::Cell at = world::WorldMap::roadCellOf(car.toX, car.toZ);
  const world::Cell steps[] = {{1, 0}, {0, 1}, {-1, 0}, {0, -1}};
  std::vector<world::Cell> options;
  for (const auto& s : steps) {
    const world::Cell next{at.x + s.x, at.y + s.y};
    // Compared with a margin of 1 px, as the ends are stored as pixel positions.
    const bool back = std::abs(next.x * kRoadCell - car.fromX) < 1 &&
                      std::abs(next.y * kRoadCell - car.fromZ) < 1;
    if (world_.hasAt(world::Layer::Road, next) && !back) options.push_back(next);
  }
  const double hereX = car.toX, hereZ = car.toZ;
  if (options.empty()) {
    // A dead end: back the way it came.
    car.toX = car.fromX, car.toZ = car.fromZ;
  } else {
    const world::Cell pick = options[static_cast<size_t>(random() * options.size())];
    car.toX = pick.x * kRoadCell, car.toZ = pick.y * kRoadCell;
  }
  car.fromX = hereX, car.fromZ = hereZ;
  car.t = 0;
  // A car alone on its cell gets a leg of no length and keeps its angle.
  if (car.toX != car.fromX || car.toZ != car.fromZ) {
    // Angles grow towards negative z, hence the minus: driving to smaller z is 90 degrees.
    actor.angle = std::atan2(-(car.toZ - car.fromZ), car.toX - car.fromX) * 180 / std::numbers::pi;
  }
}

void FakeActors::update(double dt) {
  size_t w = 0, c = 0;
  for (Actor& a : actors_) {
    if (a.kind == Actor::Kind::RemotePlayer) {
      Walker& walker = walkers_[w++];
      a.angle += walker.turnRate * dt;
      const double h = a.angle * std::numbers::pi / 180;
      a.x += std::cos(h) * walker.speed * dt;
      a.z -= std::sin(h) * walker.speed * dt;
      // Walk back towards the centre when straying.
      if (std::hypot(a.x - centreX_, a.z - centreZ_) > radius_) {
        a.angle = std::atan2(-(centreZ_ - a.z), centreX_ - a.x) * 180 / std::numbers::pi;
      }
      walker.walkTimer += walker.speed * dt / 12;
      a.pose = characterPose({.speed = walker.speed, .walkTimer = walker.walkTimer}, {.walk = 4});
    } else {
      Car& car = cars_[c++];
      const double length = std::hypot(car.toX - car.fromX, car.toZ - car.fromZ);
      // A leg of no length counts as finished at once, which avoids dividing by zero.
      car.t += length > 0 ? car.speed * dt / length : 1;
      if (car.t >= 1) nextLeg(car, a);
      // Keep to the right-hand lane.
      const double h = a.angle * std::numbers::pi / 180;
      // The offset is 18 px to the right of travel: at angle 0, along +x, it is all in +z.
      a.x = car.fromX + (car.toX - car.fromX) * car.t + std::sin(h) * 18;
      a.z = car.fromZ + (car.toZ - car.fromZ) * car.t + std::cos(h) * 18;
    }
  }
}

}  // namespace tw::render
