// The status badges of the pause menu's buttons: text, state colour and icon per setting.
#pragma once

#include <string>
#include <string_view>

namespace tw::game {

enum class BadgeState { On, Off, Warn };

struct Badge {
  std::string text;
  BadgeState state;
  std::string_view icon;  // empty when the badge has none
};

// "60 FPS" / "120 FPS" (any cap shows its number), "ILIMITADO" without a cap.
Badge fpsBadge(int targetFps);
Badge showFpsBadge(bool shown);
Badge renderScaleBadge(double scale);
Badge minimapBadge(bool shown);
Badge fullscreenBadge(bool fullscreen);
// The sound is on ("LIGADO [M]") unless muted.
Badge audioBadge(bool muted);
Badge shadowsBadge(bool enabled);

}  // namespace tw::game
