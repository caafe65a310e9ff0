// The vehicle catalogue: which types can be driven, how each class of vehicle is recognised, and
// the per-type numbers the driving, boarding, traffic and weapons code looks up (driving
// specification, seats, footprint, body height, speedometer conversion). Headless: the city
// server links it too.
#pragma once

#include <array>
#include <optional>
#include <string_view>

#include "game/models/stack.h"
#include "game/world/world_types.h"

namespace tw::world {
class WorldMap;
}

namespace tw::actors {

using world::DRIVABLE_VEHICLES;

// How a body moves: top speed (px/s), acceleration and braking (px/s²), the coast factor per
// frame at 60 frames per second, the turn rate (deg/s) and the collision radius (px).
struct DrivingSpec {
  double maxSpeed = 0;
  double accel = 0;
  double brake = 0;
  double friction = 0;
  double steerSpeed = 0;
  double collisionRadius = 0;
  bool operator==(const DrivingSpec&) const = default;
};

// The body on foot; every vehicle's specification replaces it and leaving restores it.
inline constexpr DrivingSpec kOnFootSpec{68, 180, 220, 0.82, 320, 4.5};

// Footprint in px; the length runs along the facing.
struct VehicleDimensions {
  double length = 0;
  double width = 0;
  double halfLength = 0;
  double halfWidth = 0;
  double radius = 0;
};

// One disk of the chain that stands for a vehicle body.
struct CollisionDisk {
  double x = 0;
  double y = 0;
  double radius = 0;
};

// Two to four disks along the facing; held by value, so callers never share a result.
struct DiskChain {
  std::array<CollisionDisk, 4> disks{};
  int count = 0;
  const CollisionDisk* begin() const { return disks.data(); }
  const CollisionDisk* end() const { return disks.data() + count; }
};

// ---- classes (each picks a physics branch of the driving step) ----
bool isHelicopterType(std::string_view type);
bool isAeroplaneType(std::string_view type);
bool isAircraftType(std::string_view type);  // helicopters and the cargo plane
bool isFlyingRoadsterType(std::string_view type);
bool isBoatType(std::string_view type, const world::WorldMap* world = nullptr);
bool isAmphibiousType(std::string_view type, const world::WorldMap* world = nullptr);
bool isTankType(std::string_view type, const world::WorldMap* world = nullptr);
bool isTwoWheelerType(std::string_view type);
bool isLeaningMotorbikeType(std::string_view type);
// A ground vehicle of no other class.
bool isCarType(std::string_view type, const world::WorldMap* world = nullptr);
bool isDrivableVehicleType(std::string_view type);

// ---- per-type numbers ----
// Whether the type has a row of its own (others take a class default).
bool hasCatalogueRow(std::string_view type);
// The driving specification; the tuned cars gain top speed and acceleration per engine stage
// (0 to 3, clamped).
DrivingSpec getDrivingSpec(std::string_view type, int engineStage = 0);
// Seats: the model registered in `world` wins, then the built-in table, then 4 seats.
models::Capacity getVehicleCapacity(std::string_view type, const world::WorldMap* world = nullptr);
VehicleDimensions getVehicleDimensions(std::string_view type);
int getVehicleHeightLayers(std::string_view type);
// The body as disks at (x, y) facing `angleDeg`; `dims` replaces the table's footprint (traffic
// vehicles carry their own).
DiskChain getVehicleCollisionDisks(double x, double y, double angleDeg, std::string_view type,
                                   const std::optional<VehicleDimensions>& dims = std::nullopt);
// The speedometer's km/h for a signed speed in px/s. `maxSpeed` and `altitude` (layers above
// the floor) matter only for the cargo plane.
int getRealisticKmh(std::string_view type, double speed, double maxSpeed = 0, double altitude = 0);

}  // namespace tw::actors
