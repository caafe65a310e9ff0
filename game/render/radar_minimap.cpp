/*
 * Paints a round map with the local player at its centre, turned with the view. render() clears
 * the image, writes the ground, then adds entities, balls, traffic cars, other players and the
 * player's own arrow under a circular clip, and finally lifts the clip for the rim, grid and
 * compass letters. Later layers cover earlier ones, so this order decides what stays visible.
 * World offsets reach the image through radarBlip() and turn(), while the ground goes the opposite
 * way, from each pixel back to the world. Icons and letters are collected in labels_ instead of
 * being painted.
 */
#include "game/render/radar_minimap.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>

#include "game/actors/player_controller.h"
#include "game/net/client/remote_players.h"
#include "game/render/terrain_thumbs.h"
#include "game/world/world_map.h"

namespace tw::render {

namespace {

using namespace radar;

constexpr double kDeg = std::numbers::pi / 180;

constexpr uint32_t kBackground = hex(0x0a0f18);
constexpr uint32_t kBuilding = rgba(70, 90, 120, 0.6);
constexpr uint32_t kPitch = rgba(21, 128, 61, 0.9);
constexpr uint32_t kPitchLine = rgba(255, 255, 255, 0.85);
constexpr uint32_t kWhite = hex(0xffffff);
constexpr uint32_t kParked = hex(0xffaa00);
constexpr uint32_t kBallRim = hex(0x00ff88);
constexpr uint32_t kTraffic = hex(0xf59e0b);
constexpr uint32_t kSirenRed = hex(0xef4444);
constexpr uint32_t kSirenBlue = hex(0x3b82f6);
constexpr uint32_t kCyan = hex(0x00f0ff);
constexpr uint32_t kMagenta = hex(0xff0055);
constexpr uint32_t kWantedRing = hex(0xef4444);
constexpr uint32_t kHalo = rgba(0, 240, 255, 0.25);
constexpr uint32_t kGrid = rgba(0, 240, 255, 0.2);

constexpr std::array<std::string_view, 6> kBuildingTypes = {"cyber-building",  "cyber-mansion",
                                                            "furnished-house", "l-mansion",
                                                            "l-mansion-roof",  "coffee-shop"};
constexpr std::array<std::string_view, 5> kFieldTypes = {
    "soccer-field", "campo-futebol", "campo-society", "football-pitch", "soccer-pitch"};
constexpr std::array<std::string_view, 29> kParkedTypes = {"tuning-sedan",
                                                           "tuning-van",
                                                           "tuning-classic",
                                                           "cyber-car",
                                                           "pickup-truck",
                                                           "classic-sedan",
                                                           "motorcycle",
                                                           "retro-tank",
                                                           "military-truck",
                                                           "military-hummer",
                                                           "refrigerated-truck",
                                                           "bus",
                                                           "fire-truck",
                                                           "ambulance",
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
                                                           "hot-rod",
                                                           "rally-car",
                                                           "garbage-truck"};

// The icon is drawn as a label on top of a disc in this colour.
struct Landmark {
  std::string_view type;
  uint32_t colour;
  std::string_view icon;
};
constexpr std::array<Landmark, 4> kLandmarks = {{
    {"clothing-store", hex(0xd946ef), "🛍️"},
    {"tidewell-customs-garage", hex(0x00f0ff), "🔧"},
    {"country-estate", hex(0xf59e0b), "🏡"},
    {"grand-church", hex(0xfacc15), "⛪"},
}};

template <size_t N>
bool oneOf(const std::array<std::string_view, N>& list, std::string_view type) {
  return std::find(list.begin(), list.end(), type) != list.end();
}

// The pointer leads into a constant table, so it stays valid for the whole run; null means the
// type is no landmark.
const Landmark* landmarkFor(std::string_view type) {
  for (const Landmark& l : kLandmarks) {
    if (l.type == type) return &l;
  }
  return nullptr;
}

// "#rrggbb" (or "#rgb"); nothing when it is not a colour.
std::optional<uint32_t> parseColour(std::string_view text) {
  // Both accepted lengths are above zero, so an empty text leaves here before text[0] is read.
  if (text.size() != 7 && text.size() != 4) return std::nullopt;
  if (text[0] != '#') return std::nullopt;
  uint32_t v = 0;
  for (char ch : text.substr(1)) {
    int d = 0;
    if (ch >= '0' && ch <= '9')
      d = ch - '0';
    else if (ch >= 'a' && ch <= 'f')
      d = ch - 'a' + 10;
    else if (ch >= 'A' && ch <= 'F')
      d = ch - 'A' + 10;
    else
      return std::nullopt;
    v = v * 16 + d;
  }
  if (text.size() == 4) {
    const uint32_t r = (v >> 8) & 0xF, g = (v >> 4) & 0xF, b = v & 0xF;
    // A short form doubles each digit, and d * 17 equals d * 16 + d: "#0af" has the digits 0, 10
    // and 15 and becomes 0, 170 and 255, the same as "#00aaff".
    v = (r * 17) << 16 | (g * 17) << 8 | (b * 17);
  }
  return hex(v);
}

// A world direction turned onto the radar.
PixelPoint turn(double x, double y, double yawDeg) {
  // Turns by minus the view angle, so the view's direction stays fixed on the radar while the
  // world rotates. With a yaw of 90, the offset (1, 0) becomes (0, -1), which points up because y
  // grows downwards.
  const double c = std::cos(-yawDeg * kDeg), s = std::sin(-yawDeg * kDeg);
  return {x * c - y * s, x * s + y * c};
}

// A rectangle of w × h px centred on (cx, cy), turned by `angleDeg` on the radar.
std::array<PixelPoint, 4> box(double cx, double cy, double w, double h, double angleDeg) {
  std::array<PixelPoint, 4> out;
  // The corners follow the outline in order; any crossing order would make the polygon a bow tie.
  const PixelPoint corners[4] = {
      {-w / 2, -h / 2}, {w / 2, -h / 2}, {w / 2, h / 2}, {-w / 2, h / 2}};
  for (int i = 0; i < 4; ++i) {
    // turn() negates its angle, so passing the negative turns the corner by +angleDeg.
    const PixelPoint r = turn(corners[i].x, corners[i].y, -angleDeg);
    out[i] = {cx + r.x, cy + r.y};
  }
  return out;
}

}  // namespace

// Without a rim the position can lie anywhere, even outside the image, and callers must sort it
// out themselves. With one, a point too far away is pulled back along its own direction: an offset
// of (30, 40) px has length 50, and a rim of 25 puts it at (15, 20).
RadarBlip radarBlip(double dx, double dy, double yawDeg, std::optional<double> rim) {
  const PixelPoint r = turn(dx * kScale, dy * kScale, yawDeg);
  const double dist = std::hypot(r.x, r.y);
  if (rim && dist > *rim) {
    return {kCentre + r.x / dist * *rim, kCentre + r.y / dist * *rim, true};
  }
  return {kCentre + r.x, kCentre + r.y, false};
}

PixelPoint cardinalPosition(double angleDeg, double yawDeg) {
  // Subtracting the yaw turns the letters the same way as turn() does the map. The angles are
  // image angles with y down, so north is passed as -90 and stands at the top when yaw is 0.
  const double a = (angleDeg - yawDeg) * kDeg;
  return {kCentre + std::cos(a) * (kRadius - 10), kCentre + std::sin(a) * (kRadius - 10)};
}

std::optional<uint32_t> flatTileColour(uint8_t tile) {
  switch (tile) {
    case world::VOID:
      // The caller fills in the background for this tile alone; a tile value without its own case
      // still gets the default colour.
      return std::nullopt;
    case world::ASPHALT:
      return hex(0x2a3548);
    case world::CONCRETE:
      return hex(0x1c2536);
    case world::GRASS:
      return hex(0x0f291c);
    case world::LUSH_GRASS:
      return hex(0x7ebb41);
    case world::WATER:
      return hex(0x336c9d);
    case world::NEON_GRID:
      return hex(0x0a2336);
    case world::SAND:
      return hex(0xe0b064);
    case world::BEACH_SAND:
      return hex(0xf3cf85);
    case world::ROCK:
      return hex(0x515c6d);
    default:
      return hex(0x121824);
  }
}

// The first match wins, so an id that starts with "condo-" makes a building of any type, even one
// listed further down.
RadarMark radarMarkFor(std::string_view type, std::string_view id) {
  if (oneOf(kBuildingTypes, type) || id.starts_with("condo-")) return RadarMark::Building;
  if (oneOf(kFieldTypes, type)) return RadarMark::Field;
  if (landmarkFor(type)) return RadarMark::Landmark;
  if (oneOf(kParkedTypes, type)) return RadarMark::ParkedVehicle;
  return RadarMark::None;
}

void RadarMinimap::render(double viewAngle, double nowMs) {
  lastDrawMs_ = nowMs;
  ++frames_;
  labels_.clear();
  PixelCanvas c(image_);
  c.noClip();
  c.clear(0);
  const actors::PlayerController* player = inputs.player;
  // The image and labels are already cleared here, so without a player the radar is empty and
  // doesn't keep the last picture.
  if (!player) return;
  const double yaw = viewAngle;
  // Writes to the image directly and not through the canvas, so a clip circle has no effect on it;
  // it works out the circle itself.
  drawTerrain(player->x, player->y, yaw);
  c.clipCircle(kCentre, kCentre, kRadius);
  drawEntities(c, player->x, player->y, yaw);

  if (inputs.balls) {
    for (const RadarBall& b : inputs.balls()) {
      const RadarBlip p = radarBlip(b.x - player->x, b.y - player->y, yaw);
      // No rim was given, so a ball out of range is dropped here and not pinned to the edge.
      if (std::hypot(p.x - kCentre, p.y - kCentre) > kRadius) continue;
      c.fillCircle(p.x, p.y, 3, kWhite);
      c.strokeCircle(p.x, p.y, 3, 1, kBallRim);
    }
  }
  if (inputs.traffic) {
    // Taken from the time alone, so all siren cars change colour together, every 250 ms.
    const bool red = static_cast<int64_t>(std::floor(nowMs / 250)) % 2 == 0;
    for (const RadarTrafficCar& car : inputs.traffic()) {
      const RadarBlip p = radarBlip(car.x - player->x, car.y - player->y, yaw);
      if (std::hypot(p.x - kCentre, p.y - kCentre) > kRadius) continue;
      if (car.sirenOn)
        c.fillCircle(p.x, p.y, 3.4, red ? kSirenRed : kSirenBlue);
      else
        c.fillCircle(p.x, p.y, 2, kTraffic);
    }
  }
  drawPlayers(c, player->x, player->y, yaw, nowMs);

  // The player's arrow at the centre, along its heading.
  const PixelPoint heading =
      turn(std::cos(player->angle * kDeg), -std::sin(player->angle * kDeg), yaw);
  const double h = std::atan2(heading.y, heading.x);
  // The tip lies 8 px ahead on the x axis, and the third point is set in from the two tail
  // corners, which gives the arrow its notch.
  const PixelPoint shape[4] = {{8, 0}, {-6, -5}, {-3, 0}, {-6, 5}};
  std::array<PixelPoint, 4> arrow;
  for (int i = 0; i < 4; ++i) {
    arrow[i] = {kCentre + shape[i].x * std::cos(h) - shape[i].y * std::sin(h),
                kCentre + shape[i].x * std::sin(h) + shape[i].y * std::cos(h)};
  }
  c.fillPolygon(arrow, kCyan);
  c.strokePolygon(arrow, 1, kWhite);

  c.noClip();
  drawOverlay(c, yaw);
}

// Straight into the image, row by row across the circle: the ground is opaque, and where
// neither painted ground nor a tile is known the radar's background shows.
void RadarMinimap::drawTerrain(double px, double py, double yaw) {
  const world::WorldMap* world = inputs.world;
  // The inverse of turn(): +yaw here undoes the -yaw there, so the ground stays lined up with the
  // blips. If one changes, the other must follow.
  const double cs = std::cos(yaw * kDeg), sn = std::sin(yaw * kDeg);
  // Big enough for any row, because x0 and x1 below are held to 0..kSize - 1.
  uint32_t row[kSize];
  for (int y = 0; y < kSize; ++y) {
    const double sy = y + 0.5 - kCentre;
    if (sy * sy > kRadius * kRadius) continue;
    const double half = std::sqrt(kRadius * kRadius - sy * sy);
    // The first and last columns whose centres lie inside the circle. If kCentre were 10 and half
    // 4.2, they would be ceil(5.3) = 6 and floor(13.7) = 13, with centres 3.5 px to either side.
    const int x0 = std::max(0, static_cast<int>(std::ceil(kCentre - half - 0.5)));
    const int x1 = std::min(kSize - 1, static_cast<int>(std::floor(kCentre + half - 0.5)));
    // Near the top and bottom the chord can be so short that it holds no pixel centre.
    if (x1 < x0) continue;
    // Back from the radar to the world: turn by +yaw and unscale; x steps along a line.
    const double sx = x0 + 0.5 - kCentre;
    const double wx = px + (sx * cs - sy * sn) / kScale, wy = py + (sx * sn + sy * cs) / kScale;
    // One pixel to the right is always the same world step, so a row needs its start point and
    // this step but no further trigonometry.
    const double stepX = cs / kScale, stepY = sn / kScale;
    const int n = x1 - x0 + 1;
    if (inputs.terrain) {
      // The painted ground has its own origin, so the world position is shifted first. The tile
      // lookup below uses plain world coordinates.
      inputs.terrain->sampleRow(wx - inputs.terrainOriginX, wy - inputs.terrainOriginY, stepX,
                                stepY, n, row);
    } else {
      // Zero has no alpha, so without painted ground every pixel of the row falls through to the
      // tile colours.
      std::fill(row, row + n, 0u);
    }
    uint32_t* out = &image_.at(x0, y);
    for (int i = 0; i < n; ++i) {
      uint32_t colour = row[i];
      if ((colour >> 24) == 0) {
        const std::optional<uint32_t> tile =
            world ? flatTileColour(world->getTileAtWorld(wx + stepX * i, wy + stepY * i))
                  : std::nullopt;
        colour = tile.value_or(kBackground);
      }
      // Forces full alpha, so a ground sample that is partly transparent doesn't leave a
      // see-through spot in the radar.
      out[i] = colour | 0xFF000000u;
    }
  }
}

void RadarMinimap::drawEntities(PixelCanvas& c, double px, double py, double yaw) {
  const world::WorldMap* world = inputs.world;
  if (!world) return;
  const actors::PlayerController& player = *inputs.player;
  // The vehicles someone sits in: the local player's and each remote player's.
  std::vector<std::string_view> occupiedIds;
  if (player.occupiedEntityId) occupiedIds.push_back(*player.occupiedEntityId);
  if (inputs.remotePlayers) {
    for (const auto& [id, rp] : *inputs.remotePlayers) {
      if (rp.occupiedEntityId) occupiedIds.push_back(*rp.occupiedEntityId);
      if (!rp.drivenEntityId.empty()) occupiedIds.push_back(rp.drivenEntityId);
    }
  }
  auto occupied = [&](const world::Entity& e) {
    const std::string idText = e.idText();
    return std::any_of(occupiedIds.begin(), occupiedIds.end(), [&](std::string_view id) {
      // An id may name an entity by either of its two forms. The emptiness test stops an entity
      // without a uniqueId from matching an empty id.
      return id == idText || (!e.uniqueId.empty() && id == e.uniqueId);
    });
  };
  // Searches a little beyond the rim, and the cull below allows 10 px more than the radius, so a
  // large shape whose centre is just outside still shows the part that reaches in.
  for (const world::Entity* e : world->getCollidablesNear(px, py, (kRadius + 12) / kScale)) {
    const RadarMark mark = radarMarkFor(e->type, e->uniqueId);
    if (mark == RadarMark::None || !e->visible) continue;
    // The entity's z is the second ground axis here and pairs with the player's y.
    const RadarBlip p = radarBlip(e->x - px, e->z - py, yaw);
    if (std::hypot(p.x - kCentre, p.y - kCentre) > kRadius + 10) continue;
    switch (mark) {
      case RadarMark::Building: {
        // Scales with the entity's radius but not below 4 px: a radius of 2 px on the radar gives
        // 3 and is raised to 4, while 10 px gives 15.
        const double side = std::max(4.0, e->radius * kScale * 1.5);
        // Turned by the view alone, so buildings appear as squares along the world's axes whatever
        // their own angle.
        c.fillPolygon(box(p.x, p.y, side, side, -yaw), kBuilding);
        break;
      }
      case RadarMark::Field: {
        // The size doesn't depend on the entity; the lower limits keep the markings readable if
        // the scale makes the pitch small.
        const double w = std::max(22.0, 60 * kScale * 1.5), h = std::max(12.0, 35 * kScale * 1.5);
        const double angle = e->angle - yaw;
        c.fillPolygon(box(p.x, p.y, w, h, angle), kPitch);
        c.strokePolygon(box(p.x, p.y, w, h, angle), 1, kPitchLine);
        // Half of the short side, turned like the box itself, so the halfway line meets both long
        // edges.
        const PixelPoint half = turn(0, h / 2, -angle);
        c.line(p.x - half.x, p.y - half.y, p.x + half.x, p.y + half.y, 1, kPitchLine);
        c.strokeCircle(p.x, p.y, h * 0.18, 1, kPitchLine);
        for (int side : {-1, 1}) {
          // The inset of 8 % is half of the area's 16 % width, so its outer edge lies on the goal
          // line: with w = 100 the centre is at 42 and the area spans 34 to 50.
          const PixelPoint g = turn(side * (w / 2 - w * 0.08), 0, -angle);
          c.strokePolygon(box(p.x + g.x, p.y + g.y, w * 0.16, h * 0.45, angle), 1, kPitchLine);
        }
        break;
      }
      case RadarMark::Landmark: {
        // radarMarkFor() returns Landmark just when this lookup finds an entry, so the pointer
        // isn't null here.
        const Landmark& l = *landmarkFor(e->type);
        c.fillCircle(p.x, p.y, 5, l.colour);
        c.strokeCircle(p.x, p.y, 5, 1, kWhite);
        labels_.push_back({std::string(l.icon), p.x, p.y, kWhite, 8});
        break;
      }
      case RadarMark::ParkedVehicle:
        // A vehicle in use is left out, as its occupant is already shown by an arrow or a dot.
        if (!occupied(*e)) c.fillCircle(p.x, p.y, 2.5, kParked);
        break;
      case RadarMark::None:
        break;
    }
  }
}

void RadarMinimap::drawPlayers(PixelCanvas& c, double px, double py, double yaw, double nowMs) {
  if (!inputs.remotePlayers) return;
  const bool onDuty = inputs.player->duty == "police";
  // Swings between 5 and 9 px, so the ring stays outside the dot of radius 4. One full pulse takes
  // 2 * pi * 160, about 1005 ms.
  const double pulse = 5 + 2 * (std::sin(nowMs / 160) + 1);
  for (const auto& [id, rp] : *inputs.remotePlayers) {
    // Distant players are pinned to the rim instead of dropped. The margin of 6 px keeps their
    // whole dot of radius 4 inside the clip circle.
    const RadarBlip p = radarBlip(rp.x - px, rp.y - py, yaw, kRadius - 6);
    // The callback may be empty, so it is tested before the call, and it isn't asked at all unless
    // the local player is on police duty.
    if (onDuty && inputs.wantedLevel && inputs.wantedLevel(id) > 0) {
      c.strokeCircle(p.x, p.y, pulse, 2, kWantedRing);
    }
    // A player's own colour wins wherever it can be parsed; otherwise the fallback tells pinned
    // players from those in range.
    const uint32_t colour = parseColour(rp.color).value_or(p.atRim ? kMagenta : kCyan);
    c.fillCircle(p.x, p.y, 4, colour);
    // A pinned dot marks a direction and not a place, so it gets no heading line.
    if (p.atRim) continue;
    const PixelPoint d = turn(std::cos(rp.angle * kDeg), -std::sin(rp.angle * kDeg), yaw);
    c.line(p.x, p.y, p.x + d.x * 6, p.y + d.y * 6, 1.5, kWhite);
  }
}

void RadarMinimap::drawOverlay(PixelCanvas& c, double yaw) {
  // The wide translucent halo goes first, and the narrower solid ring then covers its middle,
  // which leaves a soft edge on both sides.
  c.strokeCircle(kCentre, kCentre, kRadius, 4, kHalo);
  c.strokeCircle(kCentre, kCentre, kRadius, 2, kCyan);
  c.strokeCircle(kCentre, kCentre, kRadius / 2, 1, kGrid);
  c.fillRect(kCentre - kRadius, kCentre - 0.5, 2 * kRadius, 1, kGrid);
  // The vertical line is split around the horizontal one. The grid colour is translucent, so a
  // pixel painted twice at the crossing would come out brighter than the rest.
  c.fillRect(kCentre - 0.5, kCentre - kRadius, 1, kRadius - 0.5, kGrid);
  c.fillRect(kCentre - 0.5, kCentre + 0.5, 1, kRadius - 0.5, kGrid);
  struct Letter {
    const char* text;
    double angle;
    uint32_t colour;
  };
  for (const Letter& l : {Letter{"N", -90, kMagenta}, Letter{"E", 0, kCyan}, Letter{"S", 90, kCyan},
                          Letter{"W", 180, kCyan}}) {
    // The letters move around the circle as the view turns; with a yaw of 90, N goes from the top
    // to the left.
    const PixelPoint at = cardinalPosition(l.angle, yaw);
    labels_.push_back({l.text, at.x, at.y, l.colour, 10, true});
  }
}

}  // namespace tw::render
