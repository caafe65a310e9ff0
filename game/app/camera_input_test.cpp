#include "game/app/camera_input.h"

#include <gtest/gtest.h>

#include "common/clock.h"

namespace tw::game {
namespace {

TEST(CameraInputTest, EventsReachTheCamera) {
  FakeClock clock{1000};
  render::Camera camera;
  render::CameraControls controls(camera, clock);
  CameraInput input(controls);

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
