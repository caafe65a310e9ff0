/*
 * Calls the window, full-screen and performance commands by name, as a page would, and checks both
 * the answer and what reached a fake native window. The fake keeps a list of the calls made on it
 * and its current layout, so tests can tell a skipped step from a repeated one. Each case builds
 * its own harness, so no window state carries over.
 */
#include "host/host_commands.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <string>

#include "tests/fake_host_services.h"

namespace tw::host {
namespace {

using test::FakeHostWindow;
using test::HostCommandsHarness;

constexpr WindowSize kGame{1280, 720};
// Works out to (320, 180) on a 1920x1080 screen.
const FakeHostWindow::Point kGameCentred{(1920 - 1280) / 2, (1080 - 720) / 2};

// `windowed` is the size outside full screen, so this also proves that the window has left full
// screen with the game layout intact.
void expectGameWindow(const FakeHostWindow& w) {
  EXPECT_FALSE(w.fullscreen);
  EXPECT_TRUE(w.resizable);
  EXPECT_TRUE(w.bordered);
  EXPECT_EQ(w.windowed, kGame);
  EXPECT_EQ(w.position, kGameCentred);
}

TEST(LaunchGame, AppliesTheFiveStepsInOrder) {
  HostCommandsHarness h;
  const auto result = h.call("launch_game");
  ASSERT_TRUE(result.ok) << result.error;
  // A command that resolves without a value is delivered as JSON null.
  EXPECT_EQ(result.valueJson, "null");
  // Comparing the whole list makes an extra, missing or reordered step fail, which the final
  // layout alone might not show.
  EXPECT_EQ(h.nativeWindow.calls, (std::vector<std::string>{"resizable:1", "bordered:1",
                                                            "size:1280x720", "centre", "focus"}));
  expectGameWindow(h.nativeWindow);
}

TEST(LaunchGame, TwiceAfterThePlayerResizedEndsAt1280x720Centred) {
  HostCommandsHarness h;
  ASSERT_TRUE(h.call("launch_game").ok);
  // Moves the window off centre and shrinks it, so the second launch has to set both size and
  // position again.
  h.nativeWindow.userResize({1000, 600}, {10, 10});
  ASSERT_TRUE(h.call("launch_game").ok);
  expectGameWindow(h.nativeWindow);
}

TEST(LaunchGame, ResolvesWithoutWindow) {
  HostCommandsHarness h;
  h.removeMainWindow();
  const auto result = h.call("launch_game");
  ASSERT_TRUE(result.ok) << result.error;
  EXPECT_TRUE(h.nativeWindow.calls.empty());
}

// The launcher switches to full screen before launch_game; the windowed game layout it asks for
// must be the one the player gets on leaving full screen.
TEST(LaunchGame, InFullScreenTheGameLayoutIsRestoredOnLeaving) {
  // Both ways out of full screen must restore the same layout.
  for (const char* leave : {"set_game_fullscreen", "toggle_game_fullscreen"}) {
    SCOPED_TRACE(leave);
    HostCommandsHarness h;
    ASSERT_EQ(h.call("set_game_fullscreen", {{"fullscreen", true}}).valueJson, "true");
    ASSERT_TRUE(h.call("launch_game").ok);
    // launch_game must change only the layout kept for later, without ending full screen itself.
    EXPECT_TRUE(h.nativeWindow.fullscreen);
    const auto left = std::string(leave) == "set_game_fullscreen"
                          ? h.call(leave, {{"fullscreen", false}})
                          : h.call(leave);
    ASSERT_TRUE(left.ok) << left.error;
    EXPECT_EQ(left.valueJson, "false");
    expectGameWindow(h.nativeWindow);
  }
}

TEST(Fullscreen, SetTrueWhenAlreadyFullScreenChangesNothing) {
  HostCommandsHarness h;
  ASSERT_TRUE(h.call("set_game_fullscreen", {{"fullscreen", true}}).ok);
  const auto again = h.call("set_game_fullscreen", {{"fullscreen", true}});
  ASSERT_TRUE(again.ok) << again.error;
  EXPECT_EQ(again.valueJson, "true");
  // One entry for two commands: the second is answered true but never reaches the native window.
  EXPECT_EQ(h.nativeWindow.calls, std::vector<std::string>{"fullscreen:1"});
}

TEST(Fullscreen, ToggleTwiceReturnsTrueThenFalseAndLeavesTheWindowAsItWas) {
  HostCommandsHarness h;
  // A copy, not a reference, so the later toggles cannot change it.
  const FakeHostWindow before = h.nativeWindow;
  EXPECT_EQ(h.call("toggle_game_fullscreen").valueJson, "true");
  EXPECT_TRUE(h.nativeWindow.fullscreen);
  EXPECT_EQ(h.call("toggle_game_fullscreen").valueJson, "false");
  EXPECT_FALSE(h.nativeWindow.fullscreen);
  // Fields are compared one by one because the list of calls has grown in the meantime.
  EXPECT_EQ(h.nativeWindow.windowed, before.windowed);
  EXPECT_EQ(h.nativeWindow.position, before.position);
  EXPECT_EQ(h.nativeWindow.bordered, before.bordered);
  EXPECT_EQ(h.nativeWindow.resizable, before.resizable);
}

TEST(Fullscreen, MissingWindowAndPlatformRefusalReject) {
  struct Case {
    const char* command;
    nlohmann::json args;
  };
  // The toggle takes no arguments but still needs an object; plain empty braces would make a JSON
  // null.
  for (const Case& c : {Case{"set_game_fullscreen", {{"fullscreen", true}}},
                        Case{"toggle_game_fullscreen", nlohmann::json::object()}}) {
    SCOPED_TRACE(c.command);
    HostCommandsHarness missing;
    missing.removeMainWindow();
    const auto noWindow = missing.call(c.command, c.args);
    ASSERT_FALSE(noWindow.ok);
    // Spelled out instead of using kMainWindowMissing, so a change to the text pages receives
    // fails here.
    EXPECT_EQ(noWindow.error, "Janela principal não encontrada");

    HostCommandsHarness refused;
    // Makes the fake refuse the switch; its text must reach the page unchanged.
    refused.nativeWindow.refusal = "modo de vídeo indisponível";
    const auto refusal = refused.call(c.command, c.args);
    ASSERT_FALSE(refusal.ok);
    EXPECT_EQ(refusal.error, "modo de vídeo indisponível");
  }
}

TEST(PerformanceStatus, ReportsTheRealFullScreenStateAndNeverRejects) {
  // Matched as text, so key order and spacing count as well as the values.
  const std::string windowed = R"({"high_priority_enabled":true,"high_precision_timer":true,)"
                               R"("execution_state_active":true,"is_fullscreen":false})";
  const std::string fullscreen = R"({"high_priority_enabled":true,"high_precision_timer":true,)"
                                 R"("execution_state_active":true,"is_fullscreen":true})";

  HostCommandsHarness h;
  EXPECT_EQ(h.call("get_performance_status").valueJson, windowed);
  ASSERT_TRUE(h.call("set_game_fullscreen", {{"fullscreen", true}}).ok);
  EXPECT_EQ(h.call("get_performance_status").valueJson, fullscreen);
  h.removeMainWindow();
  const auto noWindow = h.call("get_performance_status");
  ASSERT_TRUE(noWindow.ok) << noWindow.error;
  // The window was full screen when it was removed, yet the status falls back to false.
  EXPECT_EQ(noWindow.valueJson, windowed);
}

TEST(PerformanceStatus, EachSettingIsReportedAsTheSystemGrantedIt) {
  struct Case {
    PerformanceGrants grants;
    const char* json;
  };
  // All off, then one setting on at a time, so two swapped fields would be caught.
  const Case cases[] = {
      {{false, false, false},
       R"({"high_priority_enabled":false,"high_precision_timer":false,)"
       R"("execution_state_active":false,"is_fullscreen":false})"},
      {{true, false, false},
       R"({"high_priority_enabled":true,"high_precision_timer":false,)"
       R"("execution_state_active":false,"is_fullscreen":false})"},
      {{false, true, false},
       R"({"high_priority_enabled":false,"high_precision_timer":true,)"
       R"("execution_state_active":false,"is_fullscreen":false})"},
      {{false, false, true},
       R"({"high_priority_enabled":false,"high_precision_timer":false,)"
       R"("execution_state_active":true,"is_fullscreen":false})"},
  };
  for (const Case& c : cases) {
    HostCommandsHarness h;
    // Set after the harness is built; the command must read the grants when called, not when
    // registered.
    h.performance = c.grants;
    const auto status = h.call("get_performance_status");
    ASSERT_TRUE(status.ok) << status.error;
    EXPECT_EQ(status.valueJson, c.json);
  }
}

TEST(WindowCommands, MinimizeWithoutWindowDoesNothingAndResolves) {
  HostCommandsHarness h;
  h.removeMainWindow();
  const auto result = h.call("minimize_launcher");
  ASSERT_TRUE(result.ok) << result.error;
  // The fake outlives its removal from the registry, so its empty list shows that nothing was
  // called on it.
  EXPECT_TRUE(h.nativeWindow.calls.empty());
}

}  // namespace
}  // namespace tw::host
