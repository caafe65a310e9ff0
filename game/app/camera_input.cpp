/*
 * Turns SDL mouse, wheel and touch events into calls on the camera's controls. Between events it
 * keeps only whether a drag is on and the last position of each finger, which stays in the map
 * until that finger lifts.
 */
#include "game/app/camera_input.h"

#include <cmath>

namespace tw::game {

void CameraInput::onPointerEvent(const SDL_Event& event) {
  switch (event.type) {
    case SDL_MOUSEBUTTONDOWN:
      if (event.button.button == SDL_BUTTON_RIGHT || event.button.button == SDL_BUTTON_MIDDLE) {
        dragging_ = true;
        controls_.dragStart();
      }
      break;
    case SDL_MOUSEBUTTONUP:
      if (event.button.button == SDL_BUTTON_RIGHT || event.button.button == SDL_BUTTON_MIDDLE) {
        dragging_ = false;
      }
      break;
    case SDL_MOUSEMOTION:
      if (dragging_) controls_.dragMove(event.motion.xrel, event.motion.yrel);
      break;
    case SDL_MOUSEWHEEL: {
      // Web wheel deltas: about 100 per notch, positive when scrolling down.
      const double deltaY = -event.wheel.preciseY * 100.0;
      // The wheel event carries no modifier keys, so the current keyboard state is read here.
      const SDL_Keymod mod = SDL_GetModState();
      controls_.wheel(deltaY, (mod & KMOD_CTRL) != 0, (mod & KMOD_SHIFT) != 0);
      break;
    }
    case SDL_FINGERDOWN:
      fingers_[event.tfinger.fingerId] = {event.tfinger.x, event.tfinger.y};
      if (fingers_.size() == 2) controls_.pinchStart(fingerDistance());
      break;
    case SDL_FINGERMOTION:
      fingers_[event.tfinger.fingerId] = {event.tfinger.x, event.tfinger.y};
      if (fingers_.size() == 2) controls_.pinchMove(fingerDistance());
      break;
    case SDL_FINGERUP:
      fingers_.erase(event.tfinger.fingerId);
      break;
    default:
      break;
  }
}

double CameraInput::fingerDistance() const {
  // Needs two entries in fingers_, which both callers ensure by testing for size 2. SDL gives
  // touch positions as fractions of the window, so the result is not in pixels.
  const SDL_FPoint a = fingers_.begin()->second, b = std::next(fingers_.begin())->second;
  return std::hypot(a.x - b.x, a.y - b.y);
}

}  // namespace tw::game
