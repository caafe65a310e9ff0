/*
 * Maps world points to districts and districts to names by scanning one constant table. Row order
 * matters where areas overlap, since the first match wins: cell (5, -25) fits both hills and north
 * woods and counts as hills.
 */
#include "tools/citygen/city_districts.h"

#include <cmath>

namespace tw::citygen {

namespace {

// The island spans about cells -25 ... 12 east to west and -29 ... 18 north to south.
constexpr DistrictArea kAreas[] = {
    {District::Beach, "beach", -26, 13, 13, 20},
    {District::Hills, "hills", 2, -26, 11, -14},
    {District::NorthWoods, "north woods", -22, -30, 11, -23},
    {District::Base, "military base", -16, -19, -9, -9},
    {District::WestWoods, "west woods", -26, -22, -17, -8},
    {District::NorthGardens, "north gardens", -8, -22, 1, -13},
    {District::Farm, "farm", -2, -12, 1, -9},
    {District::EastHeights, "east heights", 2, -13, 11, -8},
    {District::Railway, "railway", -22, -7, -11, 7},
    {District::Downtown, "downtown", -11, -8, 11, 3},
    {District::Harbour, "harbour", -22, 8, -10, 12},
    {District::SouthFields, "south fields", -9, 4, -1, 12},
    {District::Airport, "airport", 0, 4, 11, 12},
};

}  // namespace

std::span<const DistrictArea> districtAreas() {
  return kAreas;
}

std::optional<District> districtAt(double x, double z) {
  // Cells are centred on multiples of 160, so x = 79 is in cell 0; lround takes halves away from
  // zero, so 80 gives 1 and -80 gives -1.
  const int cx = static_cast<int>(std::lround(x / 160)),
            cy = static_cast<int>(std::lround(z / 160));
  for (const DistrictArea& a : kAreas) {
    if (cx >= a.minX && cx <= a.maxX && cy >= a.minY && cy <= a.maxY) return a.district;
  }
  return std::nullopt;
}

std::string_view districtName(District d) {
  for (const DistrictArea& a : kAreas) {
    if (a.district == d) return a.name;
  }
  // A value with no row yields an empty view.
  return {};
}

}  // namespace tw::citygen
