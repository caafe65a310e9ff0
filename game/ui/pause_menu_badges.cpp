/*
 * Turns the value of each pause menu setting into a badge with a Portuguese text, a state that
 * decides the colour and, for some, an icon. The functions keep no state, so the menu can call
 * them on each frame.
 */
#include "game/ui/pause_menu_badges.h"

namespace tw::game {

Badge fpsBadge(int targetFps) {
  if (targetFps <= 0) return {"ILIMITADO", BadgeState::Off, "🚀"};
  return {std::to_string(targetFps) + " FPS", BadgeState::On, "⚡"};
}

Badge showFpsBadge(bool shown) {
  return shown ? Badge{"EXIBINDO", BadgeState::On, "🟢"} : Badge{"OCULTO", BadgeState::Off, "📊"};
}

Badge renderScaleBadge(double scale) {
  // Ranges tested from the top, not equality: 0.75 misses 0.95 but passes 0.70, and 0.5 falls
  // through to the warning.
  if (scale >= 0.95) return {"100% NATIVA", BadgeState::On, {}};
  if (scale >= 0.70) return {"75% EQUILIBRADA", BadgeState::On, {}};
  return {"50% PERFORMANCE", BadgeState::Warn, {}};
}

Badge minimapBadge(bool shown) {
  return shown ? Badge{"EXIBIDO", BadgeState::On, "🗺️"}
               : Badge{"OCULTO", BadgeState::Off, "🚫"};
}

Badge fullscreenBadge(bool fullscreen) {
  return fullscreen ? Badge{"ATIVADA [F11]", BadgeState::On, "🗗"}
                    : Badge{"DESATIVADA [F11]", BadgeState::Off, "⛶"};
}

Badge audioBadge(bool muted) {
  return muted ? Badge{"DESLIGADO [M]", BadgeState::Off, "🔇"}
               : Badge{"LIGADO [M]", BadgeState::On, "🔊"};
}

Badge shadowsBadge(bool enabled) {
  return enabled ? Badge{"ATIVADAS", BadgeState::On, "☀️"}
                 : Badge{"DESATIVADAS", BadgeState::Off, "🌑"};
}

}  // namespace tw::game
