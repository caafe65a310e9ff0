/*
 * Checks opening the device without a sound card, by choosing SDL's driver through an environment
 * variable set before open().
 */
#include "game/audio/sdl_audio_device.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "common/log.h"
#include "game/audio/audio_context.h"
#include "tests/test_log.h"

namespace tw::audio {
namespace {

TEST(SdlAudioDevice, WithoutADeviceWarnsOnceAndGivesNothing) {
  ::setenv("SDL_AUDIODRIVER", "no-such-driver", 1);
  AudioContext context;
  test::LogCapture log;
  EXPECT_EQ(SdlAudioDevice::open(context.engine()), nullptr);
  ASSERT_EQ(log.lines().size(), 1u);
  EXPECT_EQ(log.texts()[0].rfind("[AudioSystem] ", 0), 0u) << log.texts()[0];
}

TEST(SdlAudioDevice, TheDeviceCallbackDrivesTheAudioClock) {
  ::setenv("SDL_AUDIODRIVER", "dummy", 1);
  AudioContext context;
  // The dummy driver needs no hardware but still runs the callback on SDL's own thread, which
  // advances the engine's clock.
  auto device = SdlAudioDevice::open(context.engine());
  ASSERT_NE(device, nullptr);
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
  // Rendering is asynchronous, so the clock is polled; the 5 s limit turns a stall into a failure
  // instead of a hang.
  while (context.engine().currentTime() == 0.0 && std::chrono::steady_clock::now() < deadline) {
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  EXPECT_GT(context.engine().currentTime(), 0.0);
}

}  // namespace
}  // namespace tw::audio
