#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "common/clock.h"
#include "common/log.h"
#include "common/rng.h"
#include "game/world/world_map.h"
#include "tests/test_log.h"

namespace tw::world {
namespace {

class WorldDocumentTest : public ::testing::Test {
 protected:
  void SetUp() override {
    auto heli = std::make_shared<models::StackData>();
    heli->width = heli->height = 60;
    world.registerModel("military-helicopter", heli, {.category = "aircraft"});
  }
  FakeClock clock{0};
  FakeRng rng{{0.1}};
  WorldMap world{clock, rng};
};

TEST_F(WorldDocumentTest, ShortTileListsArePaddedWithConcrete) {
  ASSERT_TRUE(world.fromJSON(R"({"width":4,"height":4,"tiles":[0,1,2,3,4,5,6,7,8,9]})"));
  EXPECT_EQ(world.width(), 4);
  EXPECT_EQ(world.tiles().size(), 16u);
  EXPECT_EQ(world.getTile(1, 0), ASPHALT);
  EXPECT_EQ(world.getTile(2, 1), LUSH_GRASS);
  EXPECT_EQ(world.getTile(1, 2), ROCK);
  for (int i = 10; i < 16; ++i) EXPECT_EQ(world.tiles()[i], CONCRETE) << i;
  // Object form: values in key order; unknown values read as VOID.
  ASSERT_TRUE(world.fromJSON(R"({"width":2,"height":1,"tiles":{"0":5,"1":77}})"));
  EXPECT_EQ(world.getTile(0, 0), WATER);
  EXPECT_EQ(world.getTile(1, 0), VOID);
  ASSERT_TRUE(world.fromJSON(R"({"width":0,"tiles":"nope"})"));
  EXPECT_EQ(world.width(), 64);
  EXPECT_EQ(world.getTile(5, 5), CONCRETE);
}

TEST_F(WorldDocumentTest, IdsAndUniqueIdsAreRepaired) {
  ASSERT_TRUE(world.fromJSON(R"({"entities":[
    {"id":50,"type":"cyber-crate"},
    {"type":"cyber-crate"},
    {"id":"abc","type":"wild-bush","uniqueId":"inst_null_wild-bush"},
    {"id":"7","type":"road-straight","x":320,"z":-160},
    {"id":50,"type":"duplicate-kept"}
  ]})"));
  const auto& es = world.entities();
  ASSERT_EQ(es.size(), 5u);
  EXPECT_EQ(es[0]->id, 50);
  EXPECT_EQ(es[1]->id, 101);
  EXPECT_EQ(es[2]->id, 102);
  EXPECT_EQ(es[2]->uniqueId, "inst_102_wild-bush");
  EXPECT_EQ(es[3]->id, 7);
  EXPECT_EQ(es[3]->uniqueId, "road_2_-1");
  EXPECT_TRUE(es[3]->isRoad);
  EXPECT_EQ(es[3]->radius, 0);
  EXPECT_EQ(es[4]->id, 50);
  EXPECT_EQ(world.nextEntityId(), 103);
  EXPECT_EQ(world.getAt(Layer::Road, {2, -1}), es[3].get());
  EXPECT_EQ(world.getVegetationCount(), 1);
}

TEST_F(WorldDocumentTest, VehiclesAreInferredAndLoadIntact) {
  ASSERT_TRUE(world.fromJSON(R"({"entities":[
    {"id":1,"type":"military-helicopter","category":"props","isDestroyed":true,"visible":false,
     "x":10,"z":20,"angle":90,"respawnTime":30,"tuning":{"color":"#ff0000"}},
    {"id":2,"type":"old-lancha-wreck","category":"props"},
    {"id":3,"type":"traffic-barrier-gate"},
    {"id":4,"type":"bench","y":12.5},
    {"id":5,"type":"pier-boat-dock-slip","category":"building"}
  ]})"));
  const Entity& heli = *world.entities()[0];
  EXPECT_TRUE(heli.isVehicle);
  EXPECT_EQ(heli.category, "vehicle");
  EXPECT_FALSE(heli.isDestroyed);
  EXPECT_TRUE(heli.visible);
  EXPECT_EQ(heli.spawnX, 10);
  EXPECT_EQ(heli.spawnAngle, 90);
  EXPECT_EQ(heli.respawnTime, 30);
  ASSERT_NE(heli.extraField("tuning"), nullptr);
  EXPECT_EQ(*heli.extraField("tuning"), R"({"color":"#ff0000"})");
  EXPECT_EQ(world.entities()[1]->category, "boat");
  EXPECT_TRUE(world.entities()[1]->isVehicle);
  EXPECT_EQ(world.entities()[2]->armProgress, 0.0);
  EXPECT_FALSE(world.entities()[2]->isOpen.value());
  EXPECT_EQ(world.entities()[3]->z, 12.5);  // z falls back to y
  EXPECT_EQ(world.entities()[3]->radius, 4.0);
  EXPECT_FALSE(world.entities()[4]->isVehicle);  // a jetty, whatever its name says
  EXPECT_EQ(world.entities()[4]->category, "building");
}

TEST_F(WorldDocumentTest, StoredCrossingGatesAreKeptAndMissingOnesAdded) {
  const std::string base = R"({"entities":[
    {"id":1,"type":"road-straight","x":0,"z":0},
    {"id":2,"type":"road-straight","x":160,"z":0},
    {"id":3,"type":"rail-straight","x":0,"z":0,"isRail":true})";
  ASSERT_TRUE(world.fromJSON(base + "]}"));
  int gates = 0;
  for (const auto& e : world.entities()) gates += e->isRailwayCrossing;
  EXPECT_EQ(gates, 2);
  ASSERT_TRUE(world.fromJSON(base + R"(,
    {"id":4,"type":"traffic-barrier-gate","uniqueId":"rail_crossing_gate_0_0_0","x":-32,"z":29},
    {"id":5,"type":"traffic-barrier-gate","uniqueId":"rail_crossing_gate_0_0_1","x":32,"z":-29}]})"));
  gates = 0;
  for (const auto& e : world.entities()) gates += e->isRailwayCrossing;
  EXPECT_EQ(gates, 2);
  EXPECT_EQ(world.entities()[3]->crossingCellX, 0);
}

TEST_F(WorldDocumentTest, RoundTripKeepsWhatTheDocumentStores) {
  world.fromJSON(R"({"width":8,"height":8,"entities":[]})");
  world.setTile(3, 4, BEACH_SAND);
  world.addEntity("military-helicopter", 12.3456, -7.891, 44.6, 1.5, 77,
                  [](Entity& e) { e.name = "  Águia  "; });
  world.addEntity("road-straight", 160, 0, 0, 1, 78, [](Entity& e) { e.isRoad = true; });
  world.addPlot(Plot{.id = "p1", .name = "Lote \"A\"", .x = 5});
  const std::string doc = world.toJSON();
  const auto parsed = nlohmann::json::parse(doc);
  EXPECT_EQ(parsed["entities"][0]["x"], 12.35);
  EXPECT_EQ(parsed["entities"][0]["angle"], 45);
  EXPECT_EQ(parsed["entities"][0]["name"], "Águia");
  EXPECT_EQ(parsed["entities"][1]["uniqueId"], "road_1_0");
  EXPECT_FALSE(parsed["entities"][0].contains("spawnX"));
  EXPECT_NE(doc.find("\n  \"tiles\": [\n    2,\n    2,"), std::string::npos);

  WorldMap copy(clock, rng);
  ASSERT_TRUE(copy.fromJSON(doc));
  EXPECT_EQ(copy.tiles(), world.tiles());
  ASSERT_EQ(copy.entities().size(), 2u);
  const Entity& e = *copy.entities()[0];
  EXPECT_EQ(e.id, 77);
  EXPECT_EQ(e.type, "military-helicopter");
  EXPECT_NEAR(e.x, 12.3456, 0.01);
  EXPECT_NEAR(e.z, -7.891, 0.01);
  EXPECT_EQ(e.angle, 45);
  EXPECT_EQ(e.scale, 1.5);
  EXPECT_EQ(copy.plots().at(0).name, "Lote \"A\"");
  EXPECT_EQ(e.category, "vehicle");  // inferred on load
  // From here the document is stable: loading and writing again changes nothing.
  WorldMap again(clock, rng);
  ASSERT_TRUE(again.fromJSON(copy.toJSON()));
  EXPECT_EQ(again.toJSON(), copy.toJSON());
}

TEST_F(WorldDocumentTest, BadDocumentsLeaveTheWorldUntouched) {
  ASSERT_TRUE(world.fromJSON(R"({"width":4,"height":4,"tiles":[5],"entities":[{"id":9}]})"));
  test::LogCapture log;
  const char* bad[] = {
      "{not json",       "[1,2,3]",          R"({"width":100000000,"height":100000000})",
      R"({"width":-4})", R"({"width":4.5})", R"({"tileSize":99999})",
  };
  for (const char* doc : bad) EXPECT_FALSE(world.fromJSON(doc)) << doc;
  const std::vector<std::string> errors = log.texts(log::Level::Error);
  EXPECT_EQ(errors.size(), std::size(bad));
  EXPECT_EQ(errors[0].rfind("Failed to parse world map JSON:", 0), 0u);
  EXPECT_EQ(world.width(), 4);
  EXPECT_EQ(world.getTile(0, 0), WATER);
  EXPECT_EQ(world.entities().size(), 1u);
}

}  // namespace
}  // namespace tw::world
