// The pause menu `esc-pause-modal`: a card centred over a dimmed backdrop with the main panel
// (resume, audio, graphics, Steam, logout, quit) and the graphics panel (render scale, FPS cap, FPS
// meter, minimap, full screen). The city keeps running behind it.
#pragma once

#include "game/ui/pause_menu_model.h"

namespace tw::game {

// windowFullscreen: whether the window is in full screen now (the full-screen badge). steam: the
// Steam entry, when the game has one.
void drawPauseMenu(PauseMenuModel& menu, bool windowFullscreen, SteamMenuEntry* steam = nullptr);

}  // namespace tw::game
