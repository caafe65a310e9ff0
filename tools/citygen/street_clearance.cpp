/*
 * Works out where things block the way, as boxes on the world axes. A model's solid pixels or a
 * building's ground-floor door openings are measured in the model's own frame, then turned and
 * moved into the world by one shared helper. The road test takes such a box and compares it with
 * the road cells it touches, a driving lane winning over pavement. Nothing is kept between calls
 * except a table of walk-in plans, built on first use.
 */
#include "tools/citygen/street_clearance.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <string>
#include <unordered_map>

#include "game/models/buildings.h"
#include "game/world/world_map.h"
#include "game/world/world_physics.h"

namespace tw::citygen {

namespace {

namespace building = models::building;
using world::Layer;

// A box in an entity's own frame (x along its model's width, z across it, from its centre) on the
// world axes, as the physics queries turn models.
Box toWorld(const Box& local, double x, double z, double angleDeg, double scale = 1) {
  const double a = angleDeg * std::numbers::pi / 180;
  const double c = std::cos(a), s = std::sin(a);
  // Starts inside out, so the first corner sets all four edges. The result encloses the turned
  // corners: a local box of 20 by 4 comes out 4 by 20 at 90 degrees, and at a slant it covers more
  // ground than the shape itself.
  Box out{1e300, 1e300, -1e300, -1e300};
  for (double lx : {local.minX, local.maxX}) {
    for (double lz : {local.minZ, local.maxZ}) {
      const double wx = x + (lx * c + lz * s) * scale, wz = z + (-lx * s + lz * c) * scale;
      out.minX = std::min(out.minX, wx);
      out.maxX = std::max(out.maxX, wx);
      out.minZ = std::min(out.minZ, wz);
      out.maxZ = std::max(out.maxZ, wz);
    }
  }
  // Rounding of the turn (cos 90 is not exactly 0) must not grow a box by a hair.
  for (double* v : {&out.minX, &out.minZ, &out.maxX, &out.maxZ}) *v = std::round(*v * 1e6) / 1e6;
  return out;
}

// The standing part of a model in its own frame, measured once per model.
std::optional<Box> localStandingBox(const world::WorldMap& world, std::string_view type) {
  const world::ModelEntry* model = world.getModel(type);
  if (!model || !model->stack || model->stack->width <= 0 || model->stack->height <= 0) {
    return std::nullopt;
  }
  const double w = model->stack->width, h = model->stack->height;
  const world::ModelCollision* c = world.getModelCollisionData(type);
  if (!c) return Box{-w / 2, -h / 2, w / 2, h / 2};
  int x0 = c->width, z0 = c->height, x1 = -1, z1 = -1;
  for (int z = 0; z < c->height; ++z) {
    for (int x = 0; x < c->width; ++x) {
      const size_t i = static_cast<size_t>(z) * c->width + x;
      // A pixel counts when it has a step height, or when its lowest obstacle starts below
      // kStandingLayers; one starting at layer 20 or higher passes overhead.
      const bool stands = c->stepHeightMap[i] > 0 ||
                          (c->solidObstacleMap[i] && c->minObstacleMap[i] < kStandingLayers);
      if (!stands) continue;
      x0 = std::min(x0, x);
      x1 = std::max(x1, x);
      z0 = std::min(z0, z);
      z1 = std::max(z1, z);
    }
  }
  if (x1 < 0) return Box{0, 0, 0, 0};  // nothing to bump into: a point
  // Column x1 is itself solid, so the far edge is x1 + 1. In a model 32 wide, solid columns 14 to
  // 17 give -2 to 2 about the centre.
  return Box{x0 - w / 2, z0 - h / 2, x1 + 1 - w / 2, z1 + 1 - h / 2};
}

const building::WalkInPlan* planOf(std::string_view type) {
  static const auto byId = [] {
    std::unordered_map<std::string, const building::WalkInPlan*> out;
    for (const auto& plan : building::walkInPlans()) out.emplace(plan->id, plan.get());
    return out;
  }();
  const auto it = byId.find(std::string(type));
  return it == byId.end() ? nullptr : it->second;
}

}  // namespace

std::optional<Box> standingBox(const world::WorldMap& world, std::string_view type, double x,
                               double z, double angle) {
  const std::optional<Box> local = localStandingBox(world, type);
  if (!local) return std::nullopt;
  return toWorld(*local, x, z, angle);
}

RoadPart roadPartUnder(const world::WorldMap& world, const Box& box) {
  // Cells are centred on multiples of 160, so cell 0 runs from -80 up to, but not including, 80.
  const auto cell = [](double v) { return static_cast<int>(std::floor((v + 80) / 160)); };
  RoadPart part = RoadPart::None;
  for (int cy = cell(box.minZ); cy <= cell(box.maxZ); ++cy) {
    for (int cx = cell(box.minX); cx <= cell(box.maxX); ++cx) {
      if (!world.hasAt(Layer::Road, {cx, cy})) continue;
      const double x = cx * 160.0, z = cy * 160.0;
      const Box square{x - 80, z - 80, x + 80, z + 80};
      // A box ending exactly at 80 also yields cell 1 but only touches it, which does not count.
      if (!square.overlaps(box)) continue;
      part = RoadPart::Pavement;
      // The carriageway: the middle square, and a strip out to each side another road joins.
      constexpr double kIn = 80 - kPavementWidth;
      Box lanes[5] = {{x - kIn, z - kIn, x + kIn, z + kIn}};
      int n = 1;
      if (world.hasAt(Layer::Road, {cx, cy - 1})) lanes[n++] = {x - kIn, z - 80, x + kIn, z};
      if (world.hasAt(Layer::Road, {cx, cy + 1})) lanes[n++] = {x - kIn, z, x + kIn, z + 80};
      if (world.hasAt(Layer::Road, {cx - 1, cy})) lanes[n++] = {x - 80, z - kIn, x, z + kIn};
      // With kIn at 64, a box from 66 to 70 right of the centre is on pavement until a road joins
      // on that side; this strip then makes it lane.
      if (world.hasAt(Layer::Road, {cx + 1, cy})) lanes[n++] = {x, z - kIn, x + 80, z + kIn};
      for (int i = 0; i < n; ++i) {
        // A lane settles the answer at once, while pavement is only remembered, because a later
        // cell may still hold a lane.
        if (lanes[i].overlaps(box)) return RoadPart::Lane;
      }
    }
  }
  return part;
}

std::vector<Box> doorwaysOf(const world::Entity& e) {
  std::vector<Box> out;
  const building::WalkInPlan* plan = planOf(e.type);
  if (!plan) return out;
  const double hw = plan->width / 2.0, hh = plan->height / 2.0;
  for (const building::Door& d : plan->doors) {
    if (d.storey != 0) continue;
    const building::DoorOpening o = building::doorOpening(*plan, d);
    // The opening's pixel bounds are inclusive, hence the + 1; taking off half the plan's size
    // measures them from the building's centre.
    Box local{o.mx0 - hw, o.my0 - hh, o.mx1 + 1 - hw, o.my1 + 1 - hh};
    switch (d.side) {
      case building::Side::North:
        // Only the outward edge moves, counted from the building's edge and not from the opening:
        // with hh at 50 it lands on -74.
        local.minZ = -hh - kDoorApron;
        break;
      case building::Side::South:
        local.maxZ = hh + kDoorApron;
        break;
      case building::Side::West:
        local.minX = -hw - kDoorApron;
        break;
      case building::Side::East:
        local.maxX = hw + kDoorApron;
        break;
    }
    out.push_back(toWorld(local, e.x, e.z, e.angle, e.scale));
  }
  return out;
}

std::vector<Box> doorways(const world::WorldMap& world) {
  std::vector<Box> out;
  for (const auto& e : world.entities()) {
    if (e->isRoad || e->isRail || e->isVehicle) continue;
    const std::vector<Box> doors = doorwaysOf(*e);
    out.insert(out.end(), doors.begin(), doors.end());
  }
  return out;
}

}  // namespace tw::citygen
