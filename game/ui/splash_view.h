// Draws the preload splash as a full-window ImGui panel.
#pragma once

namespace tw::game {

class PreloadSplash;

void drawPreloadSplash(const PreloadSplash& splash);

}  // namespace tw::game
