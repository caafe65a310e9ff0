// The always-on HUD panels of the game: the FPS meter (top right) and the toasts (bottom centre).
#pragma once

#include <string>
#include <string_view>

namespace tw::game {

class ToastList;
struct ModeBadge;

// The meter `hud-fps-meter`: the measured frame rate, with the frame profile as its tooltip
// (none while the profile is empty).
void drawFpsMeter(int fps, std::string_view tooltip);
void drawToasts(ToastList& toasts);
// `hud-vehicle-prompt` (bottom centre; nothing when the text is empty) and `hud-mode-badge` (top
// centre).
void drawVehiclePrompt(const std::string& text);
void drawModeBadge(const ModeBadge& badge);

}  // namespace tw::game
