/*
 * Tests the command bridge from argument checks to delivery. Most tests use the harness, which
 * registers the program's commands over fake services; the last two build a bare bridge with
 * commands of their own. Callbacks run only when the queue is drained, so each test that waits for
 * a result has to pump it on its own thread. That also lets a test look at the state between a
 * call and its completion.
 */
#include "host/command_bridge.h"

#include <gtest/gtest.h>

#include <atomic>
#include <nlohmann/json.hpp>
#include <string>
#include <thread>
#include <vector>

#include "common/log.h"
#include "tests/fake_host_services.h"
#include "tests/test_log.h"

namespace tw::host {
namespace {

using test::HostCommandsHarness;

// Keeps the services' status lines out of the test output.
using QuietLog = test::LogCapture;

// BadArgument expects a message naming the command and the argument. Rejects accepts any non-empty
// message, for calls that fail in some other way.
enum class Outcome { Resolves, BadArgument, Rejects };

// One call and what it must give. For Rejects the expected text is not looked at.
struct ValidationCase {
  const char* command;
  const char* args;  // JSON text
  Outcome outcome;
  const char* expected;  // Resolves: the value (empty: any); BadArgument: the argument name
};

// Every command that answers, with missing, wrong-typed and extra arguments.
const ValidationCase kValidation[] = {
    {"minimize_launcher", R"({"extra":1})", Outcome::Resolves, "null"},
    {"launch_game", R"({"extra":true})", Outcome::Resolves, "null"},
    {"set_game_fullscreen", R"({})", Outcome::BadArgument, "fullscreen"},
    {"set_game_fullscreen", R"({"fullscreen":null})", Outcome::BadArgument, "fullscreen"},
    {"set_game_fullscreen", R"({"fullscreen":"true"})", Outcome::BadArgument, "fullscreen"},
    {"set_game_fullscreen", R"({"fullscreen":1})", Outcome::BadArgument, "fullscreen"},
    {"set_game_fullscreen", R"({"fullscreen":false,"x":[1]})", Outcome::Resolves, "false"},
    {"toggle_game_fullscreen", R"({"a":1})", Outcome::Resolves, "true"},
    {"get_performance_status", "null", Outcome::Resolves, ""},
    {"get_steam_profile", R"({"unknown":5})", Outcome::Resolves,
     R"({"is_connected":false,"username":"","steam_id":"","app_id":480})"},
    {"set_steam_rich_presence", R"({"key":"status"})", Outcome::BadArgument, "value"},
    {"set_steam_rich_presence", R"({"key":1,"value":"x"})", Outcome::BadArgument, "key"},
    {"set_steam_rich_presence", R"({"key":"status","value":"x"})", Outcome::Resolves, "null"},
    {"unlock_steam_achievement", R"({})", Outcome::BadArgument, "achievementName"},
    {"unlock_steam_achievement", R"({"achievement_name":"A"})", Outcome::BadArgument,
     "achievementName"},
    {"unlock_steam_achievement", R"({"achievementName":"A"})", Outcome::Resolves, "false"},
    {"open_steam_overlay", R"({})", Outcome::Resolves, "null"},
    {"open_steam_overlay", R"({"dialog":null})", Outcome::Resolves, "null"},
    {"open_steam_overlay", R"({"dialog":3})", Outcome::BadArgument, "dialog"},
    {"open_steam_invite_dialog", R"({})", Outcome::Resolves, "null"},
    {"open_steam_invite_dialog", R"({"lobbyId":null})", Outcome::Resolves, "null"},
    {"open_steam_invite_dialog", R"({"lobbyId":0})", Outcome::Resolves, "null"},
    {"open_steam_invite_dialog", R"({"lobbyId":18446744073709551615})", Outcome::Resolves, "null"},
    {"open_steam_invite_dialog", R"({"lobbyId":18446744073709551616})", Outcome::BadArgument,
     "lobbyId"},
    {"open_steam_invite_dialog", R"({"lobbyId":1.5})", Outcome::BadArgument, "lobbyId"},
    {"open_steam_invite_dialog", R"({"lobbyId":-1})", Outcome::BadArgument, "lobbyId"},
    {"open_steam_invite_dialog", R"({"lobbyId":"7"})", Outcome::BadArgument, "lobbyId"},
    {"update_discord_presence", R"({"details":"a","status":"b"})", Outcome::Resolves, "null"},
    {"update_discord_presence", R"({"details":"a","status":"b","smallImage":null,"smallText":"t"})",
     Outcome::Resolves, "null"},
    {"update_discord_presence", R"({"details":"a"})", Outcome::BadArgument, "status"},
    {"update_discord_presence", R"({"details":"a","status":"b","smallImage":4})",
     Outcome::BadArgument, "smallImage"},
    {"clear_discord_presence", R"({"x":null})", Outcome::Resolves, "null"},
    {"get_media_info", R"({"x":1})", Outcome::Resolves,
     R"({"is_available":false,"is_playing":false,"title":"Nenhum Player Detectado",)"
     R"("artist":"Abra o Spotify no Windows","player_name":""})"},
    {"send_media_control", R"({})", Outcome::BadArgument, "action"},
    {"send_media_control", R"({"action":"Next"})", Outcome::Resolves, "null"},
    {"download_and_install_update", R"({})", Outcome::BadArgument, "url"},
    {"download_and_install_update", R"({"url":"https://example.org/setup.exe"})", Outcome::Rejects,
     ""},
    {"get_steam_profile", R"([1])", Outcome::Rejects, ""},
    {"GET_STEAM_PROFILE", R"({})", Outcome::Rejects, ""},
};

// Rows that leave out a required argument or give a wrong type must fail with that argument's
// name, while unknown extra keys must make no difference. The lobbyId rows test both ends of the
// range: 18446744073709551615 is the largest accepted value, and one more parses as a float and is
// refused.
TEST(CommandBridge, ValidatesArgumentsBeforeTheBodyRuns) {
  QuietLog quiet;
  for (const ValidationCase& c : kValidation) {
    SCOPED_TRACE(std::string(c.command) + " " + c.args);
    // A new harness for each row keeps rows independent: toggle_game_fullscreen gives true only
    // from a window that is not yet fullscreen, and the check for no window calls must see this
    // row's calls alone.
    HostCommandsHarness h;
    const auto result = h.call(c.command, nlohmann::json::parse(c.args));
    switch (c.outcome) {
      case Outcome::Resolves:
        ASSERT_TRUE(result.ok) << result.error;
        // An empty expected text asks only for success, as for get_performance_status, whose value
        // is not fixed here.
        if (*c.expected) {
          EXPECT_EQ(result.valueJson, c.expected);
        }
        break;
      case Outcome::BadArgument:
        ASSERT_FALSE(result.ok);
        EXPECT_NE(result.error.find(c.command), std::string::npos) << result.error;
        // The quotes are part of the message that validateArgs builds, so the name must appear as
        // the reported argument and not merely somewhere in the text.
        EXPECT_NE(result.error.find(std::string("'") + c.expected + "'"), std::string::npos)
            << result.error;
        // The body never ran: the window was left alone.
        EXPECT_TRUE(h.nativeWindow.calls.empty());
        break;
      case Outcome::Rejects:
        // These rows fail for different reasons: [1] is not an object, and GET_STEAM_PROFILE is
        // unknown because names are case-sensitive. The update row has its url, so it gets past
        // the check for a missing argument.
        EXPECT_FALSE(result.ok);
        EXPECT_FALSE(result.error.empty());
        break;
    }
  }
}

// Only looks the names up and runs nothing, so the commands that end the program can be listed as
// well.
TEST(CommandBridge, EveryCommandOfTheTableIsRegistered) {
  HostCommandsHarness h;
  for (const char* name :
       {"minimize_launcher", "close_launcher", "restart_app", "exit_app", "launch_game",
        "set_game_fullscreen", "toggle_game_fullscreen", "get_performance_status",
        "get_steam_profile", "set_steam_rich_presence", "unlock_steam_achievement",
        "open_steam_overlay", "open_steam_invite_dialog", "update_discord_presence",
        "clear_discord_presence", "get_media_info", "send_media_control",
        "download_and_install_update"}) {
    EXPECT_TRUE(h.bridge.has(name)) << name;
  }
}

// Checks three things at once: nothing runs inside invoke, bodies run in call order, and callbacks
// arrive in that order on the main thread.
TEST(CommandBridge, UiCommandsRunLaterOnTheMainThreadInArrivalOrder) {
  HostCommandsHarness h;
  std::vector<std::string> results;
  auto record = [&results](const CommandResult& r) { results.push_back(r.valueJson); };
  // Empty braces make a null JSON value, which validation accepts as no arguments.
  h.bridge.invoke("minimize_launcher", {}, record);
  h.bridge.invoke("set_game_fullscreen", {{"fullscreen", true}}, record);
  h.bridge.invoke("toggle_game_fullscreen", {}, record);
  h.bridge.invoke("toggle_game_fullscreen", {}, record);
  // Never inline, even when invoked on the main thread.
  EXPECT_TRUE(h.nativeWindow.calls.empty());
  // Still empty because the queue has not been drained since the calls.
  EXPECT_TRUE(results.empty());

  const auto mainThread = std::this_thread::get_id();
  std::thread::id ranOn;
  // Called last, so its status must show the window as the four commands before it left it.
  h.bridge.invoke("get_performance_status", {}, [&](const CommandResult& r) {
    ranOn = std::this_thread::get_id();
    results.push_back(r.valueJson);
  });
  // Four results from record and one from the status command.
  ASSERT_TRUE(h.pumpUntil([&] { return results.size() == 5; }));
  EXPECT_EQ(ranOn, mainThread);
  // Each toggle starts from the state the command before it left: set to 1, toggled to 0, toggled
  // back to 1. Another order would give another list.
  EXPECT_EQ(h.nativeWindow.calls,
            (std::vector<std::string>{"minimize", "fullscreen:1", "fullscreen:0", "fullscreen:1"}));
  EXPECT_EQ(results[0], "null");
  EXPECT_EQ(results[1], "true");
  EXPECT_EQ(results[2], "false");
  EXPECT_EQ(results[3], "true");
  // Looks for one field only, so the other status values may differ between machines.
  EXPECT_NE(results[4].find(R"("is_fullscreen":true)"), std::string::npos);
}

// The callback's thread must not depend on who called: invoke runs on a helper thread, the
// callback on the thread that pumps the queue.
TEST(CommandBridge, CommandsInvokedFromAnotherThreadCompleteOnTheMainThread) {
  HostCommandsHarness h;
  std::atomic<int> done = 0;
  std::thread::id ranOn;
  std::thread([&] {
    h.bridge.invoke("get_media_info", {}, [&](const CommandResult&) {
      // Stored before the counter goes up, so once done reads 1 the id is there to compare, even
      // if the callback ran on a wrong thread.
      ranOn = std::this_thread::get_id();
      ++done;
    });
  }).join();
  // The helper thread has already been joined, so this pumping is what lets the callback run.
  ASSERT_TRUE(h.pumpUntil([&] { return done == 1; }));
  EXPECT_EQ(ranOn, std::this_thread::get_id());
}

// The parameter is the name of a command that ends the program.
class EndingCommand : public ::testing::TestWithParam<const char*> {};

// An ending command closes the queue from inside its body, so neither its own completion nor that
// of a later call may arrive.
TEST_P(EndingCommand, NothingResolvesAfterIt) {
  HostCommandsHarness h;
  bool endingResolved = false;
  h.bridge.invoke(GetParam(), {}, [&](const CommandResult&) { endingResolved = true; });
  // Runs the body of the ending command, and with it the end of delivery.
  h.queue.drain();

  int later = 0;
  // The later calls cover two routes: two registered commands, and "bogus", which is rejected in
  // invoke without any body. All of them would raise the same counter.
  h.bridge.invoke("get_performance_status", {}, [&](const CommandResult&) { ++later; });
  h.bridge.invoke("launch_game", {}, [&](const CommandResult&) { ++later; });
  h.bridge.invoke("bogus", {}, [&](const CommandResult&) { ++later; });
  // Gives work on other threads time to finish and try to post its result. Without the wait, the
  // drain could come too early to notice a wrong delivery.
  std::this_thread::sleep_for(std::chrono::milliseconds(50));
  h.queue.drain();

  EXPECT_FALSE(endingResolved);
  EXPECT_EQ(later, 0);
  // Each command must also have done its work exactly once: exit_app ends the program with code 0,
  // close_launcher closes the window.
  if (std::string(GetParam()) == "exit_app") {
    EXPECT_EQ(h.app.exits, std::vector<int>{0});
  } else {
    EXPECT_EQ(h.nativeWindow.calls, std::vector<std::string>{"close"});
  }
}

INSTANTIATE_TEST_SUITE_P(ExitAndClose, EndingCommand,
                         ::testing::Values("exit_app", "close_launcher"));

// With no window to close, the program is not ending, so the command must resolve and leave
// delivery open, unlike the close_launcher case above.
TEST(CommandBridge, CloseLauncherWithoutWindowResolvesAndTheBridgeGoesOn) {
  HostCommandsHarness h;
  h.removeMainWindow();
  const auto closed = h.call("close_launcher");
  EXPECT_TRUE(closed.ok) << closed.error;
  // A second command that still completes shows that the queue was not closed.
  EXPECT_TRUE(h.call("get_performance_status").ok);
}

// Kept apart from the parameterised cases because it is checked by the restart count.
TEST(CommandBridge, RestartEndsDeliveryAndRestarts) {
  HostCommandsHarness h;
  bool resolved = false;
  h.bridge.invoke("restart_app", {}, [&](const CommandResult&) { resolved = true; });
  h.queue.drain();
  // The second drain would run a completion posted during the first, so resolved stays false only
  // if delivery really ended.
  h.queue.drain();
  EXPECT_FALSE(resolved);
  EXPECT_EQ(h.app.restarts, 1);
}

// One thread in each pool makes the result clear: if the slow job kept the worker, "fast" could
// not run until the job was released.
TEST(CommandBridge, SlowBlockingWorkDoesNotHoldTheWorker) {
  // The bridge refers to the queue and pools, so they are declared before it. Destruction runs in
  // reverse: the bridge first, then the workers, then the blocking pool they submit to, and the
  // queue last.
  MainThreadQueue queue;
  ThreadPool blocking{1, "blocking"};
  ThreadPool workers{1, "workers"};
  CommandBridge bridge(queue, workers, blocking);
  std::atomic<bool> release = false;
  // The body returns at once with a continuation; the waiting happens inside the continuation, on
  // the blocking pool.
  bridge.add({"slow", {}, RunsOn::AsyncWorker, [&](const nlohmann::json&, CommandContext&) {
                return onBlockingPool([&] {
                  while (!release) std::this_thread::sleep_for(std::chrono::milliseconds(1));
                  return CommandResult::resolve();
                });
              }});
  bridge.add({"fast", {}, RunsOn::AsyncWorker, [](const nlohmann::json&, CommandContext&) {
                return CommandResult::resolve();
              }});
  std::vector<std::string> order;
  auto pumpUntil = [&](size_t n) {
    // The time limit turns a missing completion into a failed comparison at the end instead of an
    // endless wait.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(2);
    while (order.size() < n && std::chrono::steady_clock::now() < deadline) {
      queue.drain();
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
  };
  // Called first on purpose: in plain call order the result would be slow, fast.
  bridge.invoke("slow", {}, [&](const CommandResult&) { order.push_back("slow"); });
  bridge.invoke("fast", {}, [&](const CommandResult&) { order.push_back("fast"); });
  // The single worker is free again while the slow job still runs on the blocking pool.
  pumpUntil(1);
  // Set only after the first wait, so "slow" cannot finish before "fast" has had up to two seconds
  // to arrive.
  release = true;
  pumpUntil(2);
  EXPECT_EQ(order, (std::vector<std::string>{"fast", "slow"}));
  queue.close();
}

// An exception in a body must reach the caller as a rejection and not escape from drain() on the
// main thread.
TEST(CommandBridge, AThrowingBodyRejectsWithItsText) {
  MainThreadQueue queue;
  ThreadPool blocking{1, "blocking"};
  ThreadPool workers{1, "workers"};
  CommandBridge bridge(queue, workers, blocking);
  // The lambda names its return type because a body that only throws would otherwise be deduced as
  // void and not fit CommandBody.
  bridge.add({"broken",
              {},
              RunsOn::UiThread,
              [](const nlohmann::json&, CommandContext&) -> CommandOutcome {
                throw std::runtime_error("boom");
              }});
  std::optional<CommandResult> result;
  bridge.invoke("broken", {}, [&](const CommandResult& r) { result = r; });
  // The first drain runs the body and posts the rejection; the second runs the callback that
  // receives it.
  queue.drain();
  queue.drain();
  ASSERT_TRUE(result.has_value());
  EXPECT_FALSE(result->ok);
  // The command's name, a colon and the exception's text, as guarded puts them together.
  EXPECT_EQ(result->error, "broken: boom");
}

}  // namespace
}  // namespace tw::host
