// The pause menu's graphics settings as kept in the persistent store: frame-rate cap, FPS meter,
// radar minimap and render scale, plus the avatar colour the player starts with. The stepping
// rules and toast texts of each setting live here; GameApp applies them.
#pragma once

#include <string>
#include <string_view>

#include "game/render/camera.h"

namespace tw {
class KeyValueStore;
}

namespace tw::game::settings_keys {
inline constexpr std::string_view kFpsLimit = "tidewell_dudu_fps_limit";
inline constexpr std::string_view kShowFps = "tidewell_dudu_show_fps";
inline constexpr std::string_view kShowMinimap = "tidewell_show_minimap";
inline constexpr std::string_view kRenderScale = "tidewell_dudu_render_scale";
inline constexpr std::string_view kAvatarColor = "tidewell_dudu_avatar_color";
inline constexpr std::string_view kLegacyAvatarColor = "dazevod_dudu_avatar_color";
}  // namespace tw::game::settings_keys

namespace tw::game {

inline constexpr int kDefaultFpsLimit = 60;
inline constexpr std::string_view kDefaultAvatarColor = "#00f0ff";

// The stored cap in frames per second (0 = no cap); 60 when absent or not a whole number >= 0.
int loadTargetFps(const KeyValueStore& store);
bool loadShowFpsCounter(const KeyValueStore& store);  // shown only when stored "true"
bool loadShowMinimap(const KeyValueStore& store);     // shown unless stored "false"
// The first of the current and the legacy avatar colour keys that holds a value.
std::string loadAvatarColor(const KeyValueStore& store);

// The next cap when cycling: 60 -> 120 -> 0 (no cap) -> 60; any other cap goes to 60.
int nextFpsLimit(int targetFps);
std::string fpsLimitToast(int targetFps);
std::string_view showFpsToast(bool shown);
std::string_view minimapToast(bool shown);

// The scale of the world drawing surface relative to the window, kept between runs.
class RenderScale {
 public:
  static constexpr double kMin = render::kMinRenderScale;
  static constexpr double kMax = render::kMaxRenderScale;

  explicit RenderScale(KeyValueStore& store);
  double renderScale() const { return value_; }
  // Clamps to kMin..kMax and stores the value; a failing store write is ignored.
  void setRenderScale(double scale);

 private:
  KeyValueStore& store_;
  double value_ = kMax;
};

struct RenderScaleStep {
  double scale;
  std::string_view toast;
};
// The next render scale when cycling: 100% -> 75% -> 50% -> 100%.
RenderScaleStep nextRenderScale(double scale);

}  // namespace tw::game
