// Walk-in buildings: which models can be entered, which have a roof to hide, where their walls
// end on each storey, whether the local player stands inside, and the list of closed-roof
// buildings whose props are hidden while the roof is drawn.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

#include "game/models/model_metadata.h"
#include "game/models/stack.h"
#include "game/render/render_item.h"

namespace tw::world {
class WorldMap;
struct Entity;
struct ModelEntry;
}  // namespace tw::world

namespace tw::render {

// A model seen by the building rules: its id, category, declared roof start and storeys (from
// the stack, else from the registration metadata), its inside area (metadata) and layer count.
struct BuildingModel {
  std::string_view id{};
  std::string_view category{};
  std::optional<int> roofStartLayer{};
  const std::vector<models::Floor>* floors = nullptr;
  // Rectangles of the building's frame under its roof and in front of its doors (metadata);
  // none: the whole footprint.
  const std::vector<models::AreaRect>* insideArea = nullptr;
  const std::vector<models::AreaRect>* doorApproaches = nullptr;
  int layers = 0;
  double width = 160, height = 144;

  static BuildingModel of(const world::ModelEntry& model);
  // A map entity's building: its model's, else (no model registered) its own type, category and
  // dimensions, so a building without art keeps its rules.
  static BuildingModel of(const world::Entity& e, const world::ModelEntry* model);
};

bool isWalkInModel(const BuildingModel& m);
bool isRoofedModel(const BuildingModel& m);
// Two storeys whose upper floor the player can climb to (houses, the L-mansion, the city hall).
bool hasUpperFloor(std::string_view id);
bool isTwoStoreyHouse(std::string_view id);
// Above this elevation the player sees the whole building again (roof included).
double cutawayCeiling(std::string_view id);
inline constexpr double kUpperFloorElevation = 36;

// Last layer of the walls drawn while the roof is hidden.
int wallSliceLimit(const BuildingModel& m, bool inside, bool upperFloor, double elevation);
// Last layer of the ground-floor slab.
int floorSliceEnd(std::string_view id);

// The player's position in the building's own frame, unscaled.
struct LocalPoint {
  double x = 0, z = 0;
};
LocalPoint toBuildingFrame(const world::Entity& building, double px, double pz);
// Whether a point of the building's frame lies in its rooms or door approaches: the family's
// hand-made region, else the model's inside area, else the footprint less 4 px.
bool inInteriorRegion(const BuildingModel& m, LocalPoint p);
// Whether a point of the building's frame lies under its roof: the model's inside area, else the
// whole footprint.
bool underRoof(const BuildingModel& m, LocalPoint p);

struct PlayerView {
  double x = 0, z = 0, elevation = 0;
  // Flying a helicopter or plane above elevation 6.
  bool flying = false;
};
// Whether the player stands inside the roofed walk-in `building` of model `m`.
bool isInsideBuilding(const BuildingModel& m, const world::Entity& building,
                      const PlayerView& player);

// The roofed walk-in buildings of a map (beach gazebos excepted) with their reach radius, rebuilt
// whenever the world's entity version changes.
class ClosedRoofList {
 public:
  struct Building {
    const world::Entity* entity;
    double reach;
  };
  const std::vector<Building>& get(const world::WorldMap& world);

 private:
  std::optional<uint64_t> version_;
  std::vector<Building> buildings_;
};

// A square cell of a model's footprint that holds solid pixels in a layer range, with the centre
// of mass of those pixels (model pixels).
struct CropCell {
  CropRect rect;
  double massX = 0, massY = 0;
};
// The footprint cut into cells of `size` px, row by row, keeping the cells with pixels more
// opaque than 35 in layers [first, last].
std::vector<CropCell> solidCells(const models::StackData& stack, int size, int first, int last);

// Trees: the first layer of the canopy (at least 22), found from where the model widens.
int canopyStartLayer(const models::StackData& stack);

}  // namespace tw::render
