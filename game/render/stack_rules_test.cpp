#include "game/render/stack_rules.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

namespace tw::render {
namespace {

TEST(HeadingStep, ByIdCategoryAndProfile) {
  struct Case {
    const char* id;
    const char* category;
    bool drivable;
    bool mobile;
    int step;
  };
  const Case cases[] = {
      {"train-engine", "", false, false, 5},    {"train-engine", "", false, true, 10},
      {"boulder", "vehicle", false, true, 10},  {"boulder", "creatures", false, false, 5},
      {"odd-kart", "", true, true, 5},          {"taxi", "", false, true, 10},
      {"npc-vendor", "", false, false, 5},      {"retro-tank-green", "", false, false, 5},
      {"big-scar-sign", "", false, false, 5},  // "car" anywhere in the id
      {"oak-tree", "nature", false, false, 45}, {"fire-station", "building", false, false, 45},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(headingStepFor(c.id, c.category, c.drivable, c.mobile), c.step) << c.id;
  }
}

TEST(HeadingStep, ShadowStepAndQuantisation) {
  EXPECT_EQ(shadowStepFor(5), 15);
  EXPECT_EQ(shadowStepFor(10), 20);
  EXPECT_EQ(shadowStepFor(45), 45);
  EXPECT_EQ(quantiseHeading(357.6, 5), 0);
  EXPECT_EQ(quantiseHeading(-7.4, 5), 355);
  EXPECT_EQ(quantiseHeading(22.4, 45), 0);
  EXPECT_EQ(quantiseHeading(22.6, 45), 45);
  EXPECT_EQ(quantiseHeading(720 + 91, 10), 90);
}

TEST(DynamicEntities, MovingTypesAndIdParts) {
  struct Case {
    const char* id;
    const char* category;
    bool vehicleFlag;
    bool dynamic;
  };
  const Case cases[] = {
      {"wild-bush", "nature", false, false},
      {"bus-stop", "prop", false, true},
      {"shrub-bush", "nature", false, false},
      {"minibus", "", false, true},
      {"oak-tree", "nature", true, true},
      {"airship", "aircraft", false, true},
      {"wind-turbine", "", false, true},
      {"amphibious-tank", "", false, true},         // "tank"
      {"cyber-roadster-spacex", "", false, false},  // fine heading but parked for good
      {"carjacked-7", "", false, true},
      {"street-lamp", "prop", false, false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(isDynamicType(c.id, c.category, c.vehicleFlag, false), c.dynamic) << c.id;
  }
}

RenderItem item(const char* type, double rotY, double elevation = 0) {
  RenderItem it;
  it.type = type;
  it.rotY = rotY;
  it.elevation = elevation;
  return it;
}

TEST(SortKey, FirstRuleThatApplies) {
  struct Case {
    const char* name;
    RenderItem item;
    bool upperFloor;
    double key;
  };
  RenderItem cropped = item("cell", 10);
  cropped.hasCrop = true;
  cropped.elevation = -9;
  RenderItem swimmer = item("human-character", 100);
  swimmer.isSwimming = true;
  RenderItem ball = item("soccer-ball", 50);
  ball.isBall = true;
  ball.ballElevation = 10;
  const Case cases[] = {
      {"floor piece", item("house", -999999, 0), true, -999999},
      {"crop cell keeps its depth", cropped, false, 10},
      {"flat mat", item("vegetable-garden", 100), false, -999985 + 0.01},
      {"high helicopter", item("helicopter", -300, 51), false, 999999},
      {"low helicopter by height", item("helicopter", 10, 50), false, 10 + 90},
      {"upper floor view", item("bench", 100, 5), true, -999997.5 + 0.001},
      {"upper floor view, high item", item("bench", 100, 25), true, 100},
      {"swimmer under piers", swimmer, false, 70},
      {"deep item", item("crate", 100, -5), false, 70},
      {"ball by its height", ball, false, 68},
      {"car ignores elevation", item("taxi", 40, 30), false, 40},
  };
  for (const auto& c : cases) {
    EXPECT_NEAR(sortKeyFor(c.item, {.upperFloorView = c.upperFloor}), c.key, 1e-9) << c.name;
  }
}

TEST(SortKey, EqualKeysKeepListOrder) {
  std::vector<RenderItem> items = {item("a", 5), item("b", 1), item("c", 5), item("d", 5)};
  for (auto& it : items) it.effectiveDepth = sortKeyFor(it, {});
  std::stable_sort(items.begin(), items.end(), [](const RenderItem& l, const RenderItem& r) {
    return l.effectiveDepth < r.effectiveDepth;
  });
  std::string order;
  for (const auto& it : items) order += it.type;
  EXPECT_EQ(order, "bacd");
}

TEST(SpatialGrid, CellKeysAreDistinctAcrossSigns) {
  EXPECT_NE(gridCellKey(0, 1), gridCellKey(1, 0));
  EXPECT_NE(gridCellKey(-1, 0), gridCellKey(0, -1));
  EXPECT_NE(gridCellKey(-16384, 16383), gridCellKey(-16383, -16384));
  EXPECT_EQ(gridCellKey(2, 3), (int64_t{16386} << 15) | 16387);
}

}  // namespace
}  // namespace tw::render
