// Fixed tables of the world: tile types and their colours, and the entity type sets.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

namespace tw::world {

// TILE_TYPES: one byte per ground tile.
enum TileType : uint8_t {
  // The values index TILE_TYPES, so they must run from 0 without gaps and keep the order of that
  // table's rows.
  VOID = 0,
  ASPHALT = 1,
  CONCRETE = 2,
  NEON_GRID = 3,
  GRASS = 4,
  WATER = 5,
  LUSH_GRASS = 6,
  SAND = 7,
  BEACH_SAND = 8,
  ROCK = 9,
};
// Must equal the number of enumerators above. It sizes TILE_TYPES and bounds isKnownTile: one row
// too many does not compile, but a missing row is filled with an empty name and colour.
inline constexpr int kTileTypeCount = 10;

// Both views refer to string literals in the table below, so nothing is owned or freed.
struct TileTypeInfo {
  std::string_view name;
  std::string_view
      color;  // flat colour used where a tile is drawn without texture, and by the radar
};

// A row is found by its position alone, so TILE_TYPES[WATER] is row 5. The name field is not
// checked against the enumerator.
inline constexpr std::array<TileTypeInfo, kTileTypeCount> TILE_TYPES = {{
    {"VOID", "#0a0d14"},
    {"ASPHALT", "#161c27"},
    {"CONCRETE", "#232c3d"},
    {"NEON_GRID", "#0d2238"},
    {"GRASS", "#143826"},
    {"WATER", "#06364d"},
    {"LUSH_GRASS", "#7ebb41"},
    {"SAND", "#e0b064"},
    {"BEACH_SAND", "#f3cf85"},
    {"ROCK", "#515c6d"},
}};

// Takes an int so that the range is tested before any narrowing to the one-byte enum. For example
// 261 is refused here, while cast to uint8_t first it would become 5 and pass as WATER.
inline constexpr bool isKnownTile(int value) {
  return value >= 0 && value < kTileTypeCount;
}

// Roads and rails have the same five shapes in the same order.
inline constexpr std::string_view ROAD_TYPES[] = {"road-straight", "road-turn", "road-tee",
                                                  "road-cross", "road-end"};
inline constexpr std::string_view RAIL_TYPES[] = {"rail-straight", "rail-turn", "rail-tee",
                                                  "rail-cross", "rail-end"};
// The plain "military-wall" belongs to the set along with its five shaped forms.
inline constexpr std::string_view WALL_TYPES[] = {"military-wall",        "military-wall-straight",
                                                  "military-wall-corner", "military-wall-tee",
                                                  "military-wall-cross",  "military-wall-end"};
inline constexpr std::string_view MOUNTAIN_TYPES[] = {
    "mountain-plateau",    "mountain-wall-straight", "mountain-wall-corner",
    "mountain-wall-inner", "mountain-peak",          "mountain-ramp"};

// The drivable types of the vehicle catalogue: the initial members of a world's drivable set.
inline constexpr std::string_view DRIVABLE_VEHICLES[] = {
    "tuning-sedan",
    "tuning-van",
    "tuning-classic",
    "cyber-car",
    "pickup-truck",
    "classic-sedan",
    "taxi",
    "sports-convertible",
    "hot-rod",
    "bus",
    "fire-truck",
    "ambulance",
    "tractor",
    "motorcycle",
    "quad-bike",
    "food-truck",
    "limousine",
    "street-sweeper",
    "armored-truck",
    "electric-scooter",
    "go-kart",
    "retro-tank",
    "amphibious-tank",
    "military-truck",
    "military-hummer",
    "refrigerated-truck",
    "tow-truck",
    "police-car",
    "police-cruiser",
    "police-transport-van",
    "helicopter",
    "military-helicopter",
    "military-cargo-plane",
    "speed-boat",
    "cabin-cruiser",
    "motorhome-van",
    "minivan",
    "hatchback",
    "logging-truck",
    "jeep",
    "executive-suv",
    "retro-supercar",
    "rally-car",
    "garbage-truck",
    "chopper-motorcycle",
    "sport-bike-1000cc",
    "cyber-roadster-spacex",
    "horse-drawn-carriage",
    "construction-crawler-excavator",
    "construction-backhoe-loader",
    "construction-crawler-bulldozer",
    "construction-heavy-dump-truck",
    "construction-cement-mixer-truck",
    "construction-road-roller",
    "construction-motor-grader",
    "construction-telehandler",
    "construction-boom-crane-truck",
};

// N is deduced from the array, so a set can grow without a separate count to maintain.
template <size_t N>
constexpr bool inSet(const std::string_view (&set)[N], std::string_view type) {
  // A linear search by exact, case-sensitive match: "taxi" is found in DRIVABLE_VEHICLES, "Taxi"
  // is not.
  for (auto s : set) {
    if (s == type) return true;
  }
  return false;
}

}  // namespace tw::world
