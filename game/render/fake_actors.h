// Stand-in actors for the headless runner and the frame benchmark: remote players walking
// around a centre and traffic cars driving along the map's roads. Deterministic for a seed.
#pragma once

#include <cstdint>
#include <vector>

#include "game/render/world_scene.h"

namespace tw::render {

class FakeActors {
 public:
  // Places `players` walkers within `radius` px of (x, z) and `cars` on the road pieces nearest
  // to it (none when the map has no roads).
  FakeActors(const world::WorldMap& world, double x, double z, int players, int cars,
             uint32_t seed = 7, double radius = 400);

  // Moves everyone by dt seconds.
  void update(double dt);
  const std::vector<Actor>& actors() const { return actors_; }

 private:
  struct Walker {
    double speed, turnRate, walkTimer;
  };
  struct Car {
    double speed;
    double fromX, fromZ, toX, toZ, t;
  };
  void nextLeg(Car& car, Actor& actor);

  const world::WorldMap& world_;
  std::vector<Actor> actors_;
  std::vector<Walker> walkers_;
  std::vector<Car> cars_;
  uint32_t state_;
  double centreX_, centreZ_, radius_;
  double random();
};

}  // namespace tw::render
