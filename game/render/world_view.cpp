/*
 * Paints one frame in layers, each over the last: background, ground, sprite stacks, then overlays
 * in the order they were added. setWorld hands the map to the stacks and repaints the terrain.
 * withScreenUI is separate and serves drawing in window pixels.
 */
#include "game/render/world_view.h"

#include <exception>

#include "common/log.h"
#include "game/render/camera.h"

namespace tw::render {

namespace {
constexpr Color kBackground = rgb(0x070a10);
}

WorldView::WorldView(Canvas& canvas, ThreadPool* painters, Rng& rng, KeyValueStore* settings)
    : canvas_(canvas), ground_(canvas, painters, rng), stacks_(canvas, settings) {}

void WorldView::setWorld(const world::WorldMap* world) {
  world_ = world;
  stacks_.setWorld(world);
  refreshTerrain();
}

void WorldView::refreshTerrain() {
  if (world_) ground_.refreshFullTerrain(*world_);
}

void WorldView::render(Camera& camera, const std::vector<Actor>& actors, double dt, double nowMs) {
  // A shake moves the screen centre by a whole number of pixels each frame.
  const auto [shakeX, shakeY] = stacks_.effects().shakeOffset();
  // Comes before the check for a map, so the camera gets its frame values even when only the
  // background is shown.
  camera.beginFrame(shakeX, shakeY);
  canvas_.clear(kBackground);
  if (!world_) return;
  ground_.draw(camera, nowMs / 1000.0);
  stacks_.render(camera, actors, dt, nowMs);
  for (const auto& [id, overlay] : overlays_) {
    // The try is inside the loop, so overlays after a failing one are still drawn.
    try {
      overlay->draw(canvas_, camera, nowMs);
    } catch (const std::exception& e) {
      log::error("[WorldView] Erro ao desenhar " + id + ": " + e.what());
    }
  }
}

void WorldView::addOverlay(std::string id, WorldOverlay& overlay) {
  overlays_.emplace_back(std::move(id), &overlay);
}

void withScreenUI(Canvas& canvas, const Camera& camera,
                  const std::function<void(double width, double height)>& draw) {
  canvas.save();
  canvas.setTransform(Affine::scaling(camera.uiScale(), camera.uiScale()));
  draw(camera.screenUIWidth(), camera.screenUIHeight());
  canvas.restore();
}

}  // namespace tw::render
