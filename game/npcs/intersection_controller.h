// Right of way at one junction cell (three or four connected sides): who may enter the central box
// now, who waits, and in which order.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "game/npcs/road_graph.h"

namespace tw::npcs {

class TrafficSystem;
struct TrafficVehicle;

class IntersectionController {
 public:
  struct Occupant {
    std::string id;
    Port from = Port::N;
    Port to = Port::N;
    Maneuver maneuver = Maneuver::Straight;
    double time = 0;  // the system's clock at the grant, s
  };

  IntersectionController(int rx, int ry, std::vector<Port> connected, TrafficSystem& system)
      : rx_(rx), ry_(ry), connected_(std::move(connected)), system_(system) {}

  // Whether `id`, entering through `from` and leaving through `to`, may enter the box now. A grant
  // lasts until release().
  bool requestClearance(std::string_view id, Port from, Port to);
  // The vehicle left the cell (or the fleet): drops its grant and its place in the queue.
  void release(std::string_view id);
  // Forgets every grant and queue entry (the fleet was cleared).
  void reset() {
    occupants_.clear();
    queue_.clear();
  }

  // At a three-way junction: whether a vehicle coming in through `from` must give way now.
  bool mustYieldAtTJunction(std::string_view id, Port from) const;
  // The side of a T-junction that is no through road, when the node has exactly three sides.
  std::optional<Port> sideRoadPort() const;
  bool isMainRoadPort(Port p) const;

  int rx() const { return rx_; }
  int ry() const { return ry_; }
  double cx() const { return rx_ * kRoadSize; }
  double cy() const { return ry_ * kRoadSize; }
  const std::vector<Port>& connected() const { return connected_; }
  const std::vector<Occupant>& occupants() const { return occupants_; }
  const std::vector<std::string>& queue() const { return queue_; }
  bool holdsClearance(std::string_view id) const;

  // Two flows that may share the box: both straight from opposite sides, or `asking` turning
  // right while `other` goes straight from the opposite side.
  static bool compatible(Port askFrom, Port askTo, Port otherFrom, Port otherTo);

 private:
  // A fleet vehicle in this cell or approaching it with a planned way through.
  const TrafficVehicle* liveHere(std::string_view id) const;
  bool boxOccupied(std::string_view id, Port from, Port to) const;

  int rx_, ry_;
  std::vector<Port> connected_;
  TrafficSystem& system_;
  std::vector<Occupant> occupants_;
  std::vector<std::string> queue_;
};

}  // namespace tw::npcs
