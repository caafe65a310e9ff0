// SDL input bound to the camera's controls: right or middle drag on the world turns and tilts,
// the wheel turns (Ctrl zooms, Shift tilts), two fingers pinch-zoom. The camera keys go down the
// game's input chain with the other game-wide keys (GlobalKeys).
#pragma once

#include <SDL.h>

#include <map>
#include <optional>
#include <string>

#include "game/render/camera.h"

namespace tw::game {

class CameraInput {
 public:
  explicit CameraInput(render::CameraControls& controls) : controls_(controls) {}

  // Mouse and touch events aimed at the world (the caller filters out panels).
  void onPointerEvent(const SDL_Event& event);

 private:
  double fingerDistance() const;

  render::CameraControls& controls_;
  bool dragging_ = false;
  std::map<SDL_FingerID, SDL_FPoint> fingers_;
};

}  // namespace tw::game
