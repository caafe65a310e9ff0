// Physics queries against the world: candidates near a point, voxel-exact collision with sprite
// stacks, walkable and landable surface heights. Nothing here moves anything.
#include <algorithm>
#include <cmath>
#include <numbers>

#include "common/js_math.h"
#include "game/world/world_map.h"

namespace tw::world {
namespace {

// Side of a grid bucket in world px. Filing and querying both divide by it, so a query at x 100
// with radius 140 covers -40 to 240 and visits columns -1 to 1.
constexpr double kGridCell = 160;
constexpr double kDegToRad = std::numbers::pi / 180.0;
constexpr int kSolidAlpha = 45;

// Packs the column into the high half and the row into the low half. The cast to unsigned matters
// for negative rows: -1 extended to 64 bits would be all ones and would wipe out the column.
int64_t gridKey(int cx, int cz) {
  return (static_cast<int64_t>(cx) << 32) | static_cast<uint32_t>(cz);
}

bool isIgnoredId(const Entity& e, std::string_view ignore) {
  if (e.id == -999 || e.id == -998) return true;
  if (ignore.empty()) return false;
  return e.idText() == ignore || (!e.uniqueId.empty() && e.uniqueId == ignore);
}

bool isFlightType(std::string_view t) {
  return t == "helicopter" || t == "military-helicopter" || t == "military-cargo-plane" ||
         t == "cyber-roadster-spacex" || t == "aircraft";
}

bool isSoccerField(std::string_view t) {
  return t == "soccer-field" || t == "campo-futebol" || t == "campo-society" ||
         t == "football-pitch" || t == "soccer-pitch";
}
bool isStadium(std::string_view t) {
  return t == "soccer-stadium" || t == "estadio-futebol";
}

// Scan depth by id prefix; the first matching row wins. `fixed` depths are not capped.
struct DepthRule {
  std::string_view prefix;
  int depth;
  bool fixed = false;
};
// Order matters: a longer prefix has to stand above a shorter one that it begins with, or it is
// never reached. An airport-hangar with 40 slices scans min(66, 40) = 40, while a fixed row such
// as oil-rig returns its 8 unchanged, even for a stack with fewer slices.
constexpr DepthRule kDepthRules[] = {
    {"beach-umbrella", 18},
    {"beach-gazebo", 22},
    {"beach-kiosk", 44},
    {"beach-shower", 12},
    {"beach-coconut-palm", 20},
    {"beach-palm", 20},
    {"lifeguard-station", 40},
    {"beach-lifeguard-tower", 42},
    {"beach-sandcastle", 8},
    {"beach-ice-cream-cart", 14},
    {"beach-gym-pullup-bars", 16},
    {"beach-hammock-pergola", 16},
    {"beach-wooden-fishing-boat", 16},
    {"beach-volleyball-court", 30},
    {"beach-vip-cabana-daybed", 28},
    {"auto-carwash-tunnel-bay", 28},
    {"dudu-led-billboard-tower", 28},
    {"urban-bus-stop-shelter", 26},
    {"street-boxing-ring-arena", 24},
    {"rooftop-wooden-water-tower", 24},
    {"park-pingpong-table", 15},
    {"tropical-sugarcane-coconut-stand", 20},
    {"dudu-park-chess-tables", 19},
    {"dudu-ny-hotdog-cart", 19},
    {"dudu-construction-dumpster", 18},
    {"dudu-phone-booth-mailbox", 25},
    {"music-recording-studio-hq", 44},
    {"dudu-supermarket-emporium", 44},
    {"olympic-fitness-gym-center", 44},
    {"artisan-bakery-roastery", 44},
    {"contemporary-l-mansion-patio", 44},
    {"walled-backyard-family-estate", 44},
    {"botanical-flower-boutique", 44},
    {"executive-law-wealth-hq", 44},
    {"military-tactical-command-bunker", 44},
    {"military-vehicle-hangar-depot", 44},
    {"botanical-conservatory-octagon", 44},
    {"coastal-bastion-fortress", 44},
    {"tropical-u-courtyard-villa", 44},
    {"airport-hangar", 66},
    {"grand-church", 46},
    {"police-station-hq", 44},
    {"fire-station", 44},
    {"tidewell-customs-garage", 44},
    {"clothing-store", 44},
    {"country-estate", 44},
    {"gas-station", 44},
    {"diamond-palace-casino", 44},
    {"iron-lead-gunshop", 44},
    {"retro-diner-drive-thru", 44},
    {"central-hospital", 44},
    {"military-guardhouse", 44},
    {"military-barracks-cabin", 44},
    {"abandoned-l-house", 44},
    {"furnished-house", 37},
    {"modern-house", 31},
    {"suburban-luxury-house", 88},
    {"grand-suburban-estate", 88},
    {"cyber-market", 27},
    {"grand-oak-tree", 18, true},
    {"flowering-ipe-tree", 18, true},
    {"cypress-tree", 14, true},
    {"wild-beehive-trunk", 20, true},
    {"wild-beehive-tree", 18, true},
    {"oil-rig", 8, true},
};

// The model's own depth comes first, then the table, then 48. All but the fixed rows are cut to
// the slice count, so a caller that walks slices must cut the result again.
int scanDepthOf(const ModelEntry& model) {
  const int slices = model.stack ? model.stack->layerCount() : 0;
  if (model.scanDepth) return std::min(*model.scanDepth, slices);
  for (const auto& rule : kDepthRules) {
    if (std::string_view(model.id).starts_with(rule.prefix)) {
      return rule.fixed ? rule.depth : std::min(rule.depth, slices);
    }
  }
  return std::min(slices, 48);
}

// Creates the cache on first use and hands back the shared instance. Const queries write here, so
// calls from several threads need outside locking, and nothing in these helpers rebuilds the cache
// when a stack changes.
ModelPhysics& physicsOf(const ModelEntry& model) {
  if (!model.physics) model.physics = std::make_shared<ModelPhysics>();
  return *model.physics;
}

// Built once from the full stack, not cut to the scan depth, so roofs above that depth can still
// be found. Returns null for a model without a stack or slices.
const VoxelGrid* voxelGridOf(const ModelEntry& model) {
  ModelPhysics& ph = physicsOf(model);
  if (!ph.voxels && model.stack && model.stack->layerCount() > 0) {
    const auto& st = *model.stack;
    VoxelGrid grid(st.width, st.height, st.layerCount());
    for (int z = 0; z < st.layerCount(); ++z) {
      const models::StackSlice& slice = st.slices[z];
      // Only the layer's box of non-zero pixels holds any.
      const int w = std::min(slice.boxX() + slice.boxWidth(), st.width);
      const int h = std::min(slice.boxY() + slice.boxHeight(), st.height);
      for (int y = slice.boxY(); y < h; ++y) {
        for (int x = slice.boxX(); x < w; ++x) {
          if (slice.alphaAt(x, y) > kSolidAlpha) grid.set(x, y, z);
        }
      }
    }
    ph.voxels = std::move(grid);
  }
  return ph.voxels ? &*ph.voxels : nullptr;
}

// Null has two meanings: the map is not built and may not be built now, or the model has no voxel
// grid.
const std::vector<uint16_t>* topHeightOf(const ModelEntry& model, bool allowBuild) {
  ModelPhysics& ph = physicsOf(model);
  if (!ph.topBuilt) {
    if (!allowBuild) return nullptr;
    // Set before the work, so a model without a grid is tried once and then answers null at once.
    ph.topBuilt = true;
    if (const VoxelGrid* g = voxelGridOf(model)) {
      ph.topHeight.assign(static_cast<size_t>(g->width()) * g->height(), 0);
      for (int y = 0; y < g->height(); ++y) {
        for (int x = 0; x < g->width(); ++x) {
          // Stores the height of the surface and not the layer index: a column whose highest solid
          // layer is 7 holds 8.
          ph.topHeight[static_cast<size_t>(y) * g->width() + x] =
              static_cast<uint16_t>(g->topLayer(x, y) + 1);
        }
      }
    }
  }
  return ph.topHeight.empty() ? nullptr : &ph.topHeight;
}

// Where a world point lands in a model's pixels, and how directions turn back into world axes.
struct LocalFrame {
  // Declared before lx and lz, because members are initialised in this order and the offsets are
  // worked out from c and s.
  double c, s;
  double lx, lz;  // model-space offset from the pivot, in world px
  LocalFrame(double angleDeg, double dx, double dz)
      : c(std::cos(angleDeg * kDegToRad)),
        s(std::sin(angleDeg * kDegToRad)),
        lx(dx * c - dz * s),
        lz(dx * s + dz * c) {}
  // Undoes the constructor's rotation. At 90 degrees a world offset of (10, 0) becomes (0, 10) in
  // the model, and a model push of (0, 1) turns back into (1, 0). It adds to the normal, so pushes
  // from several pixels and models pile up.
  void addWorld(PhysicsResult& r, double nx, double nz) const {
    r.normalX += nx * c + nz * s;
    r.normalZ += -nx * s + nz * c;
  }
};

// Push-out of a disc from an axis-aligned box: the unit direction from the box's nearest point to
// the disc centre, or, with the centre inside, out through the nearest side. nullopt: no overlap.
std::optional<std::pair<double, double>> discBoxPush(double px, double pz, double r, double x0,
                                                     double x1, double z0, double z1) {
  const double nx = std::clamp(px, x0, x1), nz = std::clamp(pz, z0, z1);
  const double dx = px - nx, dz = pz - nz;
  const double d = std::hypot(dx, dz);
  if (d > r) return std::nullopt;
  if (d > 0) return std::make_pair(dx / d, dz / d);
  const double left = px - x0, right = x1 - px, top = pz - z0, bottom = z1 - pz;
  // With the centre at (12, 16) in a box of x 9 to 20 and z 8 to 25 the gaps are 3, 8, 8 and 9, so
  // the push is (-1, 0). Ties go to the side tested first.
  const double m = std::min({left, right, top, bottom});
  if (m == left) return std::make_pair(-1.0, 0.0);
  if (m == right) return std::make_pair(1.0, 0.0);
  if (m == top) return std::make_pair(0.0, -1.0);
  return std::make_pair(0.0, 1.0);
}

// Tests the body disc against solid pixels; each blocking pixel adds its unit direction.
template <class IsSolid>
bool discAgainstPixels(double playerRadius, double p, int cx, int cz, const LocalFrame& f,
                       PhysicsResult& r, IsSolid&& isSolid) {
  // Turns the world radius into model pixels and keeps at least one, so a small body on a large
  // model still samples its surroundings. p is a divisor and must not be 0.
  const int radius = std::max(1, static_cast<int>(js::round(playerRadius / p)));
  const int step = playerRadius > 4 ? 2 : 1;
  bool hit = false;
  for (int oz = -radius; oz <= radius; oz += step) {
    for (int ox = -radius; ox <= radius; ox += step) {
      if (ox * ox + oz * oz > radius * radius) continue;
      if (!isSolid(cx + ox, cz + oz)) continue;
      hit = true;
      const double len = std::hypot(ox, oz);
      // The push points from the blocking pixel back to the centre. The centre pixel itself has no
      // direction, so it blocks without adding to the normal.
      if (len > 0) f.addWorld(r, -ox / len, -oz / len);
    }
  }
  return hit;
}

}  // namespace

// ---- candidates ----

const std::vector<Entity*>& WorldMap::getCollidableEntities() const {
  // Built on the first call and kept until collidables_ is cleared; a flag changed after the build
  // does not show in the list.
  if (!collidables_) {
    collidables_ = std::make_unique<std::vector<Entity*>>();
    for (const auto& owned : entities_) {
      const Entity& e = *owned;
      if (e.isDestroyed || !e.visible || !e.isAvailable) continue;
      // Gates, roads, walls and mountains get in even without hasCollision. checkVoxelCollision
      // and getTopSurfaceAt therefore ask for that flag again.
      if (e.hasCollision || e.type.starts_with("traffic-barrier-gate") || e.isRoad ||
          inSet(ROAD_TYPES, e.type) || inSet(WALL_TYPES, e.type) || e.isMountain ||
          inSet(MOUNTAIN_TYPES, e.type)) {
        collidables_->push_back(owned.get());
      }
    }
  }
  return *collidables_;
}

// Joins two sources: entities that stay put come from a grid built once, vehicles are measured at
// their present position because they move. Grid hits are not checked for distance, so callers
// must do their own range test.
std::vector<Entity*> WorldMap::getCollidablesNear(double x, double z, double r) const {
  if (!collisionGrid_) {
    collisionGrid_ = std::make_unique<std::unordered_map<int64_t, std::vector<Entity*>>>();
    for (Entity* e : getCollidableEntities()) {
      if (isVehicleEntity(*e)) continue;
      const ModelEntry* model = getModel(e->type);
      double gr;
      if (model && model->stack && model->stack->width > 0 && model->stack->height > 0) {
        // 0.55 of the diagonal is a little over half, so the circle covers the model at any
        // rotation. A 40 x 30 stack at scale 1 gives 50 * 0.55 + 5 = 32.5.
        gr = std::hypot(model->stack->width, model->stack->height) * 0.55 * e->scale + 5;
      } else if (e->radius > 0) {
        gr = e->radius * e->scale + 5;
      } else {
        gr = e->isRoad ? 115 : 10;
      }
      e->gridX = e->x;
      e->gridZ = e->z;
      e->gridRadius = gr;
      e->gridded = true;
      const int x0 = static_cast<int>(std::floor((e->x - gr) / kGridCell));
      const int x1 = static_cast<int>(std::floor((e->x + gr) / kGridCell));
      const int z0 = static_cast<int>(std::floor((e->z - gr) / kGridCell));
      const int z1 = static_cast<int>(std::floor((e->z + gr) / kGridCell));
      for (int cz = z0; cz <= z1; ++cz) {
        for (int cx = x0; cx <= x1; ++cx) (*collisionGrid_)[gridKey(cx, cz)].push_back(e);
      }
    }
  }
  std::vector<Entity*> out;
  const int x0 = static_cast<int>(std::floor((x - r) / kGridCell));
  const int x1 = static_cast<int>(std::floor((x + r) / kGridCell));
  const int z0 = static_cast<int>(std::floor((z - r) / kGridCell));
  const int z1 = static_cast<int>(std::floor((z + r) / kGridCell));
  for (int cz = z0; cz <= z1; ++cz) {
    for (int cx = x0; cx <= x1; ++cx) {
      auto it = collisionGrid_->find(gridKey(cx, cz));
      if (it == collisionGrid_->end()) continue;
      for (Entity* e : it->second) {
        // An entity is filed in each bucket its box touches, so a query over several buckets can
        // meet it more than once.
        if (std::find(out.begin(), out.end(), e) == out.end()) out.push_back(e);
      }
    }
  }
  constexpr double kVehicleRadius = 35;
  for (Entity* v : getDrivableVehicles()) {
    if (!v->hasCollision || v->isDestroyed || !v->visible || !v->isAvailable) continue;
    const double reach = r + kVehicleRadius;
    if (std::fabs(v->x - x) > reach || std::fabs(v->z - z) > reach) continue;
    if (std::hypot(v->x - x, v->z - z) > reach) continue;
    out.push_back(v);
  }
  return out;
}

// ---- model data ----

const ModelCollision* WorldMap::getModelCollisionData(std::string_view typeId) const {
  // Flattens the stack into maps with one entry per pixel. Layers 0 to 3 give the step height,
  // layers from 4 up mark an obstacle with its lowest and highest layer. A column solid in layers
  // 0, 1, 6 and 9 gets step 2, minimum 6 and maximum 9. Built once per model; null when there is
  // no size or no slice.
  const ModelEntry* model = getModel(typeId);
  if (!model || !model->stack || model->stack->width <= 0 || model->stack->height <= 0 ||
      model->stack->slices.empty()) {
    return nullptr;
  }
  ModelPhysics& ph = physicsOf(*model);
  if (!ph.collisionBuilt) {
    ph.collisionBuilt = true;
    const auto& st = *model->stack;
    ModelCollision c;
    c.width = st.width;
    c.height = st.height;
    c.scanDepth = scanDepthOf(*model);
    const size_t n = static_cast<size_t>(st.width) * st.height;
    c.stepHeightMap.assign(n, 0);
    c.solidObstacleMap.assign(n, 0);
    // Starts high while the maximum starts at 0, so the first solid layer replaces both. Columns
    // without an obstacle keep 255 and 0, so read solidObstacleMap first.
    c.minObstacleMap.assign(n, 255);
    c.maxObstacleMap.assign(n, 0);
    const bool steps = model->id != "beach-volleyball-court";
    const int depth = std::min(c.scanDepth, st.layerCount());
    for (int z = 0; z < depth; ++z) {
      const models::StackSlice& slice = st.slices[z];
      // Only the layer's box of non-zero pixels holds any.
      const int w = std::min(slice.boxX() + slice.boxWidth(), st.width);
      const int h = std::min(slice.boxY() + slice.boxHeight(), st.height);
      for (int y = slice.boxY(); y < h; ++y) {
        for (int x = slice.boxX(); x < w; ++x) {
          if (slice.alphaAt(x, y) <= kSolidAlpha) continue;
          const size_t i = static_cast<size_t>(y) * st.width + x;
          if (z < 4) {
            if (steps)
              c.stepHeightMap[i] = static_cast<uint8_t>(std::max<int>(c.stepHeightMap[i], z + 1));
          } else {
            c.solidObstacleMap[i] = 1;
            c.minObstacleMap[i] =
                static_cast<uint8_t>(std::min(static_cast<int>(c.minObstacleMap[i]), z));
            c.maxObstacleMap[i] = static_cast<uint8_t>(
                std::max(static_cast<int>(c.maxObstacleMap[i]), std::min(z, 255)));
          }
        }
      }
    }
    ph.collision = std::move(c);
  }
  return ph.collision ? &*ph.collision : nullptr;
}

// ---- voxel hits and surfaces ----

std::optional<VoxelHit> WorldMap::checkVoxelCollision(double x, double y, double h,
                                                      std::string_view ignore) const {
  // At or below ground the answer is a hit with no entity, given before any model is looked at. y
  // is the second ground axis, matched against the entity's z, and h is the height.
  if (h <= 0) return VoxelHit{.worldX = x, .worldY = y, .worldZ = 0, .isTop = true};
  for (const Entity* e : getCollidablesNear(x, y, 140)) {
    if (isIgnoredId(*e, ignore) || !e->hasCollision) continue;
    const ModelEntry* model = getModel(e->type);
    if (!model || !model->stack) continue;
    const auto& st = *model->stack;
    const double s = e->scale;
    const double dx = x - e->x, dy = y - e->z;
    // 0.75 of the longer side exceeds half the diagonal, about 0.707 of it for a square, so this
    // cheap box test cuts off no corner.
    const double reach = std::max(st.width, st.height) * 0.75 * s + 2;
    if (std::fabs(dx) > reach || std::fabs(dy) > reach) continue;
    const int layer = static_cast<int>(js::round(h / s));
    if (layer < 0 || layer >= st.layerCount()) continue;
    const LocalFrame f(e->angle, dx, dy);
    const int px = static_cast<int>(js::round(f.lx / s + st.width / 2.0));
    const int py = static_cast<int>(js::round(f.lz / s + st.height / 2.0));
    if (px < 0 || py < 0 || px >= st.width || py >= st.height) continue;
    const VoxelGrid* g = voxelGridOf(*model);
    if (!g || !g->solid(px, py, layer)) continue;
    return VoxelHit{.entityId = e->idText(),
                    .entityType = e->type,
                    .worldX = x,
                    .worldY = y,
                    .worldZ = h,
                    .isTop = layer == st.layerCount() - 1 || !g->solid(px, py, layer + 1),
                    .layerZ = layer};
  }
  return std::nullopt;
}

// Returns the top of the column under the point in world px, so a stored 8 at scale 1.5 gives 12.
// 0 also stands for an unknown model, a point off the footprint and a height map that may not be
// built yet.
double WorldMap::sampleModelTopHeight(std::string_view type, double centreX, double centreY,
                                      double angle, double scale, double x, double y,
                                      bool allowBuild) const {
  const ModelEntry* model = getModel(type);
  if (!model || !model->stack || model->stack->slices.empty()) return 0;
  const auto& st = *model->stack;
  const double dx = x - centreX, dy = y - centreY;
  const double reach = std::max(st.width, st.height) * 0.75 * scale + 2;
  if (std::fabs(dx) > reach || std::fabs(dy) > reach) return 0;
  const LocalFrame f(angle, dx, dy);
  const int px = static_cast<int>(js::round(f.lx / scale + st.width / 2.0));
  const int py = static_cast<int>(js::round(f.lz / scale + st.height / 2.0));
  if (px < 0 || py < 0 || px >= st.width || py >= st.height) return 0;
  const auto* top = topHeightOf(*model, allowBuild);
  if (!top) return 0;
  return (*top)[static_cast<size_t>(py) * st.width + px] * scale;
}

TopSurface WorldMap::getTopSurfaceAt(double x, double y, BuildBudget* budget) const {
  TopSurface out;
  for (const Entity* e : getCollidablesNear(x, y, 140)) {
    if (e->isRoad || !e->hasCollision || e->isDestroyed || !e->visible) continue;
    const ModelEntry* model = getModel(e->type);
    if (!model) continue;
    bool allowBuild = true;
    // A build is charged only for models without a finished height map. Once the budget is used up
    // such models read as 0 for this call, so the surface can come out lower than in a later one.
    if (budget && !(model->physics && model->physics->topBuilt)) {
      allowBuild = budget->builds > 0;
      if (allowBuild) --budget->builds;
    }
    const double h =
        sampleModelTopHeight(e->type, e->x, e->z, e->angle, e->scale, x, y, allowBuild);
    if (h > out.z) {
      out.z = h;
      out.entity = e;
    }
  }
  return out;
}

// ---- the body query ----

namespace {

struct Body {
  const PhysicsQuery& q;
  bool character, flight, airborne;
  // lh is the height of one layer before the entity scale, stepLimit counts layers, and e is the
  // height of the feet that the tests use.
  double lh, stepLimit, e, bodyHeight, bodyTop;
};

bool isBuildingLike(const Entity& e) {
  const std::string_view t = e.type;
  return e.category == "building" || e.category == "mountain" || t.starts_with("mountain-") ||
         t.find("house") != std::string_view::npos || t.find("store") != std::string_view::npos ||
         t.find("market") != std::string_view::npos ||
         t.find("station") != std::string_view::npos || t.find("condo") != std::string_view::npos ||
         t.find("building") != std::string_view::npos;
}

// Barrier gate: cabinet, catch post and (when down) the arm, in model pixels.
void testBarrierGate(const Entity& e, const Body& b, double p, double mx, double mz,
                     const LocalFrame& f, PhysicsResult& r) {
  const bool up = e.isOpen.value_or(false) || e.armProgress.value_or(0) >= 0.5 ||
                  e.type == "traffic-barrier-gate-open";
  const double radius = std::max(0.5, b.q.playerRadius / p);
  struct Box {
    double x0, x1, z0, z1, push;
  };
  std::vector<Box> boxes;
  // Boxes are in model pixels from the sprite corner. A character gets a tighter cabinet box than
  // a vehicle, and the arm's box exists while the arm is down. The first overlap ends the test, so
  // one push is added at most.
  boxes.push_back(b.character ? Box{9, 20, 8, 25, 2.5} : Box{5, 22, 5, 28, 2.5});
  boxes.push_back({67, 75, 11, 22, 2.5});
  if (!up) boxes.push_back({20, 69, 12, 21, 3.0});
  for (const Box& box : boxes) {
    if (auto push = discBoxPush(mx, mz, radius, box.x0, box.x1, box.z0, box.z1)) {
      r.isBlocked = true;
      f.addWorld(r, push->first * box.push, push->second * box.push);
      return;
    }
  }
}

// Soccer pitches: turf, fences with gaps, goals and (plain fields) dugouts and stands.
void testSoccerPitch(bool plainField, const Body& b, double p, double s, double base,
                     const LocalFrame& f, PhysicsResult& r) {
  if (b.airborne && b.e >= 16 * b.lh * s - 0.5) return;
  // Measured from the pitch centre, unlike the pixel coordinates elsewhere, which count from the
  // corner.
  const double lx = f.lx / p, lz = f.lz / p;
  const double w = std::max(3.0, b.q.playerRadius / p + 2);
  if (std::fabs(lx) <= 228 && std::fabs(lz) <= 128) {
    r.elevation = std::max(r.elevation, base + 2 * b.lh * s);
  }
  double nx = 0, nz = 0;
  bool blocked = false;
  const auto side = [](double v) { return v < 0 ? -1.0 : 1.0; };
  // Fences are lines with reach w on both sides, and the push goes to the side the body is on.
  // With w = 8 and lz = -120 the distance is 6, so it blocks and pushes towards +z. The gaps at x
  // 98 to 122 and its mirror exist for plain fields alone.
  if (std::fabs(lz + 126) <= w && lx >= -228 && lx <= 228 &&
      !(plainField && ((lx >= -122 && lx <= -98) || (lx >= 98 && lx <= 122)))) {
    blocked = true;
    nz += side(lz + 126);
  }
  if (std::fabs(lz - 126) <= w && lx >= -228 && lx <= 228 && !(lx >= -22 && lx <= 22)) {
    blocked = true;
    nz += side(lz - 126);
  }
  for (double fx : {-226.0, 226.0}) {
    if (std::fabs(lx - fx) <= w && lz >= -128 && lz <= 128) {
      blocked = true;
      nx += side(lx - fx);
    }
  }
  if (lz >= -28 && lz <= 28) {
    // The goal mouth stays open: from x -200 to -198 a body is blocked only beyond 25 from the
    // middle. Elsewhere in the box it is pushed away from x -208, the middle of the goal's depth.
    if (lx >= -218 && lx <= -198 && (lx < -200 || std::fabs(lz) > 25)) {
      blocked = true;
      nx += lx < -208 ? -1 : 1;
      nz += side(lz);
    }
    if (lx >= 198 && lx <= 218 && (lx > 200 || std::fabs(lz) > 25)) {
      blocked = true;
      nx += lx > 208 ? 1 : -1;
      nz += side(lz);
    }
  }
  if (plainField) {
    static constexpr double kBoxes[10][4] = {{-160, -60, -152, -151}, {-160, -159, -152, -128},
                                             {-61, -60, -152, -128},  {-157, -63, -150, -137},
                                             {60, 160, -152, -151},   {60, 61, -152, -128},
                                             {159, 160, -152, -128},  {63, 157, -150, -137},
                                             {-210, -35, 128, 154},   {35, 210, 128, 154}};
    for (const auto& bx : kBoxes) {
      const double x0 = bx[0] - w, x1 = bx[1] + w, z0 = bx[2] - w, z1 = bx[3] + w;
      if (lx < x0 || lx > x1 || lz < z0 || lz > z1) continue;
      blocked = true;
      const double m = std::min({lx - x0, x1 - lx, lz - z0, z1 - lz});
      if (m == lx - x0) {
        nx -= 1;
      } else if (m == x1 - lx) {
        nx += 1;
      } else if (m == lz - z0) {
        nz -= 1;
      } else {
        nz += 1;
      }
    }
  }
  if (!blocked) return;
  r.isBlocked = true;
  // Pushes from several parts are summed and brought to length 1. Opposite ones can cancel, which
  // leaves the body blocked with no direction.
  const double len = std::hypot(nx, nz);
  if (len > 0) f.addWorld(r, nx / len, nz / len);
}

// A vehicle (world entity or traffic car) against the body: obstacle pixels, else a circle.
void testVehicleShape(const ModelEntry& model, const ModelCollision* cd, double ex, double ez,
                      const Body& b, double p, int cx, int cz, const LocalFrame& f,
                      PhysicsResult& r) {
  // Obstacle pixels decide first. When none is hit, or the model has no collision data, a circle
  // around its centre is still tested.
  if (cd) {
    const bool hit = discAgainstPixels(b.q.playerRadius, p, cx, cz, f, r, [&](int px, int pz) {
      return px >= 0 && pz >= 0 && px < cd->width && pz < cd->height &&
             cd->solidObstacleMap[static_cast<size_t>(pz) * cd->width + px];
    });
    if (hit) {
      r.isBlocked = true;
      return;
    }
  }
  const double modelRadius = model.radius > 0 ? model.radius : 8;
  const double factor = b.q.pixelScale == 1.0 ? 1.0 : 0.4;
  if (std::hypot(b.q.x - ex, b.q.z - ez) < b.q.playerRadius + modelRadius * factor) {
    r.isBlocked = true;
    r.normalX += b.q.x - ex;
    r.normalZ += b.q.z - ez;
  }
}

}  // namespace

// Runs the body past nearby entities, then traffic, then pedestrians. Special kinds of entity
// leave the loop body early with continue, so the order of the tests decides which rule applies.
// The result gathers over all of them: elevation keeps the highest surface, isBlocked stays set
// once set, and normals are summed and returned without being normalised.
PhysicsResult WorldMap::queryWorldPhysicsAt(const PhysicsQuery& q) const {
  PhysicsResult r;
  const Entity* ignored = q.ignoreEntityId.empty() ? nullptr : getEntityById(q.ignoreEntityId);
  const bool character = q.playerMode == "character";
  const bool flight = isFlightType(q.playerMode) || (ignored && isFlightType(ignored->type));
  // At 4.5 or lower a flyer is treated as a ground body.
  const bool airborne = flight && q.currentElevation > 4.5;
  const double lh = q.pixelScale == 1.0 ? 1.0 : 0.35;
  const double stepLimit = character ? 3.5 : 3.2;
  const double e = (!character && !flight) ? std::min(4.5, q.currentElevation) : q.currentElevation;
  const double bodyHeight = q.entityHeightLayers.value_or(character ? 18 : 22) * lh;
  const Body b{q, character, flight, airborne, lh, stepLimit, e, bodyHeight, e + bodyHeight};

  for (const Entity* ent : getCollidablesNear(q.x, q.z, q.playerRadius + 12)) {
    if (isIgnoredId(*ent, q.ignoreEntityId)) continue;
    const ModelEntry* model = getModel(ent->type);
    if (!model || !model->stack) continue;
    const auto& st = *model->stack;
    const double s = ent->scale, p = q.pixelScale * s;
    const double base = ent->elevation.value_or(0);
    const int layers = std::max(1, st.layerCount());
    const double totalHeight = layers * lh * s, top = base + totalHeight;
    // Taken before the range tests, so it reports the tallest candidate nearby, even one that the
    // body does not touch.
    r.structureHeight = std::max(r.structureHeight, top);
    // With base 6, a character at 0 is 18 * 0.35 = 6.3 high; 6.3 < 6.5, so it passes underneath.
    if (base > 2.0 && b.bodyTop < base + 0.5) continue;  // floating overhead
    const double dx = q.x - ent->x, dz = q.z - ent->z;
    if (std::hypot(dx, dz) > std::hypot(st.width, st.height) * 0.55 * p + q.playerRadius + 5) {
      continue;
    }
    const LocalFrame f(ent->angle, dx, dz);
    const double mx = f.lx / p + st.width / 2.0, mz = f.lz / p + st.height / 2.0;
    const int cx = static_cast<int>(js::round(mx)), cz = static_cast<int>(js::round(mz));
    const bool onFootprint = cx >= 0 && cz >= 0 && cx < st.width && cz < st.height;

    if (ent->type.starts_with("traffic-barrier-gate")) {
      testBarrierGate(*ent, b, p, mx, mz, f, r);
      continue;
    }
    const ModelCollision* cd = getModelCollisionData(ent->type);
    if (isVehicleEntity(*ent)) {
      if (airborne && e >= totalHeight - 0.5) continue;
      if (character && e >= top - 0.5) continue;  // standing on its roof
      testVehicleShape(*model, cd, ent->x, ent->z, b, p, cx, cz, f, r);
      continue;
    }
    const bool field = isSoccerField(ent->type);
    if (field || (isStadium(ent->type) && std::fabs(f.lx / p) <= 229 &&
                  std::fabs(f.lz / p) <= 129 && e < 4.5 && !(airborne && e > 16))) {
      testSoccerPitch(field, b, p, s, base, f, r);
      continue;
    }
    if (ent->type == "beach-volleyball-court") {
      if (airborne && e >= 32 * lh * s - 0.5) continue;
      const double radius = std::max(1.2, q.playerRadius / p);
      for (auto [x0, x1, z0, z1] :
           {std::array<double, 4>{5, 79, 69, 71.5}, std::array<double, 4>{1.5, 6.5, 69, 79.5}}) {
        if (auto push = discBoxPush(mx, mz, radius, x0, x1, z0, z1)) {
          r.isBlocked = true;
          f.addWorld(r, push->first * 2.5, push->second * 2.5);
        }
      }
      continue;
    }
    if (!cd) {
      if (airborne && e >= totalHeight - 0.5) continue;
      const double factor = q.pixelScale == 1.0 ? 1.0 : 0.4;
      if (std::hypot(dx, dz) < q.playerRadius + (ent->radius > 0 ? ent->radius : 3) * factor) {
        r.isBlocked = true;
        r.normalX += dx;
        r.normalZ += dz;
      }
      continue;
    }
    const VoxelGrid* grid = voxelGridOf(*model);
    const double layerStep = lh * s;
    if (airborne) {
      if (onFootprint && grid) {
        const int topZ = grid->topLayer(cx, cz);
        if (topZ >= 0) {
          // Landing is offered from 2.5 below the roof upwards: top layer 19 at a step of 0.35
          // gives a roof of 7, reachable from 4.5.
          const double roof = base + (topZ + 1) * layerStep;
          if (q.currentElevation >= roof - 2.5) r.elevation = std::max(r.elevation, roof);
        }
      }
      if (e >= top - 0.5) continue;
      const int z0 = std::max(0, static_cast<int>(std::floor((e - base) / layerStep)));
      const int z1 =
          std::min(layers - 1, static_cast<int>(std::ceil((b.bodyTop - base) / layerStep)));
      const bool hit = discAgainstPixels(q.playerRadius, p, cx, cz, f, r, [&](int px, int pz) {
        if (px < 0 || pz < 0 || px >= st.width || pz >= st.height) return false;
        if (!grid) return cd->solidObstacleMap[static_cast<size_t>(pz) * st.width + px] != 0;
        for (int z = z0; z <= z1; ++z) {
          if (grid->solid(px, pz, z)) return true;
        }
        return false;
      });
      if (hit) r.isBlocked = true;
      continue;
    }

    // Ground bodies.
    const int floorLayer = std::max(0, static_cast<int>(std::floor((e - base) / layerStep)));
    // A character within 5 of the top may be on the roof, so the true height of the column under
    // it is looked up, as parts of a roof can lie below the top. Within 3.5 of that height it
    // stands there, and the walls below must not block it.
    if (character && isBuildingLike(*ent) && top > 15 && e >= top - 5.0) {
      double roof = top;
      if (onFootprint && grid) {
        const int topZ = grid->topLayer(cx, cz);
        if (topZ >= 0) roof = base + (topZ + 1) * layerStep;
      }
      if (e >= roof - 3.5) {
        r.elevation = std::max(r.elevation, roof);
        continue;  // on the roof: its walls are below
      }
    }
    if (onFootprint) {
      if (character && grid) {
        // Starts 4 + 2 = 6 layers above the feet and walks down, so the highest fitting surface of
        // a column wins.
        const int startZ =
            std::min(layers - 1, floorLayer + static_cast<int>(std::ceil(stepLimit)) + 2);
        double best = -1;
        // Five pixels are tried, so a character at the edge of a step still finds it when the
        // centre pixel is just past it.
        for (auto [ox, oz] : {std::pair{0, 0}, {1, 0}, {-1, 0}, {0, 1}, {0, -1}}) {
          const int px = cx + ox, pz = cz + oz;
          if (px < 0 || pz < 0 || px >= st.width || pz >= st.height) continue;
          for (int z = startZ; z >= 0; --z) {
            if (!grid->solid(px, pz, z)) continue;
            const bool isTopSurface = z == layers - 1 || !grid->solid(px, pz, z + 1);
            const double h = base + (z + 1) * layerStep;
            if (!isTopSurface || h > e + stepLimit * layerStep + 0.5) continue;
            bool headroom = true;
            for (int k = z + 1; k <= std::min(layers - 1, z + 5); ++k) {
              if (grid->solid(px, pz, k)) headroom = false;
            }
            if (!headroom) continue;
            best = std::max(best, h);
            break;
          }
        }
        if (best >= 0) r.elevation = std::max(r.elevation, best);
      } else if (!character) {
        const int v = cd->stepHeightMap[static_cast<size_t>(cz) * st.width + cx];
        // Stored steps run from 1 to 4 and the limit is 3.2, so a vehicle rises onto 3 layers and
        // not onto 4.
        if (v > 0 && v <= stepLimit) r.elevation = std::max(r.elevation, base + v * layerStep);
      }
    }
    // Lower layers can be stepped over and do not block. For a character on the ground at
    // pixelScale 1 and scale 1 the blocking range is 0 + 4 + 1 = 5 up to 18, its own height.
    const int lo = floorLayer + static_cast<int>(std::ceil(stepLimit)) + 1;
    int hi = std::min(layers - 1, floorLayer + static_cast<int>(std::ceil(bodyHeight / layerStep)));
    if (ent->type.starts_with("oil-rig") && e <= 2.0) hi = std::min(hi, 35);
    hi = std::min(hi, cd->scanDepth - 1);  // layers above the scan depth never block
    // A model of three layers has hi = 2 at most while lo is at least 5, so it never blocks a
    // ground body here.
    if (hi < lo) continue;
    const bool hit = discAgainstPixels(q.playerRadius, p, cx, cz, f, r, [&](int px, int pz) {
      if (px < 0 || pz < 0 || px >= st.width || pz >= st.height) return false;
      const size_t i = static_cast<size_t>(pz) * st.width + px;
      // The flat maps reject a pixel cheaply, but their range can hide gaps: solid layers 6 and 30
      // overlap a body in 10 to 18, and the voxel walk is what shows that nothing is there.
      if (!cd->solidObstacleMap[i] || cd->minObstacleMap[i] > hi || cd->maxObstacleMap[i] < lo) {
        return false;
      }
      if (!grid) return true;
      for (int z = lo; z <= hi; ++z) {
        if (grid->solid(px, pz, z)) return true;
      }
      return false;
    });
    if (hit) r.isBlocked = true;
  }

  // Both callbacks may be unset, and then these bodies are left out. Traffic comes from its
  // callback and not from the grid, so it is range-tested here.
  if (trafficBodies && !(airborne && e > 5.5)) {
    for (const MovingBody& v : trafficBodies()) {
      if ((!q.ignoreEntityId.empty() && v.id == q.ignoreEntityId) || v.isDestroyed || !v.visible ||
          !v.isAvailable) {
        continue;
      }
      const ModelEntry* model = getModel(v.type);
      if (!model || !model->stack) continue;
      const auto& st = *model->stack;
      const double p = q.pixelScale * v.scale;
      const double reach = std::hypot(st.width, st.height) * 0.55 * p + q.playerRadius + 5;
      const double dx = q.x - v.x, dz = q.z - v.z;
      if (std::fabs(dx) > reach || std::fabs(dz) > reach || std::hypot(dx, dz) > reach) continue;
      const LocalFrame f(v.angle, dx, dz);
      const int cx = static_cast<int>(js::round(f.lx / p + st.width / 2.0));
      const int cz = static_cast<int>(js::round(f.lz / p + st.height / 2.0));
      testVehicleShape(*model, getModelCollisionData(v.type), v.x, v.z, b, p, cx, cz, f, r);
    }
  }
  if (pedestrianBodies && character && !(airborne && e > 5.0)) {
    for (const MovingBody& ped : pedestrianBodies()) {
      const double dx = q.x - ped.x, dz = q.z - ped.z;
      const double d = std::hypot(dx, dz);
      // The lower limit avoids dividing by a distance near 0 and leaves out a pedestrian at the
      // body's exact position. With radius 6 contact begins below 10.5.
      if (d < q.playerRadius + 4.5 && d > 0.001) {
        r.isBlocked = true;
        r.normalX += dx / d;
        r.normalZ += dz / d;
      }
    }
  }
  return r;
}

}  // namespace tw::world
