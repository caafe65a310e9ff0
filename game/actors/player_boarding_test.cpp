#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "game/actors/player_controller.h"
#include "game/actors/test_world.h"

namespace tw::actors {
namespace {

using testing::TestWorld;

class Boarding : public ::testing::Test, public TestWorld {
 protected:
  Boarding() {
    player.equippedWeapon = "unarmed";
    player.hooks.isConnected = [this] { return connected; };
    player.hooks.localPlayerId = [] { return std::string("p1"); };
    player.hooks.isActiveDriver = [](std::string_view id) { return id == "p2"; };
  }
  world::Entity& car(std::string_view type, double px, double py, double facing = 0) {
    if (!world.getModel(type)) {
      models::ModelMetadata meta;
      meta.category = "vehicle";
      world.registerModel(type, testing::solidBlock(40, 20, 12), meta);
    }
    return world.addEntity(type, px, py, facing);
  }
  std::vector<PlayerEvent::Kind> kinds() const {
    std::vector<PlayerEvent::Kind> k;
    for (const auto& e : player.events()) {
      if (e.kind != PlayerEvent::Kind::Toast) k.push_back(e.kind);
    }
    return k;
  }
  std::string lastToast() const {
    std::string t;
    for (const auto& e : player.events()) {
      if (e.kind == PlayerEvent::Kind::Toast) t = e.text;
    }
    return t;
  }
  void press() {
    clock.advance(16);
    player.update(0.016);
    player.interactVehicle();
  }
  bool connected = false;
  PlayerController player{world, clock, rng};
};

TEST_F(Boarding, OfflineTheSeatIsTakenAtOnce) {
  world::Entity& taxi = car("taxi", 30, 0, 90);
  player.setPosition(0, 0);
  press();
  using K = PlayerEvent::Kind;
  EXPECT_EQ(kinds(), (std::vector{K::VehicleEnterRequest, K::EngineOn, K::VehicleEnter}));
  EXPECT_EQ(player.mode(), PlayerMode::Vehicle);
  EXPECT_EQ(player.vehicleType, "taxi");
  EXPECT_EQ(player.maxSpeed, 135);
  EXPECT_EQ(player.x, 30);
  EXPECT_EQ(player.angle, 90);
  EXPECT_EQ(taxi.driverId, "p1");
  EXPECT_FALSE(taxi.hasCollision);
  EXPECT_EQ(taxi.spawnX, 30);
  EXPECT_FALSE(player.pendingBoarding());
  EXPECT_EQ(lastToast(), "Entrou no veículo: taxi");
}

TEST_F(Boarding, NothingNearIsSaid) {
  car("taxi", 60, 0);  // 40 px from its edge
  press();
  EXPECT_EQ(player.mode(), PlayerMode::Character);
  EXPECT_EQ(lastToast(), "Nenhum veículo ou barco por perto para entrar (F)! Aproxime-se mais.");
}

TEST_F(Boarding, NearestByTheBodysEdge) {
  car("bus", 0, 50, 0);    // 80 long along x: its edge 35 px away
  car("taxi", 30, 0, 90);  // 21 long across x... 20 wide: edge 20 px away
  world::Entity& near = car("cyber-car", -25, 0, 0);  // edge 4 px away
  EXPECT_EQ(player.getNearestDrivableVehicle(), &near);
  near.isAvailable = false;
  EXPECT_EQ(player.getNearestDrivableVehicle()->type, "taxi");
}

TEST_F(Boarding, SeatRules) {
  struct Case {
    std::string_view type;
    std::optional<std::string> driver;
    int passengers;
    std::string toast;
    PlayerMode mode;
  };
  const Case cases[] = {
      {"motorcycle", "p2", 0, "Este veículo comporta apenas 1 pessoa!", PlayerMode::Character},
      {"bus", "p2", 9, "Veículo lotado! (10/10)", PlayerMode::Character},
      {"bus", "p2", 8, "Entrou como passageiro em: bus", PlayerMode::Passenger},
      // A driver who is not online does not hold the wheel.
      {"motorcycle", "p9", 0, "Entrou no veículo: motorcycle", PlayerMode::Vehicle},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.toast);
    player.restoreCharacterPhysics();
    player.setPosition(1000, 1000);
    world::Entity& v = car(c.type, 1000, 1010);
    v.driverId = c.driver;
    v.passengers.assign(c.passengers, "px");
    press();
    EXPECT_EQ(lastToast(), c.toast);
    EXPECT_EQ(player.mode(), c.mode);
    world.removeEntity(v.idText());
  }
}

TEST_F(Boarding, ConnectedWaitsForTheAnswer) {
  connected = true;
  car("taxi", 30, 0);
  press();
  press();  // a second press while waiting sends nothing more
  // Only the first press's request, raised between two steps and seen for the step after it.
  EXPECT_EQ(kinds(), std::vector{PlayerEvent::Kind::VehicleEnterRequest});
  EXPECT_EQ(player.mode(), PlayerMode::Character);
  ASSERT_TRUE(player.pendingBoarding());
  clock.advance(100);
  player.confirmVehicleEnter({"driver", "taxi", player.pendingBoarding()->entityId, 42.0, {}});
  EXPECT_EQ(player.mode(), PlayerMode::Vehicle);
  EXPECT_EQ(player.fuel, 42);
  EXPECT_FALSE(player.seatIsProvisional());
}

TEST_F(Boarding, DenialInTimeKeepsThePlayerOnFoot) {
  connected = true;
  car("taxi", 30, 0);
  press();
  player.denyVehicleEnter();
  clock.advance(1000);
  player.update(0.016);
  EXPECT_EQ(player.mode(), PlayerMode::Character);
}

TEST_F(Boarding, NoAnswerIn450MsSeatsProvisionallyAndALateDenialTakesItBack) {
  connected = true;
  world::Entity& taxi = car("taxi", 30, 0);
  press();
  clock.advance(449);  // 449 ms since the press
  player.update(0.016);
  EXPECT_EQ(player.mode(), PlayerMode::Character);
  clock.advance(1);
  player.update(0.001);
  EXPECT_EQ(player.mode(), PlayerMode::Vehicle);
  EXPECT_TRUE(player.seatIsProvisional());
  player.keys.forward = true;
  for (int i = 0; i < 10; ++i) player.update(0.016);
  player.denyVehicleEnter();  // the server said no after all
  EXPECT_EQ(player.mode(), PlayerMode::Character);
  EXPECT_FALSE(taxi.driverId);
  EXPECT_TRUE(taxi.hasCollision);
  EXPECT_GT(taxi.x, 30);  // parked where it was driven to
}

TEST_F(Boarding, SyncNamingAnotherDriverTakesAProvisionalSeatBack) {
  struct Case {
    std::string driver;
    PlayerMode mode;
  };
  for (const Case& c : {Case{"p2", PlayerMode::Character}, Case{"p1", PlayerMode::Vehicle}}) {
    SCOPED_TRACE(c.driver);
    connected = true;
    player.restoreCharacterPhysics();
    player.setPosition(0, 0);
    world::Entity& taxi = car("taxi", 30, 0);
    press();
    clock.advance(500);
    player.update(0.016);
    ASSERT_TRUE(player.seatIsProvisional());
    player.onVehicleDriverKnown(taxi.idText(), c.driver);
    EXPECT_EQ(player.mode(), c.mode);
    // Once the server has named us, a stray denial changes nothing.
    player.denyVehicleEnter();
    EXPECT_EQ(player.mode(), c.mode);
    world.removeEntity(taxi.idText());
  }
}

TEST_F(Boarding, ExitSpotOrder) {
  struct Case {
    const char* what;
    std::vector<std::pair<double, double>> walls;
    double ex, ey;
  };
  // A taxi facing north at the origin: left is west. b = max(16, 1.6 × 8.5 + 6) = 19.6.
  const Case cases[] = {
      {"left free", {}, -19.6, 0},
      {"wall on the left", {{-22, 0}}, 19.6, 0},
      {"both sides walled", {{-22, 0}, {22, 0}}, 0, 19.6},
      {"walled left, right and behind", {{-22, 0}, {22, 0}, {0, 22}}, 0, -19.6},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TestWorld w;
    PlayerController p{w.world, w.clock, w.rng};
    models::ModelMetadata meta;
    meta.category = "vehicle";
    w.world.registerModel("taxi", testing::solidBlock(20, 40, 12), meta);
    world::Entity& taxi = w.world.addEntity("taxi", 0, 0, 90);
    for (auto [wx, wy] : c.walls) w.block("post", wx, wy, 6, 6, 20);
    p.setPosition(0, 0, 90);
    p.takeDriverSeat("taxi", taxi.idText());
    const auto [sx, sy] = p.findExitSpot(&taxi);
    EXPECT_NEAR(sx, c.ex, 1e-9);
    EXPECT_NEAR(sy, c.ey, 1e-9);
  }
}

TEST_F(Boarding, LeavingParksTheCarAndRestoresTheFeet) {
  world::Entity& taxi = car("taxi", 30, 0);
  press();
  player.keys.forward = true;
  for (int i = 0; i < 30; ++i) player.update(1.0 / 60);
  player.keys = {};
  player.interactVehicle();
  EXPECT_EQ(player.mode(), PlayerMode::Character);
  EXPECT_EQ(player.maxSpeed, 68);
  EXPECT_FALSE(taxi.driverId);
  EXPECT_TRUE(taxi.hasCollision && taxi.visible && taxi.isAvailable);
  EXPECT_GT(taxi.x, 30);
  EXPECT_EQ(lastToast(), "Saiu do veículo: taxi");
}

// While driving, the parked entity is the body: the same pose every step (the renderer draws the
// player in its place), moving along its own heading.
TEST_F(Boarding, TheDrivenEntityMovesWithTheBodyAlongItsHeading) {
  for (double facing : {0.0, 90.0, 180.0, 270.0}) {
    SCOPED_TRACE(facing);
    world::Entity& taxi = car("taxi", 30, 0, facing);
    player.setPosition(0, 0);
    press();
    ASSERT_EQ(player.mode(), PlayerMode::Vehicle);
    player.keys.forward = true;
    for (int i = 0; i < 30; ++i) player.update(1.0 / 60);
    player.keys = {};
    EXPECT_EQ(taxi.x, player.x);
    EXPECT_EQ(taxi.z, player.y);
    EXPECT_EQ(taxi.angle, player.angle);
    EXPECT_EQ(taxi.driverId, "p1");
    const double dx = player.x - 30, dy = player.y, moved = std::hypot(dx, dy);
    const double a = facing * std::numbers::pi / 180;
    EXPECT_GT(moved, 5);
    EXPECT_NEAR(dx / moved, std::cos(a), 1e-6);
    EXPECT_NEAR(dy / moved, -std::sin(a), 1e-6);
    player.interactVehicle();
    ASSERT_EQ(player.mode(), PlayerMode::Character);
    world.removeEntity(taxi.idText());
  }
}

TEST_F(Boarding, ACarLeftInWaterSinksAndComesBackOnDryLand) {
  water(-128, -128, 128, 128);
  world::Entity& taxi = car("taxi", 0, 0);
  taxi.spawnX = 16;  // recorded in the water: the respawn moves to the nearest dry tile
  taxi.spawnZ = 0;
  taxi.spawnAngle = 0;
  player.setPosition(0, 20);
  player.interactVehicle();  // straight from the bank, before the first stroke
  ASSERT_EQ(player.mode(), PlayerMode::Vehicle) << lastToast();
  player.interactVehicle();
  EXPECT_TRUE(player.isSwimming);
  EXPECT_TRUE(taxi.isDestroyed);
  EXPECT_FALSE(taxi.visible);
  EXPECT_EQ(player.sunkVehicleCount(), 1u);
  clock.advance(14900);
  player.update(0.016);
  EXPECT_FALSE(taxi.visible);
  clock.advance(200);
  player.update(0.016);
  EXPECT_TRUE(taxi.visible && !taxi.isDestroyed && taxi.hasCollision);
  EXPECT_EQ(taxi.x, 140);  // the first ring reaching past the water, due east
  EXPECT_EQ(taxi.z, 0);
}

TEST_F(Boarding, WhileConnectedTheServerBringsSunkCarsBack) {
  connected = true;
  water(-128, -128, 128, 128);
  world::Entity& taxi = car("taxi", 0, 0);
  player.sinkVehicleEntity(taxi.idText(), 0, 0);
  EXPECT_TRUE(taxi.isDestroyed);
  EXPECT_EQ(player.sunkVehicleCount(), 0u);
}

}  // namespace
}  // namespace tw::actors
