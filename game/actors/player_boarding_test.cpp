/*
 * Drives a PlayerController through boarding, leaving, riding along and losing vehicles to water,
 * in a small test world with a hand-moved clock. Most tests place a vehicle, press the interact
 * key and then read three things: the controller's mode, the entity's flags and the events raised.
 * Server answers are imitated by calling the confirm, deny and driver-known methods directly. Time
 * matters throughout: the clock and the step length passed to update are separate, so tests of
 * deadlines have to advance the clock themselves. Table-driven tests either build a new world for
 * each case or remove the vehicle before the next.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <numbers>

#include "game/actors/player_controller.h"
#include "game/actors/test_world.h"

namespace tw::actors {
namespace {

using testing::TestWorld;

// Shared setup: the test world with one player in it, offline unless a test sets connected, known
// as p1, and with p2 as the one active remote driver. Any other driver id counts as absent.
class Boarding : public ::testing::Test, public TestWorld {
 protected:
  Boarding() {
    player.equippedWeapon = "unarmed";
    // Reads the member at call time, so a test can go online after construction.
    player.hooks.isConnected = [this] { return connected; };
    player.hooks.localPlayerId = [] { return std::string("p1"); };
    player.hooks.isActiveDriver = [](std::string_view id) { return id == "p2"; };
  }
  // Adds a vehicle, registering a 40 by 20 model of category vehicle the first time a type is
  // used. Later calls reuse the registered model.
  world::Entity& car(std::string_view type, double px, double py, double facing = 0) {
    if (!world.getModel(type)) {
      models::ModelMetadata meta;
      meta.category = "vehicle";
      world.registerModel(type, testing::solidBlock(40, 20, 12), meta);
    }
    return world.addEntity(type, px, py, facing);
  }
  // Event kinds in the order raised, without toasts, so that a test of the sequence does not
  // depend on the messages.
  std::vector<PlayerEvent::Kind> kinds() const {
    std::vector<PlayerEvent::Kind> k;
    for (const auto& e : player.events()) {
      if (e.kind != PlayerEvent::Kind::Toast) k.push_back(e.kind);
    }
    return k;
  }
  // Keeps overwriting until the end, which leaves the newest message; an empty string means there
  // was none.
  std::string lastToast() const {
    std::string t;
    for (const auto& e : player.events()) {
      if (e.kind == PlayerEvent::Kind::Toast) t = e.text;
    }
    return t;
  }
  // The step comes before the key, so the events of the press are still in the list when the test
  // looks. The clock moves with it, and a deadline set by the press counts from after those 16 ms.
  void press() {
    clock.advance(16);
    player.update(0.016);
    player.interactVehicle();
  }
  bool connected = false;
  // The base class is constructed before the members, so world, clock and rng already exist when
  // the player takes them.
  PlayerController player{world, clock, rng};
};

// Offline, one press runs request, engine and entry in a single call. Facing 90, the taxi turns
// its side to the player: 30 less half its width of 20 leaves 20, just within reach.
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
  // Boarding noted the taxi's place as its home, for use if it is lost later.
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
  // With the closest one unavailable the next by edge distance must follow, the taxi at 20 and not
  // the bus at 35.
  near.isAvailable = false;
  EXPECT_EQ(player.getNearestDrivableVehicle()->type, "taxi");
}

// Who may sit where when the vehicle has a driver. A bus holds ten, so with p2 driving the ninth
// rider still fits, and with nine aboard the tenth place is gone.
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
    // The cases share one player, so each starts by putting it back on foot, whatever seat the
    // last one left it in.
    player.restoreCharacterPhysics();
    player.setPosition(1000, 1000);
    world::Entity& v = car(c.type, 1000, 1010);
    v.driverId = c.driver;
    v.passengers.assign(c.passengers, "px");
    press();
    EXPECT_EQ(lastToast(), c.toast);
    EXPECT_EQ(player.mode(), c.mode);
    // Otherwise the old vehicle would still stand at the same place and could be boarded in the
    // next case.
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
  // The answer arrives before the 450 ms are over, so the seat is final from the start. Its fuel
  // of 42 takes precedence over the default of 100.
  player.confirmVehicleEnter({"driver", "taxi", player.pendingBoarding()->entityId, 42.0, {}});
  EXPECT_EQ(player.mode(), PlayerMode::Vehicle);
  EXPECT_EQ(player.fuel, 42);
  EXPECT_FALSE(player.seatIsProvisional());
}

// Denial clears the pending request, so there is nothing left to seat when the clock later passes
// the deadline.
TEST_F(Boarding, DenialInTimeKeepsThePlayerOnFoot) {
  connected = true;
  car("taxi", 30, 0);
  press();
  player.denyVehicleEnter();
  clock.advance(1000);
  player.update(0.016);
  EXPECT_EQ(player.mode(), PlayerMode::Character);
}

// Checks both sides of the deadline, 449 and 450 ms after the press, and then what a refusal does
// to a seat already in use.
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
  // Ten steps of driving move the taxi, to show that taking the seat back parks it where it is now
  // and does not return it to x = 30.
  player.keys.forward = true;
  for (int i = 0; i < 10; ++i) player.update(0.016);
  player.denyVehicleEnter();  // the server said no after all
  EXPECT_EQ(player.mode(), PlayerMode::Character);
  EXPECT_FALSE(taxi.driverId);
  EXPECT_TRUE(taxi.hasCollision);
  EXPECT_GT(taxi.x, 30);  // parked where it was driven to
}

// The server's view of the driver settles a provisional seat: p2 at the wheel puts the player back
// on foot, p1 makes the seat final.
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
    // Past the 450 ms wait, so the next step seats the player without an answer.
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

// Walls are added one by one to force the search through its preferences: left, right, behind,
// ahead. The spot stays at 19.6 throughout, because all directions are tried at one distance
// before a longer one.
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
    // A post 6 wide at 22 reaches in to 19, so the spot at 19.6 is blocked.
    for (auto [wx, wy] : c.walls) w.block("post", wx, wy, 6, 6, 20);
    p.setPosition(0, 0, 90);
    // Seated first, because the search reads the controller's collision radius, from which the
    // 19.6 is worked out.
    p.takeDriverSeat("taxi", taxi.idText());
    const auto [sx, sy] = p.findExitSpot(&taxi);
    EXPECT_NEAR(sx, c.ex, 1e-9);
    EXPECT_NEAR(sy, c.ey, 1e-9);
  }
}

// Half a second of driving, then out on dry ground: the taxi must be free, solid and available
// again, at the place it was driven to.
TEST_F(Boarding, LeavingParksTheCarAndRestoresTheFeet) {
  world::Entity& taxi = car("taxi", 30, 0);
  press();
  player.keys.forward = true;
  for (int i = 0; i < 30; ++i) player.update(1.0 / 60);
  player.keys = {};
  player.interactVehicle();
  EXPECT_EQ(player.mode(), PlayerMode::Character);
  // The walking speed is back; in the taxi the limit was 135.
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
    // Dividing by the distance moved leaves the bare direction, so the check does not depend on
    // how fast the taxi gathers speed.
    const double dx = player.x - 30, dy = player.y, moved = std::hypot(dx, dy);
    const double a = facing * std::numbers::pi / 180;
    EXPECT_GT(moved, 5);
    // y grows downwards, so the heading is (cos a, -sin a): a taxi facing 90 must move towards
    // negative y.
    EXPECT_NEAR(dx / moved, std::cos(a), 1e-6);
    EXPECT_NEAR(dy / moved, -std::sin(a), 1e-6);
    player.interactVehicle();
    ASSERT_EQ(player.mode(), PlayerMode::Character);
    // The taxi goes before the next heading is tried, so that the press finds the new one.
    world.removeEntity(taxi.idText());
  }
}

// Left in the sea, a car goes down at 6.2 layers a second, rocking, until it is 28 layers under
// (after 4.52 s); then it is gone, and 15 s later it stands on the nearest dry land.
TEST_F(Boarding, ACarLeftInWaterSinksSlowlyAndComesBackOnDryLand) {
  water(-128, -128, 128, 128);
  world::Entity& taxi = car("taxi", 0, 0);
  taxi.spawnX = 16;  // recorded in the water: the respawn moves to the nearest dry tile
  taxi.spawnZ = 0;
  taxi.spawnAngle = 0;
  // Beside the taxi, whose side is 10 away at half its width of 20, well within reach.
  player.setPosition(0, 20);
  player.interactVehicle();  // straight from the bank, before the first stroke
  ASSERT_EQ(player.mode(), PlayerMode::Vehicle) << lastToast();
  // No step runs between getting in and getting out, so the player leaves the taxi in the water
  // and it takes the slow way down.
  player.interactVehicle();
  EXPECT_TRUE(player.isSwimming);
  EXPECT_EQ(lastToast(), "🌊 O veículo afundou na água e será guinchado de volta em breve!");
  // Going down: still seen, but nobody can take it or hit it.
  EXPECT_EQ(player.sinkingVehicleCount(), 1u);
  EXPECT_TRUE(taxi.visible);
  EXPECT_FALSE(taxi.isAvailable || taxi.hasCollision || taxi.driverId);
  EXPECT_EQ(player.getNearestDrivableVehicle(), nullptr);

  steps(player, 0.1, 1.0);
  // One second at 6.2 a second. The tilt checks that follow use the same second as the time in
  // their sine and cosine.
  EXPECT_NEAR(*taxi.elevation, -6.2, 1e-9);
  EXPECT_NEAR(taxi.tiltForward, 5 + 2 * std::sin(2.8 * 1.0), 1e-9);
  EXPECT_NEAR(taxi.tiltRoll, 3 * std::cos(2.4 * 1.0), 1e-9);
  EXPECT_GT(
      std::count_if(player.events().begin(), player.events().end(),
                    [](const PlayerEvent& e) { return e.kind == PlayerEvent::Kind::WaterBubble; }),
      0);
  steps(player, 0.1, 3.5);  // 4.5 s: 27.9 layers under
  EXPECT_TRUE(taxi.visible);
  EXPECT_FALSE(taxi.isDestroyed);
  // By rate alone 4.6 s would give 28.52, past the floor of 28, so the sinking ends in this step.
  steps(player, 0.1, 0.1);  // 4.6 s: the floor reached
  EXPECT_EQ(player.sinkingVehicleCount(), 0u);
  EXPECT_TRUE(taxi.isDestroyed);
  EXPECT_FALSE(taxi.visible);
  // The loss is reported as the last event apart from the toasts, and the client keeps the vehicle
  // on its own list because the player is offline.
  EXPECT_EQ(kinds().back(), PlayerEvent::Kind::VehicleDestroyed);
  EXPECT_EQ(lastToast(), "🌊 O veículo afundou na água e será guinchado de volta!");
  EXPECT_EQ(player.sunkVehicleCount(), 1u);

  // The two runs fall on either side of the 15 s wait: still gone after 14.9, back after 15.1.
  steps(player, 0.1, 14.9);
  EXPECT_FALSE(taxi.visible);
  steps(player, 0.1, 0.2);
  EXPECT_TRUE(taxi.visible && !taxi.isDestroyed && taxi.hasCollision && taxi.isAvailable);
  EXPECT_EQ(taxi.x, 140);  // the first ring reaching past the water, due east
  EXPECT_EQ(taxi.z, 0);
  EXPECT_EQ(*taxi.elevation, 0);
  EXPECT_EQ(taxi.tiltForward, 0);
  EXPECT_EQ(taxi.tiltRoll, 0);
}

// Driven into the sea, the car is lost at once with the driver: one toast, the car gone, and back
// at its spawn on dry land after its respawn time.
TEST_F(Boarding, ACarDrivenUnderIsLostAtOnceWithOneToast) {
  water(-128, -128, 128, 128);
  world::Entity& taxi = car("taxi", 0, 0);
  // Home lies outside the water, so the respawn uses it as it stands and does not look for dry
  // land around the sink point.
  taxi.spawnX = 300;
  taxi.spawnZ = 40;
  taxi.spawnAngle = 90;
  player.setPosition(0, 20);
  player.interactVehicle();
  ASSERT_EQ(player.mode(), PlayerMode::Vehicle);
  int toasts = 0;
  // Up to six seconds of steps, ending as soon as the player is out of the taxi. Toasts are
  // counted after each step, because an event stays in the list for a short while only.
  for (int i = 0; i < 60 && player.mode() == PlayerMode::Vehicle; ++i) {
    clock.advance(100);
    player.update(0.1);
    for (const auto& e : player.events()) {
      toasts += e.kind == PlayerEvent::Kind::Toast &&
                e.text == "🌊 O veículo afundou na água e será guinchado de volta!";
    }
  }
  EXPECT_TRUE(player.isSwimming);
  EXPECT_EQ(toasts, 1);
  EXPECT_TRUE(taxi.isDestroyed);
  // Unlike a car left in the water, this one is already out of sight when the loop ends.
  EXPECT_FALSE(taxi.visible);
  steps(player, 0.1, 15.1);
  EXPECT_TRUE(taxi.visible);
  EXPECT_EQ(taxi.x, 300);
  EXPECT_EQ(taxi.z, 40);
  EXPECT_EQ(taxi.angle, 90);
}

// The loss is still reported while online, but nothing goes on the client's own respawn list, or
// the car could come back twice.
TEST_F(Boarding, WhileConnectedTheServerBringsSunkCarsBack) {
  connected = true;
  water(-128, -128, 128, 128);
  world::Entity& taxi = car("taxi", 0, 0);
  // finalize skips the slow descent, so the outcome can be checked without any steps.
  player.sinkVehicleEntity(taxi.idText(), 0, 0, {.finalize = true});
  EXPECT_TRUE(taxi.isDestroyed);
  EXPECT_EQ(kinds().back(), PlayerEvent::Kind::VehicleDestroyed);
  EXPECT_EQ(player.sunkVehicleCount(), 0u);
}

TEST_F(Boarding, TheCarriageNeverSinks) {
  world::Entity& carriage = car("horse-drawn-carriage", 0, 0);
  player.sinkVehicleEntity(carriage.idText(), 0, 0);
  // The carriage is turned away ahead of both routes, the slow one and the immediate one.
  player.sinkVehicleEntity(carriage.idText(), 0, 0, {.finalize = true});
  EXPECT_EQ(player.sinkingVehicleCount(), 0u);
  EXPECT_FALSE(carriage.isDestroyed);
}

// Every 1.5 s the parked road vehicles standing in water go down, without a word.
TEST_F(Boarding, ParkedVehiclesInWaterSink) {
  // One parked entity per case: what it is, whether it stands in water, who is in it, how high it
  // is, and whether it should go down.
  struct Case {
    const char* what;
    std::string type;
    bool inWater;
    std::optional<std::string> driver;
    int passengers;
    double elevation;
    bool sinks;
  };
  const Case cases[] = {
      {"a car in the sea", "taxi", true, {}, 0, 0, true},
      {"on the quay", "taxi", false, {}, 0, 0, false},
      {"with a driver", "taxi", true, "p2", 0, 0, false},
      {"with a passenger", "taxi", true, {}, 1, 0, false},
      {"at 2.5 layers", "taxi", true, {}, 0, 2.5, true},
      {"above 2.5 layers (on a bridge)", "taxi", true, {}, 0, 2.6, false},
      {"a boat", "speed-boat", true, {}, 0, 0, false},
      {"another boat", "fishing-boat", true, {}, 0, 0, false},
      {"an amphibious tank", "amphibious-tank", true, {}, 0, 0, false},
      {"a helicopter", "helicopter", true, {}, 0, 0, false},
      {"a pier", "pier-wood", true, {}, 0, 0, false},
      {"a tuned car by name", "tuning-x", true, {}, 0, 0, true},
      {"a truck by name", "garbage-truck", true, {}, 0, 0, true},
      {"a rock", "rock", true, {}, 0, 0, false},
      {"a scarecrow (no vehicle word)", "scarecrow", true, {}, 0, 0, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TestWorld w;
    PlayerController p{w.world, w.clock, w.rng};
    w.water(-64, -64, 64, 64);
    // Registered as the catalogue would: the boats and aircraft are vehicles too.
    if (c.type != "tuning-x" && c.type != "garbage-truck" && c.type != "rock" &&
        c.type != "scarecrow") {
      models::ModelMetadata meta;
      meta.category = c.type == "helicopter"     ? "aircraft"
                      : c.type == "fishing-boat" ? "boat"
                                                 : "vehicle";
      w.world.registerModel(c.type, testing::solidBlock(40, 20, 12), meta);
    }
    // The water ends at 64, which leaves an entity at x = 200 on dry ground.
    world::Entity& e = w.world.addEntity(c.type, c.inWater ? 0 : 200, 0, 0);
    e.driverId = c.driver;
    e.passengers.assign(c.passengers, "px");
    e.elevation = c.elevation;
    p.setPosition(300, 300);
    // The first step already runs the scan, so the clock need not be moved.
    p.update(0.016);
    EXPECT_EQ(p.sinkingVehicleCount(), c.sinks ? 1u : 0u);
    // Collision goes off as soon as a vehicle begins to sink, and must be untouched on the others.
    EXPECT_EQ(e.hasCollision, !c.sinks);
    for (const auto& ev : p.events()) EXPECT_NE(ev.kind, PlayerEvent::Kind::Toast);
  }
}

// The first step uses up one scan while the water is empty. The taxi added after it must then be
// left alone at 1499 ms and caught at 1500.
TEST_F(Boarding, TheWaterScanRunsEvery1500Ms) {
  water(-64, -64, 64, 64);
  player.setPosition(300, 300);
  player.update(0.016);  // the first scan: nothing there yet
  world::Entity& taxi = car("taxi", 0, 0);
  clock.advance(1499);
  player.update(0.016);
  EXPECT_TRUE(taxi.hasCollision);
  clock.advance(1);
  player.update(0.016);
  EXPECT_FALSE(taxi.hasCollision);
  EXPECT_EQ(player.sinkingVehicleCount(), 1u);
}

// A passenger goes where the driver goes: the remembered driver, else whoever drives the vehicle,
// else its entity's driver; with nobody at the wheel, the parked vehicle's place.
TEST_F(Boarding, PassengerRidesAlong) {
  // Three possible sources for the driver, the taxi switch, then the expected place and the driver
  // remembered afterwards.
  struct Case {
    const char* what;
    std::optional<std::string> remembered;
    std::optional<std::string> atTheWheel;  // the vehicle's driver among the remote players
    std::optional<std::string> entityDriver;
    bool taxi;
    double x;  // where the passenger ends
    std::optional<std::string> driverAfter;
  };
  // The poses known to the driverPose hook. p9 is missing on purpose: an id without a pose stands
  // for someone who is not driving. Each x is different, so the final position shows which source
  // was used.
  const std::map<std::string, RidePose> driving = {
      {"p2", {.x = 200, .y = 10, .angle = 370, .elevation = 1, .speed = 55, .rotorRpm = 3}},
      {"p3", {.x = 300, .y = 10, .angle = 10, .speed = 40}},
      {"p4", {.x = 400, .y = 10, .angle = 10, .speed = 30}},
  };
  const Case cases[] = {
      {"the remembered driver", "p2", "p3", "p4", false, 200, "p2"},
      {"the remembered one left the wheel", "p9", "p3", "p4", false, 300, "p3"},
      {"the entity's driver", std::nullopt, std::nullopt, "p4", false, 400, "p4"},
      {"the entity's driver is not driving", std::nullopt, std::nullopt, "p9", false, 30,
       std::nullopt},
      {"nobody", std::nullopt, std::nullopt, std::nullopt, false, 30, std::nullopt},
      {"the ride-hailing taxi first", "p2", "p3", "p4", true, 500, "p2"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TestWorld w;
    PlayerController p{w.world, w.clock, w.rng};
    models::ModelMetadata meta;
    meta.category = "vehicle";
    w.world.registerModel("bus", testing::solidBlock(80, 24, 16), meta);
    world::Entity& bus = w.world.addEntity("bus", 30, 0, 45);
    bus.driverId = c.entityDriver;
    p.hooks.driverPose = [&](std::string_view id) -> std::optional<RidePose> {
      auto it = driving.find(std::string(id));
      return it == driving.end() ? std::nullopt : std::optional(it->second);
    };
    p.hooks.findDriverOf = [&](std::string_view) { return c.atTheWheel; };
    if (c.taxi) {
      p.hooks.ridingTaxiPose = [] { return std::optional(RidePose{.x = 500, .speed = 20}); };
    }
    p.takePassengerSeat("bus", bus.idText(), c.remembered);
    // A leftover speed that the step has to replace, either with the driver's or with 0 when the
    // vehicle is parked.
    p.speed = 99;
    p.update(0.016);
    EXPECT_EQ(p.x, c.x);
    EXPECT_EQ(p.vehicleDriverId, c.driverAfter);
    EXPECT_FALSE(p.isMoving);
    // This position means p2 was followed, the one pose with all the values checked here. Its
    // angle of 370 must come out as 10.
    if (c.x == 200) {
      EXPECT_EQ(p.angle, 10);  // kept in [0, 360)
      EXPECT_EQ(p.speed, 55);
      EXPECT_EQ(p.elevation, 1);
      EXPECT_EQ(p.rotorRpm, 3);
    }
    // Nobody was driving, so the bus's own angle is taken and the leftover speed is cleared.
    if (c.x == 30) {
      EXPECT_EQ(p.angle, 45);
      EXPECT_EQ(p.speed, 0);
    }
  }
}

TEST_F(Boarding, APassengerGetsOutBesideAndLeavesTheVehicleToItsDriver) {
  world::Entity& bus = car("bus", 30, 0, 90);
  bus.driverId = "p2";
  // Close to the bus, and with p2 active at its wheel the press gives a passenger seat.
  player.setPosition(30, 14);
  press();
  ASSERT_EQ(player.mode(), PlayerMode::Passenger) << lastToast();
  player.interactVehicle();
  EXPECT_EQ(player.mode(), PlayerMode::Character);
  EXPECT_EQ(lastToast(), "Desembarcou do veículo: bus");
  // The exit event is the last one apart from toasts, and the farewell message follows it.
  EXPECT_EQ(kinds().back(), PlayerEvent::Kind::VehicleExit);
  EXPECT_EQ(player.events().back().kind, PlayerEvent::Kind::Toast);
  EXPECT_EQ(bus.driverId, "p2");  // still driven, still where it was
  EXPECT_EQ(bus.x, 30);
  EXPECT_GT(std::hypot(player.x - 30, player.y), 15);  // beside it, not inside
}

// Custody has two sources, the handcuff hook and the role of prisoner, and either one must keep
// the player in the passenger seat.
TEST_F(Boarding, PromotedToTheWheel) {
  struct Case {
    const char* what;
    bool handcuffed;
    std::string role;
    PlayerMode mode;
  };
  const Case cases[] = {
      {"free", false, "passenger", PlayerMode::Vehicle},
      {"handcuffed", true, "passenger", PlayerMode::Passenger},
      {"a prisoner", false, "prisoner", PlayerMode::Passenger},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    PlayerController p{world, clock, rng};
    p.hooks.isHandcuffed = [&] { return c.handcuffed; };
    // Vehicle 7 is not in the world: changing seats works on the controller's own state and needs
    // no entity.
    p.takePassengerSeat("bus", "7", "p2");
    // Set by hand after the seat is taken, so the prisoner case is refused by its role alone, with
    // the handcuff hook answering no.
    p.vehicleRole = c.role;
    p.setPosition(50, 60, 30);
    EXPECT_EQ(p.promoteToDriver(), c.mode == PlayerMode::Vehicle);
    EXPECT_EQ(p.mode(), c.mode);
    if (c.mode == PlayerMode::Vehicle) {
      EXPECT_EQ(p.vehicleRole, "driver");
      // The player is now the driver, so no other driver is remembered.
      EXPECT_FALSE(p.vehicleDriverId);
      EXPECT_EQ(p.occupiedEntityId, "7");
      EXPECT_EQ(p.maxSpeed, getDrivingSpec("bus").maxSpeed);
      EXPECT_EQ(p.x, 50);
    }
  }
}

// With no vehicle of the world in reach, a press asks for the traffic car and leaves the player on
// foot. The hook must be given the same reach of 20.
TEST_F(Boarding, ATrafficCarAtHandIsAskedFor) {
  std::optional<TrafficCarRef> near = TrafficCarRef{"t-7", "classic-sedan"};
  player.hooks.nearestTrafficVehicle = [&](double, double, double maxDist) {
    EXPECT_EQ(maxDist, 20);
    return near;
  };
  press();
  EXPECT_EQ(kinds(), std::vector{PlayerEvent::Kind::CarjackRequest});
  EXPECT_EQ(player.events().front().vehicle.entityId, "t-7");
  EXPECT_EQ(lastToast(), "Roubando veículo: classic-sedan...");
  // The hook holds near by reference, so emptying it makes the next press find nothing and fall
  // through to the usual message.
  near.reset();
  press();
  EXPECT_EQ(lastToast(), "Nenhum veículo ou barco por perto para entrar (F)! Aproxime-se mais.");
}

}  // namespace
}  // namespace tw::actors
