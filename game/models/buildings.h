// Buildings: one generator paints every walk-in building from a plan (outer walls, floor slab,
// doors, windows, inner walls, storeys, roof) and the family files add what makes each one itself
// (counters, cells, pumps, signs, furniture). The plans are data the tests read too: each
// building's roof starts right above its wall limit and its doors leave their stated headroom.
//
// Plans work in the building's own frame: x along the model's length and z across it, in pixels
// from the pivot, so model pixel = (width / 2 + x, height / 2 + z); layers count up from the
// ground. +z is the building's south side, where the landmark buildings have their entrance.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "game/models/catalog.h"
#include "game/models/voxel_builder.h"

namespace tw::models::building {

// Colours shared by every building, so the city reads as one place.
inline constexpr Rgba GLASS{120, 170, 200, 150};  // window panes: see-through, still solid
inline constexpr Rgba GLASS_SHOP{150, 200, 225, 130};
inline constexpr Rgba FRAME{58, 60, 66, 255};  // window and door frames
inline constexpr Rgba CONCRETE{176, 172, 164, 255};
inline constexpr Rgba CONCRETE_DARK{128, 126, 122, 255};
inline constexpr Rgba STEEL{150, 156, 164, 255};
inline constexpr Rgba DARK{40, 42, 48, 255};
inline constexpr Rgba WOOD{134, 92, 58, 255};
inline constexpr Rgba WOOD_DARK{92, 62, 40, 255};
inline constexpr Rgba WHITE{236, 234, 228, 255};
inline constexpr Rgba LEAF{70, 138, 62, 255};
inline constexpr Rgba POT{150, 88, 60, 255};

struct Palette {
  Rgba wall, plinth, trim;  // walls, their bottom band, cornice and frames
  Rgba floorA, floorB;      // two floor tones laid as tiles or planks
  Rgba roof, roofEdge;
  Rgba inner;  // inner face of the outer walls and the inner walls
};

enum class Side { North, South, West, East };  // North is -z (the model's low y)

// An opening through the outer wall: centred at `at` along the wall (x on north and south walls,
// z on west and east walls), `width` px wide and `height` layers clear above the storey's floor.
struct Door {
  Side side = Side::South;
  int at = 0;
  int width = 16;
  int height = 32;
  int storey = 0;
};

// A straight inner wall from (x0, z0) to (x1, z1) (one of the two is constant), `thickness` px,
// with doorways (centre along the wall, width) of full storey height... up to 32 layers.
struct InnerWall {
  int x0, z0, x1, z1;
  std::vector<std::pair<int, int>> doorways{};
  int storey = 0;
  int thickness = 2;
};

enum class RoofStyle { Flat, Gable, Hip };

// A rectangle of the building's frame, inclusive.
struct Rect {
  int x0, x1, z0, z1;
  int cx() const { return (x0 + x1) / 2; }
  int cz() const { return (z0 + z1) / 2; }
};

// The layers of a slab a stair climbs to: its first layer and its top, the floor above.
struct Slab {
  int base, top;
};

class Painter;

struct WalkInPlan {
  std::string id;
  std::string name;  // Portuguese display name
  int width = 120, height = 100;
  // Outer faces of the outer walls, in the building's frame.
  int x0 = 0, x1 = 0, z0 = 0, z1 = 0;
  int wallThickness = 3;
  int floorTop = 3;    // last layer of the ground slab
  int wallLimit = 44;  // last wall layer; the roof starts one above
  // Storeys repeat every 46 layers: storey s >= 1 stands on a slab from layer 45 + 46 (s - 1)
  // (45-46 for the first, to `upperSlabTop`); a two-storey building's walls reach 88.
  int storeys = 1;
  int upperSlabTop = 46;
  // Wings beside the main rectangle (the arms of an L or a U, the houses of a compound): each
  // its own outer walls with the ground storey's windows, slab and roof, on the same wall limit.
  // Where a wing meets the main rectangle the family opens the walls between them.
  std::vector<Rect> wings{};
  RoofStyle roof = RoofStyle::Flat;
  // The roof's own height: flat roofs their slab and parapet, pitched roofs up to the ridge.
  // Rooftop details rise as high as they are painted; the stack grows to hold them.
  int roofLayers = 5;
  int roofOverhang = 0;
  Palette colours{};
  std::vector<Door> doors{};
  std::vector<InnerWall> innerWalls{};
  int windowWidth = 8, windowSpacing = 18;
  int windowSill = 12, windowTop = 30;  // layers above the storey's floor
  bool windows = true;
  // Which ids it registers: the base id (with its roof unless `bareBase`), "-roof" and
  // "-interior" (walls only).
  bool bareBase = false;
  bool roofVariant = false;
  bool interiorVariant = false;
  // Painted after the shell: rooms and furniture, outside details, rooftop details.
  std::function<void(Painter&)> furnish{};
  std::function<void(Painter&)> outside{};
  std::function<void(Painter&)> rooftop{};

  int roofStartLayer() const { return wallLimit + 1; }
  // The last layer of the roof itself (its ridge or parapet), details aside.
  int roofTop() const { return wallLimit + roofLayers; }
  Rect walls() const { return {x0, x1, z0, z1}; }
  // The slab under storey s >= 1, first and last layer.
  int slabBase(int s) const { return 45 + 46 * (s - 1); }
  int slabTop(int s) const { return slabBase(s) + upperSlabTop - 45; }
  // The first layer a character stands on in storey `s`, and the storey's last wall layer.
  int storeyFloor(int s) const { return s == 0 ? floorTop + 1 : slabTop(s) + 1; }
  int storeyCeiling(int s) const { return s + 1 < storeys ? slabBase(s + 1) - 1 : wallLimit; }
  // The fewest layers of the stack; rooftop details may add more.
  int layerCount(bool withRoof) const {
    return withRoof ? wallLimit + 1 + roofLayers : wallLimit + 1;
  }
};

// Paints in the building's frame. Every helper clips to the model.
class Painter {
 public:
  Painter(VoxelBuilder& b, const WalkInPlan& plan, bool withRoof)
      : b_(b), plan_(plan), withRoof_(withRoof) {}

  const WalkInPlan& plan() const { return plan_; }
  bool withRoof() const { return withRoof_; }
  VoxelBuilder& voxels() { return b_; }
  int mx(int x) const { return plan_.width / 2 + x; }
  int my(int z) const { return plan_.height / 2 + z; }

  // Inclusive box in the building's frame.
  void box(int x0, int x1, int z0, int z1, int l0, int l1, const Paint& p) {
    b_.box(mx(x0), mx(x1), my(z0), my(z1), l0, l1, p);
  }
  void clear(int x0, int x1, int z0, int z1, int l0, int l1);
  bool solid(int x, int z, int layer) const { return b_.filled(mx(x), my(z), layer); }

  // Furniture standing on the floor layer `floor` (the storey's first walkable layer).
  void counter(int x0, int x1, int z0, int z1, int floor, Rgba body, Rgba top, int height = 12);
  void shelf(int x0, int x1, int z0, int z1, int floor, Rgba frame, int height, int salt);
  void table(int x, int z, int w, int d, int floor, Rgba top, int height = 10);
  void chair(int x, int z, int floor, Rgba seat);
  void bed(int x0, int x1, int z0, int z1, int floor, Rgba sheet, Rgba blanket);
  void sofa(int x0, int x1, int z0, int z1, int floor, Rgba fabric, Side back);
  void rug(int x0, int x1, int z0, int z1, int floor, Rgba a, Rgba b);
  void plant(int x, int z, int floor);
  void desk(int x0, int x1, int z0, int z1, int floor, Rgba top, bool monitor);
  // A flat sign on the outside of a wall: coloured board with lighter stripes as lettering.
  void sign(Side side, int at, int width, int l0, int l1, Rgba board, Rgba letters);
  // A straight stair from storey `from` to the slab of the next, rising along +x from x0.
  void stair(int x0, int z0, int z1, Rgba tread, int from = 0);
  // The same from floor layer `floor` to `slab`: steps of 3 layers, the last one flush with the
  // slab's top, the slab opened above the lower steps. Nothing of it rises above the slab.
  void stair(int x0, int z0, int z1, int floor, Slab slab, Rgba tread);
  // A roof over a rectangle from the roof's first layer, in the plan's roof colours (nothing
  // without the roof): flat with a parapet, or pitched over `layers` layers to its ridge.
  void roof(Rect r, RoofStyle style, int layers, int overhang);
  // The four sides of a rectangle's wall ring, `t` px thick.
  void ring(Rect r, int t, int l0, int l1, const Paint& paint);
  // Glass panes through a ring's walls every `spacing` px between layers l0 and l1, framed in
  // `frame`. West and east walls keep their middle (z = 0) solid, where side walls stand.
  void windowBand(Rect r, int t, int l0, int l1, int width, int spacing, Rgba frame,
                  Rgba glass = GLASS);

 private:
  VoxelBuilder& b_;
  const WalkInPlan& plan_;
  bool withRoof_;
};

// The stack of a plan: the whole building, or (withRoof false) its walls and rooms only.
std::shared_ptr<StackData> paintWalkIn(const WalkInPlan& plan, const std::string& id,
                                       bool withRoof);

// Where a player counts as inside the building, in its frame: the rooms under its roof (the main
// rectangle and the wings) and an approach in front of each ground-floor door. Registered for the
// plans with wings, whose footprint holds open yards between them.
std::vector<AreaRect> insideArea(const WalkInPlan& plan);
std::vector<AreaRect> doorApproaches(const WalkInPlan& plan);

// A plan of a `w` x `h` model whose outer walls stand on `walls`.
std::shared_ptr<WalkInPlan> plan(std::string id, std::string name, int w, int h, Rect walls);

// A plan with walls `inset` px inside the model's edge on every side.
std::shared_ptr<WalkInPlan> shell(std::string id, std::string name, int w, int h, int inset,
                                  Palette colours);

// The layers of a door's opening and its pixels across the wall, in model pixels, inclusive.
struct DoorOpening {
  int mx0, mx1, my0, my1, l0, l1;
};
DoorOpening doorOpening(const WalkInPlan& plan, const Door& d);

// Every walk-in building plan, in catalogue order.
const std::vector<std::shared_ptr<const WalkInPlan>>& walkInPlans();

// The family files' plans.
void addCivicPlans(std::vector<std::shared_ptr<const WalkInPlan>>& out);
void addShopPlans(std::vector<std::shared_ptr<const WalkInPlan>>& out);
void addHousePlans(std::vector<std::shared_ptr<const WalkInPlan>>& out);
void addLandmarkPlans(std::vector<std::shared_ptr<const WalkInPlan>>& out);
void addWorksPlans(std::vector<std::shared_ptr<const WalkInPlan>>& out);

// Registration options of a building: collision on, radius from the footprint, storeys.
ModelMetadata buildingMeta(const WalkInPlan& plan);

// ---- homes and estates ----
void addEstatePlans(std::vector<std::shared_ptr<const WalkInPlan>>& out);
// The registration radii the condominium estates keep.
void setEstateRadii(RecipeList& recipes);

}  // namespace tw::models::building

namespace tw::models {
// Every painted building with its roof and interior variants.
void addBuildingModels(RecipeList& out);
}  // namespace tw::models

// ---- civic, commercial and landmark buildings ----
namespace tw::models::building {
// The tennis arena, library, courthouse, church, inn, gym, studio, law firm, botanical houses,
// cyber market, diner, museum, fight club and festival stage.
void addPublicPlans(std::vector<std::shared_ptr<const WalkInPlan>>& out);
}  // namespace tw::models::building
namespace tw::models {
// The stadium, the soccer field, the cyber tower and silo, the car wash, the billboard tower, the
// water tower, and the city hall's short id.
void addVenueModels(RecipeList& out);
}  // namespace tw::models

// ---- Free-standing structures and the outposts' walk-in plans ----
namespace tw::models::building {

// A building that is not walked into (a kiosk, a tower, a ride, a pier piece): one voxel model
// painted by `paint`, registered under `category` with collision and a radius from its footprint.
struct Structure {
  std::string id;
  std::string name;  // Portuguese display name
  int width = 32, height = 32, layers = 32;
  std::function<void(VoxelBuilder&)> paint;
  bool collision = true;
  std::string category = "building";
};

void addStructure(RecipeList& out, Structure s);
// A looping animated structure: `paint` draws what stands still once, `frame` adds frame k of
// `frames` over a copy of it; frame 0 is also the base pose. The frames share one tile pool.
void addAnimatedStructure(RecipeList& out, Structure s, int frames, std::string frameSet,
                          std::function<void(VoxelBuilder&, int frame)> frame);

// Pose `frame` of one of the fairground rides, painted on its own (frame 0 is the base pose). The
// rides loop: pose 24 is pose 0 again. Null for an id that is not a ride.
std::shared_ptr<const StackData> paintRidePose(const std::string& id, int frame);

// The guardhouse, the command bunker, the coastal fortress, the mountain bunker and the mausoleum.
void addOutpostPlans(std::vector<std::shared_ptr<const WalkInPlan>>& out);

}  // namespace tw::models::building

namespace tw::models {
// Beach and pier: the rides, lifeguard posts, kiosks, shacks and the pier pieces.
void addSeasideModels(RecipeList& out);
// Street booths, the footbridge, the film set, the building site, the lookout and the oil rig.
void addOutpostModels(RecipeList& out);
}  // namespace tw::models
