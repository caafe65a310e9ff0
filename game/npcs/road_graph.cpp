/*
 * Turns cell sides into lane points, pairs of sides into waypoint paths, and a list of road cells
 * into a graph that can be asked for the next exit. The geometry functions keep no state, and
 * their modulo arithmetic rests on Port being numbered N, E, S, W. RoadGraph shares a node vector
 * and a key-to-position map between its methods: build fills both, and the queries only read them.
 * A trip can be strung together from chooseNextExitPort, generateRouteWaypoints and
 * getNextConnectedCell, entering the next cell through the opposite port.
 */
#include "game/npcs/road_graph.h"

#include <algorithm>
#include <cmath>

#include "common/js_math.h"
#include "common/rng.h"

namespace tw::npcs {

namespace {

int index(Port p) {
  return static_cast<int>(p);
}

// Forward vector of a heading in degrees.
RoutePoint forward(double headingDeg) {
  const double a = headingDeg * 3.14159265358979323846 / 180;
  // Screen y grows downward, so the sine is negated: heading 90 gives about (0, -1), which is
  // north.
  return {std::cos(a), -std::sin(a)};
}

double round1(double v) {
  return js::round(v * 10) / 10;
}

}  // namespace

std::string_view portName(Port port) {
  static constexpr std::string_view kNames[] = {"N", "E", "S", "W"};
  return kNames[index(port)];
}

std::optional<Port> portFromName(std::string_view name) {
  for (Port p : kAllPorts) {
    if (portName(p) == name) return p;
  }
  return std::nullopt;
}

Port getOppositePort(Port port) {
  // Opposite sides are two apart in the numbering, so W gives (3 + 2) % 4 = 1, which is E.
  return static_cast<Port>((index(port) + 2) % 4);
}

std::array<int, 2> portStep(Port port) {
  switch (port) {
    case Port::N:
      return {0, -1};
    case Port::E:
      return {1, 0};
    case Port::S:
      return {0, 1};
    case Port::W:
      return {-1, 0};
  }
  return {0, 0};
}

// Cells must be spaced two kHalfRoad apart for the lanes to join: the E out point of a cell at (0,
// 0) is (80, 34) heading 0, exactly the W in point of the cell at (160, 0).
CellPort getCellPort(double cx, double cy, Port port) {
  constexpr double h = kHalfRoad, l = kLaneOffset;
  // Headings: east 0, north 90, west 180, south 270.
  switch (port) {
    case Port::N:
      return {{cx - l, cy - h, 270}, {cx + l, cy - h, 90}};
    case Port::S:
      return {{cx + l, cy + h, 90}, {cx - l, cy + h, 270}};
    case Port::E:
      return {{cx + h, cy - l, 180}, {cx + h, cy + l, 0}};
    case Port::W:
      return {{cx - h, cy + l, 0}, {cx - h, cy - l, 180}};
  }
  return {};
}

std::array<CellPort, 4> getCellPorts(double cx, double cy) {
  // The order must match the Port values, because callers index the array by them.
  return {getCellPort(cx, cy, Port::N), getCellPort(cx, cy, Port::E), getCellPort(cx, cy, Port::S),
          getCellPort(cx, cy, Port::W)};
}

std::string_view maneuverName(Maneuver m) {
  switch (m) {
    case Maneuver::UTurn:
      return "u-turn";
    case Maneuver::Straight:
      return "straight";
    case Maneuver::RightTurn:
      return "right-turn";
    case Maneuver::LeftTurn:
      return "left-turn";
  }
  return "straight";
}

Maneuver getManeuverType(Port from, Port to) {
  // Adding 4 keeps the remainder non-negative. Entering by S and leaving by E gives (1 - 2 + 4) %
  // 4 = 3, a right turn; leaving by W gives 1, a left turn.
  switch ((index(to) - index(from) + 4) % 4) {
    case 0:
      return Maneuver::UTurn;
    case 2:
      return Maneuver::Straight;
    case 3:
      return Maneuver::RightTurn;
    default:
      return Maneuver::LeftTurn;
  }
}

double turnControlArm(Maneuver m) {
  if (m == Maneuver::LeftTurn) return 56;
  if (m == Maneuver::RightTurn) return 38;
  return 0;
}

std::vector<RoutePoint> generateRouteWaypoints(Port from, Port to, double cx, double cy) {
  const PortPoint in = getCellPort(cx, cy, from).in;
  const PortPoint out = getCellPort(cx, cy, to).out;
  const Maneuver m = getManeuverType(from, to);
  std::vector<RoutePoint> pts;
  if (m == Maneuver::Straight) {
    for (int i = 0; i <= 4; ++i) {
      const double t = i / 4.0;
      pts.push_back({in.x + (out.x - in.x) * t, in.y + (out.y - in.y) * t});
    }
    return pts;
  }
  if (m == Maneuver::UTurn) {
    const auto [dx, dy] = portStep(from);
    pts.push_back({in.x, in.y});
    // The middle point lies 20 px from the centre on the entry side, so the path turns back before
    // crossing the centre.
    pts.push_back({cx + dx * 20.0, cy + dy * 20.0});
    pts.push_back({out.x, out.y});
    return pts;
  }
  const double arm = turnControlArm(m);
  const RoutePoint fIn = forward(in.heading), fOut = forward(out.heading);
  const RoutePoint p1{in.x + fIn.x * arm, in.y + fIn.y * arm};
  // The second control point is set back against the exit heading, so the curve arrives already
  // aligned with the lane. For S to E around (0, 0), the in point (34, 80) and out point (80, 34)
  // give control points (34, 42) and (42, 34).
  const RoutePoint p2{out.x - fOut.x * arm, out.y - fOut.y * arm};
  for (int i = 0; i <= 10; ++i) {
    const double t = i / 10.0, u = 1 - t;
    const double b0 = u * u * u, b1 = 3 * u * u * t, b2 = 3 * u * t * t, b3 = t * t * t;
    pts.push_back({round1(b0 * in.x + b1 * p1.x + b2 * p2.x + b3 * out.x),
                   round1(b0 * in.y + b1 * p1.y + b2 * p2.y + b3 * out.y)});
  }
  return pts;
}

bool RoadNode::connects(Port p) const {
  return std::find(connected.begin(), connected.end(), p) != connected.end();
}

void RoadGraph::clear() {
  nodes_.clear();
  index_.clear();
}

void RoadGraph::build(const std::vector<CellRef>& roadCells) {
  clear();
  nodes_.reserve(roadCells.size());
  for (const CellRef& c : roadCells) {
    // The position is stored before the node is appended, so it is that node's index. A repeated
    // cell fails to insert and adds no second node.
    if (index_.emplace(key(c.rx, c.ry), nodes_.size()).second) {
      nodes_.push_back(RoadNode{c.rx, c.ry, {}});
    }
  }
  // Linking needs a second pass, since a neighbour may come later in the input than the cell
  // itself.
  for (RoadNode& n : nodes_) {
    for (Port p : {Port::N, Port::S, Port::E, Port::W}) {
      const auto [dx, dy] = portStep(p);
      if (index_.count(key(n.rx + dx, n.ry + dy))) n.connected.push_back(p);
    }
  }
}

const RoadNode* RoadGraph::find(int rx, int ry) const {
  auto it = index_.find(key(rx, ry));
  return it == index_.end() ? nullptr : &nodes_[it->second];
}

bool RoadGraph::isIntersection(int rx, int ry) const {
  const RoadNode* n = find(rx, ry);
  return n && n->connected.size() >= 3;
}

std::optional<RoadGraph::CellRef> RoadGraph::getNextConnectedCell(int rx, int ry, Port port) const {
  const RoadNode* n = find(rx, ry);
  // A connected port was checked against the index during build, so the cell returned is in the
  // graph.
  if (!n || !n->connects(port)) return std::nullopt;
  const auto [dx, dy] = portStep(port);
  return CellRef{rx + dx, ry + dy};
}

Port RoadGraph::chooseNextExitPort(int rx, int ry, Port from, Rng& rng) const {
  const RoadNode* n = find(rx, ry);
  if (!n) return from;
  std::vector<Port> options;
  for (Port p : n->connected) {
    if (p != from) options.push_back(p);
  }
  if (options.empty()) return from;
  const Port straight = getOppositePort(from);
  const bool canStraight = std::find(options.begin(), options.end(), straight) != options.end();
  // The chance is drawn only when straight on is possible. At a crossroads entered from S, N gets
  // 0.65 and E and W share the remaining 0.35 equally.
  if (canStraight && rng.chance(0.65)) return straight;
  std::vector<Port> rest;
  for (Port p : options) {
    if (p != straight) rest.push_back(p);
  }
  // Here straight on was the sole option, so it is taken even though the chance missed.
  if (rest.empty()) return straight;
  return rest[static_cast<size_t>(rng.below(static_cast<int>(rest.size())))];
}

}  // namespace tw::npcs
