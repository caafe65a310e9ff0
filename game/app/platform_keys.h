// The keys of the platform that the game scene takes before ImGui and the game see them, even from
// a text field: Shift+Tab for Steam's overlay (while Steam is connected), F11 and Alt+Enter for
// full screen.
#pragma once

#include "common/game_system.h"

struct SDL_KeyboardEvent;
union SDL_Event;

namespace tw::game {

class DesktopPerformanceService;
class SteamService;

InputEvent toInputEvent(const SDL_KeyboardEvent& key);

// True when the event was such a key press and has been acted on; it then goes no further.
bool takePlatformKey(const SDL_Event& event, SteamService& steam,
                     DesktopPerformanceService& performance);

}  // namespace tw::game
