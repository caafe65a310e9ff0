#include "game/app/camera_input.h"

#include <gtest/gtest.h>

#include "common/clock.h"

namespace tw::game {
namespace {

using render::CameraKey;

TEST(CameraInputTest, EveryCameraKeyHasOneAction) {
  struct Case {
    SDL_Keycode key;
    std::optional<CameraKey> action;
  };
  for (const Case& c :
       {Case{SDLK_LEFTBRACKET, CameraKey::BracketLeft}, Case{SDLK_PAGEDOWN, CameraKey::PageDown},
        Case{SDLK_MINUS, CameraKey::Minus}, Case{SDLK_KP_MINUS, CameraKey::Minus},
        Case{SDLK_RIGHTBRACKET, CameraKey::BracketRight}, Case{SDLK_PAGEUP, CameraKey::PageUp},
        Case{SDLK_KP_PLUS, CameraKey::Plus}, Case{SDLK_EQUALS, CameraKey::Equal},
        Case{SDLK_v, CameraKey::V}, Case{SDLK_r, CameraKey::R}, Case{SDLK_m, std::nullopt},
        Case{SDLK_ESCAPE, std::nullopt}}) {
    EXPECT_EQ(cameraKeyOf(c.key), c.action) << SDL_GetKeyName(c.key);
  }
}

TEST(CameraInputTest, EventsReachTheCamera) {
  FakeClock clock{1000};
  render::Camera camera;
  render::CameraControls controls(camera, clock);
  CameraInput input(controls);

  SDL_Event key{};
  key.type = SDL_KEYDOWN;
  key.key.keysym.sym = SDLK_v;
  EXPECT_EQ(input.onKey(key.key), "Câmera: 90° (2D Top-Down)");
  EXPECT_EQ(camera.pitchDeg(), 90);
  key.key.repeat = 1;  // held V does not toggle again
  EXPECT_EQ(input.onKey(key.key), std::nullopt);
  EXPECT_EQ(camera.pitchDeg(), 90);

  // A right-button drag of 40 px to the right turns one step.
  SDL_Event e{};
  e.type = SDL_MOUSEBUTTONDOWN;
  e.button.button = SDL_BUTTON_RIGHT;
  input.onPointerEvent(e);
  e = {};
  e.type = SDL_MOUSEMOTION;
  e.motion.xrel = 40;
  input.onPointerEvent(e);
  EXPECT_EQ(camera.viewAngle(), 45);
  // After the button is up, moving does nothing.
  e = {};
  e.type = SDL_MOUSEBUTTONUP;
  e.button.button = SDL_BUTTON_RIGHT;
  input.onPointerEvent(e);
  e = {};
  e.type = SDL_MOUSEMOTION;
  e.motion.xrel = 80;
  input.onPointerEvent(e);
  EXPECT_EQ(camera.viewAngle(), 45);
}

}  // namespace
}  // namespace tw::game
