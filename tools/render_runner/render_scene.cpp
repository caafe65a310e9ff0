/*
 * Renders a world into memory through SDL's software renderer and converts between images and PNG
 * files. renderScene sets up a camera, actors and an optional local player, runs the requested
 * number of frames over one surface, then copies the last result into an image of the requested
 * size. The surface may be smaller than that image, so pixels and player marks are both scaled up
 * on the way out. writePng and readPng store and reload such images as four-channel pixels.
 */
#include "tools/render_runner/render_scene.h"

#include <SDL.h>
#include <stb_image.h>
#include <stb_image_write.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "common/clock.h"
#include "common/log.h"
#include "common/rng.h"
#include "game/actors/player_controller.h"
#include "game/render/actors.h"
#include "game/render/camera.h"
#include "game/render/canvas.h"
#include "game/render/fake_actors.h"
#include "game/render/local_player.h"
#include "game/render/world_view.h"

namespace tw::tools {
namespace {}  // namespace

std::optional<models::Slice> renderScene(world::WorldMap& world, const SceneView& view,
                                         std::vector<PlayerMark>* players) {
  render::Camera camera;
  // The scale and size must be set before the surface dimensions are read, since the surface is
  // allocated from them.
  camera.setRenderScale(view.renderScale);
  camera.resize(view.width, view.height);
  const int surfaceW = camera.surfaceWidth(), surfaceH = camera.surfaceHeight();
  // RGBA32 fixes the byte order as R, G, B, A, the order PNG functions expect, so pixels can be
  // copied without swapping channels.
  SDL_Surface* surface =
      SDL_CreateRGBSurfaceWithFormat(0, surfaceW, surfaceH, 32, SDL_PIXELFORMAT_RGBA32);
  SDL_Renderer* renderer = surface ? SDL_CreateSoftwareRenderer(surface) : nullptr;
  // A missing surface also leaves the renderer null, so one test covers both failures.
  if (!renderer) {
    log::warn(std::string("[Render] Renderizador de software indisponível: ") + SDL_GetError());
    if (surface) SDL_FreeSurface(surface);
    return std::nullopt;
  }
  std::optional<models::Slice> image;
  {
    // The canvas and world view live in this inner block so that they are gone before the renderer
    // they draw with is destroyed. The image is declared outside it to survive.
    render::Canvas canvas(renderer);
    SeededRng rng(1);
    render::WorldView worldView(canvas, nullptr, rng, nullptr);
    worldView.setWorld(&world);
    camera.setPitch(view.pitch);
    camera.setViewAngle(view.heading);
    camera.setUserZoom(view.zoom);
    camera.jumpTo(view.x, view.y);
    render::FakeActors actors(world, view.x, view.y, view.remotePlayers, view.traffic, 7,
                              view.spread);
    // The local player, when there is one, is the game's controller placed at the spot.
    FakeClock playerClock{0};
    SeededRng playerRng(3);
    std::optional<actors::PlayerController> player;
    if (view.player) {
      player.emplace(world, playerClock, playerRng);
      player->setPosition(view.player->x, view.player->y, view.player->heading);
      player->equippedWeapon = view.player->weapon;
      if (!view.player->vehicle.empty()) player->takeDriverSeat(view.player->vehicle, std::nullopt);
    }
    std::vector<render::Actor> drawn;
    // Bubbles are attached by actor id before the first frame; traffic gets none.
    if (!view.say.empty()) {
      auto& bubbles = worldView.stacks().bubbles();
      if (player) bubbles.add("local", view.say, player->color, 0);
      for (const render::Actor& a : actors.actors()) {
        if (a.kind == render::Actor::Kind::RemotePlayer) bubbles.add(a.id, view.say, a.color, 0);
      }
    }
    const double dt = 1 / view.fps;
    for (int frame = 0; frame < view.frames; ++frame) {
      actors.update(dt);
      // Cleared per frame, so after the loop the list holds just the last frame's actors, which
      // the player marks are taken from.
      drawn.clear();
      if (player) {
        // The local player comes first, as the frame expects it.
        playerClock.advance(dt * 1000);
        player->update(dt);
        drawn.emplace_back();
        // The list holds only the new slot here, so clearing it removes a player that could not be
        // placed and nothing else.
        if (!render::placeLocalPlayer(*player, drawn.back())) drawn.clear();
      }
      drawn.insert(drawn.end(), actors.actors().begin(), actors.actors().end());
      // dt is in seconds while the time passed here is in milliseconds: with a dt of 0.02, frame 5
      // is drawn at 100.
      worldView.render(camera, drawn, dt, frame * dt * 1000);
    }
    if (players) {
      players->clear();
      for (const render::Actor& a : drawn) {
        if (a.kind != render::Actor::Kind::LocalPlayer &&
            a.kind != render::Actor::Kind::RemotePlayer) {
          continue;
        }
        // Camera points are in surface pixels: x = 100 on a 320 px surface becomes 200 in a 640 px
        // image. Marks outside the image are kept.
        const render::ScreenPoint p = camera.worldToScreen(a.x, a.z, a.elevation);
        players->push_back({a.id, p.sx * view.width / surfaceW, p.sy * view.height / surfaceH});
      }
    }
    // The surface stretched over the image, each surface pixel a block of image pixels.
    image.emplace(view.width, view.height);
    const auto* pixels = static_cast<const uint8_t*>(surface->pixels);
    for (int y = 0; y < view.height; ++y) {
      // With 200 surface rows for 400 image rows, rows 0 and 1 both read row 0 and row 399 reads
      // row 199.
      const int sy = std::min(surfaceH - 1, y * surfaceH / view.height);
      // The surface pitch is in bytes and may include padding, so the row is found in bytes before
      // the cast to pixels.
      const auto* row = reinterpret_cast<const uint32_t*>(pixels + sy * surface->pitch);
      if (surfaceW == view.width) {
        std::memcpy(&image->at(0, y), row, static_cast<size_t>(view.width) * 4);
        continue;
      }
      for (int x = 0; x < view.width; ++x) {
        image->at(x, y) = row[std::min(surfaceW - 1, x * surfaceW / view.width)];
      }
    }
  }
  // The renderer draws into the surface, so it has to go first.
  SDL_DestroyRenderer(renderer);
  SDL_FreeSurface(surface);
  return image;
}

// Rows are passed as tightly packed, width * 4 bytes apart. Returns false when the file cannot be
// written.
bool writePng(const std::string& path, const models::Slice& image) {
  return stbi_write_png(path.c_str(), image.width, image.height, 4, image.pixels.data(),
                        image.width * 4) != 0;
}

std::optional<models::Slice> readPng(const std::string& path) {
  int w = 0, h = 0, channels = 0;
  // The final 4 makes the loader expand any file to RGBA, so the copy below can count on 4 bytes
  // per pixel.
  unsigned char* data = stbi_load(path.c_str(), &w, &h, &channels, 4);
  if (!data) return std::nullopt;
  models::Slice image(w, h);
  std::memcpy(image.pixels.data(), data, static_cast<size_t>(w) * h * 4);
  stbi_image_free(data);
  return image;
}

}  // namespace tw::tools
