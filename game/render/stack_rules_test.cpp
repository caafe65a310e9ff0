/*
 * Pins the drawing rules to worked values, mostly through tables whose row name or id goes into
 * the failure message. The checks are EXPECT, so one failing row does not hide the rows after it.
 * Items start as a default RenderItem with only the fields a case needs, so results also rest on
 * the defaults of the others. Limits are probed at the exact value and just past it, which fixes
 * whether each comparison is strict.
 */
#include "game/render/stack_rules.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <vector>

namespace tw::render {
namespace {

// A fine step can come from the id, the category or the drivable flag. On mobile the train, the
// taxi and the vehicle-category boulder coarsen from 5 to 10, while the drivable odd-kart keeps 5.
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

// Id parts match inside longer words, so "minibus" moves, yet the two bushes stay put although
// "bush" contains "bus". The drivable argument is false for every row, so each result rests on id,
// category and vehicle flag alone.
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

// In the sort tests rotY is the depth a key starts from, as in the bench at 100 whose key is 100.
// The category stays at its default.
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
  // The crop cell is given a deep elevation on purpose: if the sunken-item rule ran first its key
  // would drop below 10.
  RenderItem cropped = item("cell", 10);
  cropped.hasCrop = true;
  cropped.elevation = -9;
  RenderItem swimmer = item("human-character", 100);
  swimmer.isSwimming = true;
  RenderItem ball = item("soccer-ball", 50);
  ball.isBall = true;
  ball.ballElevation = 10;
  // Offsets inside the low bands keep a scaled-down depth, so items there still sort among
  // themselves: at depth 100 the flat mat adds 0.01 and the low bench 0.001. Height adds 1.8 per
  // unit in these rows, 90 for the helicopter at 50 and 18 for the ball at 10, while a helicopter
  // at 51 jumps to the top key.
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
  // Near -999997 neighbouring doubles lie about 1e-10 apart, so the tolerance of 1e-9 leaves room
  // for rounding in the sums.
  for (const auto& c : cases) {
    EXPECT_NEAR(sortKeyFor(c.item, {.upperFloorView = c.upperFloor}), c.key, 1e-9) << c.name;
  }
}

// Ties carry no further key, so a stable sort is what keeps a, c and d in list order behind b.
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

// A variant needs digits and nothing else after "-v", on a base that has variants. A bush scale
// rounds to the nearest tenth first and is then raised to the minimum, so 0.02 becomes 0 and then
// 0.1.
TEST(StaticProps, VariantsAndBushBakeScales) {
  const struct {
    const char* id;
    bool fast;
  } ids[] = {{"wild-bush", true},    {"wild-bush-v2", true},  {"grass-tuft-v7", true},
             {"wild-bush-v", false}, {"wild-bush-vx", false}, {"cyber-car-v1", false},
             {"bench", true},        {"bench-v1x", false}};
  for (const auto& c : ids) EXPECT_EQ(isStaticFastProp(c.id), c.fast) << c.id;
  const struct {
    double scale, bake;
  } scales[] = {{1.04, 1.0}, {0.96, 1.0}, {1.26, 1.3}, {1.34, 1.3}, {0.74, 0.7}, {0.02, 0.1}};
  for (const auto& c : scales) EXPECT_DOUBLE_EQ(wildBushBakeScale(c.scale), c.bake) << c.scale;
}

TEST(TiltedItems, WhichAreDrawnSliceBySlice) {
  // Hides the namespace's item() within this test, because these rules look at the category rather
  // than at a depth.
  const auto item = [](std::string type, std::string category) {
    RenderItem it;
    it.type = std::move(type);
    it.category = std::move(category);
    return it;
  };
  RenderItem swimmer = item("human-character", "character");
  swimmer.isSwimming = true;
  // Copies are taken before the tested field is set, so each pair differs only in the value being
  // probed. Negative leans such as -0.5 and -0.31 show that size counts, not sign.
  RenderItem sunk = item("sedan", "vehicle"), resting = sunk;
  sunk.elevation = -0.3, resting.elevation = -0.2;
  RenderItem towed = item("sedan", "vehicle");
  towed.isTowed = true;
  RenderItem leaning = item("sport-bike-1000cc", "vehicle"), upright = leaning;
  leaning.tiltRoll = -0.5, upright.tiltRoll = 0.4;
  RenderItem carRolled = item("sedan", "vehicle");
  carRolled.tiltRoll = 5;
  RenderItem boat = item("speedboat", "boat");
  boat.isBoat = true, boat.isRemotePlayer = true, boat.tiltForward = -0.31;
  RenderItem calmBoat = boat, idleBoat = boat;
  calmBoat.tiltForward = 0.3;
  idleBoat.isRemotePlayer = false;  // moored on the water, rocking
  RenderItem stillBoat = idleBoat;
  stillBoat.tiltForward = 0, stillBoat.tiltRoll = 0.3;
  RenderItem stunt = item("sedan", "vehicle"), smallStunt = stunt, tiltNoStunt = stunt;
  stunt.isStunt = true, stunt.tiltForward = 6.5;
  smallStunt.isStunt = true, smallStunt.tiltRoll = 6;
  tiltNoStunt.tiltForward = 20;
  RenderItem plane = item("plane", "aircraft"), levelPlane = plane;
  plane.tiltRoll = 0.06, levelPlane.tiltRoll = 0.05;
  // Rows hold references, so the items above must stay alive and unchanged until the loop has run.
  const struct {
    const char* name;
    const RenderItem& item;
    bool desktop, mobile;
  } cases[] = {
      {"swimmer", swimmer, true, true},
      {"sunk", sunk, true, true},
      {"resting at -0.2", resting, false, false},
      {"towed", towed, true, true},
      {"motorcycle rolled", leaning, true, true},
      {"motorcycle at 0.4", upright, false, false},
      {"car rolled", carRolled, false, false},
      {"player boat", boat, true, true},
      {"player boat at 0.3", calmBoat, false, false},
      {"idle boat rocking", idleBoat, true, true},
      {"idle boat at 0.3", stillBoat, false, false},
      {"stunt", stunt, true, false},
      {"stunt at 6", smallStunt, false, false},
      {"lean without a stunt", tiltNoStunt, false, false},
      {"aircraft", plane, true, false},
      {"aircraft at 0.05", levelPlane, false, false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(drawnSliceBySlice(c.item, false), c.desktop) << c.name;
    EXPECT_EQ(drawnSliceBySlice(c.item, true), c.mobile) << c.name;
  }
}

// At heading 0 forward lean moves a slice to +x and roll to +y; at 90 forward points up the screen
// (-y) and roll to +x. Only the y part is squashed by pitchScale. Doubling the zoom and halving
// the fraction cancel out, and fraction 0 gives no shift.
TEST(TiltedItems, SliceShiftAlongHeadingAndAcross) {
  // Forward 10° and roll 4°: 4.5 px along the heading and 1.4 px across it at zoom 2.5.
  const double p52 = std::sin(52 * std::numbers::pi / 180);
  const struct {
    double heading, pitchScale, zoom, fraction, x, y;
  } cases[] = {
      {0, p52, 2.5, 1, 4.5, 1.4 * p52},   {0, 1, 2.5, 1, 4.5, 1.4},
      {90, p52, 2.5, 1, 1.4, -4.5 * p52}, {90, 1, 2.5, 1, 1.4, -4.5},
      {0, 1, 5, 0.5, 4.5, 1.4},           {90, 1, 2.5, 0, 0, 0},
  };
  for (const auto& c : cases) {
    RenderItem it;
    it.screenAngle = c.heading, it.tiltForward = 10, it.tiltRoll = 4;
    const SliceShift s = tiltShift(it, c.fraction, c.zoom, c.pitchScale);
    EXPECT_NEAR(s.x, c.x, 1e-9) << c.heading << " " << c.pitchScale;
    EXPECT_NEAR(s.y, c.y, 1e-9) << c.heading << " " << c.pitchScale;
  }
}

// With 24 layers the swimmer's top slice counts (23 - 14) / (24 - 14) = 0.9, and slice 13 has
// opacity 4 × 0.08 = 0.32. The sunk item at depth 3.5 hides slice 2 and shows slice 3, whose
// height still counts from the bottom of the full stack.
TEST(TiltedItems, WhichSlicesShowAndHowHighTheyCount) {
  RenderItem swimmer, sunk, flying;
  swimmer.isSwimming = true;
  sunk.elevation = -3.5;
  flying.elevation = 120;  // a banking aircraft high up shows every slice
  constexpr int kLayers = 24;
  const struct {
    const char* name;
    const RenderItem& item;
    int slice;
    bool visible;
    double opacity, fraction;
  } cases[] = {
      {"swimmer under water", swimmer, 9, false, 0, 0},
      {"swimmer first shown", swimmer, 10, true, 0.08, 0},
      {"swimmer fading", swimmer, 13, true, 0.32, 0},
      {"swimmer solid", swimmer, 14, true, 1, 0},
      {"swimmer top", swimmer, 23, true, 1, 0.9},
      {"sunk below depth", sunk, 2, false, 0, 0},
      {"sunk above depth", sunk, 3, true, 1, 3.0 / kLayers},
      {"flying bottom", flying, 0, true, 1, 0},
      {"flying top", flying, 23, true, 1, 23.0 / kLayers},
  };
  for (const auto& c : cases) {
    const TiltedSlice look = tiltedSlice(c.item, c.slice, kLayers);
    EXPECT_EQ(look.visible, c.visible) << c.name;
    // A hidden slice is not drawn, so its opacity and fraction are left unchecked.
    if (!c.visible) continue;
    EXPECT_NEAR(look.opacity, c.opacity, 1e-9) << c.name;
    EXPECT_NEAR(look.heightFraction, c.fraction, 1e-9) << c.name;
  }
}

// Each coordinate is offset by 16384 into 15 bits, so cells from -16384 to 16383 fit. The third
// pair sits on the seam between two columns: its keys are 32767 and 32768, which would collide if
// the shift were one bit smaller.
TEST(SpatialGrid, CellKeysAreDistinctAcrossSigns) {
  EXPECT_NE(gridCellKey(0, 1), gridCellKey(1, 0));
  EXPECT_NE(gridCellKey(-1, 0), gridCellKey(0, -1));
  EXPECT_NE(gridCellKey(-16384, 16383), gridCellKey(-16383, -16384));
  EXPECT_EQ(gridCellKey(2, 3), (int64_t{16386} << 15) | 16387);
}

}  // namespace
}  // namespace tw::render
