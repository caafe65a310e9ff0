// Walk-in buildings: roofs start right above the wall limit, doors leave their headroom, and the
// shared fixture table and the models agree on where the counters, cells, desks and pumps are.
#include "game/models/buildings.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <stdexcept>
#include <string>
#include <vector>

#include "game/models/building_fixtures.h"

namespace tw::models::building {
namespace {

namespace fx = fixtures;

struct Built {
  std::shared_ptr<const WalkInPlan> plan;
  std::shared_ptr<const StackData> stack;
  bool withRoof;
};

// Every registered variant of every plan, generated once.
const std::vector<Built>& allBuilt() {
  static const std::vector<Built> built = [] {
    std::vector<Built> out;
    for (const auto& plan : walkInPlans()) {
      out.push_back({plan, paintWalkIn(*plan, plan->id, !plan->bareBase), !plan->bareBase});
      if (plan->roofVariant)
        out.push_back({plan, paintWalkIn(*plan, plan->id + "-roof", true), true});
      if (plan->interiorVariant) {
        out.push_back({plan, paintWalkIn(*plan, plan->id + "-interior", false), false});
      }
    }
    return out;
  }();
  return built;
}

const Built& roofed(std::string_view id) {
  for (const Built& b : allBuilt()) {
    if (b.plan->id == id && b.withRoof) return b;
  }
  throw std::out_of_range(std::string(id));
}

// A model probe in the building's frame.
struct Probe {
  const WalkInPlan& plan;
  const StackData& s;
  bool solid(int x, int z, int layer) const {
    const int mx = plan.width / 2 + x, my = plan.height / 2 + z;
    if (layer < 0 || layer >= s.layerCount()) return false;
    return s.slices[layer].alphaAt(mx, my) > 45;
  }
  bool solidBetween(int x, int z, int l0, int l1) const {
    for (int l = l0; l <= l1; ++l) {
      if (solid(x, z, l)) return true;
    }
    return false;
  }
  // Whether some pixel within `r` of (x, z) is solid in layers l0..l1.
  bool solidNear(double x, double z, double r, int l0, int l1) const {
    for (int dz = -static_cast<int>(r); dz <= r; ++dz) {
      for (int dx = -static_cast<int>(r); dx <= r; ++dx) {
        if (dx * dx + dz * dz > r * r) continue;
        if (solidBetween(static_cast<int>(x) + dx, static_cast<int>(z) + dz, l0, l1)) return true;
      }
    }
    return false;
  }
  // Share of the rectangle's pixels free of anything in layers l0..l1.
  double freeShare(const fx::Rect& r, int l0, int l1) const {
    int n = 0, free = 0;
    for (int z = static_cast<int>(r.z0); z <= r.z1; ++z) {
      for (int x = static_cast<int>(r.x0); x <= r.x1; ++x) {
        ++n;
        free += solidBetween(x, z, l0, l1) ? 0 : 1;
      }
    }
    return n ? static_cast<double>(free) / n : 0;
  }
};

double coverage(const WalkInPlan& p, const StackData& s, int layer) {
  int n = 0, covered = 0;
  const int t = p.wallThickness;
  for (int z = p.z0 + t; z <= p.z1 - t; ++z) {
    for (int x = p.x0 + t; x <= p.x1 - t; ++x) {
      ++n;
      covered += s.slices[layer].alphaAt(p.width / 2 + x, p.height / 2 + z) > 0 ? 1 : 0;
    }
  }
  return static_cast<double>(covered) / n;
}

TEST(BuildingsTest, RoofsStartRightAboveTheWallLimit) {
  ASSERT_FALSE(allBuilt().empty());
  for (const Built& b : allBuilt()) {
    const WalkInPlan& p = *b.plan;
    const StackData& s = *b.stack;
    SCOPED_TRACE(s.id);
    ASSERT_EQ(s.roofStartLayer, p.wallLimit + 1);
    EXPECT_EQ(s.width, p.width);
    EXPECT_EQ(s.height, p.height);
    EXPECT_EQ(s.category, "building");
    // The walls reach the wall limit and the rooms below it lie open to the sky...
    EXPECT_LT(coverage(p, s, p.wallLimit), 0.25);
    for (int l = p.floorTop + 1; l <= p.wallLimit; ++l) {
      ASSERT_TRUE(s.slices[l].alphaAt(p.width / 2 + p.x0, p.height / 2) > 45 ||
                  s.slices[l].alphaAt(p.width / 2 + p.x1, p.height / 2) > 45)
          << "layer " << l;
    }
    if (!b.withRoof) {
      EXPECT_EQ(s.layerCount(), p.wallLimit + 1);
      continue;
    }
    // ...and the roof closes them from its first layer.
    EXPECT_GT(s.layerCount(), p.wallLimit + 1);
    EXPECT_GT(coverage(p, s, p.wallLimit + 1), 0.95);
    if (p.storeys > 1) {
      ASSERT_EQ(s.floors.size(), static_cast<size_t>(p.storeys));
      EXPECT_EQ(s.floors[0].ceilingLayer, 44);
      EXPECT_EQ(s.floors[1].startLayer, 45);
      EXPECT_EQ(s.floors.back().ceilingLayer, p.wallLimit);
      for (int k = 1; k < p.storeys; ++k) {
        SCOPED_TRACE("storey " + std::to_string(k));
        // Each storey starts right above the one below, on a slab covering it from its first
        // layer to its top, and is open above the slab.
        EXPECT_EQ(s.floors[k].startLayer, s.floors[k - 1].ceilingLayer + 1);
        EXPECT_GT(coverage(p, s, s.floors[k].startLayer), 0.8);
        EXPECT_GT(coverage(p, s, p.slabTop(k)), 0.8);
        EXPECT_LT(coverage(p, s, p.slabTop(k) + 2), 0.25);
      }
    } else {
      EXPECT_TRUE(s.floors.empty());
    }
  }
}

// The wall limits and storey ceilings the renderer's walk-in rules are written for.
TEST(BuildingsTest, WallLimitsAndStoreysAreTheStatedOnes) {
  const struct {
    const char* id;
    std::vector<int> ceilings;  // the last wall layer of each storey
  } cases[] = {
      {"police-station-hq", {44}},
      {"dudu-hall-palace", {44, 90}},
      {"clothing-store", {44}},
      {"iron-lead-gunshop", {44}},
      {"gas-station", {44}},
      {"fire-station", {44}},
      {"tidewell-customs-garage", {44}},
      {"modern-house", {31}},
      {"furnished-house", {37}},
      {"suburban-luxury-house", {44, 88}},
      {"central-hospital", {44, 90, 136}},
      {"diamond-palace-casino", {44}},
      {"dudu-supermarket-emporium", {44}},
      {"corporate-tech-office", {44}},
      {"cyber-house", {44, 88}},
      {"tuscan-villa-estate", {44, 88}},
      {"miami-art-deco-villa", {44}},
      {"barn", {44}},
      {"central-train-station", {44}},
      {"recycling-center", {48}},
      {"airport-hangar", {66}},
      {"military-barracks-cabin", {44}},
      {"military-vehicle-hangar-depot", {44}},
      {"tennis-arena", {44}},
      {"library", {44}},
      {"courthouse", {44}},
      {"grand-church", {44}},
      {"boutique-inn-lodge", {44}},
      {"olympic-fitness-gym-center", {44}},
      {"music-recording-studio-hq", {44}},
      {"executive-law-wealth-hq", {44}},
      {"botanical-flower-boutique", {44}},
      {"botanical-conservatory-octagon", {44}},
      {"cyber-market", {44}},
      {"retro-diner-drive-thru", {44}},
      {"dudu-museum-observatory", {44}},
      {"underground-fight-club", {44}},
      {"music-festival-mega-stage", {44}},
      // homes and estates
      {"l-mansion", {54}},
      {"abandoned-l-house", {44}},
      {"grand-suburban-estate", {44, 88}},
      {"brutalist-mansion", {44}},
      {"country-estate", {44}},
      {"contemporary-l-mansion-patio", {44}},
      {"walled-backyard-family-estate", {44}},
      {"tropical-u-courtyard-villa", {44}},
      {"industrial-soho-loft", {44}},
      {"neo-tokyo-zen-villa", {44}},
      {"neo-tudor-royal-manor", {44, 88}},
      {"alpine-nordic-luxury-chalet", {44}},
      {"santorini-cycladic-villa", {44}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.id);
    const Built& b = roofed(c.id);
    EXPECT_EQ(b.stack->roofStartLayer, c.ceilings.back() + 1);
    ASSERT_EQ(b.plan->storeys, static_cast<int>(c.ceilings.size()));
    for (size_t k = 0; k < c.ceilings.size(); ++k) {
      EXPECT_EQ(b.plan->storeyCeiling(static_cast<int>(k)), c.ceilings[k]);
      if (c.ceilings.size() > 1) {
        EXPECT_EQ(b.stack->floors[k].ceilingLayer, c.ceilings[k]);
      }
    }
  }
}

TEST(BuildingsTest, DoorsLeaveThirtyLayersOfHeadroomThroughTheWall) {
  int doors = 0;
  for (const Built& b : allBuilt()) {
    const WalkInPlan& p = *b.plan;
    const StackData& s = *b.stack;
    SCOPED_TRACE(s.id);
    for (const Door& d : p.doors) {
      const DoorOpening o = doorOpening(p, d);
      EXPECT_GE(o.l1 - o.l0 + 1, 30);
      for (int l = o.l0; l < o.l0 + 30; ++l) {
        for (int y = o.my0; y <= o.my1; ++y) {
          for (int x = o.mx0; x <= o.mx1; ++x) {
            ASSERT_LE(s.slices[l].alphaAt(x, y), 45) << x << ", " << y << " layer " << l;
          }
        }
      }
      // The floor runs through the doorway, and the wall stands on both sides of it.
      const bool ns = d.side == Side::North || d.side == Side::South;
      const int cx = (o.mx0 + o.mx1) / 2, cy = (o.my0 + o.my1) / 2;
      EXPECT_GT(s.slices[p.floorTop].alphaAt(cx, cy), 45);
      const int mid = o.l0 + 15;
      EXPECT_GT(s.slices[mid].alphaAt(ns ? o.mx0 - 3 : cx, ns ? cy : o.my0 - 3), 45);
      EXPECT_GT(s.slices[mid].alphaAt(ns ? o.mx1 + 3 : cx, ns ? cy : o.my1 + 3), 45);
      ++doors;
    }
  }
  EXPECT_GE(doors, static_cast<int>(allBuilt().size()));
}

// The gate line of each cell is open across the whole cell band (the station's gates close it),
// walls close the band on both sides, and the cell itself is a room a player stands in.
TEST(BuildingsTest, PoliceCellsAndDesksStandWhereTheFixtureTableSays) {
  const Built& b = roofed("police-station-hq");
  const Probe at{*b.plan, *b.stack};
  const int f = b.plan->storeyFloor(0);
  for (const fx::Cell& c : fx::kPoliceCells) {
    SCOPED_TRACE(c.number);
    EXPECT_NEAR((c.band.z0 + c.band.z1) / 2, c.gateZ, 1.0);
    const int gate = static_cast<int>(fx::kCellGateX);
    for (int z = static_cast<int>(c.band.z0) + 1; z < c.band.z1; ++z) {
      EXPECT_FALSE(at.solidBetween(gate - 3, z, f, f + 30)) << "doorway at z " << z;
      EXPECT_FALSE(at.solidBetween(gate - 20, z, f + 8, f + 30)) << "cell at z " << z;
    }
    for (int x = gate - 40; x <= gate; ++x) {
      EXPECT_TRUE(at.solid(x, static_cast<int>(c.band.z0) - 1, f + 10)) << "north wall x " << x;
      EXPECT_TRUE(at.solid(x, static_cast<int>(c.band.z1) + 1, f + 10)) << "south wall x " << x;
    }
  }
  for (const fx::Point& desk :
       {fx::kPoliceReception, fx::kPoliceDispatch, fx::kPoliceRecruitment}) {
    SCOPED_TRACE(desk.x);
    EXPECT_TRUE(at.solidNear(desk.x, desk.z, 8, f, f + 16));
    EXPECT_TRUE(fx::kPoliceMainHall.holds(desk.x, desk.z));
  }
}

TEST(BuildingsTest, ShopCountersStandWhereTheFixtureTableSays) {
  {
    const Built& b = roofed("clothing-store");
    const Probe at{*b.plan, *b.stack};
    const int f = b.plan->storeyFloor(0);
    const auto& c = fx::kClothingCounter;
    EXPECT_TRUE(at.solidNear(c.x, c.z, 8, f + 6, f + 12));
    // A customer stands in front of it, well within the counter's reach.
    EXPECT_FALSE(at.solidBetween(static_cast<int>(c.x), static_cast<int>(c.z) + 6, f, f + 24));
  }
  {
    const Built& b = roofed("iron-lead-gunshop");
    const Probe at{*b.plan, *b.stack};
    const int f = b.plan->storeyFloor(0);
    // Both zones are floor the player stands on...
    EXPECT_GT(at.freeShare(fx::kGunCounterZone, f, f + 24), 0.97);
    EXPECT_GT(at.freeShare(fx::kGunFiringLine, f, f + 24), 0.97);
    // ...with the counter along the shop zone's north edge and the shooting bench along the
    // firing line's east edge.
    const auto& zone = fx::kGunCounterZone;
    for (int x = static_cast<int>(zone.x0); x <= zone.x1; ++x) {
      EXPECT_TRUE(at.solid(x, static_cast<int>(zone.z0) - 3, f + 8)) << "counter x " << x;
    }
    const auto& line = fx::kGunFiringLine;
    for (int z = static_cast<int>(line.z0); z <= line.z1; ++z) {
      EXPECT_TRUE(at.solid(static_cast<int>(line.x1) + 2, z, f + 6)) << "bench z " << z;
    }
  }
}

// Cars reach the pumps: the lanes hold nothing but the islands up to a truck's height.
TEST(BuildingsTest, PumpLanesAreOpenBesideTheIslands) {
  const Built& b = roofed("gas-station");
  const Probe at{*b.plan, *b.stack};
  const auto onIsland = [](int x, int z) {
    for (const auto& i : fx::kPumpIslands) {
      if (i.holds(x, z)) return true;
    }
    return false;
  };
  const auto& lanes = fx::kPumpLanes;
  int open = 0;
  for (int z = std::max<int>(lanes.z0, -b.plan->height / 2);
       z < std::min<int>(lanes.z1, b.plan->height / 2); ++z) {
    for (int x = std::max<int>(lanes.x0, -b.plan->width / 2); x <= lanes.x1; ++x) {
      if (onIsland(x, z)) continue;
      ASSERT_FALSE(at.solidBetween(x, z, 0, 40)) << x << ", " << z;
      ++open;
    }
  }
  EXPECT_GT(open, 8000);
  for (const auto& island : fx::kPumpIslands) {
    const double x = (island.x0 + island.x1) / 2, z = (island.z0 + island.z1) / 2;
    EXPECT_TRUE(lanes.holds(x, z));
    EXPECT_TRUE(at.solidNear(x, z, 12, 10, 16));  // the pumps
    EXPECT_TRUE(at.solid(static_cast<int>(x), static_cast<int>(z), b.plan->roofStartLayer()))
        << "the canopy covers the island";
  }
}

TEST(BuildingsTest, CityHallZonesHoldTheirFurniture) {
  const Built& b = roofed("dudu-hall-palace");
  const Probe at{*b.plan, *b.stack};
  const int f = b.plan->storeyFloor(0), up = b.plan->storeyFloor(1);
  EXPECT_EQ(up, 49);
  const auto centre = [](const fx::Rect& r) {
    return std::pair{(r.x0 + r.x1) / 2, (r.z0 + r.z1) / 2};
  };
  for (const fx::Rect& zone : {fx::kHallCandidacyDesk, fx::kHallBallotUrn}) {
    const auto [x, z] = centre(zone);
    EXPECT_TRUE(at.solidNear(x, z, 28, f + 6, f + 12));
    EXPECT_GT(at.freeShare(zone, f, f + 24), 0.75);
    EXPECT_TRUE(at.solid(static_cast<int>(x), static_cast<int>(z), f - 1)) << "ground floor";
  }
  const auto [ox, oz] = centre(fx::kHallMayorOffice);
  EXPECT_TRUE(at.solid(static_cast<int>(ox), static_cast<int>(oz), up - 1)) << "upstairs";
  EXPECT_TRUE(at.solidNear(ox, oz, 20, up + 8, up + 12));
  EXPECT_GE(up - 3, fx::kHallUpperElevation - 3);
}

// The casino's prompt covers the main hall and the entrance: the walls stand on the hall's edge,
// the door opens into the entrance, and the way from the street to the door is clear.
TEST(BuildingsTest, CasinoHallAndEntranceMatchTheFixtureTable) {
  const Built& b = roofed("diamond-palace-casino");
  const WalkInPlan& p = *b.plan;
  const Probe at{p, *b.stack};
  const auto& hall = fx::kCasinoHall;
  const auto& entrance = fx::kCasinoEntrance;
  EXPECT_NEAR(p.x0, hall.x0, 2);
  EXPECT_NEAR(p.x1, hall.x1, 2);
  EXPECT_NEAR(p.z0, hall.z0, 2);
  EXPECT_NEAR(p.z1, hall.z1, 2);
  const int f = p.storeyFloor(0);
  // The walls close the hall at mid height on all four sides, except at the door.
  EXPECT_TRUE(at.solid(p.x0, 0, f + 15));
  EXPECT_TRUE(at.solid(p.x1, 0, f + 15));
  EXPECT_TRUE(at.solid(0, p.z0, f + 15));
  EXPECT_TRUE(at.solid(-30, p.z1, f + 15));
  ASSERT_EQ(p.doors.size(), 1u);
  const Door& d = p.doors[0];
  EXPECT_EQ(d.side, Side::South);
  EXPECT_GE(d.at - d.width / 2, entrance.x0);
  EXPECT_LE(d.at + d.width / 2, entrance.x1);
  // Walking from the far edge of the entrance through the door into the hall.
  for (int z = p.z1 - 10; z <= entrance.z1; ++z) {
    for (int x = -12; x <= 12; x += 4) {
      ASSERT_FALSE(at.solidBetween(x, z, f + 1, f + 30)) << x << ", " << z;
    }
  }
  // Furniture fills the hall: slots, tables and the bar stand inside it.
  EXPECT_LT(at.freeShare({hall.x0 + 5, hall.x1 - 5, hall.z0 + 5, hall.z1 - 5}, f + 1, f + 12), 0.9);
}

// The L-mansion keeps two levels inside one storey's walls: the renderer cuts its ground floor at
// layer 27 and draws the slab at 28-32 under the upper rooms, so the slab must be there, closed
// but for the stairwell, with open rooms below and above it.
TEST(BuildingsTest, LMansionSlabLiesBetweenItsTwoLevels) {
  const Built& b = roofed("l-mansion");
  const WalkInPlan& p = *b.plan;
  const StackData& s = *b.stack;
  EXPECT_EQ(s.roofStartLayer, 55);
  EXPECT_EQ(p.floorTop, 1);
  for (int l : {28, 30, 32}) EXPECT_GT(coverage(p, s, l), 0.85) << "layer " << l;
  for (int l : {20, 27, 35, 40}) EXPECT_LT(coverage(p, s, l), 0.3) << "layer " << l;
  // The stairwell: steps whose tops reach into the slab's layers with a clear head above them.
  const Probe at{p, s};
  int open = 0;
  for (int z = p.z0 + 3; z <= p.z1 - 3; ++z) {
    for (int x = p.x0 + 3; x <= p.x1 - 3; ++x) {
      int top = -1;
      for (int l = 31; l >= 2 && top < 0; --l) top = at.solid(x, z, l) ? l : -1;
      if (top >= 25 && !at.solidBetween(x, z, top + 1, top + 20)) ++open;
    }
  }
  EXPECT_GT(open, 0);
}

// A player who died stands up in front of the hospital: that spot is clear, next to the door.
TEST(BuildingsTest, HospitalRespawnSpotIsClearInFrontOfTheDoor) {
  const Built& b = roofed("central-hospital");
  const WalkInPlan& p = *b.plan;
  const Probe at{p, *b.stack};
  const auto& spot = fx::kHospitalRespawn;
  EXPECT_FALSE(at.solidNear(spot.x, spot.z, 6, 1, 30));
  EXPECT_GT(spot.z, p.z1);
  const bool nearDoor = std::any_of(p.doors.begin(), p.doors.end(), [&](const Door& d) {
    return d.side == Side::South && std::abs(d.at - spot.x) <= 40;
  });
  EXPECT_TRUE(nearDoor);
  // The helipad is on the roof: its disc covers the roof's middle above the top storey.
  const int pad = p.roofStartLayer() + 2;
  EXPECT_TRUE(at.solid(-10, -12, pad));
  EXPECT_FALSE(at.solid(-10, -12, pad + 1));
}

// A small two-storey fixture whose slab is four layers thick, like the city hall's.
std::shared_ptr<WalkInPlan> stairFixture(int storeys) {
  auto p = shell("stair-fixture", "Escada", 60, 40, 2, roofed("police-station-hq").plan->colours);
  p->storeys = storeys;
  p->upperSlabTop = 48;
  p->wallLimit = storeys == 2 ? 94 : 44;
  p->windows = false;
  p->doors = {};
  p->furnish = [](Painter& q) { q.stair(-20, -3, 3, WOOD); };
  return p;
}

// Every step keeps its tread, the last one is flush with the upper floor, nothing of the stair
// stands above that floor, and the slab is open above the steps below it.
TEST(BuildingsTest, StairsClimbIntoTheSlabAndNoFurther) {
  const auto plan = stairFixture(2);
  const auto stack = paintWalkIn(*plan, plan->id, false);
  const Probe at{*plan, *stack};
  const int floor = plan->storeyFloor(0), slabBase = plan->slabBase(1), slabTop = plan->slabTop(1);
  ASSERT_EQ(slabTop - slabBase, 3);
  int steps = 0;
  for (int i = 0;; ++i) {
    const int x = -20 + 3 * i + 1, want = std::min(floor - 1 + 3 * (i + 1), slabTop);
    SCOPED_TRACE("step " + std::to_string(i));
    int top = -1;
    for (int l = slabTop + 20; l >= floor && top < 0; --l) top = at.solid(x, 0, l) ? l : -1;
    EXPECT_EQ(top, want);
    EXPECT_TRUE(at.solidBetween(x, 0, floor, want));
    ++steps;
    if (want == slabTop) break;
    // Headroom over the step through the slab.
    EXPECT_FALSE(at.solidBetween(x, 0, std::max(want + 1, slabBase), slabTop));
  }
  EXPECT_EQ(steps, (slabTop - floor + 1 + 2) / 3);
  // The slab itself closes the floor beside the stairwell.
  EXPECT_TRUE(at.solid(0, 10, slabTop));
  // A building without a storey above has no stair to climb: nothing rises into its roof.
  const auto flat = stairFixture(1);
  const auto roofedFlat = paintWalkIn(*flat, flat->id, true);
  const Probe flatAt{*flat, *roofedFlat};
  EXPECT_FALSE(flatAt.solidBetween(-18, 0, flat->storeyFloor(0), flat->wallLimit));
}

// A detail on the roof is as tall as it is painted, not as the roof's own layers: the stack grows
// to hold it, and the walls-only variant still ends at the wall limit.
TEST(BuildingsTest, RooftopDetailsRiseAboveTheRoofsLayers) {
  auto plan = shell("tower-fixture", "Torre", 40, 40, 4, roofed("police-station-hq").plan->colours);
  plan->doors = {};
  plan->roofLayers = 5;
  plan->rooftop = [](Painter& q) {
    q.box(-2, 2, -2, 2, q.plan().roofStartLayer(), q.plan().roofStartLayer() + 30, STEEL);
  };
  const auto full = paintWalkIn(*plan, plan->id, true);
  EXPECT_EQ(full->layerCount(), plan->roofStartLayer() + 31);
  EXPECT_GT(full->slices.back().alphaAt(20, 20), 45);
  EXPECT_EQ(paintWalkIn(*plan, plan->id, false)->layerCount(), plan->wallLimit + 1);

  // The catalogue's tall details stand whole: the tip of each, in layers above the roof start.
  const struct {
    const char* id;
    int x, z, above;
  } tips[] = {
      {"central-train-station", 0, 45, 29},   // the clock tower's cap
      {"dudu-hall-palace", 0, -5, 30},        // the finial on the dome
      {"gothic-noble-mausoleum", 0, 23, 40},  // the cross over the gable
      {"grand-church", 0, 89, 79},            // the cross on the spire
      {"diamond-palace-casino", 0, -8, 33},   // the diamond's point
      {"industrial-soho-loft", 38, 18, 34},   // the water tank's roof
  };
  for (const auto& t : tips) {
    SCOPED_TRACE(t.id);
    const Built& b = roofed(t.id);
    const Probe at{*b.plan, *b.stack};
    EXPECT_TRUE(at.solid(t.x, t.z, b.plan->roofStartLayer() + t.above));
  }
  for (const Built& b : allBuilt()) {
    SCOPED_TRACE(b.stack->id);
    EXPECT_LT(b.stack->layerCount(), 200);  // nothing paints without end
    EXPECT_GE(b.stack->layerCount(), b.plan->layerCount(b.withRoof));
  }
}

bool insideOf(const ModelMetadata& meta, double x, double z) {
  const auto in = [&](const std::vector<AreaRect>& area) {
    return std::any_of(area.begin(), area.end(), [&](const AreaRect& r) { return r.holds(x, z); });
  };
  return in(meta.insideArea) || in(meta.doorApproaches);
}

// Homes of more than one rectangle tell the renderer where their rooms are, so the yard in the
// L's notch or the U's courtyard is outside.
TEST(BuildingsTest, InsideAreaFollowsThePlan) {
  const struct {
    const char* id;
    double x, z;
    bool inside;
    const char* where;
  } cases[] = {
      {"abandoned-l-house", -36, 27, true, "in the L's arm"},
      {"abandoned-l-house", 30, 30, false, "in the L's notch"},
      {"abandoned-l-house", 0, -20, true, "in the main wing"},
      {"abandoned-l-house", -20, -55, true, "on the front door's step"},
      {"abandoned-l-house", 20, -55, false, "in front of the wall beside the door"},
      {"l-mansion", 46, 33, true, "in the wing"},
      {"l-mansion", -40, 30, false, "by the pool in the notch"},
      {"contemporary-l-mansion-patio", -30, 30, false, "on the patio"},
      {"contemporary-l-mansion-patio", 50, 40, true, "in the wing's bathroom"},
      {"tropical-u-courtyard-villa", 0, 30, false, "in the courtyard"},
      {"tropical-u-courtyard-villa", -60, 30, true, "in the west wing"},
      {"tropical-u-courtyard-villa", 60, 30, true, "in the east wing"},
      {"gated-community", 0, -60, false, "in the compound's yard"},
      {"gated-community", -66, -60, true, "in a house"},
      {"gated-community", 0, 0, true, "in the clubhouse"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.id) + " " + c.where);
    const Built& b = roofed(c.id);
    EXPECT_EQ(insideOf(buildingMeta(*b.plan), c.x, c.z), c.inside);
  }
  // The rooms of the area are under the roof (a hole or two aside); a plan of one rectangle
  // keeps the whole footprint.
  for (const Built& b : allBuilt()) {
    if (!b.withRoof) continue;
    SCOPED_TRACE(b.stack->id);
    const ModelMetadata meta = buildingMeta(*b.plan);
    if (b.plan->wings.empty()) {
      EXPECT_TRUE(meta.insideArea.empty());
      continue;
    }
    int n = 0, covered = 0;
    for (const AreaRect& r : meta.insideArea) {
      for (int z = static_cast<int>(r.z0); z <= r.z1; ++z) {
        for (int x = static_cast<int>(r.x0); x <= r.x1; ++x) {
          ++n;
          for (int l = b.plan->roofStartLayer(); l < b.stack->layerCount(); ++l) {
            if (b.stack->slices[l].alphaAt(b.plan->width / 2 + x, b.plan->height / 2 + z) > 0) {
              ++covered;
              break;
            }
          }
        }
      }
    }
    EXPECT_GT(static_cast<double>(covered) / n, 0.97);
  }
}

}  // namespace
}  // namespace tw::models::building
