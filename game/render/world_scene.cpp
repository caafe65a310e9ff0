/*
 * Turns the world and its actors into one frame's drawing list. A build empties the item pool,
 * refreshes the grid of static entities, finds the building the local player is in, and then adds
 * entities, moving ones and actors as pooled items. Large objects are split into pieces with
 * depths of their own, such as floor, wall cells, roof, trunk and canopy. Buildings seen from
 * outside also leave a footprint, which the last step uses to shift the depth of nearby items
 * before it sorts. The lists and footprints point into the pool and the entities, so they hold
 * good only until the next build.
 */
#include "game/render/world_scene.h"

#include <algorithm>
#include <numbers>

#include "game/render/actors.h"
#include "game/render/camera.h"
#include "game/world/world_map.h"

namespace tw::render {

// ---- DisplayList ----

RenderItem& DisplayList::acquire() {
  // Items are allocated one by one and reused from frame to frame. Growing the pool moves the
  // pointers but not the items, so a reference from an earlier acquire stays valid while more are
  // taken, which the splitting code relies on.
  if (used_ == pool_.size()) pool_.push_back(std::make_unique<RenderItem>());
  RenderItem& item = *pool_[used_++];
  // Reset every field but keep the strings' storage.
  std::string id = std::move(item.id), type = std::move(item.type),
              animKey = std::move(item.animKey), category = std::move(item.category),
              tag = std::move(item.tagPlayerId);
  item = RenderItem{};
  id.clear(), type.clear(), animKey.clear(), category.clear(), tag.clear();
  item.id = std::move(id), item.type = std::move(type), item.animKey = std::move(animKey);
  item.category = std::move(category), item.tagPlayerId = std::move(tag);
  return item;
}

// ---- SpatialGrid ----

void SpatialGrid::ensure(const world::WorldMap& world) {
  // The grid is rebuilt as a whole, and only when the entity version differs. The cells keep raw
  // pointers and the positions of that moment, so a removal has to change the version before the
  // next frame walks the grid.
  if (version_ == world.entityVersion()) return;
  version_ = world.entityVersion();
  cells_.clear();
  dynamic_.clear();
  staticCount_ = 0;
  for (const auto& e : world.entities()) {
    // Flat grass tufts are part of the painted ground.
    if (e->type == "grass-tuft") continue;
    const world::ModelEntry* model = world.getModel(e->type);
    const std::string_view category = !e->category.empty() ? std::string_view(e->category)
                                      : model              ? std::string_view(model->category)
                                                           : std::string_view();
    // Dynamic entities stay out of the cells and are visited in each build wherever they are, so
    // their movement needs no rebuild. Their culling is left to addEntity.
    if (isDynamicType(e->type, category, e->isVehicle, world.isDrivableType(e->type))) {
      dynamic_.push_back(e.get());
      continue;
    }
    // Rounds down instead of towards zero: a position half a cell left of the origin belongs to
    // cell -1. Truncation would put it in cell 0 and make that cell twice as wide.
    const auto cell = [](double v) { return static_cast<int>(std::floor(v / kGridCellSize)); };
    cells_[gridCellKey(cell(e->x), cell(e->z))].push_back(e.get());
    ++staticCount_;
  }
}

// ---- WorldScene ----

namespace {

constexpr double kDeg = std::numbers::pi / 180;
constexpr double kActorCullMargin = 350;
constexpr double kBushRegrowMs = 1000;

// A plain substring test, which "street" passes too. The caller therefore also asks for the nature
// category before it splits an item as a tree.
bool isTree(std::string_view type) {
  return type.find("tree") != type.npos || type.find("palm") != type.npos;
}

constexpr double kUpperSlabKey = -999997;
constexpr double kRoomsBelowKey = -999998;
constexpr double kTurfKey = -999990;
constexpr double kCourtKey = -999988;

bool isSeatType(std::string_view type) {
  for (std::string_view p : {"bench", "chair", "lounger", "seat", "sofa", "stool"}) {
    if (type.find(p) != type.npos) return true;
  }
  return false;
}

bool isGate(std::string_view type) {
  return type.find("barrier-gate") != type.npos;
}
bool isBooth(std::string_view type) {
  return type.find("phone-booth") != type.npos;
}

bool isPierType(std::string_view type) {
  return type.starts_with("pier-deck-") || type.starts_with("pier-boat-dock-");
}

// Types whose walls reach far from their centre. They get a wider first cull on desktop, and a
// reach of 260 when they have no art to measure.
bool isLargeBuilding(std::string_view type) {
  for (std::string_view p : {"airport-hangar", "stadium", "estate", "hospital", "casino"}) {
    if (type.find(p) != type.npos) return true;
  }
  return false;
}

}  // namespace

// The camera's values, read once so that a whole build works with the same view. It holds
// references to the arguments of build and must not outlive that call.
struct WorldScene::Frame {
  const world::WorldMap& world;
  const std::vector<Actor>& actors;
  const SceneOptions& options;
  double camX, camY, cosV, sinV, yaw, zoom, p, lift, cx, cy, w, h;
  const Actor* local = nullptr;

  // World positions are taken relative to the camera and turned by the view angle. The second
  // result is the depth used for sorting: a larger value lies lower on the screen and is drawn
  // later.
  double rotX(double x, double z) const { return (x - camX) * cosV - (z - camY) * sinV; }
  double rotY(double x, double z) const { return (x - camX) * sinV + (z - camY) * cosV; }
  // Snaps to whole pixels. With cx 320 and zoom 3, a view position of 10.5 gives 351.5 and lands
  // on 351.
  double screenX(double rx) const { return std::floor(cx + rx * zoom); }
  double screenY(double ry) const { return std::floor(cy + ry * zoom * p); }
  // The largest overshoot past one of the four edges, and 0 inside. On a surface 640 wide, x = 700
  // gives 60.
  double outsideBy(double sx, double sy) const { return std::max({-sx, sx - w, -sy, sy - h, 0.0}); }
  void place(RenderItem& it, double x, double z, double elevation) const {
    it.x = x, it.y = z;
    const double rx = rotX(x, z), ry = rotY(x, z);
    it.rotY = ry;
    it.elevation = elevation;
    it.baseScreenX = screenX(rx);
    it.groundScreenY = screenY(ry);
    // Height only moves the item up the screen. The ground position and the depth stay those of
    // the spot below it, so a raised item still sorts by where it stands.
    it.baseScreenY = it.groundScreenY - elevation * Camera::layerOffset * zoom * lift;
  }
};

// Copies everything, including identity, slice range, crop and flags. A caller has to set what
// differs, and whatever it changes on the base before this call is inherited by the piece.
RenderItem& WorldScene::piece(const RenderItem& base) {
  RenderItem& it = pool_.acquire();
  it = base;
  return it;
}

void WorldScene::build(const world::WorldMap& world, const Camera& camera,
                       const std::vector<Actor>& actors, const SceneOptions& options) {
  // Emptied together, because the footprints and both lists hold pointers to items that the pool
  // is about to hand out again.
  pool_.clear();
  footprints_.clear();
  ground_.clear();
  upright_.clear();
  examined_ = 0;
  Frame f{world,
          actors,
          options,
          camera.camX(),
          camera.camY(),
          camera.cosV(),
          camera.sinV(),
          camera.viewAngle(),
          camera.zoom(),
          camera.pitchScale(),
          camera.offsetFactor(),
          camera.cx(),
          camera.cy(),
          static_cast<double>(camera.surfaceWidth()),
          static_cast<double>(camera.surfaceHeight())};
  for (const Actor& a : actors) {
    if (a.kind == Actor::Kind::LocalPlayer) f.local = &a;
  }
  grid_.ensure(world);
  // Has to come before the first addEntity, which reads the building the player is in and the list
  // of near roofs.
  findInside(f, world, f.local);

  // Half the diagonal of the visible ground, so it covers the view at any angle. The vertical part
  // is divided by the pitch scale because depth is squashed on screen. For 640 × 360 at zoom 3 and
  // pitch scale 0.788: 106.7 and 76.1 give 131.05, rounded up to 132, and 732 with the desktop
  // margin for objects that reach in from outside.
  const double half =
      std::ceil(std::hypot(f.cx / f.zoom, f.cy / (f.zoom * f.p))) + (options.mobile ? 400 : 600);
  grid_.forEachNear(f.camX, f.camY, half, [&](const world::Entity& e) { addEntity(f, e); });
  for (const world::Entity* e : grid_.dynamicEntities()) addEntity(f, *e);
  // Actors come after the entities, so at equal depth the stable sort draws the actor on top.
  for (const Actor& a : actors) addActor(f, a);
  sortAndOcclude(f);
}

void WorldScene::findInside(Frame& f, const world::WorldMap& world, const Actor* local) {
  inside_ = {};
  nearRoofs_.clear();
  const auto& roofs = closedRoofs_.get(world);
  const double view = std::hypot(f.w, f.h) / f.zoom + 600;
  for (const auto& b : roofs) {
    if (std::abs(b.entity->x - f.camX) < view + b.reach &&
        std::abs(b.entity->z - f.camY) < view + b.reach) {
      nearRoofs_.push_back(b.entity);
    }
  }
  // The near roofs are collected even without a local player, since they also hide what stands
  // under them. In that case no building counts as entered.
  if (!local) return;
  const world::ModelEntry* body = world.getModel(local->model);
  const PlayerView player{local->x, local->z, local->elevation,
                          body && body->traits.isAircraft && local->elevation > 6};
  // The first building that contains the player wins and the search stops there. Upstairs needs
  // both a model with an upper floor and enough elevation.
  for (const world::Entity* e : nearRoofs_) {
    const BuildingModel m = BuildingModel::of(*e, world.getModel(e->type));
    if (!isInsideBuilding(m, *e, player)) continue;
    inside_.building = e;
    inside_.upperFloor = hasUpperFloor(m.id) && local->elevation >= kUpperFloorElevation;
    inside_.wallLimit = wallSliceLimit(m, true, inside_.upperFloor, local->elevation);
    return;
  }
}

bool WorldScene::hiddenUnderRoof(const Frame& f, const world::Entity& e) const {
  for (const world::Entity* b : nearRoofs_) {
    // The building the player is in is skipped, otherwise its own furniture would vanish along
    // with the roof that was opened for the view.
    if (b == inside_.building) continue;
    const BuildingModel m = BuildingModel::of(*b, f.world.getModel(b->type));
    if (underRoof(m, toBuildingFrame(*b, e.x, e.z))) return true;
  }
  return false;
}

void WorldScene::addEntity(Frame& f, const world::Entity& e) {
  // Counts the entities looked at, including those rejected below.
  ++examined_;
  if (e.type == "grass-tuft" || !e.isAvailable || !e.visible || e.isDestroyed || e.x < -10000) {
    return;
  }
  // A vehicle someone drives is drawn as that player.
  if (e.driverId) return;
  const world::ModelEntry* model = f.world.getModel(e.type);
  const std::string_view category = !e.category.empty() ? std::string_view(e.category)
                                    : model             ? std::string_view(model->category)
                                                        : std::string_view();
  const double rx = f.rotX(e.x, e.z), ry = f.rotY(e.x, e.z);
  const double sx = f.screenX(rx), sy = f.screenY(ry);
  const bool building = category == "building";
  // A cheap cull by centre alone, in surface pixels, before any size is looked up. Large buildings
  // get 1500 because their centre may be far outside while a wall is still in view; on mobile the
  // limit is 700 whatever the type.
  const double early = f.options.mobile ? 700 : (building && isLargeBuilding(e.type) ? 1500 : 1100);
  if (f.outsideBy(sx, sy) > early) return;

  const models::StackData* stack =
      model && model->stack && model->stack->layerCount() > 0 ? model->stack.get() : nullptr;
  const double footprintScale = e.scale > 0 ? e.scale : 1;
  // Slices are seen from above, so a slice's height is the object's depth on the ground. How tall
  // the object stands is its number of layers.
  double width = model && model->stack ? model->stack->width : 0;
  double depth = model && model->stack ? model->stack->height : 0;
  if ((width <= 0 || depth <= 0) && e.dimensions)
    width = e.dimensions->width, depth = e.dimensions->height;
  // A wall piece without a size of its own covers its cell, so the pieces join into a wall.
  if (width <= 0 || depth <= 0) width = depth = e.isWall ? world::WorldMap::kWallCell : 24;
  // Layer counts in order of preference: the art, then the entity's own dimensions, then 40 for a
  // building and 12 for anything else.
  const int layers = stack ? stack->layerCount()
                     : e.dimensions && e.dimensions->layerCount > 0
                         ? static_cast<int>(e.dimensions->layerCount)
                     : building ? 40
                                : 12;

  // Fine cull with the item's reach.
  double r = stack                                             ? std::hypot(width, depth) / 2 + 30
             : isLargeBuilding(e.type)                         ? 260
             : building                                        ? 180
             : category == "vehicle" || category == "aircraft" ? 55
                                                               : 24;
  const bool bush = e.type == "wild-bush";
  if (bush) r = 12;
  r *= footprintScale;
  const double vertical = bush ? 12 : layers * Camera::layerOffset * f.zoom * f.lift;
  // The reach is enlarged by half and padded. A 12 × 6 model at scale 1 and zoom 3 has a reach of
  // 36.7, which gives 165.2 + 220, rounded up to 386 pixels. The vertical margin also adds the
  // height of the stack, since a tall object with its foot below the screen can still stick into
  // it.
  const double mx = bush ? 24 : std::ceil(1.5 * r * f.zoom + (f.options.mobile ? 120 : 220));
  const double my =
      bush ? 28 : std::ceil(1.5 * r * f.zoom * f.p + vertical + (f.options.mobile ? 140 : 250));
  const bool boat = model && model->traits.isBoat;
  const bool bobbing = boat && f.world.getTileAtWorld(e.x, e.z) == world::WATER;
  // Only a boat on a water tile bobs. The sway follows from server time and position, and its lift
  // goes into the elevation used for both the cull and the placing.
  const BoatSway sway = bobbing ? idleBoatSway(f.options.serverTimeMs, e.x, e.z) : BoatSway{};
  const double elevation = e.elevation.value_or(0) + sway.lift;
  const double by = sy - elevation * Camera::layerOffset * f.zoom * f.lift;
  if (sx < -mx || sx > f.w + mx || by < -my || by > f.h + my) return;
  // What stands under another building's roof is left out, except for the categories named here.
  // The test walks the near roofs one by one, so it comes after the cheaper culls.
  if (!building && category != "vehicle" && category != "nature" && category != "ground" &&
      category != "industry" && !nearRoofs_.empty() && hiddenUnderRoof(f, e)) {
    return;
  }

  double scale = e.scale > 0 ? e.scale : 1;
  if (e.brokenUntil > 0) {
    // A broken bush stays hidden, then grows back over its last second.
    const double left = e.brokenUntil - f.options.serverTimeMs;
    if (left > kBushRegrowMs) return;
    if (left > 0) {
      // Eases out along a quarter sine. With 500 ms left the bush has sin(45°), about 0.71 of its
      // original scale, and it reaches full size as the time runs out.
      scale =
          e.origScale.value_or(scale) * std::sin((1 - left / kBushRegrowMs) * std::numbers::pi / 2);
    }
  }

  // An acquired item is in the frame for good, as the pool takes none back. Every reason to skip
  // the entity therefore has to be checked above this line.
  RenderItem& it = pool_.acquire();
  it.type.assign(e.type);
  it.category.assign(category);
  f.place(it, e.x, e.z, elevation);
  it.angle = e.angle;
  // Two remainders bring any angle into 0 to 360: -30 becomes 330, and 380 becomes 20.
  it.screenAngle = std::fmod(std::fmod(e.angle + f.yaw, 360) + 360, 360);
  it.scale = scale;
  it.stack = stack;
  it.isBoat = boat;
  it.tiltRoll = sway.roll + e.tiltRoll;
  it.tiltForward = sway.forward + e.tiltForward;
  if (bush) {
    // Each bush is the variant its position picks, when the variants are registered.
    const std::string variant = wildBushVariantId(e.x, e.z);
    const world::ModelEntry* v = f.world.getModel(variant);
    if (v && v->stack && v->stack->layerCount() > 0) {
      it.type.assign(variant);
      it.stack = v->stack.get();
    }
  }
  it.boxWidth = width, it.boxDepth = depth, it.boxLayers = layers;
  it.sourceEntity = &e;
  it.isRoad = e.isRoad || (stack && stack->isRoad);
  it.isRail = e.isRail;
  it.isBuilding = building;
  if (stack && e.type == "horse-drawn-carriage") idleCarriage(f, e, it);
  // The animation frame is chosen before any split below, because the pieces copy the stack
  // pointer they find in the item.
  if (stack && !stack->frameSets.empty()) loopScenery(f, e, it);
  // A field, and a stadium even when its roof makes it a walk-in building.
  if (e.type.starts_with("soccer-field") || e.type.starts_with("soccer-stadium")) {
    return splitFieldStands(f, e, splitFlatBase(it, 2, kTurfKey, "turf"));
  }
  if (const BuildingModel m = BuildingModel::of(e, model); isWalkInModel(m)) {
    return addWalkIn(f, e, m, it);
  }
  if (stack && isTree(e.type) && category == "nature") return addTree(f, e, it);
  if (isPierType(e.type)) return addPier(f, e, it);
  if (e.type.starts_with("beach-volleyball-court")) {
    splitFlatBase(it, 0, kCourtKey, "court");
    return;
  }
  // One close actor is enough to cut the item up. With nobody near it stays a single item, which
  // keeps the list short.
  if (stack && (isGate(e.type) || isBooth(e.type))) {
    // An actor beside a gate arm or in a booth: fine cells so it shows between their parts.
    const double near = isGate(e.type) ? 28 : 10;
    for (const Actor& a : f.actors) {
      const bool close = std::abs(a.x - e.x) < width / 2 + near &&
                         std::abs(a.z - e.z) < width / 2 + near &&
                         (isGate(e.type) || a.elevation <= 30);
      if (close) return addCells(f, e, it, 8);
    }
  }
}

// Lines and turf lie under everything; what stands on them sorts at the object's depth.
RenderItem& WorldScene::splitFlatBase(RenderItem& base, int flatTop, double key,
                                      std::string_view pose) {
  // Order matters here. Both parts inherit the missing shadow, and the upper part is copied before
  // the base is cut, so it still runs to the top. With a flat top of 2, the base keeps slices 0 to
  // 2 and the upper part starts at 3.
  base.noShadow = true;
  RenderItem& upper = piece(base);
  upper.sliceStart = flatTop + 1;
  upper.animKey = "upper";
  base.sliceEnd = flatTop;
  base.rotY = key;
  base.animKey.assign(pose);
  return upper;
}

// A field's fences and stands: cut into cells while an actor is on or beside the field, so it
// shows between them; otherwise a north and a south half, each sorted near its own side.
void WorldScene::splitFieldStands(Frame& f, const world::Entity& e, RenderItem& stands) {
  constexpr double kNearField = 32, kHalfLine = 0.42;
  if (!stands.stack) return;
  const int w = stands.stack->width, h = stands.stack->height;
  for (const Actor& a : f.actors) {
    const LocalPoint p = toBuildingFrame(e, a.x, a.z);
    if (std::abs(p.x) <= w / 2.0 + kNearField && std::abs(p.z) <= h / 2.0 + kNearField) {
      // Under a covered stadium's roof the stands end below it.
      if (inside_.building == &e && stands.stack->roofStartLayer) {
        stands.sliceEnd = *stands.stack->roofStartLayer - 1;
      }
      return addCells(f, e, stands, 24);
    }
  }
  const double a = e.angle * kDeg, s = e.scale > 0 ? e.scale : 1;
  // Copied before the loop crops the north half, so both halves start from the same uncropped
  // stands.
  RenderItem& south = piece(stands);
  for (int side = -1; side <= 1; side += 2) {
    RenderItem& half = side < 0 ? stands : south;
    half.animKey = side < 0 ? "stands_n" : "stands_s";
    half.hasCrop = true;
    // The south half takes the remainder, so an odd size loses no row: 7 rows split into 3 and 4.
    half.crop = side < 0 ? CropRect{0, 0, w, h / 2} : CropRect{0, h / 2, w, h - h / 2};
    // Each half sorts at 42 % of the depth from the centre, near its outer edge. A field 200 deep
    // at scale 1 gets lines at -84 and +84, turned by its heading.
    const double lz = side * kHalfLine * h * s;
    half.rotY = f.rotY(e.x + std::sin(a) * lz, e.z + std::cos(a) * lz);
  }
}

void WorldScene::addWalkIn(Frame& f, const world::Entity& e, const BuildingModel& m,
                           RenderItem& base) {
  // From inside, the building becomes a floor and walls cut off at the view height. From outside
  // it stays one wall item, perhaps with a roof, plus a footprint for the final sort.
  const bool inside = inside_.building == &e;
  const bool upper = inside && inside_.upperFloor;
  const int top = (base.stack ? base.stack->layerCount() : base.boxLayers) - 1;
  const int wallLimit =
      std::min(top, wallSliceLimit(m, inside, upper, f.local ? f.local->elevation : 0));
  base.isBuilding = true;
  if (inside) {
    if (!e.type.starts_with("beach-gazebo")) {
      // Taken before the walls' first slice is raised, so the floor starts at slice 0. A gazebo
      // gets no floor piece, and its walls keep slice 0 instead.
      RenderItem& floor = piece(base);
      floor.sliceEnd = floorSliceEnd(e.type);
      floor.rotY = kFloorKey;
      floor.noShadow = true;
      floor.animKey = "floor";
    }
    // The walls from above the floor, cut into cells sorted at their own depths so the player
    // walks between them; the largest buildings keep one wall item.
    base.sliceStart = e.type.starts_with("beach-gazebo") ? 0 : floorSliceEnd(e.type) + 1;
    // Raises the walls' first slice above the upper slab, so it must follow the ground floor value
    // set just before.
    if (upper) addUpperFloor(e.type, base);
    base.sliceEnd = wallLimit;
    base.animKey = "walls";
    const bool mega = e.type.starts_with("central-hospital") ||
                      e.type.starts_with("airport-hangar") ||
                      (top + 1 > 90 && !e.type.starts_with("dudu-hall"));
    if (base.stack && !mega) {
      const bool coarse =
          isTwoStoreyHouse(e.type) || base.stack->width > 180 || base.stack->height > 180;
      // Bigger models get bigger cells, which keeps down the number of items to sort and draw.
      addCells(f, e, base, coarse ? 20 : 16);
    }
    // No footprint is recorded on this path, so the final step does not move items around this
    // building as a whole.
    return;
  }
  const double a = (e.angle + f.yaw) * kDeg;
  const double halfW = base.boxWidth * base.scale / 2, halfD = base.boxDepth * base.scale / 2;
  // Half the extent of the turned box along the view depth. Half sizes of 60 and 50 at 30° give
  // 0.5 × 60 + 0.87 × 50, about 73.
  const double depthRadius = std::abs(std::sin(a)) * halfW + std::abs(std::cos(a)) * halfD;
  if (f.local && f.local->elevation < cutawayCeiling(e.type)) {
    // A player beside the building sorts against its near or far face, not its centre.
    const double lx = f.rotX(f.local->x, f.local->z), ly = f.rotY(f.local->x, f.local->z);
    const Footprint wide = Footprint::of({f.rotX(e.x, e.z), base.rotY}, 2 * halfW + 84,
                                         2 * halfD + 84, e.angle + f.yaw);
    double y0, y1;
    if (wide.depthSpan(lx, y0, y1) && ly >= y0 && ly <= y1) {
      // With the centre at depth 100 and a radius of 50, a player at 40 is compared with 49.5 and
      // stays behind, while one at 160 is compared with 150.5 and stays in front.
      base.rotY += (ly < base.rotY ? -1 : 1) * (depthRadius + 0.5);
    }
  }
  base.sliceEnd = wallLimit;
  // Built from the true centre, not from the base's depth, which may just have been shifted for
  // the player.
  Footprint fp =
      Footprint::of({f.rotX(e.x, e.z), f.rotY(e.x, e.z)}, 2 * halfW, 2 * halfD, e.angle + f.yaw);
  fp.wall = &base;
  if (isRoofedModel(m) && wallLimit < top) {
    RenderItem& roof = piece(base);
    roof.sliceStart = wallLimit + 1;
    roof.sliceEnd = top;
    // Just after the walls in depth, so the roof is drawn over them and follows any shift made
    // above.
    roof.rotY = base.rotY + 0.5;
    roof.noShadow = true;
    roof.animKey = "full_roof";
    fp.roof = &roof;
    if (base.stack) {
      const models::StackData* stack = base.stack;
      const world::Entity* building = &e;
      const int from = wallLimit + 1;
      // Tells whether a roof slice has paint over a world point, so gaps in the roof do not count
      // as cover. Local coordinates start at the model's centre: in a model 120 wide, x = 0 reads
      // column 60. The captures are copies because the function is called after this method has
      // returned.
      fp.roofCovers = [stack, building, from](double x, double z) {
        const LocalPoint p = toBuildingFrame(*building, x, z);
        const int u = static_cast<int>(std::floor(p.x + stack->width / 2.0));
        const int v = static_cast<int>(std::floor(p.z + stack->height / 2.0));
        for (int i = from; i < stack->layerCount(); ++i) {
          if (stack->slices[i].alphaAt(u, v)) return true;
        }
        return false;
      };
    } else {
      // Without art there are no pixels to ask, so the roof counts as closed everywhere.
      fp.roofCovers = [](double, double) { return true; };
    }
  }
  footprints_.push_back(std::move(fp));
}

void WorldScene::addTree(Frame& f, const world::Entity& e, RenderItem& base) {
  const double reach = std::max(base.boxWidth, base.boxDepth) / 2 * base.scale * 0.9;
  // -1 means not looked up yet. The canopy's first slice is needed only once an actor stands
  // within reach of the trunk.
  int canopy = -1;
  std::optional<double> deepest;
  for (const Actor& a : f.actors) {
    if ((a.x - e.x) * (a.x - e.x) + (a.z - e.z) * (a.z - e.z) > reach * reach) continue;
    if (canopy < 0) canopy = canopyOf(*base.stack);
    // An actor at canopy height or above is not under the tree and has no say in its depth.
    if (a.elevation >= canopy) continue;
    const double d = f.rotY(a.x, a.z);
    deepest = std::max(deepest.value_or(d), d);
  }
  if (!deepest) return;
  // The tree's shadow stays whole; trunk and canopy are drawn around the actor.
  base.isShadowOnly = true;
  RenderItem& trunk = piece(base);
  // The copy inherits the shadow-only mark just set on the base. Without this reset the trunk
  // would not be drawn as a body, and neither would the crown copied from it.
  trunk.isShadowOnly = false;
  trunk.noShadow = true;
  trunk.sliceEnd = canopy - 1;
  trunk.animKey = "trunk";
  RenderItem& crown = piece(trunk);
  crown.sliceStart = canopy;
  crown.sliceEnd = -1;
  // Behind no actor under the tree: the crown takes the deepest of them, or the tree's own depth
  // if that is greater, and a little more.
  crown.rotY = std::max(base.rotY, *deepest) + 0.5;
  crown.animKey = "canopy";
}

// A helicopter in flight is drawn on the frame of its rotor's angle.
void WorldScene::spinRotor(double rotorAngle, RenderItem& it) {
  const auto frames = it.stack->frameSets.find("rotorFrames");
  if (frames == it.stack->frameSets.end() || frames->second.empty()) return;
  // The remainder keeps the index inside the set. A missing set or an empty frame leaves the item
  // on its ordinary stack.
  const auto k = static_cast<size_t>(rotorFrame(rotorAngle)) % frames->second.size();
  if (!frames->second[k]) return;
  it.stack = frames->second[k].get();
  it.animKey.assign("rotor_").append(std::to_string(k));
}

// A standing carriage shifts on its idle frames, each carriage at its own phase.
void WorldScene::idleCarriage(const Frame& f, const world::Entity& e, RenderItem& it) {
  constexpr double kIdlePeriodMs = 450;
  const auto frames = it.stack->frameSets.find("idleFrames");
  if (frames == it.stack->frameSets.end() || frames->second.empty()) return;
  // The offset is in milliseconds. Id 5 at x = 10 gives 185 + 110 = 295, so at server time 1000
  // the carriage is at 1295 / 450, step 2.
  const double seed = std::abs(static_cast<double>(e.id) * 37 + std::floor(e.x * 11));
  const auto n = static_cast<int64_t>(frames->second.size());
  const int64_t k =
      static_cast<int64_t>(std::floor((f.options.serverTimeMs + seed) / kIdlePeriodMs)) % n;
  if (!frames->second[k]) return;
  it.stack = frames->second[k].get();
  it.animKey.assign("horse_idle_").append(std::to_string(k));
}

namespace {
// Milliseconds each frame of a looping scenery model shows: the ferris wheel turns slowly.
double sceneryFrameMs(std::string_view type) {
  return type == "pier-ferris-wheel" ? 250 : 120;
}
}  // namespace

// Looping scenery (rides, turbines, steaming manholes) shows the frame of the shared server clock,
// so every player sees the wheel at the same place.
void WorldScene::loopScenery(const Frame& f, const world::Entity& e, RenderItem& it) {
  const auto frames = it.stack->frameSets.find("animFrames");
  if (frames == it.stack->frameSets.end() || frames->second.empty()) return;
  const auto n = static_cast<int64_t>(frames->second.size());
  const auto tick =
      static_cast<int64_t>(std::floor(f.options.serverTimeMs / sceneryFrameMs(e.type)));
  // Stays in range for a negative tick as well: -1 with 4 frames gives 3, where a single remainder
  // would give -1.
  const int64_t k = ((tick % n) + n) % n;
  if (!frames->second[k]) return;
  it.stack = frames->second[k].get();
  it.animKey.assign("anim_").append(std::to_string(k));
}

// Upstairs: the slab under the player and the rooms below seen through the stairwell, both under
// everything upright; the walls start above the slab.
void WorldScene::addUpperFloor(std::string_view type, RenderItem& walls) {
  // Slice numbers per building family. The ranges must join without gap or overlap: the rooms end
  // one slice below the slab, and the walls start one above it, as in 27, 28 to 32, and 33 for the
  // mansion.
  struct Storey {
    int slabStart, slabEnd, underEnd, wallStart;
  };
  const bool mansion = type.starts_with("l-mansion"), hall = type.starts_with("dudu-hall");
  const Storey st = mansion ? Storey{28, 32, 27, 33}
                    : hall  ? Storey{45, 48, 44, 49}
                            : Storey{45, 46, 44, 47};
  RenderItem& slab = piece(walls);
  slab.sliceStart = st.slabStart, slab.sliceEnd = st.slabEnd;
  slab.rotY = kUpperSlabKey;
  slab.noShadow = true;
  slab.animKey = "floor2";
  RenderItem& under = piece(walls);
  under.sliceStart = 2, under.sliceEnd = st.underEnd;
  under.rotY = kRoomsBelowKey;
  under.noShadow = true;
  under.animKey = "floor1_under";
  walls.sliceStart = st.wallStart;
}

const std::vector<CropCell>& WorldScene::cellsOf(const models::StackData& stack, int cellSize,
                                                 int first, int last) {
  // Cells are kept per stack address, cell size and slice range, so the slices are searched once
  // for each combination. The key does not see the pixels, so a stack must not change while its
  // entry is kept.
  const CellKey key{&stack, cellSize, first, last};
  auto it = cells_.find(key);
  if (it == cells_.end()) it = cells_.emplace(key, solidCells(stack, cellSize, first, last)).first;
  return it->second;
}

// Replaces `base` by one cropped item per solid cell of its layer range; the first cell keeps
// the entity's identity (it casts the building's shadow), the others cast none.
void WorldScene::addCells(Frame& f, const world::Entity& e, RenderItem& base, int cellSize) {
  // The item must have art, which the callers check first. A negative last slice means up to the
  // top.
  const models::StackData& stack = *base.stack;
  const int last = base.sliceEnd < 0 ? stack.layerCount() - 1 : base.sliceEnd;
  const auto& cells = cellsOf(stack, cellSize, base.sliceStart, last);
  // With no solid cell in the range the item is left whole.
  if (cells.empty()) return;
  const double a = e.angle * kDeg, s = e.scale > 0 ? e.scale : 1;
  const RenderItem whole = base;
  for (size_t i = 0; i < cells.size(); ++i) {
    RenderItem& cell = i == 0 ? base : piece(whole);
    cell.hasCrop = true;
    cell.crop = cells[i].rect;
    cell.noShadow = i != 0;
    // The cell's centre of mass, from model pixels to the world.
    const double lx = (cells[i].massX - stack.width / 2.0) * s;
    const double lz = (cells[i].massY - stack.height / 2.0) * s;
    // Sorting by the centre of mass puts a cell at the depth of its paint, not of its square. In a
    // model 32 wide, mass at column 8 lies at -8; turned by 90° it is 8 further along z.
    cell.rotY = f.rotY(e.x + std::cos(a) * lx + std::sin(a) * lz,
                       e.z - std::sin(a) * lx + std::cos(a) * lz);
  }
}

int WorldScene::canopyOf(const models::StackData& stack) {
  // The entry is made and looked up in one step, and the slices are searched only when it is new.
  auto [it, added] = canopies_.try_emplace(&stack, 0);
  if (added) it->second = canopyStartLayer(stack);
  return it->second;
}

void WorldScene::addPier(Frame& f, const world::Entity& e, RenderItem& base) {
  const double a = (e.angle + f.yaw) * kDeg;
  const double depthRadius = std::abs(std::sin(a)) * base.boxWidth * base.scale / 2 +
                             std::abs(std::cos(a)) * base.boxDepth * base.scale / 2;
  bool actorUnder = false;
  for (const Actor& actor : f.actors) {
    const LocalPoint p = toBuildingFrame(e, actor.x, actor.z);
    // Counts an actor low down within 6 of the deck's outline. A swimmer counts without that test.
    if ((std::abs(p.x) <= base.boxWidth / 2 + 6 && std::abs(p.z) <= base.boxDepth / 2 + 6 &&
         actor.elevation < 4) ||
        actor.swimming) {
      actorUnder = true;
    }
  }
  const double centre = base.rotY;
  // The north and south rails, each cut to its half of the model and sorted at its own line.
  if (base.stack) {
    const int w = base.stack->width, h = base.stack->height;
    const double railZ = e.type.starts_with("pier-boat-dock-") ? 16 : 19.5;
    const double a = e.angle * kDeg, s = e.scale > 0 ? e.scale : 1;
    for (int side = -1; side <= 1; side += 2) {
      RenderItem& rail = piece(base);
      // The rails begin where the deck ends, at slice 10. On stairs they begin at slice 2 and
      // overlap the deck's slices.
      rail.sliceStart = e.type.find("stairs") != std::string::npos ? 2 : 10;
      rail.animKey = side < 0 ? "rail_n" : "rail_s";
      rail.noShadow = true;
      rail.hasCrop = true;
      rail.crop = side < 0 ? CropRect{0, 0, w, h / 2} : CropRect{0, h / 2, w, h - h / 2};
      // The rail's line in the world: local (0, ±railZ) turned by the pier's heading.
      const double lz = side * railZ * s;
      rail.rotY = f.rotY(e.x + std::sin(a) * lz, e.z + std::cos(a) * lz);
    }
  }
  base.sliceEnd = 9;
  base.animKey = "deck";
  // Someone below puts the deck in front of them, otherwise it goes behind whoever walks on it.
  // With the centre at 100 and a depth radius of 20, that is 130 or 56.
  base.rotY = actorUnder ? centre + depthRadius + 10 : centre - depthRadius - 24;
}

void WorldScene::addActor(Frame& f, const Actor& a) {
  const world::ModelEntry* model = f.world.getModel(a.model);
  const double rx = f.rotX(a.x, a.z), ry = f.rotY(a.x, a.z);
  // The local player is added wherever it stands; other actors are dropped beyond the margin.
  if (a.kind != Actor::Kind::LocalPlayer &&
      f.outsideBy(f.screenX(rx), f.screenY(ry)) > kActorCullMargin) {
    return;
  }
  RenderItem& it = pool_.acquire();
  it.type.assign(a.model);
  if (a.kind == Actor::Kind::LocalPlayer) {
    it.id.assign("local_player");
  } else {
    // The prefix keeps a traffic car and another actor with the same id apart. Pedestrians share
    // the prefix of remote players.
    it.id.assign(a.kind == Actor::Kind::Traffic ? "traffic_" : "remote_").append(a.id);
  }
  // Seated without a height of its own: on the seat.
  const double lift =
      a.seated && a.elevation == 0 ? seatedLift(a.pose == "sit", a.pose == "lay") : 0;
  f.place(it, a.x, a.z, a.elevation + lift);
  it.angle = a.angle;
  it.screenAngle = std::fmod(std::fmod(a.angle + f.yaw, 360) + 360, 360);
  it.scale = a.scale;
  it.animKey.assign(a.pose);
  it.category = model ? model->category : "character";
  it.stack = model && model->stack && model->stack->layerCount() > 0
                 ? (a.pose.empty() ? model->stack.get() : poseStack(*model->stack, a.pose))
                 : nullptr;
  if (it.stack && a.rotorAngle) spinRotor(*a.rotorAngle, it);
  it.boxWidth = model && model->stack ? model->stack->width : 12;
  it.boxDepth = model && model->stack ? model->stack->height : 8;
  it.boxLayers = 20;
  it.isSwimming = a.swimming;
  it.tiltForward = a.tiltForward;
  it.tiltRoll = a.tiltRoll;
  it.isStunt = a.stunt;
  it.isTowed = a.towed;
  it.isBoat = model && model->traits.isBoat;
  it.isLocalPlayer = a.kind == Actor::Kind::LocalPlayer;
  it.isRemotePlayer = a.kind == Actor::Kind::RemotePlayer;
  it.isTraffic = a.kind == Actor::Kind::Traffic;
  it.isNpc = a.kind == Actor::Kind::Pedestrian;
  const bool player = it.isLocalPlayer || it.isRemotePlayer;
  if (a.onStadiumSeat) {
    it.rotY += kStadiumSeatLift;
  } else if (a.seated) {
    // The seat's own depth is used when one is found nearby, so the sitter can be ordered against
    // the seat instead of by position alone.
    it.rotY = seatedDepth(it.rotY, seatDepth(f, a));
  }
  // A vehicle whose rider carries the tag has none; the local player's own vehicle shows only
  // the player's speech bubble.
  if (player && a.riderModel.empty()) {
    it.tagPlayerId.assign(a.id.empty() ? it.id : a.id);
    it.noTag = it.isLocalPlayer && a.inVehicle;
  }
  if (a.riderModel.empty()) return;
  const auto placement = riderFor(a.model);
  // A vehicle type without a place for a rider is drawn alone.
  if (!placement) return;
  it.hasRider = true;
  const world::ModelEntry* riderModel = f.world.getModel(a.riderModel);
  const double h = a.angle * kDeg;
  RenderItem& rider = pool_.acquire();
  rider.id.assign(it.isLocalPlayer ? "local_rider" : "rider_").append(a.id);
  rider.type.assign(a.riderModel).append("-ride-").append(placement->style);
  // The offset runs along the vehicle's own x axis, turned by its heading in the same way as the
  // cells in addCells.
  f.place(rider, a.x + std::cos(h) * placement->backOffset,
          a.z - std::sin(h) * placement->backOffset, a.elevation + placement->lift);
  // Slightly past the vehicle's depth, so the rider is drawn over it from any view angle, even
  // when the offset puts the rider farther back.
  rider.rotY = std::max(it.rotY, rider.rotY) + 0.05;
  rider.angle = a.angle;
  rider.screenAngle = it.screenAngle;
  rider.animKey.assign("ride_").append(placement->style);
  rider.category = "character";
  rider.stack = riderModel && riderModel->stack && riderModel->stack->layerCount() > 0
                    ? poseStack(*riderModel->stack, rider.animKey)
                    : nullptr;
  rider.boxWidth = 12, rider.boxDepth = 8, rider.boxLayers = 20;
  rider.noShadow = true;
  rider.isLocalPlayer = it.isLocalPlayer;
  rider.isRemotePlayer = it.isRemotePlayer;
  if (player) rider.tagPlayerId.assign(a.id.empty() ? rider.id : a.id);
}

std::optional<double> WorldScene::seatDepth(const Frame& f, const Actor& a) const {
  const world::Entity* nearest = nullptr;
  // Distances are compared squared, so no root is needed. The search sees the static entities of
  // the grid alone and gives nothing when no seat lies within the radius.
  double best = kSeatSearchRadius * kSeatSearchRadius;
  grid_.forEachNear(a.x, a.z, kSeatSearchRadius, [&](const world::Entity& e) {
    const double d = (e.x - a.x) * (e.x - a.x) + (e.z - a.z) * (e.z - a.z);
    if (d <= best && isSeatType(e.type)) best = d, nearest = &e;
  });
  if (!nearest) return std::nullopt;
  return f.rotY(nearest->x, nearest->z);
}

void WorldScene::sortAndOcclude(Frame& f) {
  const SortContext context{.upperFloorView = inside_.upperFloor};
  for (size_t i = 0; i < pool_.size(); ++i) {
    RenderItem& it = pool_[i];
    if (it.isRoad || it.isRail || it.category == "ground") {
      // Roads, rails and ground pieces go to a list of their own in the order they were added.
      // They get no depth key and are not sorted.
      ground_.push_back(&it);
      continue;
    }
    it.effectiveDepth = sortKeyFor(it, context);
    upright_.push_back(&it);
  }
  // A second pass, because the walls and roofs that the footprints point to need their own keys
  // first. Buildings and cropped cells are not moved, nor are items with reserved keys or above
  // elevation 40.
  for (RenderItem* it : upright_) {
    if (it->isBuilding || it->hasCrop || it->isHighAircraft) continue;
    if (it->effectiveDepth <= kReservedKeyLimit || it->effectiveDepth >= kAlwaysLastKey ||
        it->elevation > 40) {
      continue;
    }
    const OccluderProbe probe{{f.rotX(it->x, it->y), it->rotY},
                              it->screenAngle,
                              occluderHalfLength(it->boxWidth, it->scale)};
    for (const Footprint& fp : footprints_) {
      // Works on the item's current depth, so with several buildings nearby each one starts from
      // what the previous one left.
      placeAgainst(probe, it->elevation, it->x, it->y, fp, it->effectiveDepth);
    }
  }
  // Stable, so items of equal depth keep the order they were added in and do not swap places by
  // chance from one frame to the next.
  std::stable_sort(upright_.begin(), upright_.end(), [](const RenderItem* l, const RenderItem* r) {
    return l->effectiveDepth < r->effectiveDepth;
  });
}

}  // namespace tw::render
