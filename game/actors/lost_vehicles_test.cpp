#include "game/actors/lost_vehicles.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <nlohmann/json.hpp>

#include "game/actors/player_controller.h"
#include "game/actors/test_world.h"

namespace tw::actors {
namespace {

using nlohmann::json;
using testing::TestWorld;

class LostVehiclesTest : public ::testing::Test, public TestWorld {
 protected:
  LostVehiclesTest() {
    player.equippedWeapon = "pistol";
    player.hooks.isConnected = [] { return true; };
    player.hooks.localPlayerId = [] { return std::string("p1"); };
  }
  world::Entity& car(std::string_view type, double px, double py, double facing = 0) {
    if (!world.getModel(type)) {
      models::ModelMetadata meta;
      meta.category = "vehicle";
      world.registerModel(type, testing::solidBlock(40, 20, 12), meta);
    }
    world::Entity& e = world.addEntity(type, px, py, facing);
    e.uniqueId = "veh_" + e.idText();
    return e;
  }
  size_t count(PlayerEvent::Kind kind) const {
    return std::count_if(player.events().begin(), player.events().end(),
                         [&](const PlayerEvent& e) { return e.kind == kind; });
  }
  // Two steps: what was raised before the first is gone after the second.
  void freshEvents() {
    for (int i = 0; i < 2; ++i) {
      clock.advance(16);
      player.update(0.016);
    }
  }
  static json destroyed(std::string_view idKey, std::string id, std::string type, bool sunk) {
    json m = {{"type", "vehicle_destroyed"}, {"vehicleType", type}, {"x", 100}, {"y", 0}};
    m[std::string(idKey)] = id;
    if (idKey != "vehicleId") m["vehicleId"] = "999";  // unknown here: the unique id finds it
    if (sunk) m["isSunken"] = true;
    return m;
  }

  PlayerController player{world, clock, rng};
  LostVehicles lost{player, world};
};

TEST_F(LostVehiclesTest, OwnsItsTwoMessages) {
  EXPECT_EQ(lost.messageTypes(),
            (std::vector<std::string>{"vehicle_destroyed", "vehicle_respawn"}));
}

// The server says a vehicle is gone: it leaves the world, whoever drove it; a sunk one splashes
// here without being reported again.
TEST_F(LostVehiclesTest, ADestroyedVehicleLeavesTheWorld) {
  struct Case {
    const char* what;
    const char* idKey;  // "vehicleId" or "uniqueId"
    const char* type;
    const char* driver;  // "" for none
    bool sunk;
    bool gone;
  } cases[] = {
      {"parked, by id, sunk", "vehicleId", "taxi", "", true, true},
      {"parked, by unique id", "uniqueId", "taxi", "", false, true},
      {"driven by another player", "vehicleId", "taxi", "p2", true, true},
      {"the carriage", "vehicleId", "horse-drawn-carriage", "", true, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    world::Entity& e = car(c.type, 100, 0);
    world::Entity& other = car("taxi", 140, 0);
    if (*c.driver) e.driverId = c.driver;
    freshEvents();
    const std::string id = std::string(c.idKey) == "vehicleId" ? e.idText() : e.uniqueId;
    lost.onMessage(destroyed(c.idKey, id, c.type, c.sunk));
    EXPECT_EQ(e.isDestroyed, c.gone);
    EXPECT_EQ(e.visible, !c.gone);
    EXPECT_EQ(e.isAvailable || e.hasCollision, !c.gone);
    EXPECT_EQ(e.x, c.gone ? -999999 : 100);
    EXPECT_EQ(e.driverId.has_value(), !c.gone && *c.driver);
    EXPECT_FALSE(other.isDestroyed);
    EXPECT_EQ(count(PlayerEvent::Kind::Splash), c.gone && c.sunk ? 1u : 0u);
    EXPECT_EQ(count(PlayerEvent::Kind::WaterBubble), c.gone && c.sunk ? 22u : 0u);
    EXPECT_EQ(count(PlayerEvent::Kind::VehicleDestroyed), 0u);  // the server knows already
    world.removeEntity(e.idText());
    world.removeEntity(other.idText());
  }
}

// The sender's own message comes back after its sinking: nothing more happens.
TEST_F(LostVehiclesTest, AVehicleGoneAlreadyStaysGone) {
  water(0, -64, 256, 64);
  world::Entity& e = car("taxi", 100, 0);
  player.sinkVehicleEntity(e.idText(), 100, 0, {.finalize = true, .silent = true});
  ASSERT_TRUE(e.isDestroyed);
  freshEvents();
  lost.onMessage(destroyed("vehicleId", e.idText(), "taxi", true));
  EXPECT_TRUE(e.isDestroyed);
  EXPECT_EQ(count(PlayerEvent::Kind::Splash), 0u);
  EXPECT_EQ(player.sunkVehicleCount(), 0u);  // connected: the server brings it back
}

// Riding in it, the local player is thrown out behind it, swimming when it sank.
TEST_F(LostVehiclesTest, TheLocalRiderIsThrownOut) {
  struct Case {
    const char* what;
    bool matchById;  // else the same type within 30 px
    bool sunk;
  } cases[] = {{"by id, sunk", true, true}, {"same type nearby, burnt", false, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    world::Entity& e = car("taxi", 100, 0);
    player.equippedWeapon = "pistol";
    player.takePassengerSeat("taxi", c.matchById ? e.idText() : "elsewhere", "p2");
    player.setPosition(c.matchById ? 100 : 110, 0, 0);
    player.elevation = 0;
    lost.onMessage(destroyed("vehicleId", c.matchById ? e.idText() : "777", "taxi", c.sunk));
    EXPECT_EQ(player.mode(), PlayerMode::Character);
    EXPECT_FALSE(player.occupiedEntityId);
    EXPECT_NEAR(player.x, (c.matchById ? 100 : 110) - 32, 1e-9);
    EXPECT_EQ(player.isSwimming, c.sunk);
    EXPECT_EQ(player.elevation, c.sunk ? -15 : 0);
    EXPECT_EQ(player.equippedWeapon, c.sunk ? "unarmed" : "pistol");
    world.removeEntity(e.idText());
  }
  // A car of another type nearby, or one far off, leaves the player in its seat.
  world::Entity& mine = car("taxi", 0, 0);
  player.takePassengerSeat("taxi", mine.idText(), "p2");
  player.setPosition(0, 0, 0);
  lost.onMessage(destroyed("vehicleId", "777", "bus", false));
  lost.onMessage(json{
      {"type", "vehicle_destroyed"}, {"vehicleId", "778"}, {"vehicleType", "taxi"}, {"x", 31}});
  EXPECT_EQ(player.mode(), PlayerMode::Passenger);
}

// Back from the server: parked at the given pose, intact, with a full tank and nobody in it; made
// anew when the world no longer holds it.
TEST_F(LostVehiclesTest, ARespawnedVehicleIsParkedAtThePose) {
  world::Entity& e = car("taxi", 100, 0);
  e.setExtraField("fuel", "12");
  e.driverId = "p2";
  e.passengers = {"p3"};
  lost.onMessage(destroyed("vehicleId", e.idText(), "taxi", true));
  ASSERT_TRUE(e.isDestroyed);
  struct Case {
    const char* idKey;
    double x, y, angle;
  } cases[] = {{"id", -40, 30, 90}, {"vehicleId", 50, 60, 180}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.idKey);
    lost.onMessage({{"type", "vehicle_respawn"},
                    {c.idKey, e.idText()},
                    {"uniqueId", e.uniqueId},
                    {"vehicleType", "taxi"},
                    {"x", c.x},
                    {"y", c.y},
                    {"angle", c.angle}});
    EXPECT_FALSE(e.isDestroyed);
    EXPECT_TRUE(e.visible && e.isAvailable && e.hasCollision);
    EXPECT_EQ(e.x, c.x);
    EXPECT_EQ(e.z, c.y);
    EXPECT_EQ(e.angle, c.angle);
    EXPECT_EQ(e.elevation, 0);
    EXPECT_FALSE(e.driverId);
    EXPECT_TRUE(e.passengers.empty());
    ASSERT_TRUE(e.extraField("fuel"));
    EXPECT_EQ(*e.extraField("fuel"), "100");
  }
  EXPECT_EQ(player.getNearestDrivableVehicle(30), nullptr);  // far from the player at (0, 0)

  lost.onMessage({{"type", "vehicle_respawn"},
                  {"id", "4242"},
                  {"vehicleType", "taxi"},
                  {"x", 10},
                  {"y", 0},
                  {"angle", 0}});
  world::Entity* made = world.getEntityById(std::string_view("4242"));
  ASSERT_NE(made, nullptr);
  EXPECT_EQ(made->uniqueId, "inst_4242_taxi");
  EXPECT_EQ(made->x, 10);
  EXPECT_EQ(made->category, "vehicle");
  EXPECT_EQ(player.getNearestDrivableVehicle(30), made);
  // Without a position nothing is made.
  lost.onMessage({{"type", "vehicle_respawn"}, {"id", "4343"}, {"vehicleType", "taxi"}});
  EXPECT_EQ(world.getEntityById(std::string_view("4343")), nullptr);
}

}  // namespace
}  // namespace tw::actors
