#include "game/render/world_view.h"

#include "game/render/camera.h"

namespace tw::render {

namespace {
constexpr Color kBackground = rgb(0x070a10);
}

WorldView::WorldView(Canvas& canvas, ThreadPool* painters, Rng& rng)
    : canvas_(canvas), ground_(canvas, painters, rng) {}

void WorldView::setWorld(const world::WorldMap* world) {
  world_ = world;
  if (world_) ground_.refreshFullTerrain(*world_);
}

void WorldView::render(Camera& camera, double seconds) {
  camera.beginFrame();
  canvas_.clear(kBackground);
  if (!world_) return;
  ground_.draw(camera, seconds);
}

void withScreenUI(Canvas& canvas, const Camera& camera,
                  const std::function<void(double width, double height)>& draw) {
  canvas.save();
  canvas.setTransform(Affine::scaling(camera.uiScale(), camera.uiScale()));
  draw(camera.screenUIWidth(), camera.screenUIHeight());
  canvas.restore();
}

}  // namespace tw::render
