#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/kv_store.h"
#include "common/log.h"
#include "host/launcher/launch_settings.h"
#include "host/launcher/play_action.h"
#include "tests/fake_host_services.h"
#include "tests/test_log.h"

namespace tw::host {
namespace {

TEST(LaunchSettings, ReadsStoredValuesAndFallsBackPerKey) {
  const LaunchSettings defaults{false, true, 80};
  struct Case {
    std::optional<std::string_view> stored;
    LaunchSettings expected;
  };
  for (const Case& c : {
           Case{std::nullopt, defaults},
           Case{"not json", defaults},
           Case{"[true]", defaults},
           Case{"null", defaults},
           Case{R"({"fullscreen":true,"discord":false,"volume":35})", {true, false, 35}},
           Case{R"({"fullscreen":"yes","volume":101})", defaults},
           Case{R"({"volume":-1,"discord":0})", defaults},
           Case{R"({"volume":12.5})", defaults},
           Case{R"({"fullscreen":true})", {true, true, 80}},
       }) {
    EXPECT_EQ(parseLaunchSettings(c.stored), c.expected) << (c.stored ? *c.stored : "(missing)");
  }
}

TEST(LaunchSettings, RoundTripThroughTheStore) {
  MemoryKeyValueStore store;
  EXPECT_EQ(loadLaunchSettings(store), LaunchSettings{});
  ASSERT_TRUE(saveLaunchSettings(store, {true, false, 55}));
  EXPECT_EQ(store.get("tidewell_launcher_settings"),
            R"({"fullscreen":true,"discord":false,"volume":55})");
  EXPECT_EQ(loadLaunchSettings(store), (LaunchSettings{true, false, 55}));
}

struct PlayResult {
  bool entered = false;
  std::vector<std::string> windowCalls;
};

PlayResult play(test::HostCommandsHarness& h, bool fullscreen) {
  PlayResult result;
  startPlay(h.bridge, LaunchSettings{fullscreen, true, 80}, [&] {
    result.entered = true;
    result.windowCalls = h.nativeWindow.calls;
  });
  EXPECT_TRUE(h.pumpUntil([&] { return result.entered; })) << "the game was not entered in 2 s";
  return result;
}

TEST(PlayAction, EntersTheGameOnlyAfterLaunchGameHasApplied) {
  test::HostCommandsHarness h;
  const PlayResult result = play(h, false);
  ASSERT_TRUE(result.entered);
  EXPECT_EQ(result.windowCalls, (std::vector<std::string>{"resizable:1", "bordered:1",
                                                          "size:1280x720", "centre", "focus"}));
}

TEST(PlayAction, FullScreenSettingSwitchesFirstAndTheGameLayoutWaitsForLeaving) {
  test::HostCommandsHarness h;
  const PlayResult result = play(h, true);
  ASSERT_TRUE(result.entered);
  // Decoration and size are kept for when the player leaves full screen; focus applies now.
  EXPECT_EQ(result.windowCalls, (std::vector<std::string>{"fullscreen:1", "focus"}));
  EXPECT_TRUE(h.nativeWindow.fullscreen);
}

TEST(PlayAction, RejectionsAreLoggedAndPlayGoesOn) {
  test::LogCapture log;
  test::HostCommandsHarness h;
  h.removeMainWindow();
  const PlayResult result = play(h, true);
  const std::vector<std::string> warnings = log.texts(log::Level::Warn);
  EXPECT_TRUE(result.entered);
  ASSERT_EQ(warnings.size(), 1u);
  EXPECT_NE(warnings[0].find("Janela principal não encontrada"), std::string::npos);
}

}  // namespace
}  // namespace tw::host
