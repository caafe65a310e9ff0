// A player on foot in the city that ships: the base's wall, a closed barrier and a building's
// outer wall stop the walk, the building's door lets it through. Every spot is found in the map.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <optional>
#include <string>

#include "common/clock.h"
#include "common/rng.h"
#include "game/actors/player_controller.h"
#include "game/models/buildings.h"
#include "game/world/shipped_world.h"
#include "game/world/world_map.h"

namespace tw::actors {
namespace {

namespace building = models::building;
using world::Entity;
using world::Layer;

// A point in an entity's own frame (x along its model's width, z across it) on the world axes,
// turned as the physics queries turn models.
struct Vec {
  double x, z;
};
Vec toWorld(const Entity& e, Vec local) {
  const double a = e.angle * std::numbers::pi / 180, c = std::cos(a), s = std::sin(a);
  return {e.x + (local.x * c + local.z * s) * e.scale,
          e.z + (-local.x * s + local.z * c) * e.scale};
}
Vec directionToWorld(const Entity& e, Vec local) {
  const double a = e.angle * std::numbers::pi / 180, c = std::cos(a), s = std::sin(a);
  return {local.x * c + local.z * s, -local.x * s + local.z * c};
}

class ShippedCityWalk : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    city_ = new City;
    ASSERT_TRUE(world::loadShippedWorld(city_->world));
  }
  static void TearDownTestSuite() {
    delete city_;
    city_ = nullptr;
  }

  // How far a walker gets along `dir` (a unit vector) in `seconds`, starting at `from` and facing
  // that way: its final offset from `target` along `dir` (negative while short of it).
  static double walkTowards(Vec from, Vec dir, Vec target, double seconds) {
    PlayerController p{city_->world, city_->clock, city_->rng};
    p.equippedWeapon = "unarmed";
    p.setPosition(from.x, from.z, std::atan2(-dir.z, dir.x) * 180 / std::numbers::pi);
    p.keys.forward = true;
    const double dt = 1.0 / 60;
    for (int i = 0; i < static_cast<int>(seconds / dt); ++i) {
      city_->clock.advance(dt * 1000);
      p.update(dt);
    }
    return (p.x - target.x) * dir.x + (p.y - target.z) * dir.z;
  }

  static const Entity* find(bool (*pred)(const Entity&)) {
    const auto& es = city_->world.entities();
    const auto it = std::find_if(es.begin(), es.end(), [&](const auto& e) { return pred(*e); });
    return it == es.end() ? nullptr : it->get();
  }

  struct City {
    FakeClock clock{1000};
    FakeRng rng{{0.5}};
    world::WorldMap world{clock, rng};
  };
  static inline City* city_ = nullptr;
};

// Walking from 60 px out, a clear path would take the walker 130 px past the target in 2.8 s.
constexpr double kStart = 60, kSeconds = 2.8;

TEST_F(ShippedCityWalk, TheBaseWallStopsAWalker) {
  // A piece of the base's southern wall run, away from its ends and the gateway: walls to its
  // east and west, open ground to its south.
  const world::WorldMap& w = city_->world;
  std::optional<world::Cell> piece;
  for (const auto& e : w.entities()) {
    if (!e->isWall || !e->wallCellX) continue;
    const world::Cell c{*e->wallCellX, *e->wallCellY};
    bool run = true;
    for (int d = -2; d <= 2; ++d) run = run && w.hasAt(Layer::Wall, {c.x + d, c.y});
    if (!run || w.hasAt(Layer::Wall, {c.x, c.y + 1}) || w.hasAt(Layer::Wall, {c.x, c.y - 1})) {
      continue;
    }
    if (!piece || c.y > piece->y || (c.y == piece->y && c.x > piece->x)) piece = c;
  }
  ASSERT_TRUE(piece) << "no straight run of base wall in the map";
  const Vec centre{piece->x * 64.0, piece->y * 64.0};
  const double reached = walkTowards({centre.x, centre.z + kStart}, {0, -1}, centre, kSeconds);
  EXPECT_LT(reached, -4) << "walked into the wall at " << centre.x << ", " << centre.z;
  EXPECT_GT(reached, -kStart + 20) << "never reached the wall";
}

TEST_F(ShippedCityWalk, AClosedBarrierStopsAWalkerAcrossItsArm) {
  const Entity* gate = find([](const Entity& e) {
    return e.type == "traffic-barrier-gate" && !e.isRailwayCrossing && !e.isOpen.value_or(false) &&
           e.armProgress.value_or(0) < 0.5;
  });
  ASSERT_NE(gate, nullptr) << "no closed barrier gate in the map";
  const world::ModelEntry* model = city_->world.getModel(gate->type);
  ASSERT_TRUE(model && model->stack);
  // The arm runs along the model's x over pixels 20-68 at rows 12-20; cross it at its middle.
  const double w = model->stack->width, h = model->stack->height;
  const Vec arm = toWorld(*gate, {44 - w / 2, 16 - h / 2});
  for (double side : {1.0, -1.0}) {
    SCOPED_TRACE(side > 0 ? "from the model's south" : "from the model's north");
    const Vec dir = directionToWorld(*gate, {0, -side});
    const double reached =
        walkTowards({arm.x - dir.x * kStart, arm.z - dir.z * kStart}, dir, arm, kSeconds);
    EXPECT_LT(reached, -2);
    EXPECT_GT(reached, -kStart + 20) << "never reached the arm";
  }
}

// The police headquarters: its front wall stops a walker, its front door lets one in.
TEST_F(ShippedCityWalk, ABuildingsWallStopsAWalkerAndItsDoorLetsOneIn) {
  const Entity* hq = find([](const Entity& e) { return e.type == "police-station-hq"; });
  ASSERT_NE(hq, nullptr);
  const auto& plans = building::walkInPlans();
  const auto plan =
      std::find_if(plans.begin(), plans.end(), [&](const auto& p) { return p->id == hq->type; });
  ASSERT_NE(plan, plans.end());
  const building::WalkInPlan& p = **plan;
  const auto door = std::find_if(p.doors.begin(), p.doors.end(), [](const building::Door& d) {
    return d.side == building::Side::South && d.storey == 0;
  });
  ASSERT_NE(door, p.doors.end());
  // Walking north (the model's -z) onto the south face of the outer wall.
  const Vec in = directionToWorld(*hq, {0, -1});
  const double out = p.height / 2.0 + kStart - p.z1;  // from the wall to beyond the model's edge
  struct Case {
    const char* what;
    double along;  // on the model's x
    bool entersTheBuilding;
  };
  const Case cases[] = {
      {"through the door", static_cast<double>(door->at), true},
      {"onto the wall beside the door", (door->at - door->width / 2.0 + p.x0) / 2, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const Vec face = toWorld(*hq, {c.along, static_cast<double>(p.z1)});
    const double reached =
        walkTowards({face.x - in.x * out, face.z - in.z * out}, in, face, kSeconds + 1);
    if (c.entersTheBuilding) {
      EXPECT_GT(reached, 24) << "stopped at the door";
    } else {
      EXPECT_LT(reached, 0) << "walked through the wall";
      EXPECT_GT(reached, -20) << "never reached the wall";
    }
  }
}

}  // namespace
}  // namespace tw::actors
