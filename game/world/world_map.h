// The in-memory world: the ground tile grid, the placed objects (entities), the registry of
// sprite-stack models they show, the road/rail/wall/mountain cell layers, vegetation, plots, and
// the lazily built lookups over them. Headless: the server and the city generator link it too.
//
// Caches follow one rule: any change drops them, the next query rebuilds them. entityVersion()
// grows with every add, remove or wholesale replacement, so views can key their own caches on it.
#pragma once

#include <cstdint>
#include <functional>
#include <initializer_list>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

#include "game/models/model_metadata.h"
#include "game/models/stack.h"
#include "game/models/stack_ref.h"
#include "game/world/world_physics.h"
#include "game/world/world_types.h"

namespace tw {
class Clock;
class Rng;
}  // namespace tw

namespace tw::world {

struct Dimensions {
  double width = 0;
  double height = 0;
  double layerCount = 0;
};

// One placed object. Known fields are typed; fields the world does not interpret are kept in
// `extra` as raw JSON text so a load and save round trip carries them along.
struct Entity {
  int64_t id = 0;
  std::string uniqueId;
  std::string type;
  std::optional<std::string> name;
  double x = 0;
  double z = 0;
  double angle = 0;
  double scale = 1.0;
  double radius = 4.0;
  bool hasCollision = true;
  std::string category;
  bool isVehicle = false;
  bool visible = true;
  bool isAvailable = true;
  bool isDestroyed = false;
  std::optional<double> spawnX, spawnZ, spawnAngle;
  std::optional<double> elevation;
  // Pitch and roll in degrees (a vehicle going down in the water); 0 stands level.
  double tiltForward = 0, tiltRoll = 0;

  bool isRoad = false;
  std::optional<int> roadCellX, roadCellY;
  bool isRail = false;
  std::optional<int> railCellX, railCellY;
  bool isWall = false;
  std::optional<int> wallCellX, wallCellY;
  bool isMountain = false;
  std::optional<int> mountainCellX, mountainCellY;
  bool isRailwayCrossing = false;
  std::optional<int> crossingCellX, crossingCellY;
  std::optional<bool> isOpen;
  std::optional<double> armProgress;

  // Occupants, as player ids in text form.
  std::optional<std::string> driverId;
  std::vector<std::string> passengers;

  bool isPickup = false;
  std::string itemType;
  std::optional<double> respawnTime;
  std::optional<int> ammoCount;
  double respawnTimer = 0;
  bool isArcade = false;
  std::optional<Dimensions> dimensions;

  // A broken bush: monotonic ms until it regrows, and its scale before breaking.
  double brokenUntil = 0;
  std::optional<double> origScale;

  std::vector<std::pair<std::string, std::string>> extra;

  // Where the static collision grid indexed this entity (valid while the grid exists).
  double gridX = 0, gridZ = 0, gridRadius = 0;
  bool gridded = false;

  std::string idText() const { return std::to_string(id); }
  const std::string* extraField(std::string_view key) const;
  void setExtraField(std::string_view key, std::string rawJson);
};

// Type rules other systems test, computed once when a model is registered.
// Type rules other systems test, computed once when a model is registered instead of substring
// tests at every use.
struct ModelTraits {
  bool isVehicle = false;   // category vehicle, aircraft or boat: drivable
  bool isBoat = false;      // the vehicle catalogue's boat rule
  bool isAircraft = false;  // helicopters, the cargo plane, category aircraft
  bool isHelicopter = false;
  bool isTank = false;
  bool isAmphibious = false;
  bool isTwoWheeler = false;  // one skid mark, not two
  bool isWalkIn = false;      // a building with a roof start layer
  int headingStepDeg = 45;    // heading step of baked images (5 for vehicles, people, creatures)
};

// The rules by themselves, for types that have no registered model.
bool isBoatType(std::string_view type, const struct ModelEntry* model = nullptr);
bool isTankType(std::string_view type, const struct ModelEntry* model = nullptr);
bool isAmphibiousType(std::string_view type, const struct ModelEntry* model = nullptr);
bool isTwoWheelerType(std::string_view type);

// The registration options beside the stack come with the model (game/models/model_metadata.h).
using models::ModelMetadata;

struct ModelPhysics;

struct ModelEntry {
  std::string id;
  models::StackRef stack;  // painted on first read when registered deferred
  double radius = 0;
  bool collision = true;
  std::string category;
  std::optional<models::Capacity> capacity;
  std::optional<int> scanDepth;
  ModelMetadata metadata;
  ModelTraits traits;
  // Collision maps, voxel grid and top heights, built on first use (see world_physics.h).
  mutable std::shared_ptr<ModelPhysics> physics;
};

// An id as a document holds it: player and plot ids come as numbers from some peers and as text
// from others. Compared by its text; written back in the form it came in.
struct IdValue {
  std::string text;
  bool isNumber = false;

  IdValue() = default;
  IdValue(std::string t) : text(std::move(t)) {}  // NOLINT: implicit on purpose
  IdValue(const char* t) : text(t) {}             // NOLINT: implicit on purpose
  static IdValue number(int64_t n) {
    IdValue v(std::to_string(n));
    v.isNumber = true;
    return v;
  }
  bool empty() const { return text.empty(); }
  friend bool operator==(const IdValue& a, std::string_view b) { return a.text == b; }
};

// A building plot. The fields the world and the property system read are typed; whatever else a
// document or a peer brings along is kept in `extra` as raw JSON, so a load and save round trip
// hands every plot back as it came. The optional fields are written only when present.
struct Plot {
  IdValue id{};
  std::string name{};
  double price = 25000;
  double x = 0, z = 0;
  double width = 96, depth = 96;
  std::string type = "empty";
  std::string accessMode = "private";
  std::vector<IdValue> allowedPlayers{};
  std::optional<IdValue> ownerId{};
  // The owner as the server knows them, and who may build besides the owner (ids, uids or
  // nicknames).
  std::optional<IdValue> ownerUid{};
  std::optional<std::string> ownerName{};
  std::optional<std::vector<IdValue>> allowedBuilders{};
  std::optional<bool> isSandbox{};
  // Player-made content of the plot, carried as raw JSON arrays.
  std::string customFurniture = "[]";
  std::string customTiles = "[]";
  std::string customWalls = "[]";
  // Fields this program does not read, in document order: key and raw JSON value. An optional
  // field whose stored value it cannot hold (an `ownerId` of null, say) is kept here as well until
  // the typed field is set, which then wins.
  std::vector<std::pair<std::string, std::string>> extra{};
};

struct TileCoord {
  int tx = 0;
  int ty = 0;
  bool operator==(const TileCoord&) const = default;
};

struct PaintResult {
  bool expanded = false;
  int centerX = 0, centerY = 0;
  int minTx = 0, minTy = 0, maxTx = 0, maxTy = 0;
};

// A cell of a 160-px (roads, rails) or 64-px (walls, mountains) layer.
struct Cell {
  int x = 0;
  int y = 0;
  bool operator==(const Cell&) const = default;
};

enum class Layer { Road, Rail, Wall, Mountain };

struct AutotilePiece {
  std::string_view type;
  double angle = 0;
};

// Road/rail/wall piece for the 4-neighbour mask (N = 1, E = 2, S = 4, W = 8).
AutotilePiece autotileFourWay(Layer layer, int mask);
// Mountain piece from the eight neighbours (bit per direction: N, NE, E, SE, S, SW, W, NW).
AutotilePiece autotileMountain(bool n, bool ne, bool e, bool se, bool s, bool sw, bool w, bool nw);

class WorldMap {
 public:
  // Hash for text-keyed tables looked up by string_view without building a string.
  struct TextHash {
    using is_transparent = void;
    size_t operator()(std::string_view s) const { return std::hash<std::string_view>{}(s); }
  };

  static constexpr int kRoadCell = 160;
  static constexpr int kWallCell = 64;
  static constexpr double kBushBreakMs = 30000;

  WorldMap(const Clock& clock, Rng& rng, int width = 64, int height = 64, int tileSize = 16);
  ~WorldMap();
  WorldMap(const WorldMap&) = delete;
  WorldMap& operator=(const WorldMap&) = delete;

  // ---- tiles ----
  int width() const { return width_; }
  int height() const { return height_; }
  int tileSize() const { return tileSize_; }
  const std::vector<uint8_t>& tiles() const { return tiles_; }
  TileType getTile(int tx, int ty) const;
  void setTile(int tx, int ty, uint8_t type);
  TileCoord worldToTile(double x, double z) const;
  TileType getTileAtWorld(double x, double z) const;
  bool expandToFit(int minTx, int minTy, int maxTx, int maxTy);
  PaintResult paintTiles(int centerX, int centerY, uint8_t type, int radius = 1);

  // ---- entities ----
  const std::vector<std::unique_ptr<Entity>>& entities() const { return entities_; }
  uint64_t entityVersion() const { return entityVersion_; }
  int64_t nextEntityId() const { return nextEntityId_; }
  // Adds an entity; `init` may set further fields, which win over the derived ones.
  Entity& addEntity(std::string_view type, double x, double z, double angle = 0, double scale = 1.0,
                    std::optional<int64_t> id = std::nullopt,
                    const std::function<void(Entity&)>& init = {});
  // Removes the first entity whose id or unique id equals `id` as text.
  std::unique_ptr<Entity> removeEntity(std::string_view id);
  Entity* getEntityById(std::string_view id) const;
  Entity* getEntityById(double id) const;
  bool isVehicleEntity(const Entity& entity) const;
  // A world entity moved; drops only what its move invalidates.
  void notifyEntityMoved(const Entity* entity);
  void invalidateEntityCaches();

  const std::vector<Entity*>& getGasStations() const;
  const std::vector<Entity*>& getCasinos() const;
  const std::vector<Entity*>& getBarrierGates() const;
  const std::vector<Entity*>& getPoliceStations() const;
  const std::vector<Entity*>& getGunshops() const;
  const std::vector<Entity*>& getCustomsGarages() const;
  const std::vector<Entity*>& getClothingStores() const;
  const std::vector<Entity*>& getDuduHalls() const;
  const std::vector<Entity*>& getTaxiStops() const;
  const std::vector<Entity*>& getArcadeMachines() const;
  const std::vector<Entity*>& getDrivableVehicles() const;

  // ---- models ----
  void registerModel(std::string_view id, std::shared_ptr<const models::StackData> stack,
                     ModelMetadata metadata = {});
  // A model whose stack is painted on first use: everything the registration reads comes from the
  // metadata, with `width` x `height` standing in for the stack's size. The metadata must give
  // the category and whatever the stack would add (seats, scan depth, roof start).
  void registerDeferredModel(std::string_view id, models::StackRef stack, ModelMetadata metadata,
                             int width, int height);
  const ModelEntry* getModel(std::string_view id) const;
  bool isDrivableType(std::string_view type) const;

  // ---- vegetation ----
  static bool isVegetationType(std::string_view type) {
    return type == "grass-tuft" || type == "wild-bush";
  }
  bool hasVegetationNear(double x, double z, int radiusCells = 1) const;
  int getVegetationCount() const;
  std::vector<Entity*> getBushesNear(double x, double z, double searchRadius = 50) const;
  bool isBushBroken(const Entity& bush) const;
  // Breaks a wild bush for 30 s; false when it is no bush or already broken.
  bool breakBush(Entity& bush, double vehicleSpeed = 0, double vehicleAngle = 0,
                 bool broadcast = true);
  // Regrows bushes whose break has ended (call once per frame).
  void updateBrokenBushes();
  int clearVegetationUnder(std::string_view type, double x, double z, double angle, double scale);
  int clearVegetationInBox(double minX, double minZ, double maxX, double maxZ);
  int clearVegetationInRadius(double x, double z, double radius);
  int deduplicateVegetation(double minDist = 18);
  bool isPointCoveredByObject(double x, double z) const;

  // ---- layers ----
  static Cell roadCellOf(double x, double z);
  static Cell wallCellOf(double x, double z);
  Entity* getAt(Layer layer, Cell cell) const;
  bool hasAt(Layer layer, Cell cell) const { return getAt(layer, cell) != nullptr; }
  AutotilePiece calcAutotile(Layer layer, Cell cell) const;
  Entity& setAt(Layer layer, Cell cell, bool autoTile = true);
  bool removeAt(Layer layer, Cell cell);
  void autotileAt(Layer layer, Cell cell);
  void autotileWithNeighbors(Layer layer, Cell cell);
  void rebuildGrid(Layer layer);
  // Rebuilds several layers with one pass over the entities, in the order given.
  void rebuildGrids(std::initializer_list<Layer> order);
  void checkAndGenerateCrossingGates(int rx, int ry);
  int removeCrossingGatesAt(int rx, int ry);
  // Rebuilds the road, wall, rail and mountain grids in that order.
  void rebuildCollisionMap();

  // ---- physics queries (world_physics.cpp) ----
  const std::vector<Entity*>& getCollidableEntities() const;
  std::vector<Entity*> getCollidablesNear(double x, double z, double searchRadius = 50) const;
  const ModelCollision* getModelCollisionData(std::string_view typeId) const;
  std::optional<VoxelHit> checkVoxelCollision(double x, double y, double height,
                                              std::string_view ignoreEntityId = {}) const;
  double sampleModelTopHeight(std::string_view type, double centreX, double centreY, double angle,
                              double scale, double x, double y, bool allowBuild = true) const;
  TopSurface getTopSurfaceAt(double x, double y, BuildBudget* budget = nullptr) const;
  PhysicsResult queryWorldPhysicsAt(const PhysicsQuery& query) const;
  PhysicsResult queryWorldPhysicsAt(double x, double z, double playerRadius = 1.2,
                                    std::string_view playerMode = "character") const {
    return queryWorldPhysicsAt(
        PhysicsQuery{.x = x, .z = z, .playerRadius = playerRadius, .playerMode = playerMode});
  }
  // Moving bodies that are not world entities (traffic cars, pedestrians), supplied by their
  // systems so the body query can test against them.
  std::function<std::vector<MovingBody>()> trafficBodies;
  std::function<std::vector<MovingBody>()> pedestrianBodies;

  // ---- plots ----
  const std::vector<Plot>& plots() const { return plots_; }
  Plot& addPlot(Plot plot);
  bool removePlot(std::string_view id);
  const Plot* getPlotById(std::string_view id) const;
  const Plot* getPlotAt(double x, double z) const;
  static std::array<std::pair<double, double>, 4> getPlotCorners(const Plot& plot);
  bool canPlayerAccessPlot(std::string_view plotId, std::string_view playerId) const;

  // ---- documents ----
  // Loads a map document, replacing the world. On failure the world is left untouched.
  bool fromJSON(std::string_view text);
  std::string toJSON() const;

  // ---- hooks, set by the application ----
  std::function<void()> onEntitiesRebuilt;
  std::function<void(int width, int height, int pad)> onDimensionsChanged;
  // A bush was broken: the renderer spawns particles, audio rustles, the network broadcasts.
  std::function<void(const Entity& bush, double speed, double angle, bool broadcast)> onBushBroken;
  std::function<void(const Entity& bush)> onBushRegrown;

 private:
  friend class WorldMapLoader;
  struct KindCaches;
  struct LayerGrid;

  void dropCaches();
  size_t indexOf(const Entity* e) const;
  void clearLayerGrids();
  void rebuildVegetationIndex();
  void indexVegetation(const Entity& e);
  void ensureNextEntityId();
  int64_t takeNextId();
  int removeVegetationIf(const std::function<bool(const Entity&)>& pred);
  const std::vector<Entity*>& kindList(int kind) const;
  LayerGrid& grid(Layer layer);
  const LayerGrid& grid(Layer layer) const;
  void normaliseLayerEntity(Layer layer, Entity& e) const;
  Cell cellOfLayerEntity(Layer layer, const Entity& e) const;
  void snapMountain(Entity& e);
  void autotileMountainNeighbours(Cell cell);
  const ModelEntry* modelOf(std::string_view type) const { return getModel(type); }
  // What a registration reads of the stack itself (a 32 x 32 stand-in without one).
  struct StackFacts {
    int width = 32;
    int height = 32;
    std::string category;
    std::optional<models::Capacity> capacity;
    std::optional<int> scanDepth;
    bool roofStart = false;
  };
  void addModel(std::string_view id, models::StackRef stack, ModelMetadata metadata,
                const StackFacts& facts);

  const Clock& clock_;
  Rng& rng_;
  int width_;
  int height_;
  int tileSize_;
  std::vector<uint8_t> tiles_;
  std::vector<std::unique_ptr<Entity>> entities_;
  std::vector<Plot> plots_;
  int64_t nextEntityId_ = 1;
  uint64_t entityVersion_ = 0;

  template <class V>
  using TextMap = std::unordered_map<std::string, V, TextHash, std::equal_to<>>;

  TextMap<ModelEntry> models_;
  TextMap<std::string> aliases_;
  std::unordered_set<std::string, TextHash, std::equal_to<>> drivable_;

  std::unique_ptr<LayerGrid> grids_[4];
  std::unordered_set<int64_t> vegetationCells_;
  int vegetationCount_ = 0;
  std::vector<Entity*> brokenBushes_;

  // Lazily built lookups, dropped on change.
  // Id lookups: numeric ids and unique ids, each entity under both (a later entity wins). The
  // unique-id keys view the entities' own strings: a unique id is fixed once the entity is in
  // the world, and the map is dropped whenever an entity comes or goes.
  struct IdMap {
    std::unordered_map<int64_t, Entity*> byId;
    std::unordered_map<std::string_view, Entity*> byUniqueId;
  };
  mutable std::unique_ptr<IdMap> idMap_;
  mutable std::unique_ptr<KindCaches> kinds_;
  mutable std::unique_ptr<std::unordered_map<int64_t, std::vector<Entity*>>> bushGrid_;
  mutable std::unique_ptr<std::vector<Entity*>> collidables_;
  mutable std::unique_ptr<std::unordered_map<int64_t, std::vector<Entity*>>> collisionGrid_;
};

}  // namespace tw::world
