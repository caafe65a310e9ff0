// The radar minimap: a 180-px circular map around the local player that turns with the camera, so
// that up on the radar is up on the screen. Painted on the CPU into its own image (ground from the
// painted terrain, else flat tile colours; buildings, fields, landmark badges, parked vehicles,
// balls, traffic, the other players, wanted rings, the player's arrow, the rim and the compass);
// the HUD shows the image with the labels on top. Headless.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "game/models/stack.h"
#include "game/render/hud_label.h"
#include "game/render/pixel_canvas.h"

namespace tw::world {
class WorldMap;
}
namespace tw::actors {
class PlayerController;
}
namespace tw::net {
struct RemotePlayer;
}

namespace tw::render {

class TerrainThumbs;

namespace radar {
inline constexpr int kSize = 180;
inline constexpr double kCentre = 90;
inline constexpr double kRadius = 78;
inline constexpr double kRange = 220;  // world px at the rim
inline constexpr double kScale = kRadius / kRange;
inline constexpr double kRedrawMs = 55;
}  // namespace radar

// Where a world offset from the player lands on the radar: turned by −yaw about the centre and
// scaled. With `rim`, a blip farther than `rim` px from the centre is pulled onto that circle.
struct RadarBlip {
  double x = 0, y = 0;
  bool atRim = false;
};
RadarBlip radarBlip(double dx, double dy, double yawDeg, std::optional<double> rim = std::nullopt);

// The compass letter at `angleDeg` (N −90, E 0, S 90, W 180) for the camera yaw.
PixelPoint cardinalPosition(double angleDeg, double yawDeg);

// The flat colour of a tile where no painted ground is known; nothing for VOID.
std::optional<uint32_t> flatTileColour(uint8_t tile);

// How a map entity shows on the radar.
enum class RadarMark { None, Building, Field, Landmark, ParkedVehicle };
RadarMark radarMarkFor(std::string_view type, std::string_view id);

struct RadarBall {
  double x = 0, y = 0;
};
struct RadarTrafficCar {
  double x = 0, y = 0;
  bool sirenOn = false;
};

// What the radar reads. The player, world and remote players come from the game; balls, traffic
// and wanted levels are asked for through the functions, which may stay empty.
struct RadarInputs {
  const actors::PlayerController* player = nullptr;
  const world::WorldMap* world = nullptr;
  const std::map<std::string, net::RemotePlayer, std::less<>>* remotePlayers = nullptr;
  const TerrainThumbs* terrain = nullptr;
  double terrainOriginX = 0, terrainOriginY = 0;  // world point of terrain pixel (0, 0)
  std::function<std::vector<RadarBall>()> balls;
  std::function<std::vector<RadarTrafficCar>()> traffic;
  std::function<int(std::string_view playerId)> wantedLevel;
};

class RadarMinimap {
 public:
  RadarMinimap() : image_(radar::kSize, radar::kSize) {}

  RadarInputs inputs;

  // A fresh frame for the camera's yaw (degrees) at `nowMs`; nothing is drawn without a player.
  void render(double viewAngle, double nowMs);
  // Whether a frame is due: never drawn yet, or 55 ms since the last one.
  bool due(double nowMs) const { return !lastDrawMs_ || nowMs - *lastDrawMs_ >= radar::kRedrawMs; }

  const models::Slice& image() const { return image_; }
  const std::vector<HudLabel>& labels() const { return labels_; }
  uint64_t frames() const { return frames_; }

 private:
  void drawTerrain(double px, double py, double yaw);
  void drawEntities(PixelCanvas& c, double px, double py, double yaw);
  void drawPlayers(PixelCanvas& c, double px, double py, double yaw, double nowMs);
  void drawOverlay(PixelCanvas& c, double yaw);

  models::Slice image_;
  std::vector<HudLabel> labels_;
  std::optional<double> lastDrawMs_;
  uint64_t frames_ = 0;
};

}  // namespace tw::render
