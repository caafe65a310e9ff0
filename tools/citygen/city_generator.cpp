#include "tools/citygen/city_generator.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <functional>
#include <map>
#include <numbers>
#include <span>
#include <stdexcept>
#include <unordered_map>
#include <vector>

#include "common/rng.h"
#include "game/models/buildings.h"
#include "game/world/world_map.h"
#include "tools/citygen/city_districts.h"
#include "tools/citygen/city_stats.h"
#include "tools/citygen/street_clearance.h"
#include "tools/citygen/track_bed.h"

namespace tw::citygen {

using world::Cell;
using world::Entity;
using world::Layer;
using world::WorldMap;

namespace {

// ---- layout, in world px; roads and rails in 160-px cells ----

// The island is an ellipse with a wobbling coast, off-centre so the origin lies downtown.
constexpr double kIslandX = -1000, kIslandZ = -900, kIslandA = 3000, kIslandB = 3800;
constexpr double kCoastScale = 3200;  // px per unit of the ellipse's normalised radius
constexpr double kSeaWidth = 540;

struct Run {
  Cell from, to;  // a straight run of cells, inclusive, horizontal or vertical
};

// The road network. Downtown is a grid between two avenues; around it a ring runs near the coast
// wherever the railway leaves it room (the rail loop takes the west coast), and every quarter
// hangs on the ring or the grid by at least two streets, so the network is made of loops. The
// dead ends are the spur into the military base, the cul-de-sacs of the north gardens and the
// harbour quay.
constexpr Run kRoads[] = {
    // downtown
    {{-16, 2}, {9, 2}},    // the avenue across the island, from the harbour to the east ring
    {{-9, -3}, {7, -3}},   // downtown's northern avenue
    {{-9, -8}, {-9, 5}},   // downtown's western street, from the base road to the south fields
    {{-3, -22}, {-3, 2}},  // north through the farm and the gardens to the ring
    {{3, -3}, {3, 8}},     // south to the airport
    {{7, -6}, {7, 8}},     // the eastern street, from the heights to the airport
    // the base road, from the west ring to the building site, and its spur into the base
    {{-17, -8}, {5, -8}},
    {{-12, -14}, {-12, -8}},
    // the harbour street, down to the quay
    {{-16, 2}, {-16, 10}},
    // the ring: south along the airport, east, north round the hills, west, down the west coast
    {{-16, 8}, {7, 8}},
    {{9, -13}, {9, 2}},
    {{1, -13}, {9, -13}},
    {{1, -22}, {1, -13}},
    {{-15, -22}, {1, -22}},
    {{-15, -22}, {-15, -20}},
    {{-17, -20}, {-15, -20}},
    {{-17, -20}, {-17, -8}},
    // the east heights
    {{7, -6}, {9, -6}},
    {{5, -13}, {5, -3}},
    {{5, -10}, {9, -10}},
    // the north gardens: a loop and a cross street, two cul-de-sacs
    {{-7, -20}, {-7, -14}},
    {{-7, -20}, {-3, -20}},
    {{-7, -14}, {-3, -14}},
    {{-7, -17}, {1, -17}},
    {{-2, -19}, {0, -19}},
    {{-2, -15}, {-1, -15}},
    {{-6, -12}, {-4, -12}},
    // the south fields, between the avenue and the ring
    {{-9, 5}, {-6, 5}},
    {{-6, 5}, {-6, 8}},
};

// The rail loop's rectangle: crossed by the avenue on its east side and the harbour street on its
// south side, both straight over straight.
constexpr Cell kRailMin{-20, -6};
constexpr Cell kRailMax{-12, 6};

// Military base walls (64-px cells) with a gap where the base road passes.
constexpr Cell kBaseMin{-39, -45};
constexpr Cell kBaseMax{-21, -30};
constexpr int kBaseGateMinX = -31, kBaseGateMaxX = -29;  // wall cells left open on the south side

struct Rect {
  double minX, minZ, maxX, maxZ;
  bool overlaps(const Rect& o) const {
    return minX < o.maxX && o.minX < maxX && minZ < o.maxZ && o.minZ < maxZ;
  }
  bool contains(double x, double z) const {
    return x >= minX && x <= maxX && z >= minZ && z <= maxZ;
  }
  Rect grown(double by) const { return {minX - by, minZ - by, maxX + by, maxZ + by}; }
};

// Smooth periodic noise: random values at evenly spaced angles, cosine-interpolated.
class RingNoise {
 public:
  RingNoise(Rng& rng, double amplitude) {
    for (double& v : values_) v = rng.uniform(-amplitude, amplitude);
  }
  double at(double angle) const {
    const double t = (angle / (2 * std::numbers::pi) + 1.0) * kNodes;
    const int i = static_cast<int>(std::floor(t));
    const double f = t - i;
    const double w = (1 - std::cos(f * std::numbers::pi)) / 2;
    return values_[i % kNodes] * (1 - w) + values_[(i + 1) % kNodes] * w;
  }

 private:
  static constexpr int kNodes = 28;
  std::array<double, kNodes> values_{};
};

bool isLand(uint8_t tile) {
  return tile != world::VOID && tile != world::WATER;
}

class CityBuilder {
 public:
  CityBuilder(WorldMap& world, uint32_t seed) : world_(world), rng_(seed), coast_(rng_, 0.06) {}

  void build() {
    paintTerrain();
    layRoads();
    layRails();
    raiseMountains();
    buildMilitaryBase();
    buildDowntown();
    buildHarbour();
    buildIndustrialYard();
    buildAirport();
    buildBeaches();
    buildFunPier();
    buildBeachFront();
    buildSportsGrounds();
    buildConstructionSite();
    buildCemetery();
    buildFestivalGrounds();
    buildHillSites();
    buildGardenPark();
    parkCityVehicles();
    buildFarm();
    markPlots();
    lineStreets();
    placeMissingBuildings();
    dressStreets();
    dressCrossings();
    dressPlaza();
    furnishPark();
    raiseWindTurbines();
    dropPickups();
    plantTrees();
    plantWoods();
    pitchCamps();
    fillOpenGround();
    scatterVegetation();
  }

 private:
  // ---- terrain ----

  // Signed distance to the coast in px, positive on land, and the bearing from the island centre.
  double coastDistance(double x, double z, double* bearing = nullptr) const {
    const double dx = (x - kIslandX) / kIslandA, dz = (z - kIslandZ) / kIslandB;
    const double angle = std::atan2(dz, dx);
    if (bearing) *bearing = angle;
    return (1 + coast_.at(angle) - std::hypot(dx, dz)) * kCoastScale;
  }

  void paintTerrain() {
    const int mid = world_.width() / 2;
    const int ts = world_.tileSize();
    for (int ty = 0; ty < world_.height(); ++ty) {
      for (int tx = 0; tx < world_.width(); ++tx) {
        const double x = (tx - mid + 0.5) * ts, z = (ty - mid + 0.5) * ts;
        double bearing = 0;
        const double d = coastDistance(x, z, &bearing);
        // Beaches are wide on the sunny south coast and a strip elsewhere.
        const double beach = 80 + 200 * std::max(0.0, std::sin(bearing));
        uint8_t tile = world::VOID;
        if (d >= beach) {
          tile = world::LUSH_GRASS;
        } else if (d >= 0) {
          tile = world::BEACH_SAND;
        } else if (d >= -kSeaWidth) {
          tile = world::WATER;
        }
        world_.setTile(tx, ty, tile);
      }
    }
  }

  void paintRect(const Rect& r, uint8_t tile) {
    const world::TileCoord a = world_.worldToTile(r.minX, r.minZ);
    const world::TileCoord b = world_.worldToTile(r.maxX - 1, r.maxZ - 1);
    for (int ty = a.ty; ty <= b.ty; ++ty) {
      for (int tx = a.tx; tx <= b.tx; ++tx) world_.setTile(tx, ty, tile);
    }
  }

  uint8_t tileAt(double x, double z) const { return world_.getTileAtWorld(x, z); }

  bool rectOnLand(const Rect& r) const {
    return everyTile(r, [](uint8_t t) { return isLand(t); });
  }

  bool rectOn(const Rect& r, uint8_t tile) const {
    return everyTile(r, [tile](uint8_t t) { return t == tile; });
  }

  template <class Pred>
  bool everyTile(const Rect& r, Pred pred) const {
    for (double z = r.minZ; z <= r.maxZ; z += 8) {
      for (double x = r.minX; x <= r.maxX; x += 8) {
        if (!pred(tileAt(x, z))) return false;
      }
    }
    return true;
  }

  // Walks from (x, z) in the direction (dx, dz) until the tile is `tile`; returns the distance.
  double walkUntil(double x, double z, double dx, double dz, uint8_t tile) const {
    for (double d = 0; d < 6000; d += 4) {
      if (tileAt(x + dx * d, z + dz * d) == tile) return d;
    }
    throw std::logic_error("no tile " + std::to_string(tile) + " from " + std::to_string(x) + ", " +
                           std::to_string(z) + " in that direction");
  }

  // ---- cell layers ----

  static void forEachCell(const Run& run, const std::function<void(Cell)>& fn) {
    for (int y = std::min(run.from.y, run.to.y); y <= std::max(run.from.y, run.to.y); ++y) {
      for (int x = std::min(run.from.x, run.to.x); x <= std::max(run.from.x, run.to.x); ++x) {
        fn({x, y});
      }
    }
  }

  void layRoads() {
    for (const Run& run : kRoads) {
      forEachCell(run, [&](Cell c) {
        if (!world_.hasAt(Layer::Road, c)) world_.setAt(Layer::Road, c);
      });
    }
  }

  void layRails() {
    for (int x = kRailMin.x; x <= kRailMax.x; ++x) {
      world_.setAt(Layer::Rail, {x, kRailMin.y});
      world_.setAt(Layer::Rail, {x, kRailMax.y});
    }
    for (int y = kRailMin.y + 1; y < kRailMax.y; ++y) {
      world_.setAt(Layer::Rail, {kRailMin.x, y});
      world_.setAt(Layer::Rail, {kRailMax.x, y});
    }
    // The station stands inside the loop beside its western track, away from both crossings.
    place("central-train-station", kRailMin.x * 160.0 + 150, 0, 90, "Estação Central");
  }

  // A blob of 64-px cells in the northern hills, with ramps up from the south and the west.
  void raiseMountains() {
    const Cell centre = WorldMap::wallCellOf(700, -2800);
    RingNoise rim(rng_, 1.4);
    std::vector<Cell> cells;
    for (int dy = -8; dy <= 8; ++dy) {
      for (int dx = -9; dx <= 9; ++dx) {
        const double r = std::hypot(dx, dy * 1.2);
        if (r < 5.6 + rim.at(std::atan2(dy, dx))) cells.push_back({centre.x + dx, centre.y + dy});
      }
    }
    for (Cell c : cells) world_.setAt(Layer::Mountain, c, false);
    for (Cell c : cells) world_.autotileAt(Layer::Mountain, c);
    // Bare rock shows around the foot of the slopes.
    for (Cell c : cells) {
      if (world_.getAt(Layer::Mountain, c)->type != "mountain-plateau") {
        paintRect(cellRect(c, 64), world::ROCK);
      }
    }
    mountainRamp(cells, [](Cell a, Cell b) { return a.y > b.y; });  // southernmost
    mountainRamp(cells, [](Cell a, Cell b) { return a.x < b.x; });  // westernmost
    for (Cell c : cells) mountainCells_.push_back(c);
  }

  static Rect cellRect(Cell c, double size, double margin = 0) {
    const double h = size / 2 + margin;
    return {c.x * size - h, c.y * size - h, c.x * size + h, c.y * size + h};
  }

  // Turns the straight edge piece that comes first by `before` into a ramp facing the same way.
  template <class Before>
  void mountainRamp(const std::vector<Cell>& cells, Before before) {
    const Cell* best = nullptr;
    for (const Cell& c : cells) {
      const Entity* e = world_.getAt(Layer::Mountain, c);
      if (e->type != "mountain-wall-straight") continue;
      if (!best || before(c, *best)) best = &c;
    }
    if (!best) throw std::logic_error("the hills have no straight edge for a ramp");
    world_.getAt(Layer::Mountain, *best)->type = "mountain-ramp";
    world_.invalidateEntityCaches();
    ramps_.push_back(*best);
  }

  // ---- buildings and props ----

  // Adds an entity with its model's category, as the loader would derive it.
  Entity& add(std::string_view type, double x, double z, double angle = 0, double scale = 1) {
    Entity& e = world_.addEntity(type, x, z, angle, scale);
    if (e.category.empty()) {
      const world::ModelEntry* model = world_.getModel(type);
      e.category = model ? model->category : "props";
    }
    return e;
  }

  // The ground rectangle a model covers at a quarter turn `angle`; its model must be registered.
  Rect footprintRect(std::string_view type, double x, double z, double angle) const {
    const std::optional<Footprint> f = footprintOf(world_, type);
    if (!f) throw std::logic_error(std::string(type) + " has no registered model");
    const bool turned = std::fmod(angle, 180.0) != 0;
    const double hw = (turned ? f->height : f->width) / 2, hh = (turned ? f->width : f->height) / 2;
    return {x - hw, z - hh, x + hw, z + hh};
  }

  bool isBuilding(std::string_view type) const {
    const std::optional<Footprint> f = footprintOf(world_, type);
    return f && f->category == "building";
  }

  // Places a model; a building claims its footprint, which must be on land and clear of roads,
  // rails, the hills and other buildings.
  Entity& place(std::string_view type, double x, double z, double angle = 0,
                std::string_view name = {}) {
    if (isBuilding(type)) {
      const Rect r = footprintRect(type, x, z, angle);
      if (const std::string why = blocked(r, false); !why.empty()) {
        throw std::logic_error(std::string(type) + " at " + std::to_string(x) + ", " +
                               std::to_string(z) + ": " + why);
      }
      lots_.push_back(r);
      buildings_.push_back(r);
    }
    Entity& e = add(type, x, z, angle);
    if (!name.empty()) e.name = std::string(name);
    return e;
  }

  // Places a building only where it fits on open grass, away from everything placed so far.
  bool placeIfFree(std::string_view type, double x, double z, double angle) {
    const Rect r = footprintRect(type, x, z, angle);
    if (!blocked(r, true).empty()) return false;
    if (anyEntityIn({r.minX - 24, r.minZ - 24, r.maxX + 24, r.maxZ + 24})) return false;
    place(type, x, z, angle);
    return true;
  }

  // Keeps an area free of buildings (plazas, the runway, the base yard).
  void reserve(const Rect& r) { lots_.push_back(r); }

  // Why nothing can be built on `r`, or empty when it can.
  std::string blocked(const Rect& r, bool grassOnly) const {
    if (!rectOnLand(r)) return "not on land";
    if (grassOnly && !rectOn(r, world::LUSH_GRASS)) return "not on grass";
    for (const Rect& lot : lots_) {
      if (lot.overlaps(r)) return "overlaps another building";
    }
    for (Layer layer : {Layer::Road, Layer::Rail}) {
      for (int cy = cellIndex(r.minZ - 80); cy <= cellIndex(r.maxZ + 80); ++cy) {
        for (int cx = cellIndex(r.minX - 80); cx <= cellIndex(r.maxX + 80); ++cx) {
          if (world_.hasAt(layer, {cx, cy}) && cellRect({cx, cy}, 160).overlaps(r)) {
            return layer == Layer::Road ? "over a road" : "over the rails";
          }
        }
      }
    }
    for (Cell c : mountainCells_) {
      if (cellRect(c, 64).overlaps(r)) return "in the hills";
    }
    return {};
  }

  static int cellIndex(double v) { return static_cast<int>(std::floor(v / 160)); }

  void buildDowntown() {
    place("dudu-hall-palace", 0, -290, 0, "Prefeitura de Tidewell");
    paintRect({-200, -200, 200, 160}, world::CONCRETE);  // the plaza where players arrive
    reserve({-200, -200, 200, 160});
    place("police-station-hq", -1150, -280, 0, "Delegacia Central");
    place("fire-station", -750, -300, 0, "Corpo de Bombeiros");
    place("central-hospital", -960, 120, 0, "Hospital Central");
    place("diamond-palace-casino", -180, 540, 0, "Diamond Palace Casino");
    paintRect({-260, 668, -40, 764}, world::NEON_GRID);  // the casino's forecourt
    place("clothing-store", 240, 470, 0, "Loja de Roupas");
    place("gas-station", 850, 170, 0, "Posto de Gasolina");
    // Arcade cabinets in a row on the casino's forecourt, east of the way in.
    for (auto [type, x] : {std::pair{"arcade-snake", -116.0}, std::pair{"arcade-invaders", -88.0},
                           std::pair{"arcade-pong", -60.0}}) {
      place(type, x, 720);
    }
    place("iron-lead-gunshop", -200, -640, 0, "Iron & Lead");
    for (double x : {-240.0, -200.0, -160.0}) place("tactical-dummy", x, -760);  // the range
    place("assault-course-wall", -200, -800);
    place("tidewell-customs-garage", 200, -650, 0, "Tidewell Customs");
    place("taxi-stop", 120, 220, 0, "Ponto de Táxi Centro");
    place("taxi-stop", 300, 1180, 180, "Ponto de Táxi Aeroporto");
    place("taxi-stop", -2420, 1420, 90, "Ponto de Táxi Porto");
  }

  void buildMilitaryBase() {
    for (int x = kBaseMin.x; x <= kBaseMax.x; ++x) {
      world_.setAt(Layer::Wall, {x, kBaseMin.y});
      if (x < kBaseGateMinX || x > kBaseGateMaxX) world_.setAt(Layer::Wall, {x, kBaseMax.y});
    }
    for (int y = kBaseMin.y + 1; y < kBaseMax.y; ++y) {
      world_.setAt(Layer::Wall, {kBaseMin.x, y});
      world_.setAt(Layer::Wall, {kBaseMax.x, y});
    }
    // Two player-operated barriers close the base road where it passes the wall.
    const double gateZ = kBaseMax.y * 64.0;
    for (auto [x, angle] : {std::pair{-1960.0, 0.0}, std::pair{-1880.0, 180.0}}) {
      Entity& gate = add("traffic-barrier-gate", x, gateZ, angle);
      gate.isOpen = false;
      gate.armProgress = 0.0;
    }
    for (Cell c : {Cell{-2300, -2700}, Cell{-2100, -2700}}) {
      paintRect({c.x - 48.0, c.y - 48.0, c.x + 48.0, c.y + 48.0}, world::CONCRETE);  // helipads
    }
    place("military-vehicle-hangar-depot", -1560, -2700, 0, "Hangar Militar");
    place("military-barracks-cabin", -2350, -2080, 0);
    place("military-guardhouse", -2080, -1990, 0, "Guarita");
    place("military-tactical-command-bunker", -1800, -2620, 0, "Comando Tático");
    place("military-watchtower", kBaseMin.x * 64.0 + 48, kBaseMin.y * 64.0 + 48);
    place("military-watchtower", kBaseMax.x * 64.0 - 48, kBaseMin.y * 64.0 + 48);
    // Sandbags, the radar and the radio mast along the north wall, the assault course's wire and
    // tyres, crates of kit beside the vehicle rows.
    for (double x : {-2400.0, -2360.0, -2320.0}) add("sandbags-straight", x, -2800, 0);
    add("sandbags-corner", -2440, -2800, 0);
    add("sandbags-curved", -2280, -2790, 0);
    add("tactical-radar", -2000, -2800, 0);
    add("radio-tower", -1420, -2480, 0);
    add("military-tires-stack", -2440, -2560, 0);
    add("military-tires-stack", -2440, -2520, 0);
    add("crawl-wire", -2060, -2480, 0);
    add("tactical-cases", -1640, -2220, 0);
    // The yard stays open for the vehicles.
    reserve({kBaseMin.x * 64.0, kBaseMin.y * 64.0, kBaseMax.x * 64.0, kBaseMax.y * 64.0});
  }

  void buildHarbour() {
    // The harbour street ends at the quay; docks reach out into the sea west of it.
    const double z0 = 1600;
    const double shore = -2560 - walkUntil(-2560, z0, -1, 0, world::WATER);
    paintRect({shore - 8, z0 - 120, -2640, z0 + 200}, world::SAND);
    // Jetties of walkway pieces (the loader would take a "boat" dock type for a boat).
    for (int i = 0; i < 3; ++i) {
      for (int j = 0; j < 2; ++j) add("pier-deck-walkway", shore - 24 - j * 64, z0 + i * 120);
    }
    harbourShore_ = shore;
    // A boat slip off the quay's southern end, wholly in the water.
    const double z1 = z0 + 330;
    const double slipShore = -2560 - walkUntil(-2560, z1, -1, 0, world::WATER);
    const Rect slip = footprintRect("pier-boat-dock-slip", slipShore - 64, z1, 0);
    if (rectOn(slip, world::WATER)) add("pier-boat-dock-slip", slipShore - 64, z1, 0);
  }

  void buildAirport() {
    paintRect({-720, 1680, 520, 1776}, world::CONCRETE);  // the runway
    reserve(runway());
    place("airport-hangar", 700, 1520, 0, "Hangar do Aeroporto");
  }

  // Beach fixtures along the south coast, each in the middle of the sand.
  void buildBeaches() {
    // Every family of beach seat, two by two along the sand, with showers between them.
    static constexpr std::string_view kSeats[] = {
        "beach-umbrella",          "beach-lounger",
        "beach-umbrella-tilted",   "beach-lounger-coral",
        "beach-umbrella-sunset",   "beach-chair-cooler",
        "beach-towel-accessories", "beach-chair-cooler-red",
        "beach-gazebo-canopy",     "beach-towel-accessories-sunset",
        "beach-gazebo-navy",       "beach-hammock-pergola",
        "beach-vip-cabana-daybed", "beach-lounger"};
    constexpr double kCourtX = -900;
    const Rect court = footprintRect("beach-volleyball-court", kCourtX, 0, 0).grown(16);
    size_t n = 0;
    for (double x = -2000; x <= 200; x += 170) {
      // The pairs (and their showers) next to the volleyball court give way to it.
      if (x + 64 > court.minX && x - 64 < court.maxX) continue;
      const double z = beachMiddle(x);
      place(kSeats[n % std::size(kSeats)], x, z);
      place(kSeats[(n + 1) % std::size(kSeats)], x + 44, z + 10);
      if (n % 6 == 0) place(n % 12 ? "beach-shower-dual" : "beach-shower-tower", x - 50, z - 30);
      n += 2;
    }
    place("beach-volleyball-court", kCourtX, beachMiddle(kCourtX) + 10);
    // The oil rig stands well out at sea.
    const double coastZ = 2600 + walkUntil(-400, 2600, 0, 1, world::WATER);
    place("oil-rig", -400, coastZ + 420, 0, "Plataforma de Petróleo");
  }

  // The fun fair east of the bathing beach: the rides on the sand, a pier out into the sea.
  void buildFunPier() {
    place("pier-carousel-classic", 420, beachMiddle(420) - 10, 0, "Carrossel do Píer");
    place("pier-ferris-wheel", 560, beachMiddle(560) - 10, 0, "Roda-Gigante do Píer");
    place("pier-viking-ship-ride", 720, beachMiddle(720) - 10, 0, "Barco Viking do Píer");
    const double x = 640;
    const double water = 1800 + walkUntil(x, 1800, 0, 1, world::WATER);
    // The deck pieces run along their length (x); turned a quarter, they chain out to sea.
    for (int i = 0; i < 5; ++i) add("pier-deck-walkway", x, water - 16 + i * 64.0, 90);
    // Steps down from the deck to the sand at its landward end.
    const Rect steps = footprintRect("pier-deck-stairs", x, water - 60, 90);
    if (blocked(steps, false).empty() && !anyEntityIn(steps.grown(4))) {
      place("pier-deck-stairs", x, water - 60, 90);
    }
  }

  double beachMiddle(double x) const {
    const double start = 1800 + walkUntil(x, 1800, 0, 1, world::BEACH_SAND);
    const double width = walkUntil(x, start, 0, 1, world::WATER);
    return start + width / 2;
  }

  // The middle of the beach south of x, or none where the coast has no beach south of z 1800.
  std::optional<double> beachMiddleIfAny(double x) const {
    if (!isLand(tileAt(x, 1800))) return std::nullopt;
    for (double d = 0; d < 2000; d += 4) {
      const uint8_t t = tileAt(x, 1800 + d);
      if (t == world::BEACH_SAND) return beachMiddle(x);
      if (!isLand(t)) return std::nullopt;
    }
    return std::nullopt;
  }

  void buildSportsGrounds() {
    place("soccer-stadium", -2500, -450, 0, "Estádio Municipal");
    place("soccer-field", -2240, 640, 0, "Campo de Futebol");
  }

  // A farm at the end of the road to the hills, its fields to the north.
  void buildFarm() {
    placeIfFree("farmhouse", -250, -1620, 270);
    placeIfFree("barn", -250, -1800, 270);
    for (int i = 0; i < 6; ++i) add("wheat-field", -80 + (i % 3) * 100.0, -1820 + (i / 3) * 100.0);
  }

  // The buildings each quarter lines its streets with, in the order they are tried: the ones the
  // quarter is known for first, then the rest again and again until the streets are full.
  static std::span<const std::string_view> streetBuildings(std::optional<District> d) {
    static constexpr std::string_view kDowntown[] = {
        "courthouse",
        "library",
        "grand-church",
        "boutique-inn-lodge",
        "executive-law-wealth-hq",
        "dudu-hall",
        "music-recording-studio-hq",
        "corporate-tech-office",
        "cyber-building",
        "coffee-shop",
        "newsstand-kiosk",
        "pharmacy",
        "olympic-fitness-gym-center",
        "bookstore",
        "cyber-market",
        "artisan-bakery-roastery",
        "dudu-led-billboard-tower",
        "botanical-flower-boutique",
        "cyber-shop",
        "dudu-supermarket-emporium",
        "rooftop-wooden-water-tower",
        "retro-diner-drive-thru",
        "auto-carwash-tunnel-bay",
    };
    static constexpr std::string_view kGardens[] = {
        "neo-tudor-royal-manor",
        "l-mansion",
        "santorini-cycladic-villa",
        "grand-suburban-estate",
        "alpine-nordic-luxury-chalet",
        "contemporary-l-mansion-patio",
        "neo-tokyo-zen-villa",
        "walled-backyard-family-estate",
        "tropical-u-courtyard-villa",
        "brutalist-mansion",
        "country-estate",
        "cyber-mansion",
        "tuscan-villa-estate",
        "miami-art-deco-villa",
        "suburban-luxury-house",
        "modern-house",
    };
    static constexpr std::string_view kHouses[] = {
        "cyber-house",           "modern-house",        "furnished-house",
        "suburban-luxury-house", "tuscan-villa-estate", "miami-art-deco-villa",
        "abandoned-l-house",     "furnished-house",     "cyber-house",
    };
    static constexpr std::string_view kWorks[] = {"industrial-soho-loft", "cyber-market",
                                                  "auto-carwash-tunnel-bay", "cyber-silo"};
    if (!d) return kHouses;
    switch (*d) {
      case District::Downtown:
        return kDowntown;
      case District::NorthGardens:
        return kGardens;
      case District::Harbour:
      case District::Railway:
        return kWorks;
      default:
        return kHouses;
    }
  }

  // The buildings a city has one of: its civic buildings and its landmarks.
  static bool isLandmark(std::string_view type) {
    static constexpr std::string_view kOnce[] = {"courthouse",        "library",
                                                 "grand-church",      "executive-law-wealth-hq",
                                                 "dudu-hall",         "music-recording-studio-hq",
                                                 "boutique-inn-lodge"};
    return std::find(std::begin(kOnce), std::end(kOnce), type) != std::end(kOnce);
  }

  // Buildings along the straight road pieces, facing the street, from the list of the quarter the
  // piece lies in. Spots that are taken or off the grass are skipped.
  void lineStreets() {
    std::map<int, size_t> next;  // per quarter, the list position to try first
    for (const auto& [cell, alongX] : straightRoadCells()) {
      for (int side : {-1, 1}) {
        const double cx = cell.x * 160.0, cz = cell.y * 160.0;
        const std::optional<District> d = districtAt(cx, cz);
        const std::span<const std::string_view> types = streetBuildings(d);
        size_t& start = next[d ? static_cast<int>(*d) : -1];
        for (size_t k = 0; k < types.size(); ++k) {
          const std::string_view type = types[(start + k) % types.size()];
          if (isLandmark(type) && placed(type)) continue;
          // The front door faces the street.
          const double angle = alongX ? facing(type, 0, -side) : facing(type, -side, 0);
          const Rect r = footprintRect(type, 0, 0, angle);
          const bool done = alongX ? placeIfFree(type, cx, cz + side * (92 + r.maxZ), angle)
                                   : placeIfFree(type, cx + side * (92 + r.maxX), cz, angle);
          if (done) {
            start = (start + k + 1) % types.size();
            break;
          }
        }
      }
    }
  }

  // The quarter turn that puts the first door of a walk-in building on the side facing the world
  // direction (dx, dz); 0 for a building without doors.
  static double facing(std::string_view type, int dx, int dz) {
    const models::building::WalkInPlan* plan = nullptr;
    for (const auto& p : models::building::walkInPlans()) {
      if (p->id == type) plan = p.get();
    }
    if (!plan || plan->doors.empty()) return 0;
    using models::building::Side;
    const Side side = plan->doors.front().side;
    const int nx = side == Side::West ? -1 : side == Side::East ? 1 : 0;
    const int nz = side == Side::North ? -1 : side == Side::South ? 1 : 0;
    // A direction (nx, nz) of the building's own frame points along (nx c + nz s, -nx s + nz c).
    constexpr int kCos[] = {1, 0, -1, 0}, kSin[] = {0, 1, 0, -1};
    for (int q = 0; q < 4; ++q) {
      if (nx * kCos[q] + nz * kSin[q] == dx && -nx * kSin[q] + nz * kCos[q] == dz) return q * 90.0;
    }
    return 0;
  }

  // The straight road cells in the order they were laid, and whether the road runs east-west.
  std::vector<std::pair<Cell, bool>> straightRoadCells() const {
    std::vector<std::pair<Cell, bool>> out;
    for (const auto& e : world_.entities()) {
      if (e->isRoad && e->type == "road-straight") {
        out.push_back({{*e->roadCellX, *e->roadCellY}, std::fmod(e->angle, 180.0) != 0});
      }
    }
    return out;
  }

  // Weapon pickups and molotovs at street corners around town.
  void dropPickups() {
    static constexpr std::string_view kPickups[] = {"pickup-molotov", "pickup-pistol",
                                                    "pickup-molotov", "pickup-rifle",
                                                    "pickup-molotov", "pickup-ammo"};
    int n = 0;
    const auto cells = straightRoadCells();
    for (size_t i = 0; i < cells.size() && n < 12; i += 7) {
      const double x = cells[i].first.x * 160.0 + 96, z = cells[i].first.y * 160.0 + 96;
      if (tileAt(x, z) != world::LUSH_GRASS || world_.isPointCoveredByObject(x, z) ||
          insideLot(x, z, 8)) {
        continue;
      }
      add(kPickups[n % std::size(kPickups)], x, z);
      ++n;
    }
  }

  // Empty lots for sale beside the roads, on open grass.
  void markPlots() {
    constexpr double kSize = 96;
    int n = 0;
    const auto cells = straightRoadCells();
    for (size_t i = 0; i < cells.size() && n < 8; i += 5) {
      const auto& [cell, alongX] = cells[i];
      const double cx = cell.x * 160.0 + (alongX ? 0 : 80 + 16 + kSize / 2);
      const double cz = cell.y * 160.0 + (alongX ? 80 + 16 + kSize / 2 : 0);
      const Rect r{cx - kSize / 2, cz - kSize / 2, cx + kSize / 2, cz + kSize / 2};
      if (!blocked(r, true).empty() || anyEntityIn(r)) continue;
      ++n;
      world::Plot plot;
      plot.id = "plot_" + std::to_string(n);
      plot.name = "Lote Residencial " + std::to_string(n);
      plot.price = 25000 + 5000 * (n % 4);
      plot.x = cx;
      plot.z = cz;
      world_.addPlot(plot);
      reserve(r);
      // Pegs at the corners and the agent's sign on the side facing the road.
      for (auto [dx, dz] :
           {std::pair{-1, -1}, std::pair{1, -1}, std::pair{1, 1}, std::pair{-1, 1}}) {
        add("plot-corner-peg", cx + dx * (kSize / 2 - 4), cz + dz * (kSize / 2 - 4), 0);
      }
      add("real-estate-sign", alongX ? cx : cx - kSize / 2 + 12, alongX ? cz - kSize / 2 + 12 : cz,
          alongX ? 0 : 90);
    }
  }

  bool anyEntityIn(const Rect& r) const {
    return std::any_of(world_.entities().begin(), world_.entities().end(), [&](const auto& e) {
      return !e->isRoad && !e->isRail && r.contains(e->x, e->z);
    });
  }

  // ---- street furniture ----

  // Places a piece of street furniture where it stands on firm ground clear of the roads and
  // their pavements, the rails, the hills and the base walls, every building and lot for sale,
  // every doorway, the spawn point and the other furniture; false when the spot is taken.
  bool furnish(std::string_view type, double x, double z, double angle) {
    const std::optional<Box> box = standingBox(world_, type, x, z, angle);
    if (!box) throw std::logic_error(std::string(type) + " has no registered model");
    const Box clear = box->grown(2);
    const Rect r{clear.minX, clear.minZ, clear.maxX, clear.maxZ};
    if (!everyTile(r, [](uint8_t t) { return isLand(t) && t != world::ASPHALT; })) return false;
    if (roadPartUnder(world_, clear) != RoadPart::None) return false;
    if (std::hypot(x, z) < 48) return false;
    const auto hits = [&](const Rect& o) { return o.overlaps(r); };
    if (std::any_of(buildings_.begin(), buildings_.end(), hits)) return false;
    for (const world::Plot& p : world_.plots()) {
      if (hits({p.x - p.width / 2, p.z - p.depth / 2, p.x + p.width / 2, p.z + p.depth / 2})) {
        return false;
      }
    }
    if (hits(baseYard()) || hits(runway())) return false;
    for (Layer layer : {Layer::Rail, Layer::Wall, Layer::Mountain}) {
      const double size = layer == Layer::Rail ? 160 : 64;
      const auto cell = [size](double v) { return static_cast<int>(std::floor(v / size + 0.5)); };
      for (int cy = cell(r.minZ); cy <= cell(r.maxZ); ++cy) {
        for (int cx = cell(r.minX); cx <= cell(r.maxX); ++cx) {
          if (world_.hasAt(layer, {cx, cy}) && cellRect({cx, cy}, size).overlaps(r)) return false;
        }
      }
    }
    if (distanceToTrack(world_, x, z) < trackClearance(world_, type, 1)) return false;
    const auto touches = [&](const Box& o) { return o.overlaps(clear); };
    if (std::any_of(doorways_.begin(), doorways_.end(), touches)) return false;
    if (std::any_of(furniture_.begin(), furniture_.end(),
                    [&](const Box& o) { return o.grown(6).overlaps(clear); })) {
      return false;
    }
    if (anyEntityIn(r.grown(16))) return false;
    add(type, x, z, angle);
    furniture_.push_back(*box);
    return true;
  }

  // Tries the spot, then spots further along (dx, dz) on either side of it, until one is free.
  bool furnishNear(std::string_view type, double x, double z, double angle, double dx, double dz) {
    for (double step : {0.0, 16.0, -16.0, 32.0, -32.0, 48.0, -48.0}) {
      if (furnish(type, x + dx * step, z + dz * step, angle)) return true;
    }
    return false;
  }

  Rect baseYard() const {
    return {kBaseMin.x * 64.0 - 32, kBaseMin.y * 64.0 - 32, kBaseMax.x * 64.0 + 32,
            kBaseMax.y * 64.0 + 32};
  }
  static Rect runway() { return {-760, 1640, 560, 1816}; }

  // The avenues carry tall double lamps on both kerbs; the other streets single lamps on
  // alternate kerbs, hydrants and bins, and downtown benches and planters as well.
  void dressStreets() {
    doorways_ = doorways(world_);
    const auto onAvenue = [](Cell c) {
      return (c.y == 2 && c.x >= -16 && c.x <= 7) || (c.y == -3 && c.x >= -9 && c.x <= 3);
    };
    int i = 0;
    for (const auto& [cell, alongX] : straightRoadCells()) {
      const double cx = cell.x * 160.0, cz = cell.y * 160.0;
      const bool downtown = std::fabs(cx) < 1600 && std::fabs(cz) < 900;
      // The direction along the road and the one across it, to the side's kerb.
      const double ax = alongX ? 1 : 0, az = alongX ? 0 : 1;
      const auto kerbSpot = [&](std::string_view type, int side, double along, double angle) {
        // Standing just past the kerb, its near edge 2 px off the road cell.
        const std::optional<Box> b = standingBox(world_, type, 0, 0, angle);
        const double half = alongX ? (b->maxZ - b->minZ) / 2 : (b->maxX - b->minX) / 2;
        const double off = 80 + 3 + half;
        furnishNear(type, cx + ax * along + az * side * off, cz + az * along + ax * side * off,
                    angle, ax, az);
      };
      // Lamps turn their arms across the road; benches and planters lie along it.
      const double across = alongX ? 90 : 0, along = alongX ? 0 : 90;
      for (int side : {-1, 1}) {
        if (onAvenue(cell)) {
          kerbSpot("avenue-lamp", side, 0, across);
        } else if ((i + (side > 0)) % 2 == 0) {
          kerbSpot("street-lamp", side, 0, across);
        }
        const int k = i * 2 + (side > 0);
        if (k % 7 == 3) kerbSpot("hydrant", side, 44, 0);
        if (k % 5 == 1) kerbSpot("trash-can", side, -44, 0);
        if (downtown && k % 6 == 2) kerbSpot("street-bench", side, 48, along);
        if (downtown && k % 8 == 5) kerbSpot("planter-box", side, -52, along);
        const std::optional<District> quarter = districtAt(cx, cz);
        if (quarter == District::NorthGardens || quarter == District::EastHeights) {
          // Front gardens: flower beds and clipped bushes along the kerb.
          if (k % 4 == 1) kerbSpot("flower-bed", side, 52, along);
          if (k % 5 == 3) kerbSpot("cyber-bush", side, -56, 0);
        }
        if (!downtown) continue;
        if (k % 14 == 11) kerbSpot("hydrant-trash", side, 60, 0);
        // Downtown's kerbs: bus stops, newspapers, cash machines, phone booths, hot dogs.
        if (k % 9 == 4)
          kerbSpot(k % 18 == 4 ? "urban-bus-stop-shelter" : "bus-stop", side, 0, along);
        if (k % 11 == 6) kerbSpot("newspaper-stand", side, 24, along);
        if (k % 10 == 7) kerbSpot("atm-banking-kiosk", side, -24, along);
        if (k % 13 == 8) kerbSpot("dudu-phone-booth-mailbox", side, 30, along);
        if (k % 12 == 10) kerbSpot("dudu-ny-hotdog-cart", side, -30, along);
        if (k % 17 == 3) kerbSpot("bike-share-station", side, 0, along);
        if (k % 19 == 9) kerbSpot("teak-bench-planter", side, 40, along);
      }
      ++i;
    }
  }

  // Traffic lights on the four corners of every downtown crossing and on the corners of the
  // avenue's junctions; a manhole steams in the middle of some.
  void dressCrossings() {
    int n = 0;
    for (const auto& e : world_.entities()) {
      if (!e->isRoad || (e->type != "road-cross" && e->type != "road-tee")) continue;
      const double cx = *e->roadCellX * 160.0, cz = *e->roadCellY * 160.0;
      if (districtAt(cx, cz) != District::Downtown) continue;
      junctions_.push_back({cx, cz});
    }
    for (auto [cx, cz] : junctions_) {
      for (auto [dx, dz] :
           {std::pair{-1, -1}, std::pair{1, -1}, std::pair{1, 1}, std::pair{-1, 1}}) {
        const double off = 80 + 10;
        const Cell corner = WorldMap::roadCellOf(cx + dx * 120, cz + dz * 120);
        if (world_.hasAt(Layer::Road, corner)) continue;
        furnish("traffic-light", cx + dx * off, cz + dz * off, dx * dz > 0 ? 0 : 90);
      }
      if (n++ % 3 == 0) {
        for (double dx : {-120.0, 120.0}) {
          if (furnish("steaming-manhole", cx + dx, cz + 120, 0)) break;
        }
      }
    }
  }

  // The plaza where players arrive: a fountain, benches round it, avenue lamps along its edges,
  // planters and bins at its corners.
  void dressPlaza() {
    furnish("stone-fountain", 0, 96, 0);
    for (double x : {-64.0, 64.0}) furnish("park-bench", x, 96, 90);
    for (double x : {-184.0, -64.0, 64.0, 184.0}) {
      furnish("avenue-lamp", x, -184, 0);
      furnish("avenue-lamp", x, 144, 0);
    }
    for (double z : {-64.0, 40.0}) {
      furnish("avenue-lamp", -184, z, 90);
      furnish("avenue-lamp", 184, z, 90);
    }
    for (auto [x, z] : {std::pair{-150.0, -150.0}, std::pair{150.0, -150.0},
                        std::pair{-150.0, 110.0}, std::pair{150.0, 110.0}}) {
      furnish("planter-box", x, z, 0);
      furnish("trash-can", x + (x < 0 ? 22 : -22), z, 0);
    }
  }

  // The park west of downtown, among the oaks planted later: a fountain in the middle, benches,
  // picnic and chess tables, a ping-pong table, flower beds, bins and lamps on a loose grid.
  void furnishPark() {
    static constexpr std::string_view kFurniture[] = {
        "park-bench",  "picnic-table",        "trash-can",
        "flower-bed",  "park-bench",          "dudu-park-chess-tables",
        "street-lamp", "park-pingpong-table", "picnic-table-umbrella",
        "park-bench"};
    furnish("stone-fountain", -1740, -500, 0);
    int n = 0;
    for (int row = 0; row < 4; ++row) {
      for (int col = 0; col < 6; ++col) {
        const double x = -2170 + col * 100 + rng_.uniform(-12, 12);
        const double z = -680 + row * 110 + rng_.uniform(-12, 12);
        const std::string_view type = kFurniture[n % std::size(kFurniture)];
        if (furnish(type, x, z, (row + col) % 2 ? 0 : 90)) ++n;
      }
    }
  }

  // Wind turbines on the hilltop, standing on the plateau blocks (44 layers up), apart from each
  // other.
  void raiseWindTurbines() {
    constexpr double kPlateau = 44;
    constexpr int kTurbines = 4;
    std::vector<Cell> spots;
    for (Cell c : mountainCells_) {
      const Entity* e = world_.getAt(Layer::Mountain, c);
      if (e && e->type == "mountain-plateau") spots.push_back(c);
    }
    std::vector<std::pair<double, double>> raised;
    for (int tries = 0; tries < 200 && static_cast<int>(raised.size()) < kTurbines; ++tries) {
      if (spots.empty()) break;
      const Cell c = spots[rng_.below(spots.size())];
      const double x = c.x * 64.0, z = c.y * 64.0;
      const std::optional<Box> b = standingBox(world_, "wind-turbine", x, z, 0);
      const auto onPlateau = [&](double px, double pz) {
        const Entity* e = world_.getAt(Layer::Mountain, WorldMap::wallCellOf(px, pz));
        return e && e->type == "mountain-plateau";
      };
      if (!onPlateau(b->minX - 4, b->minZ - 4) || !onPlateau(b->maxX + 4, b->minZ - 4) ||
          !onPlateau(b->minX - 4, b->maxZ + 4) || !onPlateau(b->maxX + 4, b->maxZ + 4)) {
        continue;
      }
      const bool crowded = std::any_of(raised.begin(), raised.end(), [&](const auto& o) {
        return std::hypot(o.first - x, o.second - z) < 180;
      });
      if (crowded) continue;
      Entity& turbine = add("wind-turbine", x, z, 0);
      turbine.elevation = kPlateau;
      raised.push_back({x, z});
      furniture_.push_back(*b);
    }
  }

  // ---- the quarters ----

  // Places a building at the free spot of `area` nearest its middle, on a 16-px raster: clear of
  // roads, rails, the hills, every other building and 24 px round every object. False when no
  // spot is free.
  bool placeSomewhere(std::string_view type, const Rect& area, double angle, bool grassOnly = true,
                      std::string_view name = {}) {
    const Rect f = footprintRect(type, 0, 0, angle);
    const double mx = (area.minX + area.maxX) / 2, mz = (area.minZ + area.maxZ) / 2;
    std::vector<std::pair<double, double>> spots;
    for (double z = area.minZ - f.minZ; z <= area.maxZ - f.maxZ; z += 16) {
      for (double x = area.minX - f.minX; x <= area.maxX - f.maxX; x += 16) spots.push_back({x, z});
    }
    std::stable_sort(spots.begin(), spots.end(), [&](const auto& a, const auto& b) {
      return std::hypot(a.first - mx, a.second - mz) < std::hypot(b.first - mx, b.second - mz);
    });
    for (auto [x, z] : spots) {
      const Rect r = footprintRect(type, x, z, angle);
      // A walk's width from every other building.
      const Rect apart = r.grown(16);
      if (std::any_of(lots_.begin(), lots_.end(),
                      [&](const Rect& o) { return o.overlaps(apart); })) {
        continue;
      }
      if (!blocked(r, grassOnly).empty() || anyEntityIn(r.grown(24))) continue;
      Entity& e = place(type, x, z, angle);
      if (!name.empty()) e.name = std::string(name);
      return true;
    }
    return false;
  }

  // Street furniture at the free spot of `area` nearest (x, z), on a 16-px raster.
  bool furnishSomewhere(std::string_view type, double x, double z, double angle, double reach) {
    doorways_ = doorways(world_);  // buildings placed since the last look
    for (double r = 0; r <= reach; r += 16) {
      const int steps = r == 0 ? 1 : static_cast<int>(r / 4);
      for (int i = 0; i < steps; ++i) {
        const double a = 2 * std::numbers::pi * i / steps;
        if (furnish(type, std::round(x + r * std::cos(a)), std::round(z + r * std::sin(a)),
                    angle)) {
          return true;
        }
      }
    }
    return false;
  }

  // The industrial yard between the ring and the beach, east of the quay: rows of containers,
  // dockside cranes, silos and drums, the warehouses turned lofts and the recycling centre.
  void buildIndustrialYard() {
    const Rect yard{-2460, 1376, -1700, 2040};
    paintRect(yard, world::CONCRETE);
    place("recycling-center", -2340, 1480, 0, "Centro de Reciclagem");
    place("industrial-soho-loft", -2140, 1470, 0, "Armazém 1");
    place("industrial-soho-loft", -1940, 1470, 0, "Armazém 2");
    place("cyber-silo", -1760, 1420, 0);
    place("cyber-silo", -1760, 1490, 0);
    // Containers in stacks of three rows, cranes over the west rows.
    for (int row = 0; row < 3; ++row) {
      for (int col = 0; col < 5; ++col) {
        add("shipping-container", -2380 + col * 80.0, 1640 + row * 60.0, 0);
      }
    }
    add("crane-tower", -2440, 1840, 0);
    add("crane-tower", -2000, 1570, 0);
    for (int i = 0; i < 4; ++i) add("oil-drums", -1960 + i * 36.0, 1640, 0);
    for (int i = 0; i < 3; ++i) add("wooden-crate", -1960 + i * 36.0, 1700, 0);
    add("urban-recycling-station", -2250, 1580, 0);
    add("jerry-cans-pallet", -1820, 1640, 0);
    add("dumpster", -1820, 1700, 0);
    reserve(yard);
  }

  // A building site on the east heights: the tower crane over a half-built block, the site office
  // and its cement silo, pallets, a generator and a skip; the machines are parked on it.
  void buildConstructionSite() {
    const Rect site{256, -1968, 704, -1392};
    paintRect(site, world::SAND);
    place("construction-tower-crane", 420, -1900, 0);
    place("construction-stacked-office", 620, -1880, 90);
    place("construction-cement-silo", 300, -1820, 0);
    for (int i = 0; i < 3; ++i) add("construction-materials-pallet", 560 + i * 40.0, -1760, 0);
    add("construction-diesel-generator", 640, -1700, 0);
    add("dudu-construction-dumpster", 640, -1620, 90);
    add("traffic-cone", 680, -1420, 0);
    add("traffic-cone", 280, -1420, 0);
    reserve(site);
  }

  // The cemetery south of downtown behind its gate: the noble family's mausoleum, rows of
  // gravestones and weeping willows.
  void buildCemetery() {
    const Rect ground{-1352, 888, -1048, 1192};
    place("gothic-noble-mausoleum", -1200, 960, 0, "Mausoléu da Família Tidewell");
    add("gothic-cemetery-gate", -1200, 1170, 0);
    for (int row = 0; row < 3; ++row) {
      for (int col = 0; col < 4; ++col) {
        if (col == 1 || col == 2) {
          if (row == 2) continue;  // the path from the gate
        }
        add("gothic-gravestones-cluster", -1305 + col * 70.0, 1040 + row * 40.0, 0);
      }
    }
    add("gothic-weeping-willow", -1320, 920, 0);
    add("gothic-weeping-willow", -1080, 920, 0);
    reserve(ground);
  }

  // The festival grounds between the industrial yard and the airport: the mega stage with its
  // line arrays, the mixing desk facing it, crowd barriers round the pit.
  void buildFestivalGrounds() {
    const Rect ground{-1660, 1380, -1060, 2080};
    place("music-festival-mega-stage", -1360, 1480, 180, "Palco do Festival");
    add("festival-line-array-towers", -1480, 1600, 0);
    add("festival-line-array-towers", -1240, 1600, 0);
    add("festival-front-of-house-booth", -1360, 1900, 0);
    for (int i = 0; i < 8; ++i) add("festival-crowd-barrier-straight", -1520 + i * 40.0 + 20, 1640);
    add("festival-crowd-barrier-corner", -1560, 1640, 0);
    add("festival-crowd-barrier-gate", -1360, 2000, 0);
    for (int i = 0; i < 3; ++i) {
      add("festival-crowd-barrier-straight", -1560 + i * 40.0, 2000);
      add("festival-crowd-barrier-straight", -1160 - i * 40.0, 2000);
    }
    reserve(ground);
  }

  // On the hills: the observatory and the fire lookout on the open ground round the foot of the
  // slopes, the bunker dug into them, and the UFO that came down in the woods to the north-east
  // with the army's pods and dish round it.
  void buildHillSites() {
    const Rect hills{200, -3800, 1600, -2200};
    placeSomewhere("dudu-museum-observatory", hills, 0, true, "Observatório Municipal");
    placeSomewhere("fire-lookout-tower", {-600, -4200, 200, -3600}, 0);
    placeSomewhere("mountain-bunker-entrance", hills, 0);
    double x = 0, z = 0;
    for (const auto& e : world_.entities()) {
      if (e->type == "dudu-museum-observatory") x = e->x, z = e->z;
    }
    ufoNear_ = {x, z};
  }

  // A park in the north gardens: the conservatory, a fountain, chess and ping-pong tables, benches
  // and flower beds, and the tennis arena beside it.
  void buildGardenPark() {
    const Rect park{-1020, -3100, -580, -2820};
    placeSomewhere("botanical-conservatory-octagon", park, 0, true, "Estufa do Jardim");
    placeSomewhere("tennis-arena", {-1020, -2780, -580, -2400}, 0, true, "Arena de Tênis");
    furnishSomewhere("stone-fountain", -800, -2960, 0, 120);
    static constexpr std::string_view kFurniture[] = {"dudu-park-chess-tables",
                                                      "park-bench",
                                                      "park-pingpong-table",
                                                      "flower-bed",
                                                      "park-bench",
                                                      "flower-bed",
                                                      "trash-can",
                                                      "street-lamp"};
    doorways_ = doorways(world_);
    // Round the fountain on two rings, each piece at the first free spot.
    for (std::string_view type : kFurniture) {
      bool done = false;
      for (int i = 0; i < 48 && !done; ++i) {
        const double a = 2 * std::numbers::pi * (i % 24) / 24, r = i < 24 ? 1.0 : 1.5;
        done = furnish(type, std::round(-800 + 100 * r * std::cos(a)),
                       std::round(-2960 + 70 * r * std::sin(a)), i % 2 ? 0 : 90);
      }
    }
    reserve(park);
  }

  // Lifeguard stations, towers and kiosks along the bathing beach, between the seats; the fun
  // fair's stalls beside its rides.
  void buildBeachFront() {
    static constexpr std::string_view kBeachBuildings[] = {
        "lifeguard-station-artdeco",   "beach-kiosk",
        "beach-lifeguard-tower",       "beach-kiosk-tropical",
        "lifeguard-station-classic",   "beach-kiosk-sunset",
        "beach-lifeguard-tower-rescue"};
    size_t n = 0;
    for (double x = -1915; x <= 300 && n < std::size(kBeachBuildings); x += 85) {
      const std::optional<double> middle = beachMiddleIfAny(x);
      if (!middle) continue;
      const double z = *middle - 40;
      const std::string_view type = kBeachBuildings[n];
      const Rect r = footprintRect(type, x, z, 0);
      if (!blocked(r, false).empty() || !rectOn(r, world::BEACH_SAND) || anyEntityIn(r.grown(12))) {
        continue;
      }
      place(type, x, z, 0);
      ++n;
    }
    static constexpr std::string_view kFair[] = {"pier-wooden-coaster-station",
                                                 "pier-churros-kiosk", "pier-fish-and-chips-shack",
                                                 "pier-lifeguard-tower"};
    n = 0;
    for (double x = 800; x <= 1000 && n < std::size(kFair); x += 24) {
      const std::optional<double> middle = beachMiddleIfAny(x);
      if (!middle) continue;
      const double z = *middle - 10;
      const Rect r = footprintRect(kFair[n], x, z, 0);
      if (!blocked(r, false).empty() || !rectOn(r, world::BEACH_SAND) || anyEntityIn(r.grown(16))) {
        continue;
      }
      place(kFair[n], x, z, 0);
      ++n;
    }
    // What the fair's stretch of sand had no room for goes along the bathing beach.
    for (double x = 300; x >= -2000 && n < std::size(kFair); x -= 40) {
      const std::optional<double> middle = beachMiddleIfAny(x);
      if (!middle) continue;
      const Rect r = footprintRect(kFair[n], x, *middle - 70, 0);
      if (!blocked(r, false).empty() || !rectOn(r, world::BEACH_SAND) || anyEntityIn(r.grown(16))) {
        continue;
      }
      place(kFair[n], x, *middle - 70, 0);
      ++n;
    }
    for (auto [type, dx] :
         {std::pair{"pier-shooting-gallery", -160.0}, std::pair{"pier-popcorn-cotton-cart", -110.0},
          std::pair{"pier-high-striker-hammer", 480.0}, std::pair{"pier-photo-booth", 520.0},
          std::pair{"beach-ice-cream-cart", -420.0},
          std::pair{"tropical-sugarcane-coconut-stand", -600.0},
          std::pair{"beach-sandcastle", -1100.0}, std::pair{"beach-gym-pullup-bars", -1300.0},
          std::pair{"pier-bumper-cars-arena", -300.0}, std::pair{"pier-victorian-lamp-post", 160.0},
          std::pair{"pier-victorian-lamp-post", 380.0},
          std::pair{"pier-victorian-lamp-post", 620.0}}) {
      const double x = 420 + dx;
      if (const std::optional<double> middle = beachMiddleIfAny(x)) {
        furnishSomewhere(type, x, *middle + 40, 0, 96);
      }
    }
  }

  // Every catalogue building the streets left out, somewhere in the quarter it belongs to.
  void placeMissingBuildings() {
    struct Wanted {
      std::string_view type;
      Rect area;
    };
    const Wanted wanted[] = {
        {"dudu-hall", {-1500, -1200, 1400, 480}},
        {"executive-law-wealth-hq", {-1500, -1200, 1400, 480}},
        {"coastal-bastion-fortress", {-3800, -3200, -2800, -1400}},
        {"movie-wildwest-facade", {-3600, -3400, -2900, -1500}},
        {"underground-fight-club", {-1800, 200, 800, 2000}},
        {"police-booth", {-400, -400, 400, 400}},
    };
    for (const DistrictArea& a : districtAreas()) {
      const Rect area{a.minX * 160.0 - 80, a.minY * 160.0 - 80, a.maxX * 160.0 + 80,
                      a.maxY * 160.0 + 80};
      for (std::string_view type : streetBuildings(a.district)) {
        if (!placed(type)) placeSomewhere(type, area, 0);
      }
    }
    for (const Wanted& w : wanted) {
      if (placed(w.type)) continue;
      placeSomewhere(w.type, w.area, 0);
    }
    // The film crew in front of the western street's facade.
    for (const auto& e : world_.entities()) {
      if (e->type != "movie-wildwest-facade") continue;
      const double x = e->x, z = e->z;
      furnishSomewhere("movie-technocrane", x - 40, z + 70, 0, 64);
      furnishSomewhere("movie-director-chair-clapper", x + 40, z + 60, 0, 64);
      break;
    }
    furnishSomewhere("farm-disk-harrow", -80, -1640, 0, 160);
    furnishSomewhere("street-boxing-ring-arena", -720, 1000, 0, 200);
    furnishSomewhere("road-barrier", -2560, 1700, 0, 32);
    for (auto [x, z] : {std::pair{-2300.0, 1600.0}, std::pair{-1800.0, 1780.0}}) {
      furnishSomewhere("trash-bag", x, z, 0, 48);
      furnishSomewhere("cyber-crate", x + 30, z, 0, 48);
    }
  }

  bool placed(std::string_view type) const {
    return std::any_of(world_.entities().begin(), world_.entities().end(),
                       [&](const auto& e) { return e->type == type; });
  }

  // Camps in the woods: tents round a fire, a canoe, and trail signs at the woods' edges.
  void pitchCamps() {
    struct Camp {
      double x, z;
    };
    static constexpr Camp kCamps[] = {{-3150, -1250}, {-1000, 2260}, {-2350, -3450}};
    for (const Camp& c : kCamps) {
      if (!furnishSomewhere("camping-campfire-stone", c.x, c.z, 0, 160)) continue;
      const Entity& fire = *world_.entities().back();
      for (int i = 0; i < 3; ++i) {
        const double a = 2 * std::numbers::pi * i / 3 + 0.4;
        furnishSomewhere("camping-igloo-tent", fire.x + 44 * std::cos(a), fire.z + 44 * std::sin(a),
                         0, 48);
      }
      furnishSomewhere("canadian-canoe", fire.x + 80, fire.z + 30, 0, 64);
      furnishSomewhere(&c == kCamps ? "bbq-pit-smoker-trailer" : "picnic-table", fire.x - 70,
                       fire.z + 40, 0, 64);
    }
    // Trail signs where the roads pass the woods.
    for (auto [x, z] :
         {std::pair{-2560.0, -2500.0}, std::pair{-2560.0, -1700.0}, std::pair{-1000.0, -3420.0},
          std::pair{300.0, -3420.0}, std::pair{-1000.0, 2000.0}}) {
      furnishSomewhere("forest-trail-sign", x, z, 0, 96);
    }
    // The UFO crash site in the woods north-east of the observatory.
    if (ufoNear_.first != 0 || ufoNear_.second != 0) {
      furnishSomewhere("alien-crashed-ufo", ufoNear_.first + 60, ufoNear_.second - 260, 0, 200);
      furnishSomewhere("alien-containment-pod", ufoNear_.first - 60, ufoNear_.second - 200, 0, 120);
      furnishSomewhere("military-spy-satellite-dish", ufoNear_.first + 200, ufoNear_.second - 160,
                       0, 120);
    }
  }

  // Open grass larger than this (a square's edge, px) gets a grove or a picnic spot in its middle.
  static constexpr double kOpenGroundBound = 960;

  // No wide lawn without something on it: while the largest square of open grass is larger than
  // the bound, a small grove goes in its middle.
  void fillOpenGround() {
    static constexpr std::string_view kGrove[] = {"grand-oak-tree", "flowering-ipe-tree",
                                                  "cypress-tree", "grand-oak-tree", "pine-tree"};
    for (int round = 0; round < 80; ++round) {
      const OpenSquare sq = largestOpenSquare(world_);
      if (sq.edge <= kOpenGroundBound) return;
      int planted = 0;
      for (int i = 0; i < 5; ++i) {
        const double a = 2 * std::numbers::pi * i / 5 + round;
        const double r = i == 0 ? 0 : 48;
        const double x = std::round(sq.x + r * std::cos(a)), z = std::round(sq.z + r * std::sin(a));
        if (canPlant(kGrove[i], x, z) && tileAt(x, z) == world::LUSH_GRASS) {
          add(kGrove[i], x, z, rng_.uniform(0, 360));
          ++planted;
        }
      }
      if (planted == 0) {
        // Nothing grows there (a lot kept free): a picnic table if it can stand, else give up.
        if (!furnishSomewhere("picnic-table-umbrella", sq.x, sq.z, 0, 200)) return;
      }
    }
  }

  // ---- parked vehicles ----

  struct Parking {
    std::string_view type;
    double x, z, angle;
  };

  void park(const Parking& p) {
    Entity& e = add(p.type, p.x, p.z, p.angle);
    const uint8_t tile = tileAt(p.x, p.z);
    const bool boat = world::isBoatType(p.type, world_.getModel(p.type));
    if (boat ? tile != world::WATER : !isLand(tile)) {
      throw std::logic_error(std::string(p.type) + " parked on tile " + std::to_string(tile));
    }
    e.isVehicle = true;
    // A parked vehicle's category as the loader derives it: a boat is a boat even when its model
    // is registered as a prop (the moored fishing boat).
    if (boat) {
      e.category = "boat";
    } else if (e.category == "props") {
      e.category = "vehicle";
    }
    e.respawnTime = kParkedRespawnSeconds;
    e.spawnX = e.x;
    e.spawnZ = e.z;
    e.spawnAngle = e.angle;
  }

  void parkCityVehicles() {
    const double boatX = harbourShore_ - 110;
    const Parking parked[] = {
        // the military base
        {"military-hummer", -1700, -2100, 90},
        {"military-hummer", -1640, -2100, 90},
        {"military-hummer", -1580, -2100, 90},
        {"military-helicopter", -2300, -2700, 0},
        {"military-helicopter", -2100, -2700, 0},
        {"retro-tank", -2300, -2250, 90},
        {"retro-tank", -2180, -2250, 90},
        {"amphibious-tank", -2300, -2450, 90},
        {"amphibious-tank", -2180, -2450, 90},
        {"military-truck", -1600, -2400, 90},
        // the airport
        {"military-cargo-plane", -520, 1728, 0},
        {"military-cargo-plane", -120, 1728, 0},
        {"helicopter", 960, 1560, 0},
        // the police and the fire brigade at their stations
        {"police-cruiser", -1250, -150, 90},
        {"police-cruiser", -1190, -150, 90},
        {"police-transport-van", -1110, -150, 90},
        {"police-transport-van", -1040, -150, 90},
        {"fire-truck", -790, -175, 90},
        {"fire-truck", -710, -175, 90},
        // town
        {"garbage-truck", -2300, 1920, 0},
        {"refrigerated-truck", -2120, 1920, 90},
        {"refrigerated-truck", -2000, 1920, 90},
        {"horse-drawn-carriage", -120, 100, 0},
        {"horse-drawn-carriage", 120, 100, 180},
        {"chopper-motorcycle", 20, 640, 90},
        {"sport-bike-1000cc", 60, 640, 90},
        {"tow-truck", 60, -720, 0},
        // the tunable cars beside the customs garage
        {"tuning-sedan", 330, -700, 0},
        {"tuning-van", 330, -650, 0},
        {"tuning-classic", 330, -600, 0},
        {"jeep", rampFoot().first, rampFoot().second, 90},
        // the building site in the east heights
        {"construction-crawler-excavator", 330, -1480, 0},
        {"construction-backhoe-loader", 450, -1480, 0},
        {"construction-crawler-bulldozer", 570, -1480, 0},
        {"construction-heavy-dump-truck", 330, -1600, 0},
        {"construction-cement-mixer-truck", 450, -1600, 0},
        {"construction-road-roller", 570, -1600, 0},
        {"construction-motor-grader", 330, -1720, 0},
        {"construction-telehandler", 450, -1720, 0},
        // the harbour
        {"speed-boat", boatX, 1540, 180},
        {"speed-boat", boatX, 1660, 180},
        {"cabin-cruiser", boatX - 90, 1580, 180},
        {"cabin-cruiser", boatX - 90, 1720, 180},
        {"beach-wooden-fishing-boat", boatX, 1780, 180},
        {"beach-wooden-fishing-boat", boatX - 60, 1900, 180},
    };
    for (const Parking& p : parked) park(p);
  }

  // Just below the southern ramp of the hills.
  std::pair<double, double> rampFoot() const {
    return {ramps_.front().x * 64.0, ramps_.front().y * 64.0 + 96};
  }

  // ---- nature ----

  void plantTrees() {
    // A park west of downtown and a row of oaks along the avenue.
    for (int i = 0; i < 35; ++i) {
      const double x = -2200 + (i % 7) * 90 + rng_.uniform(-20, 20);
      const double z = -700 + (i / 7) * 100 + rng_.uniform(-20, 20);
      plantIfFree("grand-oak-tree", x, z);
    }
    for (int i = 0; i < 12; ++i) {
      plantIfFree(i % 2 ? "cypress-tree" : "flowering-ipe-tree", 1400 - i * 120 + 0.0, -1500);
    }
    for (int i = 0; i < 5; ++i) plantIfFree("wild-beehive-tree", -400 + i * 110.0, -2100);
    for (double x = -2100; x <= 300; x += 300) {
      plantIfFree("beach-coconut-palm", x + 120, beachMiddle(x + 120) - 60);
    }
  }

  // Woods over the open country, most of them in the empty north, so the island reads as
  // countryside rather than lawn. Trees thin out towards a wood's edge.
  void plantWoods() {
    struct Wood {
      double x, z, radius;
      int trees;
    };
    static constexpr Wood kWoods[] = {
        {-1000, -3900, 480, 150}, {300, -4000, 420, 120}, {-2400, -3500, 380, 100},
        {700, -3600, 260, 55},    {-300, -3000, 300, 70}, {-900, -2450, 260, 50},
        {1300, -2300, 260, 50},   {1500, -1800, 340, 80}, {-3200, -1300, 320, 70},
        {-3250, 500, 300, 60},    {1300, 800, 280, 55},   {1000, -1100, 220, 40},
        {-1000, 2300, 260, 45}};
    static constexpr std::string_view kTrees[] = {
        "grand-oak-tree", "grand-oak-tree", "cypress-tree", "flowering-ipe-tree", "pine-tree"};
    // Every spot is judged before any tree is added: each addition drops the world's caches.
    constexpr double kTreeGap = 22;
    struct Tree {
      std::string_view type;
      double x, z;
    };
    std::vector<Tree> trees;
    for (const Wood& w : kWoods) {
      for (int i = 0; i < w.trees; ++i) {
        const double r = w.radius * std::sqrt(rng_.next()) * (0.4 + 0.6 * rng_.next());
        const double a = rng_.uniform(0, 2 * std::numbers::pi);
        const Tree t{kTrees[rng_.below(std::size(kTrees))], std::round(w.x + r * std::cos(a)),
                     std::round(w.z + r * std::sin(a))};
        const bool crowded = std::any_of(trees.begin(), trees.end(), [&](const Tree& o) {
          return std::hypot(o.x - t.x, o.z - t.z) < kTreeGap;
        });
        if (!crowded && canPlant(t.type, t.x, t.z)) trees.push_back(t);
      }
    }
    for (const Tree& t : trees) add(t.type, t.x, t.z, rng_.uniform(0, 360));
  }

  void plantIfFree(std::string_view type, double x, double z) {
    if (canPlant(type, x, z)) add(type, x, z, rng_.uniform(0, 360));
  }

  // Trees grow on grass clear of roads and objects, and on the beach; none reaches over the track
  // bed, where trains would run through its crown.
  bool canPlant(std::string_view type, double x, double z) const {
    const uint8_t tile = tileAt(x, z);
    if (tile != world::LUSH_GRASS && tile != world::BEACH_SAND) return false;
    if (tile == world::LUSH_GRASS && world_.isPointCoveredByObject(x, z)) return false;
    if (distanceToTrack(world_, x, z) < trackClearance(world_, type, 1)) return false;
    // A tree registered as street furniture (the pine) keeps off the pavements as furniture does.
    const world::ModelEntry* model = world_.getModel(type);
    if (model && model->category == "props") {
      const std::optional<Box> box = standingBox(world_, type, x, z, 0);
      if (box && roadPartUnder(world_, box->grown(2)) != RoadPart::None) return false;
    }
    return !insideLot(x, z, 8);
  }

  bool insideLot(double x, double z, double margin) const {
    return std::any_of(lots_.begin(), lots_.end(), [&](const Rect& r) {
      return Rect{r.minX - margin, r.minZ - margin, r.maxX + margin, r.maxZ + margin}.contains(x,
                                                                                               z);
    });
  }

  // Grass tufts and wild bushes on open grass only, off the track bed (at their largest scale),
  // never closer than 18 px to each other.
  void scatterVegetation() {
    constexpr double kMinGap = 18;
    std::unordered_map<int64_t, std::vector<std::pair<double, double>>> kept;
    const auto key = [](int cx, int cz) { return (int64_t{cx} << 32) ^ (cz & 0xffffffffLL); };
    const auto crowded = [&](double x, double z) {
      const int cx = static_cast<int>(std::floor(x / kMinGap));
      const int cz = static_cast<int>(std::floor(z / kMinGap));
      for (int dz = -1; dz <= 1; ++dz) {
        for (int dx = -1; dx <= 1; ++dx) {
          auto it = kept.find(key(cx + dx, cz + dz));
          if (it == kept.end()) continue;
          for (auto [px, pz] : it->second) {
            if (std::hypot(px - x, pz - z) < kMinGap) return true;
          }
        }
      }
      return false;
    };
    const Rect box{kIslandX - kIslandA * 1.1, kIslandZ - kIslandB * 1.1, kIslandX + kIslandA * 1.1,
                   kIslandZ + kIslandB * 1.1};
    constexpr double kMinScale = 0.8, kScaleSpread = 0.4;
    for (auto [type, target] : {std::pair{"grass-tuft", 7340}, std::pair{"wild-bush", 2480}}) {
      const double clearance = trackClearance(world_, type, kMinScale + kScaleSpread);
      for (int placed = 0, tries = 0; placed < target && tries < target * 40; ++tries) {
        // Judged where it will stand: at the position rounded as the document stores it.
        const double x = std::round(rng_.uniform(box.minX, box.maxX) * 100) / 100;
        const double z = std::round(rng_.uniform(box.minZ, box.maxZ) * 100) / 100;
        if (tileAt(x, z) != world::LUSH_GRASS || insideLot(x, z, 4) ||
            world_.isPointCoveredByObject(x, z) || crowded(x, z) ||
            distanceToTrack(world_, x, z) < clearance) {
          continue;
        }
        add(type, x, z, std::round(rng_.uniform(0, 360)), kMinScale + kScaleSpread * rng_.next());
        kept[key(static_cast<int>(std::floor(x / kMinGap)),
                 static_cast<int>(std::floor(z / kMinGap)))]
            .push_back({x, z});
        ++placed;
      }
    }
    world_.deduplicateVegetation(kMinGap);
  }

  WorldMap& world_;
  SeededRng rng_;
  RingNoise coast_;
  std::vector<Rect> lots_;
  std::vector<Rect> buildings_;
  std::vector<Box> furniture_;  // the standing boxes of the street furniture placed so far
  std::vector<Box> doorways_;
  std::vector<Cell> mountainCells_;
  std::vector<Cell> ramps_;
  double harbourShore_ = 0;
  std::pair<double, double> ufoNear_{0, 0};
  std::vector<std::pair<double, double>> junctions_;
};

}  // namespace

std::optional<Footprint> footprintOf(const WorldMap& world, std::string_view type) {
  const world::ModelEntry* model = world.getModel(type);
  if (!model || !model->stack || model->stack->width <= 0 || model->stack->height <= 0) {
    return std::nullopt;
  }
  return Footprint{static_cast<double>(model->stack->width),
                   static_cast<double>(model->stack->height), model->stack->layerCount(),
                   model->category};
}

void generateCity(WorldMap& world, uint32_t seed) {
  if (world.width() != kCityTiles || world.height() != kCityTiles) {
    throw std::logic_error("the city needs a 704 x 704 grid");
  }
  CityBuilder(world, seed).build();
}

}  // namespace tw::citygen
