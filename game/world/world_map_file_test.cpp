/*
 * Feeds small documents to WorldMap::fromJSON and checks the resulting world, then writes worlds
 * with toJSON and reads them back. The tests share a fixture world that knows one model, so types
 * without a model exercise the loader's defaults. Round trips go through a second WorldMap, and
 * nlohmann::json serves as an independent reader of the written text. Besides the repairs and
 * derived values, the tests pin down the size limits, the refusal of bad documents and the exact
 * repeatability of the output.
 */
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "common/clock.h"
#include "common/log.h"
#include "common/rng.h"
#include "game/world/world_map.h"
#include "tests/test_log.h"

namespace tw::world {
namespace {

// Each test gets a new world with a single 60 x 60 model in the "aircraft" category. Its radius is
// not given here; the scale test shows that it comes out as 9.0.
class WorldDocumentTest : public ::testing::Test {
 protected:
  void SetUp() override {
    auto heli = std::make_shared<models::StackData>();
    heli->width = heli->height = 60;
    world.registerModel("military-helicopter", heli, {.category = "aircraft"});
  }
  // The clock and the random source must stay declared before the world, since members are built
  // in that order and the world's constructor takes both.
  FakeClock clock{0};
  FakeRng rng{{0.1}};
  WorldMap world{clock, rng};
};

TEST_F(WorldDocumentTest, ShortTileListsArePaddedWithConcrete) {
  // For the ten values given, value and index are equal, so getTile(2, 1) reads index 1 * 4 + 2 =
  // 6 and getTile(1, 2) reads index 9.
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
  // Width 0 and the missing height both take the default of 64, and a text instead of a tile list
  // leaves the grid to the padding.
  ASSERT_TRUE(world.fromJSON(R"({"width":0,"tiles":"nope"})"));
  EXPECT_EQ(world.width(), 64);
  EXPECT_EQ(world.getTile(5, 5), CONCRETE);
}

TEST_F(WorldDocumentTest, IdsAndUniqueIdsAreRepaired) {
  // Covers the cases of the id repair: a valid id, a missing one, a text that is no number, a text
  // of digits, and a duplicate.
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
  // The largest kept id is 50, below the floor of 100, so the missing ids become 101 and 102 in
  // document order.
  EXPECT_EQ(es[1]->id, 101);
  EXPECT_EQ(es[2]->id, 102);
  EXPECT_EQ(es[2]->uniqueId, "inst_102_wild-bush");
  EXPECT_EQ(es[3]->id, 7);
  // No uniqueId was given, so it comes from the cells: 320 / 160 = 2 and -160 / 160 = -1.
  EXPECT_EQ(es[3]->uniqueId, "road_2_-1");
  EXPECT_TRUE(es[3]->isRoad);
  EXPECT_EQ(es[3]->radius, 0);
  EXPECT_EQ(es[4]->id, 50);
  // One above the highest id handed out, 102, not above the highest id in the document.
  EXPECT_EQ(world.nextEntityId(), 103);
  // Compares pointers: the road grid must refer to the very entity in the list, not to one from
  // the world before.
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
  // The stored "props" gives way to "vehicle" because the type was recognised as one through its
  // model or name.
  EXPECT_EQ(heli.category, "vehicle");
  EXPECT_FALSE(heli.isDestroyed);
  EXPECT_TRUE(heli.visible);
  // The document has no spawn fields, so the spawn point is the stored position and angle.
  EXPECT_EQ(heli.spawnX, 10);
  EXPECT_EQ(heli.spawnAngle, 90);
  EXPECT_EQ(heli.respawnTime, 30);
  // "tuning" is not a field the loader knows, so it must come back as the same JSON text. The
  // assert guards the dereference on the next line.
  ASSERT_NE(heli.extraField("tuning"), nullptr);
  EXPECT_EQ(*heli.extraField("tuning"), R"({"color":"#ff0000"})");
  // There is no model for this type; the "lancha" in its name is enough, and it overrides the
  // stored "props".
  EXPECT_EQ(world.entities()[1]->category, "boat");
  EXPECT_TRUE(world.entities()[1]->isVehicle);
  EXPECT_EQ(world.entities()[2]->armProgress, 0.0);
  EXPECT_FALSE(world.entities()[2]->isOpen.value());
  EXPECT_EQ(world.entities()[3]->z, 12.5);  // z falls back to y
  // No model is registered for "bench", so it gets the fixed radius.
  EXPECT_EQ(world.entities()[3]->radius, 4.0);
  EXPECT_FALSE(world.entities()[4]->isVehicle);  // a jetty, whatever its name says
  EXPECT_EQ(world.entities()[4]->category, "building");
}

TEST_F(WorldDocumentTest, StoredCrossingGatesAreKeptAndMissingOnesAdded) {
  // The array and the object are left open so that the second load can add gates to the same road
  // and rail. Entities 1 and 3 share the cell 0,0, which makes it a crossing.
  const std::string base = R"({"entities":[
    {"id":1,"type":"road-straight","x":0,"z":0},
    {"id":2,"type":"road-straight","x":160,"z":0},
    {"id":3,"type":"rail-straight","x":0,"z":0,"isRail":true})";
  ASSERT_TRUE(world.fromJSON(base + "]}"));
  int gates = 0;
  for (const auto& e : world.entities()) gates += e->isRailwayCrossing;
  // The document holds no gates, so both were added during the load.
  EXPECT_EQ(gates, 2);
  // These gates carry no isRailwayCrossing flag; the "rail_crossing_gate" prefix of their uniqueId
  // marks them. The count staying at 2 shows that no second pair was added.
  ASSERT_TRUE(world.fromJSON(base + R"(,
    {"id":4,"type":"traffic-barrier-gate","uniqueId":"rail_crossing_gate_0_0_0","x":-32,"z":29},
    {"id":5,"type":"traffic-barrier-gate","uniqueId":"rail_crossing_gate_0_0_1","x":32,"z":-29}]})"));
  gates = 0;
  for (const auto& e : world.entities()) gates += e->isRailwayCrossing;
  EXPECT_EQ(gates, 2);
  // Derived from x -32: -32 / 160 = -0.2, which rounds to cell 0.
  EXPECT_EQ(world.entities()[3]->crossingCellX, 0);
}

TEST_F(WorldDocumentTest, RoundTripKeepsWhatTheDocumentStores) {
  world.fromJSON(R"({"width":8,"height":8,"entities":[]})");
  world.setTile(3, 4, BEACH_SAND);
  // The values are picked to show what writing changes: x has more than two decimals, the angle
  // has a fraction and the name has blanks around it.
  world.addEntity("military-helicopter", 12.3456, -7.891, 44.6, 1.5, 77,
                  [](Entity& e) { e.name = "  Águia  "; });
  world.addEntity("road-straight", 160, 0, 0, 1, 78, [](Entity& e) { e.isRoad = true; });
  world.addPlot(Plot{.id = "p1", .name = "Lote \"A\"", .x = 5});
  const std::string doc = world.toJSON();
  const auto parsed = nlohmann::json::parse(doc);
  EXPECT_EQ(parsed["entities"][0]["x"], 12.35);
  EXPECT_EQ(parsed["entities"][0]["angle"], 45);
  EXPECT_EQ(parsed["entities"][0]["name"], "Águia");
  // The cells were derived from x 160 and z 0.
  EXPECT_EQ(parsed["entities"][1]["uniqueId"], "road_1_0");
  EXPECT_FALSE(parsed["entities"][0].contains("spawnX"));
  // Pins the layout as well as the content: one tile per line, indented by four spaces.
  EXPECT_NE(doc.find("\n  \"tiles\": [\n    2,\n    2,"), std::string::npos);

  WorldMap copy(clock, rng);
  ASSERT_TRUE(copy.fromJSON(doc));
  EXPECT_EQ(copy.tiles(), world.tiles());
  ASSERT_EQ(copy.entities().size(), 2u);
  const Entity& e = *copy.entities()[0];
  EXPECT_EQ(e.id, 77);
  EXPECT_EQ(e.type, "military-helicopter");
  // The tolerance covers the rounding to two decimals in the document.
  EXPECT_NEAR(e.x, 12.3456, 0.01);
  EXPECT_NEAR(e.z, -7.891, 0.01);
  EXPECT_EQ(e.angle, 45);
  EXPECT_EQ(e.scale, 1.5);
  EXPECT_EQ(copy.plots().at(0).name, "Lote \"A\"");
  EXPECT_EQ(e.category, "vehicle");  // inferred on load
  // From here the document is stable: loading and writing again changes nothing.
  WorldMap again(clock, rng);
  // The comparison starts from copy and not from world, since the first write has already rounded
  // positions and angles and trimmed the name.
  ASSERT_TRUE(again.fromJSON(copy.toJSON()));
  EXPECT_EQ(again.toJSON(), copy.toJSON());
}

// The plots of a document, parsed; field order does not matter, JSON kinds (number or text) do.
nlohmann::json plotsOf(const std::string& doc) {
  return nlohmann::json::parse(doc).at("plots");
}

TEST_F(WorldDocumentTest, PlotsRoundTripWholeWithUnknownFieldsAndNumericIds) {
  // Three shapes of plot: one with the optional fields set and two unknown ones, one without
  // optional fields, and one whose ownerId is an explicit null.
  const nlohmann::json plots = nlohmann::json::parse(R"([
    {"id": 12, "name": "Lote 12", "price": 31500.5, "x": -480, "z": 96.25, "width": 128,
     "depth": 64, "type": "house", "accessMode": "friends", "allowedPlayers": [3, "b7"],
     "ownerId": 7, "ownerUid": "uid-Zx9", "ownerName": "Zé", "allowedBuilders": ["ana", 42],
     "isSandbox": true, "customFurniture": [{"type": "sofa", "x": 1.5}],
     "customTiles": [{"tileType": 2}], "customWalls": [],
     "doorbell": {"chime": "ding", "at": [1, 2]}, "rating": 4.5},
    {"id": "plot_2", "name": "Lote Residencial 2", "price": 25000, "x": 0, "z": 0, "width": 96,
     "depth": 96, "type": "empty", "accessMode": "private", "allowedPlayers": [],
     "customFurniture": [], "customTiles": [], "customWalls": []},
    {"id": "plot_3", "name": "Lote 3", "price": 25000, "x": 0, "z": 0, "width": 96, "depth": 96,
     "type": "empty", "accessMode": "public", "allowedPlayers": [], "ownerId": null,
     "ownerUid": "u3", "customFurniture": [], "customTiles": [], "customWalls": []}
  ])");
  ASSERT_TRUE(world.fromJSON(R"({"width":2,"height":2,"plots":)" + plots.dump() + "}"));
  ASSERT_EQ(world.plots().size(), 3u);
  const Plot& owned = world.plots()[0];
  // An IdValue compares by its text, so 12 equals "12" here; isNumber on the next line checks that
  // the JSON kind was remembered.
  EXPECT_EQ(owned.id, "12");
  EXPECT_TRUE(owned.id.isNumber);
  ASSERT_TRUE(owned.ownerId);
  EXPECT_EQ(*owned.ownerId, "7");
  EXPECT_EQ(owned.ownerUid, "uid-Zx9");
  EXPECT_EQ(owned.ownerName, "Zé");
  ASSERT_TRUE(owned.allowedBuilders);
  EXPECT_EQ(owned.allowedBuilders->at(1), "42");
  EXPECT_EQ(owned.isSandbox, true);
  EXPECT_TRUE(world.canPlayerAccessPlot("12", "3"));  // a numeric friend id matches its text
  EXPECT_FALSE(world.canPlayerAccessPlot("12", "4"));
  EXPECT_FALSE(world.plots()[1].ownerId);
  EXPECT_FALSE(world.plots()[2].ownerId);  // null: no owner

  const std::string doc = world.toJSON();
  const nlohmann::json written = plotsOf(doc);
  ASSERT_EQ(written.size(), 3u);
  // Compares the whole plot, so a field lost, added or changed in kind shows up, the null ownerId
  // of the third plot included.
  for (size_t i = 0; i < 3; ++i) EXPECT_EQ(written[i], plots[i]) << i;
  EXPECT_TRUE(written[0]["id"].is_number());
  EXPECT_TRUE(written[0]["ownerId"].is_number());
  EXPECT_FALSE(written[1].contains("ownerId"));  // missing stays missing, not null
  // Loading what was written and writing again gives the same bytes.
  WorldMap copy(clock, rng);
  ASSERT_TRUE(copy.fromJSON(doc));
  EXPECT_EQ(copy.toJSON(), doc);
}

TEST_F(WorldDocumentTest, ASetPlotFieldWinsOverTheRawValueItReplaces) {
  // Neither value fits its typed member: null is no id and "yes" is no boolean. Both are therefore
  // kept raw.
  ASSERT_TRUE(world.fromJSON(R"({"plots":[{"id":"p","ownerId":null,"isSandbox":"yes"}]})"));
  // The copy takes the raw null for ownerId along, so the second plot holds both a typed and a raw
  // value for that key.
  Plot plot = world.plots()[0];
  plot.id = "q";
  plot.ownerId = IdValue::number(9);
  world.addPlot(plot);
  const nlohmann::json written = plotsOf(world.toJSON());
  EXPECT_TRUE(written[0]["ownerId"].is_null());
  EXPECT_EQ(written[0]["isSandbox"], "yes");
  EXPECT_EQ(written[1]["ownerId"], 9);
  EXPECT_EQ(written[1]["isSandbox"], "yes");
  // Checked on the text because a parser folds a repeated key into one and would hide it. The plot
  // "q" is the last one, so the rest of the document holds no other ownerId.
  const std::string line = world.toJSON().substr(world.toJSON().find("\"q\""));
  EXPECT_EQ(line.find("\"ownerId\""), line.rfind("\"ownerId\""));  // written once
}

// Names come from players: whatever they type must be written so that it loads back the same.
TEST_F(WorldDocumentTest, AwkwardTextsSurviveAWriteAndARead) {
  std::string controls;
  // The characters 1 to 31, which JSON forbids unescaped within a string; the zero character has a
  // text of its own below.
  for (char c = 1; c < 0x20; ++c) controls += c;
  const std::string texts[] = {
      "back\\slash",
      "ends with a backslash\\",
      "\\\"",
      "\"quoted\"",
      "\\n is not a line break",
      "line\nbreak\r\ttab",
      controls,
      std::string("nul\0inside", 10),
      "\x7f del",
      "Águia 🚗 \u2028 ☀️",
      "</script>",
  };
  test::LogCapture quiet;  // the crate has no model
  for (const std::string& t : texts) {
    SCOPED_TRACE(nlohmann::json(t).dump());
    WorldMap w(clock, rng);
    // The brackets shield the text from the trimming of entity names, so the comparison is exact.
    w.addEntity("cyber-crate", 0, 0, 0, 1, 1, [&](Entity& e) { e.name = "[" + t + "]"; });
    // The text is also used as the key of an extra field, because keys need escaping just as
    // values do.
    w.addPlot(Plot{.id = t, .name = t, .allowedPlayers = {t}, .ownerName = t, .extra = {{t, "1"}}});
    const std::string doc = w.toJSON();
    WorldMap copy(clock, rng);
    ASSERT_TRUE(copy.fromJSON(doc));
    EXPECT_EQ(copy.entities().at(0)->name, "[" + t + "]");
    const Plot& p = copy.plots().at(0);
    EXPECT_EQ(p.id, t);
    EXPECT_EQ(p.name, t);
    EXPECT_EQ(p.allowedPlayers.at(0), t);
    EXPECT_EQ(p.ownerName, t);
    ASSERT_EQ(p.extra.size(), 1u);
    EXPECT_EQ(p.extra[0].first, t);
    EXPECT_EQ(nlohmann::json::parse(doc)["plots"][0]["name"], t);  // a second reader agrees
  }
}

TEST_F(WorldDocumentTest, BadDocumentsLeaveTheWorldUntouched) {
  // Gives the world a size, a tile and an entity that differ from the defaults, so that a reset
  // would be noticed as well as a partial load.
  ASSERT_TRUE(world.fromJSON(R"({"width":4,"height":4,"tiles":[5],"entities":[{"id":9}]})"));
  // Starts after the good load, so the messages counted below belong to the refused documents.
  test::LogCapture log;
  // The first fails to parse, the second is no object, and the rest fail on a size: negative,
  // fractional, far too large, or one past its limit.
  const char* bad[] = {
      "{not json",
      "[1,2,3]",
      R"({"width":100000000,"height":100000000})",
      R"({"width":-4})",
      R"({"width":4.5})",
      R"({"tileSize":99999})",
      R"({"width":8193})",
      R"({"height":8193})",
      R"({"tileSize":1025})",
  };
  for (const char* doc : bad) EXPECT_FALSE(world.fromJSON(doc)) << doc;
  const std::vector<std::string> errors = log.texts(log::Level::Error);
  // One error per document: a refusal must be logged, and not twice.
  EXPECT_EQ(errors.size(), std::size(bad));
  // rfind with position 0 tests whether the message begins with this text.
  EXPECT_EQ(errors[0].rfind("Failed to parse world map JSON:", 0), 0u);
  EXPECT_EQ(world.width(), 4);
  EXPECT_EQ(world.getTile(0, 0), WATER);
  EXPECT_EQ(world.entities().size(), 1u);
}

TEST_F(WorldDocumentTest, GridAndTileSizesUpToTheLimitsLoad) {
  // Tests one side at a time at its limit; with the other side at 1 the grid has 8192 cells
  // instead of 67 million.
  ASSERT_TRUE(world.fromJSON(R"({"width":8192,"height":1,"tileSize":1024})"));
  EXPECT_EQ(world.width(), 8192);
  EXPECT_EQ(world.tileSize(), 1024);
  EXPECT_EQ(world.tiles().size(), 8192u);
  ASSERT_TRUE(world.fromJSON(R"({"width":1,"height":8192})"));
  EXPECT_EQ(world.height(), 8192);
}

TEST_F(WorldDocumentTest, ScaleZeroOrMissingReadsAsOne) {
  // The text "big" stands for a scale of the wrong kind, which reads as missing.
  ASSERT_TRUE(world.fromJSON(R"({"entities":[
    {"id":1,"type":"military-helicopter","scale":0},
    {"id":2,"type":"military-helicopter"},
    {"id":3,"type":"military-helicopter","scale":2.5},
    {"id":4,"type":"military-helicopter","scale":"big"}
  ]})"));
  const auto& es = world.entities();
  const double scales[] = {1.0, 1.0, 2.5, 1.0};
  for (size_t i = 0; i < 4; ++i) {
    EXPECT_EQ(es[i]->scale, scales[i]) << i;
    // The radius must follow the repaired scale: 9.0 for the three that fall back to 1, and 9.0 *
    // 2.5 = 22.5 for the third.
    EXPECT_DOUBLE_EQ(es[i]->radius, 9.0 * scales[i]) << i;  // 60 px x 0.15 at scale 1
  }
}

TEST_F(WorldDocumentTest, RoadsNeverCollideWhateverTheDocumentOrModelSays) {
  auto slab = std::make_shared<models::StackData>();
  slab->width = slab->height = 160;
  // The model itself asks for a radius and for collision, so both the document and the model speak
  // against the rule under test.
  world.registerModel("road-straight", slab, {.radius = 40.0, .collision = true});
  // The first entity is a road by its type, the second by its flag alone, and the third is no road
  // and serves as the counterpart.
  ASSERT_TRUE(world.fromJSON(R"({"entities":[
    {"id":1,"type":"road-straight","x":0,"z":0,"hasCollision":true,"radius":40},
    {"id":2,"type":"military-helicopter","x":320,"z":0,"isRoad":true,"hasCollision":true},
    {"id":3,"type":"military-helicopter","x":640,"z":0,"hasCollision":true}
  ]})"));
  const auto& es = world.entities();
  for (size_t i = 0; i < 2; ++i) {
    EXPECT_TRUE(es[i]->isRoad) << i;
    EXPECT_FALSE(es[i]->hasCollision) << i;
    EXPECT_EQ(es[i]->radius, 0) << i;
  }
  // The same model and the same stored flag as the second entity, so the difference comes from
  // isRoad alone.
  EXPECT_TRUE(es[2]->hasCollision);
  EXPECT_EQ(es[2]->radius, 9.0);
}

}  // namespace
}  // namespace tw::world
