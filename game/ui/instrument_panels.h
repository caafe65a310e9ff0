// The HUD's two instruments: the radar minimap (`minimap-wrapper`, top right) and the vehicle
// gauge (`hud-speedometer-container`, bottom right). Each is a frame system that repaints its
// image when due and uploads it, and a panel the HUD draws: the image with its labels in the
// game's fonts on top.
#pragma once

#include <functional>

#include "common/game_system.h"
#include "game/render/pixel_speedometer.h"
#include "game/render/radar_minimap.h"

struct SDL_Renderer;
struct SDL_Texture;

namespace tw::actors {
class PlayerController;
}
namespace tw::render {
class GroundRenderer;
}

namespace tw::game {

// A CPU image held as a GPU texture for ImGui.
class HudImage {
 public:
  explicit HudImage(SDL_Renderer* renderer) : renderer_(renderer) {}
  ~HudImage();
  HudImage(const HudImage&) = delete;
  HudImage& operator=(const HudImage&) = delete;

  void upload(const models::Slice& image);
  SDL_Texture* texture() const { return texture_; }
  int width() const { return width_; }
  int height() const { return height_; }

 private:
  SDL_Renderer* renderer_;
  SDL_Texture* texture_ = nullptr;
  int width_ = 0, height_ = 0;
};

class RadarPanel final : public GameSystem {
 public:
  struct Deps {
    SDL_Renderer* renderer = nullptr;
    const render::GroundRenderer* ground = nullptr;
    std::function<bool()> shown;        // the pause menu's switch, and in the city
    std::function<double()> viewAngle;  // the camera's yaw, degrees
  };
  explicit RadarPanel(Deps deps) : deps_(std::move(deps)), image_(deps_.renderer) {}

  // What the radar reads (the player, world and other players; balls, traffic, wanted levels).
  render::RadarInputs& inputs() { return radar_.inputs; }
  void follow(const actors::PlayerController& player, const world::WorldMap& world,
              const std::map<std::string, net::RemotePlayer, std::less<>>& remotePlayers);

  void update(const FrameStep& step) override;
  // At the top right, `top` px down.
  void draw(float top) const;

 private:
  Deps deps_;
  render::RadarMinimap radar_;
  HudImage image_;
  bool drawn_ = false;
};

class GaugePanel final : public GameSystem {
 public:
  GaugePanel(SDL_Renderer* renderer, const actors::PlayerController& player,
             std::function<bool()> shown)
      : player_(player), shown_(std::move(shown)), image_(renderer) {}

  render::PixelSpeedometer& gauge() { return gauge_; }

  void update(const FrameStep& step) override;
  void draw() const;
  // How much of the screen's bottom edge the panel takes (0 while hidden), so the panels below
  // it on the right stack above it.
  float bottomSpace() const;

 private:
  bool showing() const { return gauge_.visible() && (!shown_ || shown_()); }

  const actors::PlayerController& player_;
  std::function<bool()> shown_;
  render::PixelSpeedometer gauge_;
  HudImage image_;
};

}  // namespace tw::game
