// One world frame on the drawing surface: cleared, the camera's per-frame values taken, the
// ground, then the sprite stacks. Shared by the game scene and the headless runner.
#pragma once

#include <functional>

#include "game/render/canvas.h"
#include "game/render/ground_renderer.h"

namespace tw::world {
class WorldMap;
}

namespace tw::render {

class Camera;

class WorldView {
 public:
  WorldView(Canvas& canvas, ThreadPool* painters, Rng& rng);

  // The map to draw; repaints the whole terrain. Null shows the background only.
  void setWorld(const world::WorldMap* world);
  GroundRenderer& ground() { return ground_; }

  // Draws the frame into the canvas's current target, sized as the camera's surface.
  void render(Camera& camera, double seconds);

 private:
  Canvas& canvas_;
  GroundRenderer ground_;
  const world::WorldMap* world_ = nullptr;
};

// Runs draw(width, height) with the canvas scaled by the UI scale: width and height are in
// window pixels.
void withScreenUI(Canvas& canvas, const Camera& camera,
                  const std::function<void(double width, double height)>& draw);

}  // namespace tw::render
