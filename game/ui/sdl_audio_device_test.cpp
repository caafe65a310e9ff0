/*
 * Opens the SDL audio device under two driver settings, so no sound hardware is needed: an unknown
 * driver must give a null device and one warning, and SDL's dummy driver must make the engine's
 * clock advance. Each test sets SDL_AUDIODRIVER before open(), because SDL reads it when its audio
 * starts.
 */
#include "game/ui/sdl_audio_device.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "common/log.h"
#include "game/ui/audio_context.h"

namespace tw::audio {
namespace {

// Captures the log lines written while it lives.
struct LogCapture {
  std::vector<std::string> lines;
  log::Sink previous;
  LogCapture() {
    previous =
        log::setSink([this](log::Level, std::string_view text) { lines.emplace_back(text); });
  }
  // The sink captures this, so it must be replaced before lines is destroyed.
  ~LogCapture() { log::setSink(previous); }
};

TEST(SdlAudioDevice, WithoutADeviceWarnsOnceAndGivesNothing) {
  ::setenv("SDL_AUDIODRIVER", "no-such-driver", 1);
  AudioContext context;
  // Created after the context, so only what open() logs is counted.
  LogCapture log;
  EXPECT_EQ(SdlAudioDevice::open(context.engine()), nullptr);
  ASSERT_EQ(log.lines.size(), 1u);
  // rfind() with start position 0 can match only at the beginning, which makes this a prefix test.
  EXPECT_EQ(log.lines[0].rfind("[AudioSystem] ", 0), 0u) << log.lines[0];
}

TEST(SdlAudioDevice, TheDeviceCallbackDrivesTheAudioClock) {
  ::setenv("SDL_AUDIODRIVER", "dummy", 1);
  AudioContext context;
  auto device = SdlAudioDevice::open(context.engine());
  ASSERT_NE(device, nullptr);
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
  // Ends as soon as the clock moves; the deadline turns a silent callback into a failure instead
  // of a hang.
  while (context.engine().currentTime() == 0.0 && std::chrono::steady_clock::now() < deadline) {
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  EXPECT_GT(context.engine().currentTime(), 0.0);
}

}  // namespace
}  // namespace tw::audio
