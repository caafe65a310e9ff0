// Where the driver sits on the vehicles that show one: the renderer draws the driver as a model of
// its own in a riding pose, its pivot `backOffset` px along the vehicle's heading from the
// vehicle's pivot and `lift` layers above the vehicle. The riding poses and the seats, bench and
// handlebars of these vehicles are built around these placements.
#pragma once

#include <optional>
#include <string_view>

namespace tw::models {

struct RiderSeat {
  std::string_view style;  // the riding pose: "charrete", "sport" or "chopper"
  double backOffset;       // px along the vehicle's heading (negative: behind the pivot)
  double lift;             // layers above the vehicle
};

inline std::optional<RiderSeat> riderSeatOf(std::string_view vehicleType) {
  if (vehicleType == "horse-drawn-carriage") return RiderSeat{"charrete", -15, 7};
  if (vehicleType == "chopper-motorcycle") return RiderSeat{"chopper", -7, 3};
  if (vehicleType == "sport-bike-1000cc") return RiderSeat{"sport", 0, 3};
  if (vehicleType == "motorcycle") return RiderSeat{"chopper", -3.5, 3};
  return std::nullopt;
}

}  // namespace tw::models
