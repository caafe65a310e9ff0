#include "game/render/occlusion.h"

#include <gtest/gtest.h>

namespace tw::render {
namespace {

// A 100 × 60 building centred on the origin, walls keyed at 0 and roof at 0.5.
struct Building {
  RenderItem wall, roof;
  Footprint footprint;
  explicit Building(double angle = 0, bool roofMask = false) {
    wall.effectiveDepth = 0;
    roof.effectiveDepth = 0.5;
    footprint = Footprint::of({0, 0}, 100, 60, angle);
    footprint.wall = &wall;
    footprint.roof = &roof;
    if (roofMask) footprint.roofCovers = [](double, double) { return true; };
  }
};

TEST(Footprint, DepthSpanOfTurnedRectangle) {
  const Footprint f = Footprint::of({10, 20}, 100, 60, 90);
  double y0, y1;
  ASSERT_TRUE(f.depthSpan(10, y0, y1));
  EXPECT_NEAR(y0, -30, 1e-9);
  EXPECT_NEAR(y1, 70, 1e-9);
  EXPECT_FALSE(f.depthSpan(41, y0, y1));
}

TEST(Occlusion, PlacementByMostSamplePoints) {
  struct Case {
    const char* name;
    OccluderProbe probe;
    double elevation;
    Placement placement;
    double key;
  };
  const Case cases[] = {
      // A car along the front wall, wholly in front of the facade.
      {"in front", {{0, 40}, 0, 20}, 0, Placement::InFront, 0.51},
      // Its centre lies nearer than the building's, but the only sample points over the
      // footprint are behind it: a long truck beside the building, rear past the back corner.
      {"rear behind the corner", {{70, 10}, 135, 60}, 0, Placement::Behind, -0.01},
      {"behind the back wall", {{0, -45}, 0, 20}, 0, Placement::Behind, -0.01},
      {"far away", {{400, 0}, 0, 20}, 0, Placement::Unchanged, 7},
      {"inside, no roof mask", {{0, 0}, 0, 10}, 0, Placement::Unchanged, 7},
  };
  for (const auto& c : cases) {
    Building b;
    double key = 7;
    EXPECT_EQ(placeAgainst(c.probe, c.elevation, 0, 0, b.footprint, key), c.placement) << c.name;
    EXPECT_NEAR(key, c.key, 1e-9) << c.name;
  }
}

TEST(Occlusion, UnderTheRoofBetweenWallsAndRoof) {
  Building gazebo(0, true);
  double key = 7;
  EXPECT_EQ(placeAgainst({{5, 5}, 0, 10}, 0, 5, 5, gazebo.footprint, key), Placement::UnderRoof);
  EXPECT_NEAR(key, 0.25, 1e-9);
  // Standing on the roof level, or in a courtyard the roof does not cover: normal sorting.
  key = 7;
  EXPECT_EQ(placeAgainst({{5, 5}, 0, 10}, 25, 5, 5, gazebo.footprint, key), Placement::Unchanged);
  Building courtyard(0, false);
  courtyard.footprint.roofCovers = [](double, double) { return false; };
  EXPECT_EQ(placeAgainst({{5, 5}, 0, 10}, 0, 5, 5, courtyard.footprint, key), Placement::Unchanged);
}

TEST(Occlusion, HalfLengthIsClamped) {
  EXPECT_EQ(occluderHalfLength(4, 1), 6);
  EXPECT_EQ(occluderHalfLength(40, 1.5), 30);
  EXPECT_EQ(occluderHalfLength(400, 1), 60);
}

}  // namespace
}  // namespace tw::render
