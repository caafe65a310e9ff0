// Reading and writing the world map document.
//
// A load parses and builds the whole new world off to the side and swaps it in only when every
// step succeeded, so a broken document never leaves a half-loaded city behind.
#include <simdjson.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <future>
#include <limits>
#include <unordered_map>
#include <unordered_set>

#include "common/js_math.h"
#include "common/log.h"
#include "game/world/world_map.h"

namespace tw::world {

namespace {

using simdjson::dom::element;
using simdjson::dom::element_type;

// Larger grids are refused: 8192 x 8192 tiles is 134 km of city and 64 MiB of tiles.
constexpr int64_t kMaxGridSide = 8192;
// The bound is inclusive in gridSize, so a tileSize of 1024 loads and 1025 is refused.
constexpr int64_t kMaxTileSize = 1024;

// Whole and decimal JSON numbers both convert, so 5 and 5.0 read alike. Texts, booleans and null
// give nullopt, which leaves the choice of a default to the caller.
std::optional<double> number(element v) {
  double d;
  if (v.get_double().get(d) == simdjson::SUCCESS && std::isfinite(d)) return d;
  return std::nullopt;
}

// There is no conversion from other kinds: 1 or "true" in quotes gives nullopt, just as a missing
// value would.
std::optional<bool> boolean(element v) {
  bool b;
  if (v.get_bool().get(b) == simdjson::SUCCESS) return b;
  return std::nullopt;
}

// The view points into the parser's own string storage and dies with the next parse, so whatever
// outlives the load has to copy it into a std::string.
std::optional<std::string_view> text(element v) {
  std::string_view s;
  if (v.get_string().get(s) == simdjson::SUCCESS) return s;
  return std::nullopt;
}

// Accepts 4 and 4.0 but not 4.5. The bound of 2.0e9 lies just under the largest 32-bit int,
// 2147483647, so the cast below cannot overflow.
std::optional<int> integer(element v) {
  auto d = number(v);
  if (!d || *d != std::trunc(*d) || std::fabs(*d) > 2.0e9) return std::nullopt;
  return static_cast<int>(*d);
}

// A positive integer id from a number or a text holding only digits.
std::optional<int64_t> positiveId(element v) {
  // A value that is a number is settled here and does not go on to the text branch. Below 9.0e15,
  // which is just under 2^53, a double holds whole numbers exactly, so the cast loses nothing.
  if (auto d = number(v)) {
    if (*d >= 1 && *d == std::trunc(*d) && *d < 9.0e15) return static_cast<int64_t>(*d);
    return std::nullopt;
  }
  if (auto s = text(v)) {
    std::string_view t = *s;
    while (!t.empty() && t.front() == ' ') t.remove_prefix(1);
    while (!t.empty() && t.back() == ' ') t.remove_suffix(1);
    // from_chars stops at the first character that is not a digit, so the test on end is what
    // turns "12a" away. It does read a minus sign, which is why id >= 1 is still needed. " 7 "
    // gives 7; "abc", "0", "-3" and numbers too large for int64_t fall through to nullopt.
    int64_t id = 0;
    auto [end, ec] = std::from_chars(t.data(), t.data() + t.size(), id);
    if (ec == std::errc() && end == t.data() + t.size() && id >= 1) return id;
  }
  return std::nullopt;
}

// Player ids arrive as numbers or texts; the world keeps them as text.
std::optional<std::string> idText(element v) {
  // A text id is taken as it stands, with no trimming and no test for emptiness.
  if (auto s = text(v)) return std::string(*s);
  if (auto d = number(v)) {
    // 42 and 42.0 both become "42"; 4.5 is no id and gives nullopt. The bound keeps the cast to
    // int64_t exact.
    if (*d == std::trunc(*d) && std::fabs(*d) < 9.0e15) {
      return std::to_string(static_cast<int64_t>(*d));
    }
  }
  return std::nullopt;
}

// Returns an owned copy, so the result outlives the text it came from. An empty or all-blank input
// gives an empty string, which callers use to tell that nothing was typed.
std::string trim(std::string_view s) {
  const auto first = s.find_first_not_of(" \t\r\n");
  if (first == std::string_view::npos) return {};
  const auto last = s.find_last_not_of(" \t\r\n");
  return std::string(s.substr(first, last - first + 1));
}

// A plain, case-sensitive substring search: "old-lancha-wreck" matches "lancha", but "Lancha"
// would not.
bool containsAny(std::string_view s, std::initializer_list<std::string_view> parts) {
  for (auto p : parts) {
    if (s.find(p) != std::string_view::npos) return true;
  }
  return false;
}

// Links the two halves of field reading: lookupField turns a key into one of these and readField
// switches on it. A new entity field needs a value here, a line under the right length in
// lookupField and a case in readField.
enum class Field {
  Id,
  UniqueId,
  Type,
  Name,
  X,
  Y,
  Z,
  Angle,
  Scale,
  HasCollision,
  Category,
  IsVehicle,
  SpawnX,
  SpawnZ,
  SpawnAngle,
  Elevation,
  IsRoad,
  RoadCellX,
  RoadCellY,
  IsRail,
  RailCellX,
  RailCellY,
  IsWall,
  WallCellX,
  WallCellY,
  IsMountain,
  MountainCellX,
  MountainCellY,
  IsRailwayCrossing,
  CrossingCellX,
  CrossingCellY,
  IsOpen,
  ArmProgress,
  DriverId,
  Passengers,
  IsPickup,
  ItemType,
  RespawnTime,
  AmmoCount,
  IsArcade,
  Dimensions,
  // Forced or derived on load, so their stored values are not kept.
  Ignored,
};

// The entity fields the loader knows, by name; a switch on the length keeps it to one or two
// comparisons per field of a 10 000-entity document.
std::optional<Field> lookupField(std::string_view k) {
  switch (k.size()) {
    case 1:
      if (k == "x") return Field::X;
      if (k == "y") return Field::Y;
      if (k == "z") return Field::Z;
      break;
    case 2:
      if (k == "id") return Field::Id;
      break;
    case 4:
      if (k == "type") return Field::Type;
      if (k == "name") return Field::Name;
      break;
    case 5:
      if (k == "angle") return Field::Angle;
      if (k == "scale") return Field::Scale;
      break;
    case 6:
      if (k == "spawnX") return Field::SpawnX;
      if (k == "spawnZ") return Field::SpawnZ;
      if (k == "isRoad") return Field::IsRoad;
      if (k == "isRail") return Field::IsRail;
      if (k == "isWall") return Field::IsWall;
      if (k == "isOpen") return Field::IsOpen;
      // Ignored is not the same as unknown: an unknown key is kept as raw JSON in the entity's
      // extra fields, while an ignored one is dropped because buildEntity sets the value itself.
      if (k == "radius") return Field::Ignored;
      if (k == "assets") return Field::Ignored;
      break;
    case 7:
      if (k == "visible") return Field::Ignored;
      break;
    case 8:
      if (k == "uniqueId") return Field::UniqueId;
      if (k == "category") return Field::Category;
      if (k == "driverId") return Field::DriverId;
      if (k == "isPickup") return Field::IsPickup;
      if (k == "itemType") return Field::ItemType;
      if (k == "isArcade") return Field::IsArcade;
      break;
    case 9:
      if (k == "isVehicle") return Field::IsVehicle;
      if (k == "elevation") return Field::Elevation;
      if (k == "roadCellX") return Field::RoadCellX;
      if (k == "roadCellY") return Field::RoadCellY;
      if (k == "railCellX") return Field::RailCellX;
      if (k == "railCellY") return Field::RailCellY;
      if (k == "wallCellX") return Field::WallCellX;
      if (k == "wallCellY") return Field::WallCellY;
      if (k == "ammoCount") return Field::AmmoCount;
      break;
    case 10:
      if (k == "spawnAngle") return Field::SpawnAngle;
      if (k == "isMountain") return Field::IsMountain;
      if (k == "passengers") return Field::Passengers;
      if (k == "dimensions") return Field::Dimensions;
      break;
    case 11:
      if (k == "armProgress") return Field::ArmProgress;
      if (k == "respawnTime") return Field::RespawnTime;
      if (k == "isAvailable") return Field::Ignored;
      if (k == "isDestroyed") return Field::Ignored;
      break;
    case 12:
      if (k == "hasCollision") return Field::HasCollision;
      break;
    case 13:
      if (k == "mountainCellX") return Field::MountainCellX;
      if (k == "mountainCellY") return Field::MountainCellY;
      if (k == "crossingCellX") return Field::CrossingCellX;
      if (k == "crossingCellY") return Field::CrossingCellY;
      break;
    case 17:
      if (k == "isRailwayCrossing") return Field::IsRailwayCrossing;
      break;
  }
  // With nullopt the caller stores the key and its value raw in Entity::extra. A key listed under
  // the wrong length above would end up here too.
  return std::nullopt;
}

// What the document said, before the derived rules apply.
struct RawEntity {
  // Optionals keep "not given" apart from 0 or false, because buildEntity picks a different source
  // for a missing value, for instance the model or another field.
  std::optional<double> x, y, z, angle, scale;
  std::optional<bool> hasCollision, isRoad, isRailwayCrossing, isOpen;
  // Views into the parsed document, valid during buildEntity, which copies what it keeps.
  std::optional<std::string_view> uniqueId, type, category;
  std::optional<double> armProgress, spawnX, spawnZ, spawnAngle;
  std::optional<int> roadCellX, roadCellY, crossingCellX, crossingCellY;
};

// Values that stand on their own go straight into the entity; those that another field, the type
// or the model can override or fill in wait in raw. Keys may come in any order, so nothing is
// derived here. A value of the wrong kind reads as missing rather than failing the load.
void readField(Field f, element v, Entity& e, RawEntity& raw) {
  switch (f) {
    // The id was settled by the repair step in load and reaches buildEntity as an argument. The
    // key is recognised here just so that it does not land in the extra fields.
    case Field::Id:
    case Field::Ignored:
      break;
    case Field::UniqueId:
      raw.uniqueId = text(v);
      break;
    case Field::Type:
      raw.type = text(v);
      break;
    case Field::Name:
      if (auto s = text(v)) {
        // A name of blanks alone leaves e.name unset, which matches toJSON leaving such names out.
        if (auto t = trim(*s); !t.empty()) e.name = std::move(t);
      }
      break;
    case Field::X:
      raw.x = number(v);
      break;
    case Field::Y:
      raw.y = number(v);
      break;
    case Field::Z:
      raw.z = number(v);
      break;
    case Field::Angle:
      raw.angle = number(v);
      break;
    case Field::Scale:
      raw.scale = number(v);
      break;
    case Field::HasCollision:
      raw.hasCollision = boolean(v);
      break;
    case Field::Category:
      raw.category = text(v);
      break;
    case Field::IsVehicle:
      break;  // derived from the type
    case Field::SpawnX:
      raw.spawnX = number(v);
      break;
    case Field::SpawnZ:
      raw.spawnZ = number(v);
      break;
    case Field::SpawnAngle:
      raw.spawnAngle = number(v);
      break;
    case Field::Elevation:
      e.elevation = number(v);
      break;
    case Field::IsRoad:
      raw.isRoad = boolean(v);
      break;
    case Field::RoadCellX:
      raw.roadCellX = integer(v);
      break;
    case Field::RoadCellY:
      raw.roadCellY = integer(v);
      break;
    case Field::IsRail:
      e.isRail = boolean(v).value_or(false);
      break;
    case Field::RailCellX:
      e.railCellX = integer(v);
      break;
    case Field::RailCellY:
      e.railCellY = integer(v);
      break;
    case Field::IsWall:
      e.isWall = boolean(v).value_or(false);
      break;
    case Field::WallCellX:
      e.wallCellX = integer(v);
      break;
    case Field::WallCellY:
      e.wallCellY = integer(v);
      break;
    case Field::IsMountain:
      e.isMountain = boolean(v).value_or(false);
      break;
    case Field::MountainCellX:
      e.mountainCellX = integer(v);
      break;
    case Field::MountainCellY:
      e.mountainCellY = integer(v);
      break;
    case Field::IsRailwayCrossing:
      raw.isRailwayCrossing = boolean(v);
      break;
    case Field::CrossingCellX:
      raw.crossingCellX = integer(v);
      break;
    case Field::CrossingCellY:
      raw.crossingCellY = integer(v);
      break;
    case Field::IsOpen:
      raw.isOpen = boolean(v);
      break;
    case Field::ArmProgress:
      raw.armProgress = number(v);
      break;
    case Field::DriverId:
      e.driverId = idText(v);
      break;
    case Field::Passengers: {
      simdjson::dom::array arr;
      if (v.get_array().get(arr) == simdjson::SUCCESS) {
        for (element p : arr) {
          // Passengers that are neither a text nor a whole number are dropped one by one; the rest
          // keep their order.
          if (auto id = idText(p)) e.passengers.push_back(std::move(*id));
        }
      }
      break;
    }
    case Field::IsPickup:
      e.isPickup = boolean(v).value_or(false);
      break;
    case Field::ItemType:
      if (auto s = text(v)) e.itemType = std::string(*s);
      break;
    case Field::RespawnTime:
      e.respawnTime = number(v);
      break;
    case Field::AmmoCount:
      e.ammoCount = integer(v);
      break;
    case Field::IsArcade:
      e.isArcade = boolean(v).value_or(false);
      break;
    case Field::Dimensions: {
      simdjson::dom::object obj;
      if (v.get_object().get(obj) == simdjson::SUCCESS) {
        // Created just for a real object, so a text or null leaves e.dimensions unset. A member
        // that is present but not a number becomes 0, while a missing one keeps the default of
        // Dimensions.
        Dimensions d;
        for (auto [k, fv] : obj) {
          const double n = number(fv).value_or(0);
          if (k == "width") d.width = n;
          if (k == "height") d.height = n;
          if (k == "layerCount") d.layerCount = n;
        }
        e.dimensions = d;
      }
      break;
    }
  }
}

// Staging area for one load. It owns everything it holds, so an early return from load frees the
// partial result and the live world has not been touched.
struct Document {
  int width = 64, height = 64, tileSize = 16;
  std::vector<uint8_t> tiles;
  std::vector<std::unique_ptr<Entity>> entities;
  std::vector<Plot> plots;
  int64_t nextEntityId = 1;
};

uint8_t tileValue(element v) {
  uint64_t u;
  // get_uint64 refuses negatives, decimals and texts. Clamping before the cast matters for huge
  // values: 4294967301 would wrap to 5 as an int and pass for a known tile.
  if (v.get_uint64().get(u) == simdjson::SUCCESS &&
      isKnownTile(static_cast<int>(std::min<uint64_t>(u, 255)))) {
    return static_cast<uint8_t>(u);
  }
  return VOID;  // values outside the tile table read as empty ground
}

// There are two ways out without a usable value: a missing, null, zero or non-numeric entry
// quietly takes the fallback, while a number that cannot be a size sets error and returns nullopt.
// Callers must test the result before using it.
std::optional<int> gridSize(simdjson::dom::object root, std::string_view key, int fallback,
                            int64_t max, std::string& error) {
  element v;
  if (root.at_key(key).get(v) != simdjson::SUCCESS || v.is_null()) return fallback;
  auto d = number(v);
  if (!d) return fallback;
  // Zero counts as not given, so {"width":0} loads with a width of 64.
  if (*d == 0) return fallback;
  // Turns away -4, 4.5 and, for a maximum of 8192, 8193. The limit itself passes, and the cast
  // below then fits an int.
  if (*d < 0 || *d != std::trunc(*d) || *d > static_cast<double>(max)) {
    error = std::string(key) + " out of range";
    return std::nullopt;
  }
  return static_cast<int>(*d);
}

// The tile grid: an array as it is, an object's values in key order; short grids are padded
// with concrete.
void readTiles(const element* tiles, size_t cellCount, std::vector<uint8_t>& out) {
  out.reserve(cellCount);
  simdjson::dom::array tileArray;
  simdjson::dom::object tileObject;
  if (tiles && tiles->get_array().get(tileArray) == simdjson::SUCCESS) {
    for (element v : tileArray) {
      // Surplus values are cut off, so the grid cannot grow past width times height whatever the
      // document holds.
      if (out.size() == cellCount) break;
      out.push_back(tileValue(v));
    }
  } else if (tiles && tiles->get_object().get(tileObject) == simdjson::SUCCESS) {
    for (auto [k, v] : tileObject) {
      if (out.size() == cellCount) break;
      out.push_back(tileValue(v));
    }
  }
  // Fills whatever is still open. Ten values for a 4 x 4 grid leave six cells of concrete; missing
  // tiles, or tiles given as a text, leave the whole grid concrete.
  out.resize(cellCount, CONCRETE);
}

// A plot or player id: a text, or an integer number (kept a number).
std::optional<IdValue> idValue(element v) {
  if (auto s = text(v)) return IdValue(std::string(*s));
  int64_t i;
  // The integer read comes first because it is exact over the whole int64_t range. The double
  // below is there for whole numbers written with a fraction or exponent, such as 12.0, which
  // gives the number 12.
  if (v.get_int64().get(i) == simdjson::SUCCESS) return IdValue::number(i);
  if (auto d = number(v); d && *d == std::trunc(*d) && std::fabs(*d) < 9.0e15) {
    return IdValue::number(static_cast<int64_t>(*d));
  }
  return std::nullopt;
}

// Entries that are neither a text nor a whole number are skipped, so the result can be shorter
// than the array.
std::vector<IdValue> idList(simdjson::dom::array arr) {
  std::vector<IdValue> out;
  for (element a : arr) {
    if (auto id = idValue(a)) out.push_back(std::move(*id));
  }
  return out;
}

// The fields with a default take it when their value is missing or of another kind; the optional
// ones keep such a value raw, and unknown fields are kept raw, so the plot is written back whole.
Plot readPlot(simdjson::dom::object obj) {
  Plot p;
  for (auto [key, v] : obj) {
    // Stays true when the value found its place in a typed member or its default was accepted.
    // When it ends false, the line after the branches stores the pair raw in p.extra.
    bool kept = true;
    simdjson::dom::array arr;
    if (key == "id") {
      p.id = idValue(v).value_or(IdValue());
    } else if (key == "name") {
      if (auto s = text(v)) p.name = std::string(*s);
    } else if (key == "price") {
      p.price = number(v).value_or(p.price);
    } else if (key == "x") {
      p.x = number(v).value_or(0);
    } else if (key == "z") {
      p.z = number(v).value_or(0);
    } else if (key == "width") {
      p.width = number(v).value_or(p.width);
    } else if (key == "depth") {
      p.depth = number(v).value_or(p.depth);
    } else if (key == "type") {
      if (auto s = text(v)) p.type = std::string(*s);
    } else if (key == "accessMode") {
      if (auto s = text(v)) p.accessMode = std::string(*s);
    } else if (key == "allowedPlayers") {
      if (v.get_array().get(arr) == simdjson::SUCCESS) p.allowedPlayers = idList(arr);
    } else if (key == "customFurniture" || key == "customTiles" || key == "customWalls") {
      // The contents are carried as minified JSON text and not interpreted here. Anything that is
      // not an array becomes "[]", so appendPlot can paste the text into its output as it is.
      std::string raw = v.is_array() ? simdjson::minify(v) : "[]";
      (key == "customFurniture" ? p.customFurniture
       : key == "customTiles"   ? p.customTiles
                                : p.customWalls) = raw;
    } else if (key == "ownerId") {
      // Assigns and tests in one step. For "ownerId": null the member stays empty and kept turns
      // false, so p.extra receives the pair ownerId and null, and appendPlot writes the null back.
      kept = (p.ownerId = idValue(v)).has_value();
    } else if (key == "ownerUid") {
      kept = (p.ownerUid = idValue(v)).has_value();
    } else if (key == "ownerName") {
      if (auto s = text(v)) p.ownerName = std::string(*s);
      kept = p.ownerName.has_value();
    } else if (key == "allowedBuilders") {
      if (v.get_array().get(arr) == simdjson::SUCCESS) p.allowedBuilders = idList(arr);
      kept = p.allowedBuilders.has_value();
    } else if (key == "isSandbox") {
      kept = (p.isSandbox = boolean(v)).has_value();
    } else {
      kept = false;
    }
    // simdjson::minify builds a new string, so the raw value no longer depends on the parser's
    // buffers.
    if (!kept) p.extra.emplace_back(std::string(key), simdjson::minify(v));
  }
  return p;
}

}  // namespace

// Stateless: load runs the whole import, buildEntity turns one record into an Entity, and
// typeFacts spares it from repeating the name searches and model lookup for types already seen.
// The functions take the world as const except load, which makes its changes at the end.
class WorldMapLoader {
 public:
  static bool load(WorldMap& world, std::string_view json);
  // What the loading rules derive from a type alone, worked out once per distinct type.
  struct TypeFacts {
    // Null when the world has no model registered for the type; buildEntity then uses its own
    // defaults for radius, collision and category.
    const ModelEntry* model = nullptr;
    bool roadType = false;
    bool boat = false;
    bool vehicle = false;
  };
  using TypeCache = std::unordered_map<std::string, TypeFacts, WorldMap::TextHash, std::equal_to<>>;
  // The reference stays good while the cache lives, since unordered_map does not move its elements
  // when it grows. The cache has no lock, so each thread needs its own.
  static const TypeFacts& typeFacts(const WorldMap& world, TypeCache& cache, std::string_view type);
  static void buildEntity(const WorldMap& world, TypeCache& cache, simdjson::dom::object obj,
                          int64_t id, Entity& e);
};

const WorldMapLoader::TypeFacts& WorldMapLoader::typeFacts(const WorldMap& world, TypeCache& cache,
                                                           std::string_view type) {
  // TextHash with equal_to<> lets the map be searched by string_view, so a hit costs no string
  // allocation.
  if (auto it = cache.find(type); it != cache.end()) return it->second;
  TypeFacts f;
  f.model = world.getModel(type);
  f.roadType = inSet(ROAD_TYPES, type);
  // Piers are never boats, whatever their names say (a "pier-boat-dock-slip" is a jetty).
  f.boat = !type.starts_with("pier-") &&
           (type == "speed-boat" || (f.model && f.model->traits.isBoat) ||
            containsAny(type, {"boat", "lancha", "barco", "jetski", "iate"}));
  // A boat is a vehicle by definition here. Otherwise a drivable type, a model in the "vehicle" or
  // "aircraft" category, or a "tuning-" prefix is enough. "old-lancha-wreck" gets in as a boat by
  // name alone, without a model.
  f.vehicle = f.boat || world.isDrivableType(type) ||
              (f.model && (f.model->category == "vehicle" || f.model->category == "aircraft")) ||
              type.starts_with("tuning-");
  return cache.emplace(std::string(type), f).first->second;
}

// Works in two passes: read the fields in whatever order they come, then derive. The order of the
// derivations matters: position before cells and spawn point, type before the facts, isRoad and
// cells before uniqueId, and uniqueId before the crossing test. It runs on two threads at once, so
// it may write to e and its own cache but not to world.
void WorldMapLoader::buildEntity(const WorldMap& world, TypeCache& cache, simdjson::dom::object obj,
                                 int64_t id, Entity& e) {
  RawEntity raw;
  for (auto [key, value] : obj) {
    if (auto field = lookupField(key)) {
      readField(*field, value, e, raw);
    } else {
      e.extra.emplace_back(std::string(key), simdjson::minify(value));
    }
  }
  e.id = id;
  e.type = raw.type ? std::string(*raw.type) : "cyber-crate";
  e.x = raw.x.value_or(0);
  // Documents that give just x and y are read with y as the ground axis: {"y":12.5} puts the
  // entity at z 12.5. When z is present, y has no effect.
  e.z = raw.z ? *raw.z : raw.y.value_or(0);
  e.angle = raw.angle.value_or(0);
  // Missing and 0 both come out as 1.0. The dereference is reached only with a value that is set
  // and not zero.
  e.scale = raw.scale.value_or(0) == 0 ? 1.0 : *raw.scale;
  // The cell is the position divided by 160 and rounded: x 320 gives 2 and z -160 gives -1. Both
  // cells are filled for non-roads too, so they can be dereferenced below.
  e.roadCellX = raw.roadCellX ? *raw.roadCellX : static_cast<int>(js::round(e.x / 160));
  e.roadCellY = raw.roadCellY ? *raw.roadCellY : static_cast<int>(js::round(e.z / 160));

  const TypeFacts& facts = typeFacts(world, cache, e.type);
  const ModelEntry* model = facts.model;
  // The flag or the type is enough by itself; a stored false does not undo a type listed in
  // ROAD_TYPES.
  e.isRoad = raw.isRoad.value_or(false) || facts.roadType;
  // Ids built from a missing value are recognised by these words and made anew.
  // "inst_null_wild-bush" on an entity whose id is 102 becomes "inst_102_wild-bush".
  if (raw.uniqueId && !containsAny(*raw.uniqueId, {"NaN", "null", "undefined"})) {
    e.uniqueId = std::string(*raw.uniqueId);
  } else if (e.isRoad) {
    e.uniqueId = "road_" + std::to_string(*e.roadCellX) + "_" + std::to_string(*e.roadCellY);
  } else {
    e.uniqueId = "inst_" + std::to_string(id) + "_" + e.type;
  }
  if (e.isRoad) {
    e.radius = 0;
    e.hasCollision = false;
  } else {
    // The model's radius grows with the scale, so 9 at scale 2.5 gives 22.5. The 4.0 for a type
    // without a model is not scaled.
    e.radius = model ? model->radius * e.scale : 4.0;
    // The document decides first, then the model; with neither, the entity collides.
    e.hasCollision = raw.hasCollision ? *raw.hasCollision : (model ? model->collision : true);
  }
  const bool isBoat = facts.boat;
  e.isVehicle = facts.vehicle;
  // The first match wins: a road is "ground" and a boat is "boat" whatever category was stored.
  // Vehicles keep a stored category except "props", which gives way to "vehicle". For the rest the
  // order is document, model, "props".
  if (e.isRoad) {
    e.category = "ground";
  } else if (isBoat) {
    e.category = "boat";
  } else if (e.isVehicle) {
    e.category = !raw.category || *raw.category == "props" ? "vehicle" : std::string(*raw.category);
  } else if (raw.category) {
    e.category = std::string(*raw.category);
  } else {
    e.category = model ? model->category : "props";
  }
  // Without stored spawn values the entity respawns where it stands, so x, z and angle must be
  // final by now.
  e.spawnX = raw.spawnX.value_or(e.x);
  e.spawnZ = raw.spawnZ.value_or(e.z);
  e.spawnAngle = raw.spawnAngle.value_or(e.angle);
  // Run-time state starts afresh on a load: an entity stored as destroyed or hidden comes back
  // whole and visible.
  e.isAvailable = true;
  e.isDestroyed = false;
  e.visible = true;
  e.isRailwayCrossing =
      raw.isRailwayCrossing.value_or(false) || e.uniqueId.starts_with("rail_crossing_gate");
  // Non-crossings keep their crossing cells unset. For a gate placed beside the track, rounding
  // finds the cell it belongs to: x -32 is -0.2 cells, which gives 0.
  if (e.isRailwayCrossing) {
    e.crossingCellX =
        raw.crossingCellX ? *raw.crossingCellX : static_cast<int>(js::round(e.x / 160));
    e.crossingCellY =
        raw.crossingCellY ? *raw.crossingCellY : static_cast<int>(js::round(e.z / 160));
  }
  // The two barrier types differ in their defaults: "traffic-barrier-gate" is closed with its arm
  // at 0.0, and "traffic-barrier-gate-open" is open with its arm at 1.0. Other types get false and
  // 1.0.
  e.isOpen = raw.isOpen ? *raw.isOpen : e.type == "traffic-barrier-gate-open";
  e.armProgress =
      raw.armProgress ? *raw.armProgress : (e.type == "traffic-barrier-gate" ? 0.0 : 1.0);
}

// Elements, objects and views taken from the document point into the thread's parser, which the
// next load on this thread reuses. Whatever goes into the world must therefore be an owned copy,
// as buildEntity and readPlot make them. Each failure return has to stay above the first write to
// world.
bool WorldMapLoader::load(WorldMap& world, std::string_view json) {
  const auto fail = [](std::string_view why) {
    log::error("Failed to parse world map JSON: " + std::string(why));
    return false;
  };
  // The parser and its padded input buffer are kept per thread and reused by every load: fresh
  // buffers for a city-sized document cost more in page faults than the parse itself.
  thread_local simdjson::dom::parser parser;
  thread_local std::string padded;
  // simdjson may read up to SIMDJSON_PADDING bytes past the end of its input. Reserving after the
  // assign guarantees that room behind the text, and the false passed to parse tells it not to
  // make a padded copy of its own.
  padded.assign(json);
  padded.reserve(json.size() + simdjson::SIMDJSON_PADDING);
  simdjson::dom::element rootElement;
  if (auto err = parser.parse(padded.data(), padded.size(), false).get(rootElement); err) {
    return fail(simdjson::error_message(err));
  }
  simdjson::dom::object root;
  // A document such as [1,2,3] parses well and is turned away here.
  if (rootElement.get_object().get(root) != simdjson::SUCCESS) return fail("not an object");

  Document doc;
  std::string error;
  // The three sizes are read before the result is tested, and each failure overwrites error, so
  // with several bad sizes the log names the last one.
  auto w = gridSize(root, "width", 64, kMaxGridSide, error);
  auto h = gridSize(root, "height", 64, kMaxGridSide, error);
  auto ts = gridSize(root, "tileSize", 16, kMaxTileSize, error);
  if (!w || !h || !ts) return fail(error);
  doc.width = *w;
  doc.height = *h;
  doc.tileSize = *ts;

  element tilesEl;
  const bool hasTiles = root.at_key("tiles").get(tilesEl) == simdjson::SUCCESS;

  simdjson::dom::array entitiesArr;
  // Elements that are not objects are left out, so records, ids and doc.entities share one index,
  // which can differ from the position in the document's array.
  std::vector<simdjson::dom::object> records;
  if (root.at_key("entities").get(entitiesArr) == simdjson::SUCCESS) {
    records.reserve(entitiesArr.size());
    for (element v : entitiesArr) {
      simdjson::dom::object obj;
      if (v.get_object().get(obj) == simdjson::SUCCESS) records.push_back(obj);
    }
  }
  // Id repair: keep positive integer ids (duplicates too), number the rest above the largest.
  std::vector<int64_t> ids(records.size(), 0);
  int64_t largest = 0;
  bool missing = false;
  for (size_t i = 0; i < records.size(); ++i) {
    element idEl;
    if (records[i].at_key("id").get(idEl) == simdjson::SUCCESS) {
      if (auto id = positiveId(idEl)) ids[i] = *id;
    }
    largest = std::max(largest, ids[i]);
    missing = missing || ids[i] == 0;
  }
  if (missing) {
    std::unordered_set<int64_t> used(ids.begin(), ids.end());
    // New numbers start at 101 or above the largest kept id, whichever is higher. For the ids 50,
    // none, "abc", "7", 50 the largest is 50, so the two gaps get 101 and 102.
    int64_t fallback = std::max<int64_t>(largest, 100);
    for (auto& id : ids) {
      if (id != 0) continue;
      do {
        ++fallback;
      } while (used.contains(fallback));
      used.insert(fallback);
      id = fallback;
      // Keeps largest in step with the numbers handed out, because nextEntityId is derived from it
      // below.
      largest = std::max(largest, id);
    }
  }

  // Both cores: the tile grid and half of the entities on a worker, the other half here. The
  // workers only read the parsed document and the model registry.
  doc.entities.resize(records.size());
  // The vector was sized beforehand and the two calls cover separate index ranges, so neither
  // thread moves or touches a slot of the other. A cache per call avoids a lock, at the price of
  // working out a type once on each side.
  const auto buildRange = [&](size_t from, size_t to) {
    TypeCache cache;
    for (size_t i = from; i < to; ++i) {
      doc.entities[i] = std::make_unique<Entity>();
      buildEntity(world, cache, records[i], ids[i], *doc.entities[i]);
    }
  };
  const size_t half = records.size() / 2;
  // worker is declared after the data its task refers to. If the build on this thread throws, the
  // future from std::async waits for its task when destroyed, before doc, ids and records go away.
  auto worker = std::async(std::launch::async, [&] {
    readTiles(hasTiles ? &tilesEl : nullptr, static_cast<size_t>(doc.width) * doc.height,
              doc.tiles);
    buildRange(half, records.size());
  });
  buildRange(0, half);
  // Must come before doc is read again: it waits for the tiles and the second half, and rethrows
  // an exception raised on the worker, while the world is still unchanged.
  worker.get();
  // An empty document gives 1; in the example above, with 102 as the largest, the next id is 103.
  doc.nextEntityId = std::max<int64_t>(1, largest + 1);

  simdjson::dom::array plotsArr;
  if (root.at_key("plots").get(plotsArr) == simdjson::SUCCESS) {
    for (element v : plotsArr) {
      simdjson::dom::object obj;
      if (v.get_object().get(obj) == simdjson::SUCCESS) doc.plots.push_back(readPlot(obj));
    }
  }

  // Everything parsed: replace the world.
  world.width_ = doc.width;
  world.height_ = doc.height;
  world.tileSize_ = doc.tileSize;
  world.tiles_ = std::move(doc.tiles);
  // The listener sees the new size and tiles, but world.entities_ still holds the previous
  // entities until the swap below.
  if (world.onDimensionsChanged) world.onDimensionsChanged(world.width_, world.height_, 0);
  world.entities_.swap(doc.entities);
  // From here on pointers to the previous entities dangle. They are gone before onEntitiesRebuilt
  // runs, so a listener must fetch entities again instead of following old pointers.
  doc.entities.clear();  // the previous world's entities
  world.brokenBushes_.clear();
  world.clearLayerGrids();
  world.dropCaches();
  ++world.entityVersion_;
  if (world.onEntitiesRebuilt) world.onEntitiesRebuilt();
  // Set before the grids are rebuilt, so entities created from that point draw ids above the
  // loaded ones.
  world.nextEntityId_ = doc.nextEntityId;
  world.rebuildGrids({Layer::Road, Layer::Rail, Layer::Wall, Layer::Mountain});
  // Repeated on purpose of order: the listener and the grid rebuild ran since the first drop, and
  // whatever was cached in between must not outlive them.
  world.dropCaches();
  world.rebuildVegetationIndex();
  world.plots_ = std::move(doc.plots);
  return true;
}

// True means the whole world was replaced; false means it was left as it was and the reason
// logged.
bool WorldMap::fromJSON(std::string_view text) {
  return WorldMapLoader::load(*this, text);
}

// ---- writing ----

namespace {

// JSON has no NaN or infinity, so those become null, which number() later reads as missing. Whole
// values below 1e15 are written without fraction or exponent: 25000.0 gives 25000.
void appendNumber(std::string& out, double v) {
  if (!std::isfinite(v)) {
    out += "null";
    return;
  }
  if (v == std::trunc(v) && std::fabs(v) < 1e15) {
    out += std::to_string(static_cast<int64_t>(v));
    return;
  }
  // to_chars writes the shortest text that reads back as the same double, regardless of locale:
  // 96.25 stays 96.25. The longest such text is 24 characters, so it fits the buffer.
  char buf[32];
  auto [end, ec] = std::to_chars(buf, buf + sizeof buf, v);
  out.append(buf, end);
}

// Quotes, backslashes and control characters are escaped as JSON demands; other bytes, UTF-8
// sequences included, pass through unchanged. Text containing a zero byte works, since the length
// comes from the view.
void appendString(std::string& out, std::string_view s) {
  out += '"';
  for (char c : s) {
    switch (c) {
      case '"':
        out += "\\\"";
        break;
      case '\\':
        out += "\\\\";
        break;
      case '\n':
        out += "\\n";
        break;
      case '\r':
        out += "\\r";
        break;
      case '\t':
        out += "\\t";
        break;
      default:
        // Where char is signed, the bytes of a UTF-8 letter are negative and would pass for
        // control characters without the cast.
        if (static_cast<unsigned char>(c) < 0x20) {
          char buf[8];
          std::snprintf(buf, sizeof buf, "\\u%04x", c);
          out += buf;
        } else {
          out += c;
        }
    }
  }
  out += '"';
}

// 12.3456 becomes 1234.56, rounds to 1235 and gives 12.35.
double round2(double v) {
  return js::round(v * 100) / 100;
}

// Keeps the JSON kind the id came with: the number 12 is written bare and the text "12" in quotes,
// although both hold the same text in memory.
void appendId(std::string& out, const IdValue& id) {
  if (id.isNumber) {
    out += id.text;
  } else {
    appendString(out, id.text);
  }
}

void appendIdArray(std::string& out, const std::vector<IdValue>& items) {
  out += '[';
  for (size_t i = 0; i < items.size(); ++i) {
    if (i) out += ',';
    appendId(out, items[i]);
  }
  out += ']';
}

// One plot on one line: the typed fields, the optional ones that are set, then the fields kept
// raw in the order they came.
void appendPlot(std::string& out, const Plot& p) {
  // Serves two ends: while empty it tells key() to open the object instead of adding a comma, and
  // later it stops an extra field from repeating a key already written.
  std::vector<std::string_view> written;
  const auto key = [&](std::string_view k) {
    out += written.empty() ? "{\"" : ", \"";
    out += k;
    out += "\": ";
    written.push_back(k);
  };
  key("id");
  appendId(out, p.id);
  key("name");
  appendString(out, p.name);
  key("price");
  appendNumber(out, p.price);
  key("x");
  appendNumber(out, p.x);
  key("z");
  appendNumber(out, p.z);
  key("width");
  appendNumber(out, p.width);
  key("depth");
  appendNumber(out, p.depth);
  key("type");
  appendString(out, p.type);
  key("accessMode");
  appendString(out, p.accessMode);
  key("allowedPlayers");
  appendIdArray(out, p.allowedPlayers);
  // An unset optional is left out and not written as null, so a field the document lacked is still
  // absent after a round trip.
  if (p.ownerId) {
    key("ownerId");
    appendId(out, *p.ownerId);
  }
  if (p.ownerUid) {
    key("ownerUid");
    appendId(out, *p.ownerUid);
  }
  if (p.ownerName) {
    key("ownerName");
    appendString(out, *p.ownerName);
  }
  if (p.allowedBuilders) {
    key("allowedBuilders");
    appendIdArray(out, *p.allowedBuilders);
  }
  if (p.isSandbox) {
    key("isSandbox");
    out += *p.isSandbox ? "true" : "false";
  }
  // These three hold JSON text and are pasted without escaping, so whoever sets them must supply a
  // valid value. readPlot stores a minified array or "[]".
  key("customFurniture");
  out += p.customFurniture;
  key("customTiles");
  out += p.customTiles;
  key("customWalls");
  out += p.customWalls;
  for (const auto& [k, raw] : p.extra) {
    // A typed value wins over the raw one it replaced. A plot loaded with "ownerId": null keeps
    // that null in extra; once ownerId is set to 9, the 9 is written above and the null is skipped
    // here.
    if (std::find(written.begin(), written.end(), k) != written.end()) continue;
    out += ", ";
    appendString(out, k);
    out += ": ";
    out += raw;
  }
  out += '}';
}

}  // namespace

// Entities are written with their identity, type, name, category, road cells, position, angle and
// scale. Values such as the spawn point are left out, and buildEntity fills them in again on load.
std::string WorldMap::toJSON() const {
  std::string out;
  // A rough guess to avoid repeated growth: a tile line is a comma, a line break, four spaces and
  // up to two digits in the usual case, which makes 8 bytes.
  out.reserve(tiles_.size() * 8 + entities_.size() * 300);
  out += "{\n  \"version\": \"1.0\",\n  \"width\": " + std::to_string(width_) +
         ",\n  \"height\": " + std::to_string(height_) +
         ",\n  \"tileSize\": " + std::to_string(tileSize_) + ",\n  \"tiles\": [";
  for (size_t i = 0; i < tiles_.size(); ++i) {
    out += i ? ",\n    " : "\n    ";
    out += std::to_string(tiles_[i]);
  }
  out += tiles_.empty() ? "],\n" : "\n  ],\n";
  out += "  \"plots\": [";
  for (size_t i = 0; i < plots_.size(); ++i) {
    out += i ? ",\n    " : "\n    ";
    appendPlot(out, plots_[i]);
  }
  out += plots_.empty() ? "],\n" : "\n  ],\n";
  out += "  \"entities\": [";
  for (size_t i = 0; i < entities_.size(); ++i) {
    const Entity& e = *entities_[i];
    // Uses the same division by 160 as the loader, for entities whose cells were not set.
    const int rcx = e.roadCellX.value_or(static_cast<int>(js::round(e.x / 160)));
    const int rcy = e.roadCellY.value_or(static_cast<int>(js::round(e.z / 160)));
    out += i ? ",\n    {\n" : "\n    {\n";
    out += "      \"id\": " + std::to_string(e.id) + ",\n      \"uniqueId\": ";
    // A road's unique id is rebuilt from its cells, even when another one is stored, so it follows
    // the road's cell. Other entities keep theirs and get one from id and type when it is empty.
    if (e.isRoad) {
      appendString(out, "road_" + std::to_string(rcx) + "_" + std::to_string(rcy));
    } else if (!e.uniqueId.empty()) {
      appendString(out, e.uniqueId);
    } else {
      appendString(out, "inst_" + std::to_string(e.id) + "_" + e.type);
    }
    out += ",\n      \"type\": ";
    appendString(out, e.type);
    // Blank names are left out and others written trimmed, as the loader would read them.
    if (e.name && !trim(*e.name).empty()) {
      out += ",\n      \"name\": ";
      appendString(out, trim(*e.name));
    }
    out += std::string(",\n      \"isRoad\": ") + (e.isRoad ? "true" : "false");
    out += ",\n      \"category\": ";
    appendString(out, e.isRoad ? "ground" : (e.category.empty() ? "props" : e.category));
    out += ",\n      \"roadCellX\": " + std::to_string(rcx) +
           ",\n      \"roadCellY\": " + std::to_string(rcy) + ",\n      \"x\": ";
    // Positions are stored to two decimals, so a reload can shift an entity by about 0.005 at
    // most.
    appendNumber(out, round2(e.x));
    // The loader prefers z to y whenever z is a number, so this fixed 0 does not affect the
    // position.
    out += ",\n      \"y\": 0,\n      \"z\": ";
    appendNumber(out, round2(e.z));
    out += ",\n      \"angle\": ";
    // Angles are stored as whole numbers: 44.6 is written as 45, and the fraction is lost on
    // reload.
    appendNumber(out, js::round(e.angle));
    out += ",\n      \"scale\": ";
    appendNumber(out, e.scale == 0 ? 1.0 : e.scale);
    out += "\n    }";
  }
  out += entities_.empty() ? "]\n}\n" : "\n  ]\n}\n";
  return out;
}

}  // namespace tw::world
