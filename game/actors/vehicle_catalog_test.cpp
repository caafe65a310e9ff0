/*
 * Checks the catalogue against expected values written out as literals, so a changed row in the
 * table must be changed here too when it is one of those sampled. Most tests loop over a local
 * case table and name the current type with SCOPED_TRACE, so a failure shows which case broke. The
 * lookups run without a world, on names and built-in numbers alone, except in the capacity test,
 * which registers models in a WorldMap to see them take precedence.
 */
#include "game/actors/vehicle_catalog.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "common/clock.h"
#include "common/rng.h"
#include "game/world/world_map.h"

namespace tw::actors {
namespace {

TEST(VehicleCatalog, EveryDrivableTypeHasItsOwnRow) {
  // Pins the size of the list, so adding or removing a drivable type also means updating this
  // number.
  EXPECT_EQ(std::size(DRIVABLE_VEHICLES), 57u);
  // A drivable type without a row would still work, but quietly on fallback numbers, so the row
  // itself is checked.
  for (auto type : DRIVABLE_VEHICLES) EXPECT_TRUE(hasCatalogueRow(type)) << type;
  // Recognised as a boat and given the speed boat's numbers, yet it has no row: the fallback must
  // not count as one.
  EXPECT_FALSE(hasCatalogueRow("river-boat"));
}

// Includes near misses: "police-cruiser" shares a word with the cabin cruiser and "pier-boat-dock"
// contains "boat", yet both must come out as cars. Classes may overlap, as for amphibious-tank,
// which is amphibious and a tank, or the motorcycles, which are also cars.
TEST(VehicleCatalog, ClassTests) {
  struct Case {
    std::string_view type;
    // The cases fill these by position and all are bool, so swapping two names here would still
    // compile and check the wrong class.
    bool heli, plane, aircraft, roadster, boat, amphibious, tank, twoWheeler, leaning, car;
  };
  const Case cases[] = {
      {"helicopter", true, false, true, false, false, false, false, false, false, false},
      {"military-helicopter", true, false, true, false, false, false, false, false, false, false},
      {"military-cargo-plane", false, true, true, false, false, false, false, false, false, false},
      {"cyber-roadster-spacex", false, false, false, true, false, false, false, false, false,
       false},
      {"speed-boat", false, false, false, false, true, false, false, false, false, false},
      {"cabin-cruiser", false, false, false, false, true, false, false, false, false, false},
      {"river-boat", false, false, false, false, true, false, false, false, false, false},
      {"jetski-red", false, false, false, false, true, false, false, false, false, false},
      {"police-cruiser", false, false, false, false, false, false, false, false, false, true},
      {"cruiser-police", false, false, false, false, false, false, false, false, false, true},
      {"pier-boat-dock", false, false, false, false, false, false, false, false, false, true},
      {"amphibious-tank", false, false, false, false, false, true, true, false, false, false},
      {"retro-tank", false, false, false, false, false, false, true, false, false, false},
      {"refrigerated-truck", false, false, false, false, false, false, false, false, false, true},
      {"motorcycle", false, false, false, false, false, false, false, true, true, true},
      {"chopper-motorcycle", false, false, false, false, false, false, false, true, true, true},
      {"sport-bike-1000cc", false, false, false, false, false, false, false, true, true, true},
      {"electric-scooter", false, false, false, false, false, false, false, true, false, true},
      {"quad-bike", false, false, false, false, false, false, false, false, false, true},
      {"cyber-car", false, false, false, false, false, false, false, false, false, true},
  };
  // No world is passed, so the boat, amphibious and tank tests have to decide without a registered
  // model.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.type);
    EXPECT_EQ(isHelicopterType(c.type), c.heli);
    EXPECT_EQ(isAeroplaneType(c.type), c.plane);
    EXPECT_EQ(isAircraftType(c.type), c.aircraft);
    EXPECT_EQ(isFlyingRoadsterType(c.type), c.roadster);
    EXPECT_EQ(isBoatType(c.type), c.boat);
    EXPECT_EQ(isAmphibiousType(c.type), c.amphibious);
    EXPECT_EQ(isTankType(c.type), c.tank);
    EXPECT_EQ(isTwoWheelerType(c.type), c.twoWheeler);
    EXPECT_EQ(isLeaningMotorbikeType(c.type), c.leaning);
    EXPECT_EQ(isCarType(c.type), c.car);
  }
}

// Exact comparison of doubles works here because the values are copied from equal literals or
// halved, which adds no rounding. The river-boat case crosses several fallbacks at once: its
// driving row comes from the boat class, its footprint from the word in its name, and its seats
// and height from defaults that equal the speed boat's.
TEST(VehicleCatalog, NumbersOfTheTable) {
  struct Case {
    std::string_view type;
    DrivingSpec spec;
    int seats, passengers;
    double length, width, radius;
    int height;
  };
  const Case cases[] = {
      {"cyber-car", {150, 130, 160, 0.94, 150, 8.0}, 4, 3, 42, 20, 10, 20},
      {"police-car", {270, 300, 320, 0.958, 195, 8.0}, 4, 3, 64, 28, 14, 24},
      {"bus", {105, 80, 140, 0.93, 100, 14.0}, 10, 9, 80, 30, 14, 36},
      {"motorcycle", {175, 190, 200, 0.94, 220, 4.5}, 1, 0, 26, 14, 7, 18},
      {"motorhome-van", {138, 125, 160, 0.935, 125, 9.5}, 5, 4, 70, 30, 15, 28},
      {"cabin-cruiser", {165, 100, 75, 0.975, 90, 16.0}, 8, 7, 78, 32, 16, 26},
      {"construction-motor-grader", {105, 95, 155, 0.93, 125, 14.0}, 1, 0, 96, 32, 16, 30},
      {"military-cargo-plane", {260, 85, 95, 0.992, 65, 36.0}, 12, 11, 42, 20, 10, 20},
      // The explicit choices for the types that had no complete specification.
      {"rally-car", {195, 205, 190, 0.948, 170, 7.5}, 2, 1, 46, 24, 10, 20},
      {"speed-boat", {195, 135, 110, 0.97, 120, 12.0}, 4, 3, 58, 28, 13, 20},
      // Any other boat: the speed boat's numbers and footprint.
      {"river-boat", {195, 135, 110, 0.97, 120, 12.0}, 4, 3, 58, 28, 13, 20},
      // Any other type.
      {"hover-sofa", {150, 130, 160, 0.94, 150, 8.0}, 4, 3, 42, 20, 10, 20},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.type);
    EXPECT_EQ(getDrivingSpec(c.type), c.spec);
    const models::Capacity cap = getVehicleCapacity(c.type);
    EXPECT_EQ(cap.total, c.seats);
    EXPECT_EQ(cap.maxPassengers, c.passengers);
    const VehicleDimensions d = getVehicleDimensions(c.type);
    EXPECT_EQ(d.length, c.length);
    EXPECT_EQ(d.width, c.width);
    // The halves are computed by the lookup, while the radius below is a table value of its own:
    // the rally-car is 24 wide with radius 10.
    EXPECT_EQ(d.halfLength, c.length / 2);
    EXPECT_EQ(d.halfWidth, c.width / 2);
    EXPECT_EQ(d.radius, c.radius);
    EXPECT_EQ(getVehicleHeightLayers(c.type), c.height);
  }
}

TEST(VehicleCatalog, RegisteredModelCapacityWinsOverTheTable) {
  FakeClock clock;
  FakeRng rng{{0.5}};
  world::WorldMap map(clock, rng);
  auto stack = std::make_shared<models::StackData>();
  stack->width = 4;
  stack->height = 4;
  models::ModelMetadata meta;
  meta.category = "vehicle";
  // One seat fewer than the table's 5 for this type, so the result shows which source was used.
  meta.capacity = models::Capacity{4, 3, std::nullopt};
  map.registerModel("motorhome-van", stack, meta);
  // A total of 0 exercises the lower limit of one seat.
  meta.capacity = models::Capacity{0, 0, std::nullopt};
  map.registerModel("toy-car", stack, meta);

  EXPECT_EQ(getVehicleCapacity("motorhome-van", &map).total, 4);
  EXPECT_EQ(getVehicleCapacity("motorhome-van").total, 5);  // the built-in value
  EXPECT_EQ(getVehicleCapacity("toy-car", &map).total, 1);  // at least the driver's seat
  EXPECT_EQ(getVehicleCapacity("bus", &map).total, 10);     // no model: the table
}

// The expected values are base plus step times stage: tuning-van at stage 2 gives 165 + 20 * 2 =
// 205 and 175 + 35 * 2 = 245. Stage 9 must equal stage 3, so tuning-classic stops at 190 + 26 * 3
// = 268.
TEST(VehicleCatalog, EngineStagesRaiseTopSpeedAndAcceleration) {
  struct Case {
    std::string_view type;
    int stage;
    double maxSpeed, accel;
  };
  const Case cases[] = {
      {"tuning-sedan", 0, 185, 165},   {"tuning-sedan", 3, 257, 261},   {"tuning-van", 2, 205, 245},
      {"tuning-classic", 1, 216, 218}, {"tuning-classic", 9, 268, 294},  // clamped to stage 3
      {"cyber-car", 3, 150, 130},                                        // no stages
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.type) + " stage " + std::to_string(c.stage));
    const DrivingSpec spec = getDrivingSpec(c.type, c.stage);
    EXPECT_EQ(spec.maxSpeed, c.maxSpeed);
    EXPECT_EQ(spec.accel, c.accel);
  }
}

// Expected offsets follow from half the length minus half the width: the bus gives 40 - 15 = 25
// for the outer disks and 0.33 * 25 = 8.25 for the inner ones. The 70 and 46 px cases sit right on
// the limits, where the lower disk count applies.
TEST(VehicleCatalog, CollisionDisksFollowTheLength) {
  struct Case {
    std::string_view type;
    std::vector<double> offsets;  // along the facing
    double radius;
  };
  const Case cases[] = {
      {"construction-motor-grader", {32, 10.56, -10.56, -32}, 16},  // 96 long
      {"bus", {25, 8.25, -8.25, -25}, 15},                          // 80 long
      {"motorhome-van", {20, 0, -20}, 15},                          // exactly 70: three
      {"speed-boat", {15, 0, -15}, 14},                             // 58 long
      {"hatchback", {11, -11}, 12},                                 // exactly 46: two
      {"motorcycle", {6, -6}, 7},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.type);
    // Facing north (90°): forward is (0, -1).
    const DiskChain chain = getVehicleCollisionDisks(100, 200, 90, c.type);
    // Fatal on purpose: the loop below indexes offsets by the chain's count, so a mismatch must
    // end the test first.
    ASSERT_EQ(chain.count, static_cast<int>(c.offsets.size()));
    for (int i = 0; i < chain.count; ++i) {
      // Facing north, the disks differ only in y. The tolerance is needed because the cosine of 90
      // degrees is not exactly 0 in floating point.
      EXPECT_NEAR(chain.disks[i].x, 100, 1e-9);
      EXPECT_NEAR(chain.disks[i].y, 200 - c.offsets[i], 1e-9);
      EXPECT_EQ(chain.disks[i].radius, c.radius);
    }
  }
  // A traffic vehicle's own footprint replaces the table's.
  const DiskChain own =
      getVehicleCollisionDisks(0, 0, 0, "armored-truck", VehicleDimensions{82, 34, 41, 17, 17});
  // By the table this type is 42 px long and would get two disks; the 82 px passed in gives four,
  // the first at 41 - 17 = 24.
  ASSERT_EQ(own.count, 4);
  EXPECT_NEAR(own.disks[0].x, 24, 1e-9);
  // A body shorter than it is wide keeps both disks on its centre.
  const DiskChain stub =
      getVehicleCollisionDisks(5, 5, 0, "x", VehicleDimensions{10, 20, 5, 10, 10});
  // Half the length minus the radius is 5 - 10 = -5, which is clamped to 0.
  EXPECT_EQ(stub.disks[0].x, 5);
  EXPECT_EQ(stub.disks[1].x, 5);
}

// Covers both sides of each limit: 0.2 and 0.25 px/s around the standstill threshold, 156 and 157
// around the cyber-car's cap, and altitudes 3 and 3.5 for the plane. At exactly 3 the ground
// formula still holds, 130 * 1.05 = 136.5, which rounds up to 137.
TEST(VehicleCatalog, SpeedometerKmh) {
  struct Case {
    std::string_view type;
    double speed, maxSpeed, altitude;
    int kmh;
  };
  const Case cases[] = {
      {"cyber-car", 0.2, 0, 0, 0},
      {"cyber-car", 0.25, 0, 0, 0},  // round(0.3125)
      {"cyber-car", 100, 0, 0, 125},
      {"cyber-car", -100, 0, 0, 125},
      {"cyber-car", 156, 0, 0, 195},
      {"cyber-car", 157, 0, 0, 195},  // capped
      {"bus", 200, 0, 0, 88},
      {"bus", 100, 0, 0, 82},
      {"police-cruiser", 310, 0, 0, 290},
      {"hover-sofa", 100, 0, 0, 105},
      {"helicopter", 1000, 0, 0, 1200},            // no cap
      {"military-cargo-plane", 0.24, 260, 10, 0},  // at rest in the air: 0, not 180
      {"military-cargo-plane", 0.25, 260, 10, 180},
      {"military-cargo-plane", 130, 260, 3, 137},
      {"military-cargo-plane", 130, 260, 3.5, 245},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.type) + " at " + std::to_string(c.speed));
    EXPECT_EQ(getRealisticKmh(c.type, c.speed, c.maxSpeed, c.altitude), c.kmh);
  }
}

}  // namespace
}  // namespace tw::actors
