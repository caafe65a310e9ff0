/*
 * Answers every per-type question from one constant table, kRows, and a few name tests. Numbers
 * are looked up by exact name through findRow; each lookup then has its own fallback, so a type
 * without a row can draw on the speed boat's row for driving and footprint, and on class defaults
 * elsewhere. Class tests compare names or hand the world's rules a registered model, which is null
 * when no WorldMap is given. Seats are the one number a registered model can override. Nothing
 * here keeps changing state, so calls may come in any order.
 */
#include "game/actors/vehicle_catalog.h"

#include <algorithm>
#include <cmath>

#include "game/world/world_map.h"

namespace tw::actors {

namespace {

constexpr double kPi = 3.14159265358979323846;

bool has(std::string_view text, std::string_view part) {
  return text.find(part) != std::string_view::npos;
}

// Halves go up, towards positive infinity, where std::round would go away from zero: 2.5 gives 3
// and -2.5 gives -2. The callers below pass magnitudes, so the results are never negative.
double jsRound(double v) {
  return std::floor(v + 0.5);
}

// One row of the catalogue. A km/h cap below 0 means none.
struct Row {
  std::string_view type;
  DrivingSpec spec;
  int seats;
  // One less than seats in every row, the driver taking the other place. It is stored, not
  // computed, so change both together.
  int passengers;
  double length;
  double width;
  // Handed on through VehicleDimensions; the collision disks use half the width instead. The
  // spec's collisionRadius is a separate number.
  double radius;
  int height;
  double kmhFactor;
  // Applied after rounding, so the reading stops exactly at this value.
  double kmhCap;
};

// The km/h code tests for a negative cap, not for this exact value, and 0 would be a real cap that
// pins the reading at 0.
constexpr double kNoCap = -1;

// Values chosen here where no number was ever fixed for a type: the rally car turns like the
// other light sports cars (170 deg/s) with their 7.5 px radius; the speed boat (and any other
// boat) brakes at 110 px/s², coasts at 0.97 per frame, turns at 120 deg/s and collides with a
// 12 px radius, a lighter hull than the cabin cruiser.
constexpr Row kRows[] = {
    {"cyber-car", {150, 130, 160, 0.94, 150, 8.0}, 4, 3, 42, 20, 10, 20, 1.25, 195},
    {"classic-sedan", {150, 130, 160, 0.94, 150, 8.0}, 4, 3, 64, 28, 14, 24, 1.05, 155},
    {"taxi", {135, 130, 170, 0.93, 135, 8.5}, 4, 3, 42, 20, 10, 20, 1.05, 160},
    {"pickup-truck", {135, 130, 170, 0.93, 135, 8.5}, 4, 3, 68, 30, 15, 26, 1.05, 155},
    {"ambulance", {135, 130, 170, 0.93, 135, 8.5}, 4, 3, 54, 24, 12, 30, 1.05, 155},
    {"sports-convertible", {175, 155, 180, 0.945, 170, 8.0}, 4, 3, 42, 20, 10, 20, 1.05, 160},
    {"hot-rod", {192, 210, 155, 0.945, 145, 7.5}, 2, 1, 46, 24, 11, 18, 1.05, 160},
    {"rally-car", {195, 205, 190, 0.948, 170, 7.5}, 2, 1, 46, 24, 10, 20, 1.05, 160},
    {"retro-supercar", {215, 190, 195, 0.958, 175, 7.5}, 2, 1, 50, 26, 12, 16, 1.05, 160},
    {"hatchback", {182, 175, 190, 0.946, 165, 7.5}, 5, 4, 46, 24, 11, 20, 1.05, 160},
    {"minivan", {158, 145, 175, 0.942, 138, 8.5}, 7, 6, 56, 26, 13, 23, 1.05, 160},
    {"jeep", {162, 155, 175, 0.940, 145, 8.5}, 4, 3, 48, 26, 12, 22, 1.05, 160},
    {"executive-suv", {195, 170, 185, 0.952, 150, 9.5}, 5, 4, 58, 26, 14, 22, 1.05, 160},
    {"motorhome-van", {138, 125, 160, 0.935, 125, 9.5}, 5, 4, 70, 30, 15, 28, 1.05, 160},
    {"limousine", {125, 90, 140, 0.93, 100, 15.0}, 8, 7, 64, 22, 12, 20, 1.05, 155},
    {"tuning-sedan", {185, 165, 195, 0.948, 170, 8.5}, 4, 3, 64, 28, 14, 24, 1.05, 160},
    {"tuning-van", {165, 175, 180, 0.945, 145, 9.5}, 6, 5, 66, 34, 16, 24, 1.05, 160},
    {"tuning-classic", {190, 180, 185, 0.942, 160, 8.5}, 4, 3, 64, 28, 14, 24, 1.05, 160},
    {"police-car", {270, 300, 320, 0.958, 195, 8.0}, 4, 3, 64, 28, 14, 24, 1.12, 260},
    {"police-cruiser", {310, 340, 350, 0.965, 220, 8.0}, 4, 3, 64, 28, 14, 24, 1.15, 290},
    {"police-transport-van", {220, 240, 270, 0.948, 165, 10.5}, 6, 5, 72, 30, 16, 28, 1.08, 220},
    {"fire-truck", {110, 85, 140, 0.93, 105, 14.0}, 4, 3, 80, 30, 14, 38, 0.95, 110},
    {"bus", {105, 80, 140, 0.93, 100, 14.0}, 10, 9, 80, 30, 14, 36, 0.82, 88},
    {"garbage-truck", {150, 130, 160, 0.94, 150, 8.0}, 3, 2, 80, 30, 14, 20, 1.05, 160},
    {"food-truck", {110, 85, 140, 0.93, 105, 12.0}, 4, 3, 54, 24, 12, 26, 1.05, 155},
    {"street-sweeper", {95, 75, 140, 0.92, 110, 10.0}, 1, 0, 46, 22, 11, 24, 1.05, 160},
    {"armored-truck", {100, 85, 140, 0.93, 100, 14.0}, 4, 3, 42, 20, 10, 20, 1.05, 160},
    {"tow-truck", {120, 110, 150, 0.93, 120, 11.5}, 3, 2, 68, 30, 15, 26, 0.95, 110},
    {"refrigerated-truck", {100, 80, 140, 0.93, 100, 18.0}, 3, 2, 84, 32, 18, 32, 0.92, 95},
    {"logging-truck", {132, 110, 155, 0.930, 115, 14.0}, 3, 2, 88, 32, 18, 28, 1.05, 160},
    {"military-truck", {100, 95, 145, 0.93, 105, 13.0}, 8, 7, 76, 26, 13, 30, 0.92, 95},
    {"military-hummer", {125, 120, 160, 0.93, 130, 15.0}, 4, 3, 64, 34, 15, 24, 0.98, 125},
    {"retro-tank", {85, 85, 130, 0.92, 90, 14.0}, 4, 3, 64, 34, 15, 24, 1.05, 160},
    {"amphibious-tank", {85, 85, 130, 0.92, 90, 14.0}, 4, 3, 64, 34, 15, 20, 1.05, 160},
    {"tractor", {150, 130, 160, 0.94, 150, 8.0}, 1, 0, 56, 28, 14, 30, 0.98, 125},
    {"motorcycle", {175, 190, 200, 0.94, 220, 4.5}, 1, 0, 26, 14, 7, 18, 1.08, 175},
    {"quad-bike", {135, 150, 170, 0.93, 190, 5.5}, 1, 0, 26, 14, 7, 18, 1.08, 175},
    {"chopper-motorcycle", {190, 210, 210, 0.945, 165, 4.8}, 2, 1, 42, 20, 10, 20, 1.05, 160},
    {"sport-bike-1000cc", {295, 320, 310, 0.96, 225, 4.2}, 1, 0, 42, 20, 10, 20, 1.05, 160},
    {"electric-scooter", {150, 130, 160, 0.94, 150, 8.0}, 1, 0, 42, 20, 10, 20, 1.05, 160},
    {"go-kart", {150, 130, 160, 0.94, 150, 8.0}, 1, 0, 42, 20, 10, 20, 1.05, 160},
    {"horse-drawn-carriage", {52, 70, 95, 0.90, 115, 11.0}, 2, 1, 54, 22, 12, 26, 1.05, 160},
    {"cyber-roadster-spacex", {330, 380, 360, 0.975, 210, 14.0}, 2, 1, 60, 28, 14, 20, 1.05, 160},
    {"speed-boat", {195, 135, 110, 0.97, 120, 12.0}, 4, 3, 58, 28, 13, 20, 1.05, 160},
    {"cabin-cruiser", {165, 100, 75, 0.975, 90, 16.0}, 8, 7, 78, 32, 16, 26, 1.05, 160},
    {"helicopter", {190, 120, 140, 0.98, 125, 9.0}, 4, 3, 42, 20, 10, 20, 1.2, kNoCap},
    {"military-helicopter", {210, 130, 140, 0.98, 115, 13.0}, 2, 1, 42, 20, 10, 20, 1.2, kNoCap},
    {"military-cargo-plane", {260, 85, 95, 0.992, 65, 36.0}, 12, 11, 42, 20, 10, 20, 1.05, kNoCap},
    {"construction-crawler-excavator",
     {75, 70, 160, 0.92, 110, 16.0},
     1,
     0,
     84,
     40,
     20,
     34,
     1.05,
     160},
    {"construction-crawler-bulldozer",
     {75, 70, 160, 0.92, 110, 16.0},
     1,
     0,
     72,
     38,
     19,
     30,
     1.05,
     160},
    {"construction-road-roller", {65, 55, 150, 0.91, 85, 14.0}, 1, 0, 66, 32, 16, 30, 1.05, 160},
    {"construction-backhoe-loader",
     {105, 95, 155, 0.93, 125, 14.0},
     1,
     0,
     74,
     32,
     16,
     30,
     1.05,
     160},
    {"construction-telehandler", {105, 95, 155, 0.93, 125, 14.0}, 1, 0, 74, 32, 16, 30, 1.05, 160},
    {"construction-motor-grader", {105, 95, 155, 0.93, 125, 14.0}, 1, 0, 96, 32, 16, 30, 1.05, 160},
    {"construction-heavy-dump-truck",
     {115, 90, 145, 0.93, 105, 16.0},
     3,
     2,
     88,
     38,
     19,
     32,
     1.05,
     160},
    {"construction-cement-mixer-truck",
     {115, 90, 145, 0.93, 105, 16.0},
     3,
     2,
     88,
     34,
     17,
     32,
     1.05,
     160},
    {"construction-boom-crane-truck",
     {115, 90, 145, 0.93, 105, 16.0},
     3,
     2,
     96,
     36,
     18,
     32,
     1.05,
     160},
};

// Kept out of kRows so that findRow can still report a type as missing. It drives and measures
// like the cyber-car but has its own speedometer factor and cap.
constexpr Row kDefaultRow{"", {150, 130, 160, 0.94, 150, 8.0}, 4, 3, 42, 20, 10, 20, 1.05, 160};

// Returns null for a type without a row, and each caller picks its own fallback. The pointer
// refers to constant static data, so it stays valid after the call.
const Row* findRow(std::string_view type) {
  for (const Row& row : kRows) {
    if (row.type == type) return &row;
  }
  return nullptr;
}

// Boats without a row of their own drive as the speed boat.
const Row& rowFor(std::string_view type) {
  // An exact row must win before the boat test, or the cabin cruiser would drive as a speed boat.
  if (const Row* row = findRow(type)) return *row;
  // The result is dereferenced unchecked, so the speed-boat row has to stay in kRows.
  if (world::isBoatType(type)) return *findRow("speed-boat");
  return kDefaultRow;
}

// Matches a word anywhere in the name, so "jetski-red" counts. It serves the footprint lookup,
// which has no world to ask; the driving row is chosen by world::isBoatType.
bool namesABoatHull(std::string_view type) {
  for (auto w : {"boat", "lancha", "barco", "jetski", "iate"}) {
    if (has(type, w)) return true;
  }
  return false;
}

// Null means either no world or no model registered under this type; callers treat both alike.
const world::ModelEntry* modelOf(std::string_view type, const world::WorldMap* world) {
  return world ? world->getModel(type) : nullptr;
}

}  // namespace

// Exact names, so a new helicopter must be added here, or isCarType will no longer rule it out as
// an aircraft.
bool isHelicopterType(std::string_view type) {
  return type == "helicopter" || type == "military-helicopter";
}
bool isAeroplaneType(std::string_view type) {
  return type == "military-cargo-plane";
}
bool isAircraftType(std::string_view type) {
  return isHelicopterType(type) || isAeroplaneType(type);
}
bool isFlyingRoadsterType(std::string_view type) {
  return type == "cyber-roadster-spacex";
}

bool isBoatType(std::string_view type, const world::WorldMap* world) {
  return world::isBoatType(type, modelOf(type, world));
}
bool isAmphibiousType(std::string_view type, const world::WorldMap* world) {
  return world::isAmphibiousType(type, modelOf(type, world));
}
bool isTankType(std::string_view type, const world::WorldMap* world) {
  return world::isTankType(type, modelOf(type, world));
}
bool isTwoWheelerType(std::string_view type) {
  return world::isTwoWheelerType(type);
}
bool isLeaningMotorbikeType(std::string_view type) {
  return type == "chopper-motorcycle" || type == "sport-bike-1000cc" || type == "motorcycle";
}
// Defined by exclusion: a name that no other test claims counts as a car. Two-wheelers are not
// excluded, so a motorcycle is both a two-wheeler and a car.
bool isCarType(std::string_view type, const world::WorldMap* world) {
  return !isAircraftType(type) && !isFlyingRoadsterType(type) && !isBoatType(type, world) &&
         !isAmphibiousType(type, world) && !isTankType(type, world);
}
bool isDrivableVehicleType(std::string_view type) {
  return world::inSet(DRIVABLE_VEHICLES, type);
}

bool hasCatalogueRow(std::string_view type) {
  return findRow(type) != nullptr;
}

// Works on a copy of the row, and raises only top speed and acceleration. A tuning-sedan at stage
// 3 gets 185 + 24 * 3 = 257 px/s and 165 + 32 * 3 = 261 px/s²; braking, friction and steering stay
// as in the table.
DrivingSpec getDrivingSpec(std::string_view type, int engineStage) {
  DrivingSpec spec = rowFor(type).spec;
  const int stage = std::clamp(engineStage, 0, 3);
  if (type == "tuning-sedan") {
    spec.maxSpeed += 24 * stage;
    spec.accel += 32 * stage;
  } else if (type == "tuning-van") {
    spec.maxSpeed += 20 * stage;
    spec.accel += 35 * stage;
  } else if (type == "tuning-classic") {
    spec.maxSpeed += 26 * stage;
    spec.accel += 38 * stage;
  }
  return spec;
}

models::Capacity getVehicleCapacity(std::string_view type, const world::WorldMap* world) {
  if (const world::ModelEntry* model = modelOf(type, world); model && model->capacity) {
    // A model that declares 0 seats still gets one, for the driver.
    const int total = std::max(1, model->capacity->total);
    // A negative maxPassengers means it was not given and is derived from the total: 4 seats give
    // 3 passengers, 1 seat gives 0. A value of 0 or more is taken as it stands.
    const int passengers = model->capacity->maxPassengers >= 0 ? model->capacity->maxPassengers
                                                               : std::max(0, total - 1);
    return {total, passengers, model->capacity->prisonerSeats};
  }
  if (const Row* row = findRow(type)) return {row->seats, row->passengers, std::nullopt};
  // The same seats as the speed boat and the default row, so boats need no case of their own here.
  return {4, 3, std::nullopt};
}

VehicleDimensions getVehicleDimensions(std::string_view type) {
  const Row* row = findRow(type);
  if (!row) row = namesABoatHull(type) ? findRow("speed-boat") : &kDefaultRow;
  return {row->length, row->width, row->length / 2, row->width / 2, row->radius};
}

int getVehicleHeightLayers(std::string_view type) {
  const Row* row = findRow(type);
  return row ? row->height : kDefaultRow.height;
}

// Lays equal disks along the facing, front one first, each with half the body's width as radius.
// The outer centres sit one radius inside the ends, so the chain spans exactly the body's length:
// 96 by 32 px gives r = 16, m = 32 and centres at 32, 10.56, -10.56 and -32.
DiskChain getVehicleCollisionDisks(double x, double y, double angleDeg, std::string_view type,
                                   const std::optional<VehicleDimensions>& dims) {
  const VehicleDimensions d = dims ? *dims : getVehicleDimensions(type);
  const double r = d.halfWidth;
  const double a = angleDeg * kPi / 180;
  // The y axis points south while angles turn counter-clockwise, hence the minus sign: 90 degrees
  // faces (0, -1).
  const double fx = std::cos(a), fy = -std::sin(a);
  DiskChain chain;
  // Does not check the count, so no branch may place more than the four disks the array holds.
  auto put = [&](double offset) {
    chain.disks[chain.count++] = {x + fx * offset, y + fy * offset, r};
  };
  const double m = d.halfLength - r;
  // Longer bodies need more disks to keep neighbours overlapping. Both limits are exclusive: 70 px
  // takes three disks and 46 px takes two.
  if (d.length > 70) {
    for (double k : {1.0, 0.33, -0.33, -1.0}) put(k * m);
  } else if (d.length > 46) {
    for (double k : {1.0, 0.0, -1.0}) put(k * m);
  } else {
    // A body wider than it is long would give a negative m; the clamp puts both disks on the
    // centre instead.
    const double o = std::max(0.0, m);
    put(o);
    put(-o);
  }
  return chain;
}

int getRealisticKmh(std::string_view type, double speed, double maxSpeed, double altitude) {
  const double s = std::abs(speed);
  // Has to come before the aeroplane branch, whose airborne formula starts at 180 and would show
  // that for a plane at rest.
  if (s < 0.25) return 0;
  if (isAeroplaneType(type)) {
    // In the air the reading runs from 180 up to 310 at maxSpeed: 130 of 260 px/s gives 180 + 65 =
    // 245. The maxSpeed test prevents a division by zero, and without a top speed the ground
    // formula applies.
    if (altitude > 3 && maxSpeed > 0) return static_cast<int>(jsRound(180 + s / maxSpeed * 130));
    return static_cast<int>(jsRound(s * 1.05));
  }
  const Row& row = findRow(type) ? *findRow(type) : kDefaultRow;
  const double kmh = jsRound(s * row.kmhFactor);
  // Rounds first, then caps: a cyber-car at 157 px/s gives 196.25, rounded to 196 and held at 195.
  return static_cast<int>(row.kmhCap < 0 ? kmh : std::min(kmh, row.kmhCap));
}

}  // namespace tw::actors
