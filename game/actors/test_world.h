// A small world for the controller's tests: flat ground, solid blocks, water tiles.
#pragma once

#include <memory>

#include "common/clock.h"
#include "common/rng.h"
#include "game/actors/player_controller.h"
#include "game/world/world_map.h"

namespace tw::actors::testing {

// A solid block of `layers` slices, `w` x `h` px, every pixel opaque.
inline std::shared_ptr<models::StackData> solidBlock(int w, int h, int layers) {
  auto s = std::make_shared<models::StackData>();
  s->width = w;
  s->height = h;
  for (int z = 0; z < layers; ++z) {
    models::Slice slice(w, h);
    for (int yy = 0; yy < h; ++yy) {
      for (int xx = 0; xx < w; ++xx) slice.at(xx, yy) = 0xFF808080;
    }
    s->slices.push_back(std::move(slice));
  }
  return s;
}

struct TestWorld {
  TestWorld() {
    // Tiles are 16 px, the map 64 x 64 tiles centred on the origin; all grass to begin with.
    for (int ty = 0; ty < world.height(); ++ty) {
      for (int tx = 0; tx < world.width(); ++tx) world.setTile(tx, ty, world::GRASS);
    }
  }
  // Water over the world rectangle [x0, x1) x [y0, y1) (whole tiles).
  void water(double x0, double y0, double x1, double y1) {
    for (double ty = y0; ty < y1; ty += 16) {
      for (double tx = x0; tx < x1; tx += 16) {
        const world::TileCoord t = world.worldToTile(tx, ty);
        world.setTile(t.tx, t.ty, world::WATER);
      }
    }
  }
  // A block model `id` placed at (x, y).
  world::Entity& block(std::string_view id, double x, double y, int w, int h, int layers) {
    if (!world.getModel(id)) world.registerModel(id, solidBlock(w, h, layers));
    return world.addEntity(id, x, y);
  }
  void steps(PlayerController& p, double dt, double seconds) {
    const int n = static_cast<int>(seconds / dt + 0.5);
    for (int i = 0; i < n; ++i) {
      clock.advance(dt * 1000);
      p.update(dt);
    }
  }

  FakeClock clock{1000};
  FakeRng rng{{0.5}};
  world::WorldMap world{clock, rng};
};

}  // namespace tw::actors::testing
