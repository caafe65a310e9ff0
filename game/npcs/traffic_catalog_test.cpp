/*
 * Checks the traffic list's totals, the weighted pick, the size and speed fallbacks, and the
 * choice of drivers. Scripted random numbers from FakeRng make each pick predictable, so the
 * expected names follow from the order and weights of the list. Changing a weight or moving a row
 * can therefore break these cases.
 */
#include "game/npcs/traffic_catalog.h"

#include <gtest/gtest.h>

#include <set>

#include "common/rng.h"

namespace tw::npcs {
namespace {

TEST(TrafficCatalog, FortyTwoTypesWeighing136) {
  EXPECT_EQ(trafficCatalog().size(), 42u);
  EXPECT_EQ(trafficCatalogTotalWeight(), 136);
  std::set<std::string_view> types;
  for (const auto& t : trafficCatalog()) types.insert(t.type);
  // A set drops duplicates, so an equal count proves the names unique, which findTrafficType needs
  // to reach every row.
  EXPECT_EQ(types.size(), 42u);
}

TEST(TrafficCatalog, WeightedPickWalksTheList) {
  struct Case {
    double roll;  // the uniform draw in [0, 1)
    std::string_view want;
  };
  // Dividing by 136 lets each case state its position on the weight scale. At 135.99 the first 41
  // types use up 135, leaving 0.99 for the last type's weight of 1.
  const Case cases[] = {
      {0.0, "cyber-car"},
      {11.99 / 136, "cyber-car"},
      {12.5 / 136, "classic-sedan"},  // past the first 12
      {26.5 / 136, "taxi"},           // 12 + 14
      {135.99 / 136, "construction-telehandler"},
  };
  for (const Case& c : cases) {
    FakeRng rng({c.roll});
    EXPECT_EQ(pickTrafficType(rng), c.want) << c.roll;
  }
  // Only the allowed types take part; their weights make the whole.
  const auto policeOnly = [](std::string_view t) { return isPoliceTrafficType(t); };
  // The police weights total 9. The middle roll is 4.5, less 4 is 0.5, less 3 is negative, so the
  // second type wins; the high roll is 8.91 and passes 7.
  FakeRng low({0.0}), mid({4.5 / 9}), high({0.99});
  EXPECT_EQ(pickTrafficType(low, policeOnly), "police-car");  // weights 4, 3, 2
  EXPECT_EQ(pickTrafficType(mid, policeOnly), "police-cruiser");
  EXPECT_EQ(pickTrafficType(high, policeOnly), "police-transport-van");
  FakeRng none({0.5});
  EXPECT_EQ(pickTrafficType(none, [](std::string_view) { return false; }), "");
}

TEST(TrafficCatalog, SizesAndSpeeds) {
  // Own sizes where the list gives them, the vehicle catalogue's otherwise.
  EXPECT_DOUBLE_EQ(trafficDimensions("armored-truck").length, 82);
  EXPECT_DOUBLE_EQ(trafficDimensions("armored-truck").halfWidth, 17);
  EXPECT_DOUBLE_EQ(trafficDimensions("go-kart").length, 34);
  EXPECT_DOUBLE_EQ(trafficDimensions("classic-sedan").length, 64);
  EXPECT_DOUBLE_EQ(trafficDimensions("bus").length, 80);
  EXPECT_DOUBLE_EQ(trafficMaxSpeed("police-cruiser"), 76);
  EXPECT_DOUBLE_EQ(trafficMaxSpeed("motorcycle"), 55);  // not in the list
}

TEST(TrafficCatalog, Drivers) {
  FakeRng first({0.0}), last({0.99});
  EXPECT_EQ(pickDriverNpcModel("taxi", first), "npc-taxi-driver");
  EXPECT_EQ(pickDriverNpcModel("bus", first), "npc-business-man");
  // A draw of 0.99 over three models lands on the last.
  EXPECT_EQ(pickDriverNpcModel("bus", last), "npc-old-man");
  EXPECT_EQ(pickDriverNpcModel("retro-tank", first), "police-officer");
  EXPECT_EQ(pickDriverNpcModel("construction-road-roller", first), "construction-worker");
  EXPECT_EQ(pickDriverNpcModel("hatchback", first), "npc-business-man");  // no list of its own
  EXPECT_TRUE(hasOwnSiren("ambulance"));
  EXPECT_FALSE(hasOwnSiren("taxi"));
}

}  // namespace
}  // namespace tw::npcs
