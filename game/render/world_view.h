// One world frame on the drawing surface: cleared, the camera's per-frame values taken, the
// ground, then the sprite stacks and what is drawn with them. Shared by the game scene and the
// headless runner.
#pragma once

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "game/render/canvas.h"
#include "game/render/ground_renderer.h"
#include "game/render/world_renderer.h"

namespace tw {
class KeyValueStore;
}
namespace tw::world {
class WorldMap;
}

namespace tw::render {

class Camera;

// A view drawn over the world each frame, after the stacks (markers, trails, pings): a system's
// drawing registers one with the WorldView instead of being called from the frame.
class WorldOverlay {
 public:
  virtual ~WorldOverlay() = default;
  virtual void draw(Canvas& canvas, const Camera& camera, double nowMs) = 0;
};

class WorldView {
 public:
  // `settings` (may be null) keeps the shadows choice.
  WorldView(Canvas& canvas, ThreadPool* painters, Rng& rng, KeyValueStore* settings);

  // The map to draw; repaints the whole terrain. Null shows the background only.
  void setWorld(const world::WorldMap* world);
  // The map's tiles or size changed as a whole (a new map was loaded into the same world).
  void refreshTerrain();
  GroundRenderer& ground() { return ground_; }
  WorldRenderer& stacks() { return stacks_; }
  const WorldRenderer& stacks() const { return stacks_; }

  // Draws the frame into the canvas's current target, sized as the camera's surface. `actors`
  // holds the local player first when it is drawn; dt in seconds, now in ms.
  void render(Camera& camera, const std::vector<Actor>& actors, double dt, double nowMs);

  // Adds an overlay (not owned) drawn after those added before it. A failing overlay is logged
  // with its id and skipped for that frame.
  void addOverlay(std::string id, WorldOverlay& overlay);

 private:
  Canvas& canvas_;
  GroundRenderer ground_;
  WorldRenderer stacks_;
  const world::WorldMap* world_ = nullptr;
  std::vector<std::pair<std::string, WorldOverlay*>> overlays_;
};

// Runs draw(width, height) with the canvas scaled by the UI scale: width and height are in
// window pixels.
void withScreenUI(Canvas& canvas, const Camera& camera,
                  const std::function<void(double width, double height)>& draw);

}  // namespace tw::render
