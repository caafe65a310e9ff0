// tidewell-render: draws one view of the city without a display and writes it as a PNG.
//
//   tidewell-render --out beach.png --x 0 --y 2600 --pitch 52 --zoom 3
//   tidewell-render --map /tmp/city.json --out top.png --pitch 90 --heading 45 --frames 30
//   tidewell-render --out inside.png --x -2240 --y 457 --zoom 4 --player
//   tidewell-render --out tags.png --x -1000 --y 2800 --remote-players 6 --say Oi --render-scale
//   0.5
#include <CLI/CLI.hpp>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>

#include "common/clock.h"
#include "common/log.h"
#include "common/rng.h"
#include "common/thread_pool.h"
#include "game/world/model_registry.h"
#include "game/world/shipped_world.h"
#include "game/world/world_map.h"
#include "tools/render_runner/render_scene.h"

namespace {

// Fills `world` from a city JSON, or logs a warning and returns false when the file cannot be
// opened or parsed. After a parse failure the world already has the catalogue registered, so the
// caller should not go on to use it.
bool loadMapFile(tw::world::WorldMap& world, const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    tw::log::warn("[Render] Mapa não encontrado: " + path);
    return false;
  }
  std::stringstream text;
  text << in.rdbuf();
  // The pool has to outlive the registration that borrows it, and the catalogue is registered
  // before fromJSON runs.
  tw::ThreadPool pool(2, "catalog");
  tw::world::registerCatalog(world, &pool);
  if (!world.fromJSON(text.str())) {
    tw::log::warn("[Render] Mapa ilegível: " + path);
    return false;
  }
  return true;
}

}  // namespace

// Options are bound to variables first, then parsed, then turned into a world, an image and a PNG.
// The exit code is 0 once the PNG is written and 1 when loading, drawing or writing fails.
int main(int argc, char** argv) {
  CLI::App app{"Draws one view of the city without a display and writes it as a PNG."};
  std::string mapPath, out = "view.png";
  tw::tools::SceneView view;
  app.add_option("--map", mapPath, "City JSON to load instead of the shipped one");
  app.add_option("--x", view.x, "World x at the centre");
  app.add_option("--y", view.y, "World y (south) at the centre");
  app.add_option("--heading", view.heading, "Camera yaw in degrees (steps of 45)");
  app.add_option("--pitch", view.pitch, "Camera pitch: 52 or 90");
  app.add_option("--zoom", view.zoom, "User zoom, 2.5 to 5");
  app.add_option("--width", view.width, "Image width")->check(CLI::Range(320, 4096));
  app.add_option("--height", view.height, "Image height")->check(CLI::Range(240, 4096));
  // At least one frame is required, because the scene is drawn inside the frame loop.
  app.add_option("--frames", view.frames, "Frames to run before the shot")
      ->check(CLI::Range(1, 10000));
  app.add_option("--remote-players", view.remotePlayers, "Fake remote players around the centre");
  app.add_option("--traffic", view.traffic, "Fake traffic cars around the centre");
  app.add_option("--render-scale", view.renderScale,
                 "World surface size relative to the image (1, 0.75, 0.5 as the pause menu offers)")
      ->check(CLI::Range(0.25, 1.0));
  app.add_option("--say", view.say, "Every player drawn says this in a speech bubble");
  bool player = false;
  // Optionals tell an absent option from a zero, so `--player-x 0` still asks for a player.
  std::optional<double> playerX, playerY;
  app.add_flag("--player", player, "Place the local player at the centre");
  app.add_option("--player-x", playerX, "World x of the local player (implies --player)");
  app.add_option("--player-y", playerY, "World y of the local player (implies --player)");
  std::string vehicle;
  app.add_option("--player-vehicle", vehicle, "Model the local player drives (implies --player)");
  std::optional<double> playerHeading;
  app.add_option("--player-heading", playerHeading,
                 "Facing of the local player in degrees, 0 east, 90 north (implies --player)");
  std::optional<std::string> weapon;
  app.add_option("--player-weapon", weapon,
                 "Weapon the local player holds: unarmed, pistol or rifle (implies --player)");
  app.add_option("--out", out, "PNG to write");
  // Returns from main on a bad option or `--help`, so the bound variables can be relied on only
  // below this line.
  CLI11_PARSE(app, argc, argv);
  // This must follow parsing, since missing coordinates fall back to the view centre: `--x 100 --y
  // 50 --player-x 120` puts the player at (120, 50), facing east with a pistol. An empty vehicle
  // name counts as not given.
  if (player || playerX || playerY || !vehicle.empty() || playerHeading || weapon) {
    view.player = tw::tools::PlayerSpot{playerX.value_or(view.x), playerY.value_or(view.y), vehicle,
                                        playerHeading.value_or(0), weapon.value_or("pistol")};
  }

  // A fixed clock and seed keep the wall time and chance out of the picture. Both are declared
  // before the world, which takes them by reference, and so are destroyed after it.
  tw::FakeClock clock{0};
  tw::SeededRng rng{1};
  tw::world::WorldMap world(clock, rng);
  const bool loaded =
      mapPath.empty() ? tw::world::loadShippedWorld(world) : loadMapFile(world, mapPath);
  if (!loaded) return 1;

  const auto image = tw::tools::renderScene(world, view);
  // The image is tested first, so writePng is not reached when rendering failed.
  if (!image || !tw::tools::writePng(out, *image)) {
    tw::log::warn("[Render] Imagem não gravada: " + out);
    return 1;
  }
  tw::log::info("[Render] " + out);
  return 0;
}
