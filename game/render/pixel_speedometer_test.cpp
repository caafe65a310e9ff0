/*
 * Checks the gauge at two levels. The first tests feed tables of values to the free functions for
 * gear, digits and fuel, mostly at the points where a result changes. The fixture tests then seat
 * a real PlayerController in vehicles and call update() with made-up times, since the gauge takes
 * its clock as a parameter and needs no waiting. They read the result through the getters and the
 * returned redraw flag and don't compare pixels.
 */
#include "game/render/pixel_speedometer.h"

#include <gtest/gtest.h>

#include "game/actors/player_controller.h"
#include "game/actors/test_world.h"

namespace tw::render {
namespace {

// Each row sits on a boundary of the table or just short of it.
TEST(GaugeGear, TableOfGearsAndEngineSpeed) {
  struct Case {
    double kmh, raw;
    char gear;
    double ratio;
  };
  // The expected ratios are written as fractions so the offset of each gear can be read off: at 32
  // km/h second gear has 32 - 26 = 6 of 38. A raw speed of -0.8 is still P, because reverse needs
  // less than that, and the rows with ratio 1 go past the cap.
  const Case cases[] = {
      {10, -0.81, 'R', 0.81 / 45}, {0, -90, 'R', 1},
      {0.99, -0.8, 'P', 0.08},     {1, 5, '1', 1.0 / 32},
      {31.9, 50, '1', 31.9 / 32},  {32, 50, '2', 6.0 / 38},
      {63.9, 50, '2', 37.9 / 38},  {64, 50, '3', 9.0 / 43},
      {97.9, 50, '3', 42.9 / 43},  {98, 50, '4', 13.0 / 49},
      {133.9, 50, '4', 48.9 / 49}, {134, 50, '5', 16.0 / 50},
      {150, 50, '5', 32.0 / 50},   {167.9, 50, '5', 49.9 / 50},
      {168, 50, '6', 23.0 / 55},   {230, 50, '6', 1},
  };
  for (const Case& c : cases) {
    const GearReading g = gearFor(c.kmh, c.raw);
    EXPECT_EQ(g.gear, c.gear) << c.kmh << " raw " << c.raw;
    EXPECT_NEAR(g.ratio, c.ratio, 1e-12) << c.kmh << " raw " << c.raw;
  }
}

TEST(GaugeReadout, SevenSegmentMap) {
  // Segments a..g as letters.
  auto segs = [](char ch) {
    std::string out;
    for (int i = 0; i < 7; ++i) {
      // The shift binds tighter than the &, so this tests bit i, and the letters come out in order
      // from a to g.
      if (sevenSegmentMask(ch) >> i & 1) out += static_cast<char>('a' + i);
    }
    return out;
  };
  const std::pair<char, std::string> cases[] = {
      {'0', "abcdef"}, {'1', "bc"},     {'2', "abdeg"}, {'3', "abcdg"},   {'4', "bcfg"},
      {'5', "acdfg"},  {'6', "acdefg"}, {'7', "abc"},   {'8', "abcdefg"}, {'9', "abcdfg"},
      {'-', "g"},      {' ', ""},       {'x', ""},
  };
  for (const auto& [ch, want] : cases) EXPECT_EQ(segs(ch), want) << "'" << ch << "'";
}

TEST(GaugeReadout, ValueCappedAndPaddedWithBlanks) {
  // 1000 and -5 lie outside the range and show the clamp at both ends.
  const std::pair<int, std::string> cases[] = {
      {0, "  0"}, {7, "  7"}, {42, " 42"}, {230, "230"}, {999, "999"}, {1000, "999"}, {-5, "  0"},
  };
  for (const auto& [kmh, want] : cases) {
    const std::array<char, 3> d = readoutDigits(kmh);
    EXPECT_EQ(std::string(d.begin(), d.end()), want) << kmh;
  }
}

TEST(GaugeFuel, StatusByPriorityAndBlinkPhase) {
  struct Case {
    double fuel;
    bool refuelling, limp;
    double nowMs;
    FuelStatus want;
  };
  // The times sit on phase changes: with a 300 ms phase, 599 is still dark and 600 is lit again.
  // The row with 18 % at 450 ms would be dark if it counted as low, so it also proves that the
  // threshold itself is not low.
  const Case cases[] = {
      {5, true, true, 0, {FuelState::Filling, "+FILL", true}},  // refuelling beats everything
      {5, true, false, 250, {FuelState::Filling, "+FILL", false}},
      {50, false, true, 0, {FuelState::Empty, "EMPTY", true}},  // limp mode beats a full tank
      {0, false, false, 300, {FuelState::Empty, "EMPTY", false}},
      {0, false, false, 599, {FuelState::Empty, "EMPTY", false}},
      {0, false, false, 600, {FuelState::Empty, "EMPTY", true}},
      {17.9, false, false, 0, {FuelState::Low, "LOW", true}},
      {17.9, false, false, 450, {FuelState::Low, "LOW", false}},
      {18, false, false, 450, {FuelState::Level, "18%", true}},
      {99.6, false, false, 0, {FuelState::Level, "100%", true}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(fuelStatus(c.fuel, c.refuelling, c.limp, c.nowMs), c.want)
        << c.fuel << " " << c.refuelling << c.limp << " @" << c.nowMs;
  }
}

class GaugeTest : public ::testing::Test, public actors::testing::TestWorld {
 protected:
  // Declared before the gauge and built from members of TestWorld, a base class, which are
  // therefore constructed before it.
  actors::PlayerController player{world, clock, rng};
  PixelSpeedometer gauge;
};

TEST_F(GaugeTest, ShownByVehicleAndModeByAircraft) {
  struct Case {
    const char* type;  // nullptr = on foot
    bool visible;
    GaugeMode mode;
  };
  const Case cases[] = {
      {nullptr, false, GaugeMode::Car},
      {"horse-drawn-carriage", false, GaugeMode::Car},
      {"tuning-sedan", true, GaugeMode::Car},
      {"helicopter", true, GaugeMode::Aircraft},
      {"military-cargo-plane", true, GaugeMode::Aircraft},
  };
  double now = 0;
  for (const Case& c : cases) {
    // The rows share one player, so each starts by leaving the vehicle of the row before. The row
    // on foot relies on this call alone.
    player.restoreCharacterPhysics();
    if (c.type) player.takeDriverSeat(c.type, std::nullopt);
    gauge.update(player, now += 100);
    EXPECT_EQ(gauge.visible(), c.visible) << (c.type ? c.type : "on foot");
    // A hidden gauge returns from update() before it sets the mode, so the mode is compared for
    // visible rows alone.
    if (c.visible) {
      EXPECT_EQ(gauge.mode(), c.mode) << c.type;
    }
  }
}

TEST_F(GaugeTest, ShownSpeedFollowsTheDisplaySpeedAndRedrawsEvery33Ms) {
  player.takeDriverSeat("bus", std::nullopt);
  player.speed = 200;  // a bus at 200 px/s shows 88 km/h
  EXPECT_TRUE(gauge.update(player, 0));
  EXPECT_EQ(gauge.shownKmh(), 0);  // no time has passed yet
  // 20 ms is too early for a redraw, but the eased speed has already moved, as the next check
  // shows.
  EXPECT_FALSE(gauge.update(player, 20));
  EXPECT_NEAR(gauge.shownKmh(), 88 * 14 * 0.02, 1e-9);
  // Exactly 33.3 ms after the first redraw is enough, because the gauge waits while the gap is
  // smaller than that. The call at 20 ms drew nothing and didn't restart the wait.
  EXPECT_TRUE(gauge.update(player, 33.3));
  // Steps of 100 ms give a factor of 1.4, capped at 1, so the shown speed settles on its target
  // without overshooting.
  for (double t = 100; t < 3000; t += 100) gauge.update(player, t);
  EXPECT_NEAR(gauge.shownKmh(), 88, 1e-9);
}

}  // namespace
}  // namespace tw::render
