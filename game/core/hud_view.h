// The always-on HUD panels of the game: the FPS meter (top right) and the toasts (bottom centre).
#pragma once

namespace tw::game {

class GameApp;
class ToastList;

// The meter `hud-fps-meter` with the frame profile as its tooltip; only while it is shown.
void drawFpsMeter(const GameApp& app);
void drawToasts(ToastList& toasts);

}  // namespace tw::game
