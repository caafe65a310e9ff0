/*
 * Converts SDL key events to the game's input event and offers key presses to two services.
 */
#include "game/app/platform_keys.h"

#include <SDL.h>

#include "game/app/desktop_performance_service.h"
#include "game/app/steam_service.h"

namespace tw::game {

InputEvent toInputEvent(const SDL_KeyboardEvent& key) {
  InputEvent event;
  event.kind = key.type == SDL_KEYUP ? InputEvent::Kind::KeyUp : InputEvent::Kind::KeyDown;
  event.scancode = key.keysym.scancode;
  event.keycode = key.keysym.sym;
  event.modifiers = key.keysym.mod;
  event.repeat = key.repeat != 0;
  return event;
}

bool takePlatformKey(const SDL_Event& event, SteamService& steam,
                     DesktopPerformanceService& performance) {
  // The key member of the event union is valid just for keyboard events, so the type is checked
  // first.
  if (event.type != SDL_KEYDOWN) return false;
  const InputEvent key = toInputEvent(event.key);
  // A press Steam takes never reaches the performance service.
  return steam.onKeyDown(key) || performance.onKeyDown(key);
}

}  // namespace tw::game
