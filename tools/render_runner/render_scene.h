// A world frame rendered without a display: SDL's software renderer on an offscreen surface, so
// the same inputs give the same pixels on every machine.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "game/models/stack.h"

namespace tw::world {
class WorldMap;
}

namespace tw::tools {

// Where the local player stands, in world coordinates. The player is the game's own controller,
// stepped with the frames (no keys held): it finds its height, swims in water, idles at the wheel.
struct PlayerSpot {
  double x = 0, y = 0;
  std::string vehicle{};  // the model it drives; on foot when empty
  double heading = 0;     // degrees, 0 = east, 90 = north
  std::string weapon = "pistol";
};

struct SceneView {
  double x = 0, y = 0;  // world point at the centre
  double heading = 0;   // camera yaw, degrees
  double pitch = 52;
  double zoom = 3;  // user zoom
  int width = 1280, height = 720;
  int frames = 1;
  double fps = 60;  // the frame clock
  int remotePlayers = 0;
  int traffic = 0;
  // The local player, drawn first so the walk-in building rules follow it.
  std::optional<PlayerSpot> player{};
  // The world surface's size relative to the image (0.25 to 1); the surface is shown stretched
  // over the whole image with nearest-neighbour sampling, as the game shows it in its window.
  double renderScale = 1.0;
  // When not empty, every player drawn says this in a speech bubble.
  std::string say{};
  // How far from the centre the fake players and cars are placed, world px.
  double spread = 400;
};

// Where a player stood in the last frame: the image point under its feet.
struct PlayerMark {
  std::string id;
  double x = 0, y = 0;
};

// The last frame's pixels, or nothing when the renderer could not be made (reason logged).
// `players`, when given, receives where the players of the last frame stood.
std::optional<models::Slice> renderScene(world::WorldMap& world, const SceneView& view,
                                         std::vector<PlayerMark>* players = nullptr);

bool writePng(const std::string& path, const models::Slice& image);
std::optional<models::Slice> readPng(const std::string& path);

}  // namespace tw::tools
