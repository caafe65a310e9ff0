// The pause menu `esc-pause-modal`: a card centred over a dimmed backdrop with the main panel
// (resume, graphics, quit) and the graphics panel (render scale, FPS cap, FPS meter, minimap,
// full screen). The city keeps running behind it.
#pragma once

#include "game/ui/pause_menu_model.h"

namespace tw::game {

// windowFullscreen: whether the window is in full screen now (the full-screen badge).
void drawPauseMenu(PauseMenuModel& menu, bool windowFullscreen);

}  // namespace tw::game
