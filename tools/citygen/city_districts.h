// The quarters of the city, as areas of 160-px road cells: the generator gives each its own
// streets, buildings and props, and the city figures count what stands in each.
#pragma once

#include <optional>
#include <span>
#include <string_view>

namespace tw::citygen {

enum class District {
  Downtown,
  NorthGardens,  // villas and mansions between the base and the hills
  EastHeights,   // houses, the building site and the east quarter's park
  Farm,
  Harbour,      // the quay, the industrial yard and the warehouses
  SouthFields,  // the cemetery, the festival grounds and the camp site
  Airport,
  Railway,  // the rail loop: station, stadium, soccer field
  Base,
  Hills,  // the wind turbines, the observatory, the UFO's crash site
  WestWoods,
  NorthWoods,
  Beach,  // the sand along the south coast, the fun fair and its pier
};

struct DistrictArea {
  District district;
  std::string_view name;
  int minX, minY, maxX, maxY;  // road cells, inclusive
};

// The areas in the order they are tested: the first that holds a cell names its district.
std::span<const DistrictArea> districtAreas();

// The district of the road cell holding the world point (x, z); none off every area.
std::optional<District> districtAt(double x, double z);

std::string_view districtName(District d);

}  // namespace tw::citygen
