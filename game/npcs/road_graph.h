// The road network as traffic sees it: 160-px road cells, the in and out points on each cell side
// (two-way traffic keeping right), the manoeuvre between two sides, the waypoints of a route
// through one cell, and the graph of connected cells with its exit choice.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace tw {
class Rng;
}

namespace tw::npcs {

inline constexpr double kRoadSize = 160;   // a road cell's side, px
inline constexpr double kHalfRoad = 80;    // centre to cell edge
inline constexpr double kLaneOffset = 34;  // centre line to the middle of a lane

// A cell side, in the order the manoeuvre arithmetic uses.
enum class Port { N, E, S, W };
inline constexpr std::array<Port, 4> kAllPorts{Port::N, Port::E, Port::S, Port::W};

std::string_view portName(Port port);  // "N", "E", "S", "W"
std::optional<Port> portFromName(std::string_view name);
Port getOppositePort(Port port);
// The grid step (dx, dy) toward the neighbour through a side: N is ry - 1, S is ry + 1.
std::array<int, 2> portStep(Port port);

struct RoutePoint {
  double x = 0;
  double y = 0;
};

// A point on a cell edge and the direction of travel through it, in degrees (0 = east,
// 90 = north; forward = (cos a, -sin a)).
struct PortPoint {
  double x = 0;
  double y = 0;
  double heading = 0;
};

struct CellPort {
  PortPoint in;   // where a vehicle entering through this side starts
  PortPoint out;  // where a vehicle leaving through this side ends
};

// The four sides of the cell centred at (cx, cy), indexed by Port.
std::array<CellPort, 4> getCellPorts(double cx, double cy);
CellPort getCellPort(double cx, double cy, Port port);

enum class Maneuver { UTurn, Straight, RightTurn, LeftTurn };
std::string_view maneuverName(Maneuver m);  // "u-turn", "straight", "right-turn", "left-turn"
Maneuver getManeuverType(Port from, Port to);

// The control arm of a turn's curve: 56 px for a left turn, 38 for a right turn, 0 otherwise.
double turnControlArm(Maneuver m);

// The route across the cell centred at (cx, cy) from the in point of `from` to the out point of
// `to`: five points straight on, three for a u-turn, eleven along a cubic curve for a turn.
std::vector<RoutePoint> generateRouteWaypoints(Port from, Port to, double cx, double cy);

// One road cell of the graph and its road neighbours, tested in the order N, S, E, W.
struct RoadNode {
  int rx = 0;
  int ry = 0;
  std::vector<Port> connected;
  bool connects(Port p) const;
};

class RoadGraph {
 public:
  struct CellRef {
    int rx = 0;
    int ry = 0;
    bool operator==(const CellRef&) const = default;
  };

  RoadGraph() = default;
  explicit RoadGraph(const std::vector<CellRef>& roadCells) { build(roadCells); }
  void build(const std::vector<CellRef>& roadCells);
  void clear();

  bool hasRoad(int rx, int ry) const { return find(rx, ry) != nullptr; }
  const RoadNode* find(int rx, int ry) const;
  // Three or four connections.
  bool isIntersection(int rx, int ry) const;
  // The road cell through `port`, when the node connects that way.
  std::optional<CellRef> getNextConnectedCell(int rx, int ry, Port port) const;
  // The side to leave a cell entered through `from`: straight on with probability 0.65 when
  // possible, else any other connected side; back out the entry side when nothing else connects.
  Port chooseNextExitPort(int rx, int ry, Port from, Rng& rng) const;

  const std::vector<RoadNode>& cells() const { return nodes_; }
  size_t size() const { return nodes_.size(); }
  bool empty() const { return nodes_.empty(); }

 private:
  static int64_t key(int rx, int ry) {
    return (static_cast<int64_t>(ry) << 32) ^ static_cast<uint32_t>(rx);
  }
  std::vector<RoadNode> nodes_;
  std::unordered_map<int64_t, size_t> index_;
};

}  // namespace tw::npcs
