// The display list of one world frame, built without drawing: the map entities near the camera
// (from a spatial grid of static entities plus a list of moving ones), culled against the view,
// split into pieces where buildings, trees and piers need it, the actors (players, riders,
// traffic, pedestrians), then sort keys, building occlusion and a stable sort. The drawing side
// walks the two lists this produces.
#pragma once

#include <cmath>
#include <cstdint>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "game/render/occlusion.h"
#include "game/render/render_item.h"
#include "game/render/stack_rules.h"
#include "game/render/walk_in.h"

namespace tw::world {
class WorldMap;
struct Entity;
struct ModelEntry;
}  // namespace tw::world

namespace tw::render {

class Camera;

// Static map entities bucketed in 320-px cells, and the moving ones tested every frame. Rebuilt
// when the world's entity version changes or on request.
class SpatialGrid {
 public:
  void ensure(const world::WorldMap& world);
  void invalidate() { version_.reset(); }
  // Static entities of the cells meeting the square of half-side `half` around (x, z).
  template <class F>
  void forEachNear(double x, double z, double half, F&& f) const;
  const std::vector<const world::Entity*>& dynamicEntities() const { return dynamic_; }
  size_t staticCount() const { return staticCount_; }

 private:
  std::optional<uint64_t> version_;
  std::unordered_map<int64_t, std::vector<const world::Entity*>> cells_;
  std::vector<const world::Entity*> dynamic_;
  size_t staticCount_ = 0;
};

// An actor as the scene needs it; its model and pose already chosen (actors.h).
struct Actor {
  enum class Kind { LocalPlayer, RemotePlayer, Traffic, Pedestrian };
  Kind kind = Kind::RemotePlayer;
  std::string id;  // player or car id
  std::string model;
  std::string pose;  // empty for vehicles
  double x = 0, z = 0, angle = 0, elevation = 0, scale = 1;
  bool swimming = false;
  // Lean in degrees; `stunt` when a stunt leans it; `towed` while on a tow truck's cable.
  double tiltForward = 0, tiltRoll = 0;
  bool stunt = false, towed = false;
  bool seated = false;  // sitting or lying: sorted in front of the nearest seat
  // Seated on a stadium chair: sorted 26 in front of its own depth, over the stands around it.
  bool onStadiumSeat = false;
  // At the wheel: `model` is the vehicle. The local player's vehicle carries no tag.
  bool inVehicle = false;
  // Riding a two-wheeler or carriage: the character model drawn on it.
  std::string riderModel;
  // Flying a helicopter: the rotor's angle in degrees picks the rotor frame.
  std::optional<double> rotorAngle{};
  // Tag: players only; `color` ("#rrggbb") edges the tag.
  std::string nickname;
  std::string color;
  int wantedLevel = 0, passengers = 0;
};

struct SceneOptions {
  bool mobile = false;
  double serverTimeMs = 0;
};

// What the local player's position means for buildings this frame.
struct InsideState {
  const world::Entity* building = nullptr;
  bool upperFloor = false;
  int wallLimit = 0;  // published so rain does not fall inside
};

class WorldScene {
 public:
  // Builds this frame's lists. `actors` holds the local player first when it is drawn.
  void build(const world::WorldMap& world, const Camera& camera, const std::vector<Actor>& actors,
             const SceneOptions& options);

  // Ground items (roads, rails, category ground) in list order, then the sorted upright items.
  const std::vector<RenderItem*>& groundItems() const { return ground_; }
  const std::vector<RenderItem*>& uprightItems() const { return upright_; }
  const InsideState& inside() const { return inside_; }
  SpatialGrid& grid() { return grid_; }
  size_t entitiesExamined() const { return examined_; }

 private:
  struct Frame;
  void addEntity(Frame& f, const world::Entity& e);
  void addWalkIn(Frame& f, const world::Entity& e, const BuildingModel& m, RenderItem& base);
  void addTree(Frame& f, const world::Entity& e, RenderItem& base);
  int canopyOf(const models::StackData& stack);
  void addUpperFloor(std::string_view type, RenderItem& walls);
  void idleCarriage(const Frame& f, const world::Entity& e, RenderItem& it);
  void loopScenery(const Frame& f, const world::Entity& e, RenderItem& it);
  const std::vector<CropCell>& cellsOf(const models::StackData& stack, int cellSize, int first,
                                       int last);
  void addCells(Frame& f, const world::Entity& e, RenderItem& base, int cellSize);
  // Returns the piece standing on the flat base.
  RenderItem& splitFlatBase(RenderItem& base, int flatTop, double key, std::string_view pose);
  void splitFieldStands(Frame& f, const world::Entity& e, RenderItem& stands);
  std::optional<double> seatDepth(const Frame& f, const Actor& a) const;
  void addPier(Frame& f, const world::Entity& e, RenderItem& base);
  static void spinRotor(double rotorAngle, RenderItem& it);
  void addActor(Frame& f, const Actor& a);
  void findInside(Frame& f, const world::WorldMap& world, const Actor* local);
  bool hiddenUnderRoof(const Frame& f, const world::Entity& e) const;
  RenderItem& piece(const RenderItem& base);
  void sortAndOcclude(Frame& f);

  DisplayList pool_;
  SpatialGrid grid_;
  ClosedRoofList closedRoofs_;
  std::vector<Footprint> footprints_;
  std::vector<RenderItem*> ground_, upright_;
  std::vector<const world::Entity*> nearRoofs_;
  InsideState inside_;
  size_t examined_ = 0;
  // First canopy layer per tree model, found once.
  std::unordered_map<const models::StackData*, int> canopies_;
  // Solid cells per model, cell size and layer range, found once.
  struct CellKey {
    const models::StackData* stack;
    int size, first, last;
    bool operator==(const CellKey&) const = default;
  };
  struct CellKeyHash {
    size_t operator()(const CellKey& k) const {
      return std::hash<const void*>{}(k.stack) ^ (static_cast<size_t>(k.size) << 1) ^
             (static_cast<size_t>(k.first) << 8) ^ (static_cast<size_t>(k.last) << 20);
    }
  };
  std::unordered_map<CellKey, std::vector<CropCell>, CellKeyHash> cells_;
};

template <class F>
void SpatialGrid::forEachNear(double x, double z, double half, F&& f) const {
  const auto cell = [](double v) { return static_cast<int>(std::floor(v / kGridCellSize)); };
  const int x0 = cell(x - half), x1 = cell(x + half), z0 = cell(z - half), z1 = cell(z + half);
  for (int cx = x0; cx <= x1; ++cx) {
    for (int cz = z0; cz <= z1; ++cz) {
      auto it = cells_.find(gridCellKey(cx, cz));
      if (it == cells_.end()) continue;
      for (const world::Entity* e : it->second) f(*e);
    }
  }
}

}  // namespace tw::render
