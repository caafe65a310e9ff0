/*
 * Loads the packed world document into a fresh WorldMap and compares the result with the same JSON
 * parsed directly, so a lost, added or wrongly flagged entity shows up as a mismatch in the
 * counts.
 */
#include "game/world/shipped_world.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <nlohmann/json.hpp>

#include "common/asset_table.h"
#include "common/clock.h"
#include "common/rng.h"
#include "game/world/world_map.h"

namespace tw::world {
namespace {

TEST(ShippedWorldTest, LoadsThePackedCityWhole) {
  FakeClock clock{0};
  SeededRng rng{1};
  WorldMap world(clock, rng);
  // An ASSERT ends the test on a failed load, since the checks below mean nothing without a world.
  ASSERT_TRUE(loadShippedWorld(world));

  EXPECT_EQ(world.width(), 704);
  EXPECT_EQ(world.height(), 704);
  EXPECT_NE(world.getModel("police-cruiser"), nullptr);
  // Every entity of the packed document arrives, none is added, and parked vehicles stay vehicles.
  const auto document = nlohmann::json::parse(*gameAssets().readText(kShippedWorldPath));
  EXPECT_EQ(world.entities().size(), document["entities"].size());
  const auto parkedInDocument =
      std::count_if(document["entities"].begin(), document["entities"].end(),
                    [](const auto& e) { return e.value("isVehicle", false); });
  const auto parked = std::count_if(world.entities().begin(), world.entities().end(),
                                    [](const auto& e) { return e->isVehicle; });
  // This floor keeps the equality below from passing on two zero counts.
  EXPECT_GE(parked, 40);
  EXPECT_EQ(parked, parkedInDocument);
}

}  // namespace
}  // namespace tw::world
