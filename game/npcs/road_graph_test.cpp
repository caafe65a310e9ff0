#include "game/npcs/road_graph.h"

#include <gtest/gtest.h>

#include <cmath>

#include "common/rng.h"

namespace tw::npcs {
namespace {

TEST(RoadGraph, PortsKeepRightOnEverySide) {
  // The cell centred at (160, -320): in and out points 80 px out and 34 px to either side.
  struct Case {
    Port side;
    PortPoint in, out;
  };
  const Case cases[] = {
      {Port::N, {126, -400, 270}, {194, -400, 90}},
      {Port::S, {194, -240, 90}, {126, -240, 270}},
      {Port::E, {240, -354, 180}, {240, -286, 0}},
      {Port::W, {80, -286, 0}, {80, -354, 180}},
  };
  const auto ports = getCellPorts(160, -320);
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(portName(c.side)));
    const CellPort& p = ports[static_cast<size_t>(c.side)];
    EXPECT_DOUBLE_EQ(p.in.x, c.in.x);
    EXPECT_DOUBLE_EQ(p.in.y, c.in.y);
    EXPECT_DOUBLE_EQ(p.in.heading, c.in.heading);
    EXPECT_DOUBLE_EQ(p.out.x, c.out.x);
    EXPECT_DOUBLE_EQ(p.out.y, c.out.y);
    EXPECT_DOUBLE_EQ(p.out.heading, c.out.heading);
    // Driving on through the side: the next cell's in point is this cell's out point.
    const auto [dx, dy] = portStep(c.side);
    const CellPort next =
        getCellPort(160 + dx * kRoadSize, -320 + dy * kRoadSize, getOppositePort(c.side));
    EXPECT_DOUBLE_EQ(next.in.x, p.out.x);
    EXPECT_DOUBLE_EQ(next.in.y, p.out.y);
    EXPECT_DOUBLE_EQ(next.in.heading, p.out.heading);
  }
}

TEST(RoadGraph, ManeuverFromEntryAndExitSide) {
  struct Case {
    Port from, to;
    Maneuver m;
  };
  const Case cases[] = {
      // Northbound (in through S): east is a right turn, west a left turn.
      {Port::S, Port::E, Maneuver::RightTurn},
      {Port::S, Port::W, Maneuver::LeftTurn},
      {Port::S, Port::N, Maneuver::Straight},
      {Port::S, Port::S, Maneuver::UTurn},
      // Southbound (in through N): west is right, east is left.
      {Port::N, Port::W, Maneuver::RightTurn},
      {Port::N, Port::E, Maneuver::LeftTurn},
      {Port::E, Port::N, Maneuver::RightTurn},
      {Port::E, Port::S, Maneuver::LeftTurn},
      {Port::E, Port::W, Maneuver::Straight},
      {Port::W, Port::S, Maneuver::RightTurn},
      {Port::W, Port::N, Maneuver::LeftTurn},
      {Port::W, Port::W, Maneuver::UTurn},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(getManeuverType(c.from, c.to), c.m)
        << portName(c.from) << " -> " << portName(c.to) << " gave "
        << maneuverName(getManeuverType(c.from, c.to));
  }
}

// The cubic of a turn, computed here from its definition.
RoutePoint bezier(RoutePoint p0, RoutePoint p1, RoutePoint p2, RoutePoint p3, double t) {
  const double u = 1 - t;
  return {u * u * u * p0.x + 3 * u * u * t * p1.x + 3 * u * t * t * p2.x + t * t * t * p3.x,
          u * u * u * p0.y + 3 * u * u * t * p1.y + 3 * u * t * t * p2.y + t * t * t * p3.y};
}

TEST(RoadGraph, TurnRoutesFollowTheirCurveWithTheirOwnArm) {
  struct Case {
    Port from, to;
    double arm;
  };
  const Case cases[] = {
      {Port::S, Port::E, 38},  // northbound turning east: right, short arms
      {Port::S, Port::W, 56},  // northbound turning west: left, long arms
      {Port::E, Port::S, 56},
      {Port::W, Port::S, 38},
  };
  const double cx = 320, cy = 160;
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(portName(c.from)) + "->" + std::string(portName(c.to)));
    const PortPoint in = getCellPort(cx, cy, c.from).in;
    const PortPoint out = getCellPort(cx, cy, c.to).out;
    const double ai = in.heading * 3.14159265358979323846 / 180;
    const double ao = out.heading * 3.14159265358979323846 / 180;
    const RoutePoint p0{in.x, in.y}, p3{out.x, out.y};
    const RoutePoint p1{in.x + std::cos(ai) * c.arm, in.y - std::sin(ai) * c.arm};
    const RoutePoint p2{out.x - std::cos(ao) * c.arm, out.y + std::sin(ao) * c.arm};
    const auto route = generateRouteWaypoints(c.from, c.to, cx, cy);
    ASSERT_EQ(route.size(), 11u);
    for (int i = 0; i <= 10; ++i) {
      const RoutePoint want = bezier(p0, p1, p2, p3, i / 10.0);
      EXPECT_NEAR(route[static_cast<size_t>(i)].x, want.x, 0.051) << "point " << i;
      EXPECT_NEAR(route[static_cast<size_t>(i)].y, want.y, 0.051) << "point " << i;
      // Rounded to a tenth of a pixel.
      EXPECT_NEAR(route[static_cast<size_t>(i)].x * 10,
                  std::round(route[static_cast<size_t>(i)].x * 10), 1e-6);
    }
  }
}

TEST(RoadGraph, StraightAndUTurnRoutes) {
  const auto straight = generateRouteWaypoints(Port::W, Port::E, 0, 0);
  ASSERT_EQ(straight.size(), 5u);
  for (size_t i = 0; i < 5; ++i) {
    EXPECT_DOUBLE_EQ(straight[i].x, -80 + 40.0 * static_cast<double>(i));
    EXPECT_DOUBLE_EQ(straight[i].y, 34);
  }
  const auto uturn = generateRouteWaypoints(Port::N, Port::N, 0, 0);
  ASSERT_EQ(uturn.size(), 3u);
  EXPECT_DOUBLE_EQ(uturn[0].x, -34);
  EXPECT_DOUBLE_EQ(uturn[0].y, -80);
  EXPECT_DOUBLE_EQ(uturn[1].x, 0);
  EXPECT_DOUBLE_EQ(uturn[1].y, -20);
  EXPECT_DOUBLE_EQ(uturn[2].x, 34);
  EXPECT_DOUBLE_EQ(uturn[2].y, -80);
}

TEST(RoadGraph, NodesJunctionsAndNeighbours) {
  // A T: a row through (0, 0) and a stub south of it.
  const RoadGraph g({{-1, 0}, {0, 0}, {1, 0}, {0, 1}});
  ASSERT_EQ(g.size(), 4u);
  const RoadNode* centre = g.find(0, 0);
  ASSERT_NE(centre, nullptr);
  // Tested in the order N, S, E, W.
  EXPECT_EQ(centre->connected, (std::vector<Port>{Port::S, Port::E, Port::W}));
  EXPECT_TRUE(g.isIntersection(0, 0));
  EXPECT_FALSE(g.isIntersection(1, 0));
  EXPECT_FALSE(g.hasRoad(0, -1));
  EXPECT_EQ(g.getNextConnectedCell(0, 0, Port::S), (RoadGraph::CellRef{0, 1}));
  EXPECT_FALSE(g.getNextConnectedCell(0, 0, Port::N).has_value());
  EXPECT_FALSE(g.getNextConnectedCell(5, 5, Port::N).has_value());
}

TEST(RoadGraph, ExitChoice) {
  // A crossroads at (0, 0) and a dead end at (0, -1)'s north... (0, -1) has only its south side.
  const RoadGraph g({{0, 0}, {0, -1}, {0, 1}, {1, 0}, {-1, 0}});
  struct Case {
    std::vector<double> rolls;
    Port from, want;
  };
  const Case cases[] = {
      {{0.64}, Port::S, Port::N},        // straight on below 0.65
      {{0.65, 0.0}, Port::S, Port::E},   // else one of the others, in the node's order
      {{0.65, 0.99}, Port::S, Port::W},  //
      {{0.1}, Port::E, Port::W},
  };
  for (const Case& c : cases) {
    FakeRng rng(c.rolls);
    EXPECT_EQ(g.chooseNextExitPort(0, 0, c.from, rng), c.want) << c.rolls[0];
  }
  // A dead end leads back out the way it came in.
  FakeRng rng({0.3});
  EXPECT_EQ(g.chooseNextExitPort(0, -1, Port::S, rng), Port::S);
  // A corner cannot go straight: the one other side.
  const RoadGraph corner({{0, 0}, {1, 0}, {0, 1}});
  FakeRng any({0.1});
  EXPECT_EQ(corner.chooseNextExitPort(0, 0, Port::E, any), Port::S);
}

}  // namespace
}  // namespace tw::npcs
