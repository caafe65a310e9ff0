// SDL input bound to the camera's controls: right or middle drag on the world turns and tilts,
// the wheel turns (Ctrl zooms, Shift tilts), two fingers pinch-zoom, and the camera keys.
#pragma once

#include <SDL.h>

#include <map>
#include <optional>
#include <string>

#include "game/render/camera.h"

namespace tw::game {

// The camera action of a key, one per key.
std::optional<render::CameraKey> cameraKeyOf(SDL_Keycode key);

class CameraInput {
 public:
  explicit CameraInput(render::CameraControls& controls) : controls_(controls) {}

  // Mouse and touch events aimed at the world (the caller filters out panels).
  void onPointerEvent(const SDL_Event& event);
  // A key press while the player is in the city and not typing; returns the toast to show.
  std::optional<std::string> onKey(const SDL_KeyboardEvent& key);

 private:
  double fingerDistance() const;

  render::CameraControls& controls_;
  bool dragging_ = false;
  std::map<SDL_FingerID, SDL_FPoint> fingers_;
};

}  // namespace tw::game
