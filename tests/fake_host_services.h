// The host command table wired to test doubles: a fake main window, a recording AppControl and
// the absent Steam (unless the test brings its own client), Discord, media and update services,
// with a real bridge, queue and pools.
// call() invokes a command and drives the main-thread queue until its completion arrives; a
// completion that never comes is a test failure, not a crash.
#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "common/clock.h"
#include "common/task_queue.h"
#include "common/thread_pool.h"
#include "host/app_control.h"
#include "host/command_bridge.h"
#include "host/discord_state.h"
#include "host/host_commands.h"
#include "host/host_window.h"
#include "host/media_controller.h"
#include "host/performance.h"
#include "host/steam_state.h"
#include "host/updater.h"
#include "tests/fake_host_window.h"

namespace tw::test {

class FakeAppControl final : public host::AppControl {
 public:
  void exit(int code) override { exits.push_back(code); }
  void restart() override { ++restarts; }
  std::vector<int> exits;
  int restarts = 0;
};

class HostCommandsHarness {
 public:
  explicit HostCommandsHarness(
      std::unique_ptr<host::SteamClient> steamClient = std::make_unique<host::AbsentSteamClient>())
      : steam(host::kDefaultSteamAppId, std::move(steamClient)) {
    windows.add(std::string(host::kMainWindowLabel), mainWindow);
    host::registerHostCommands(bridge, {windows, app, steam, discord, media, updater, performance});
  }
  // Drops queued work first so no worker stays blocked on the main thread, then joins the pools.
  ~HostCommandsHarness() { queue.close(); }

  void removeMainWindow() { windows.remove(host::kMainWindowLabel); }

  // Runs the main-thread queue until `done` holds or two seconds have passed; false on time-out.
  template <class Pred>
  [[nodiscard]] bool pumpUntil(Pred done) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(2);
    while (!done()) {
      if (std::chrono::steady_clock::now() > deadline) return false;
      queue.drain();
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
  }

  // Invokes a command and waits for its completion. A completion that does not come within two
  // seconds fails the running test and reads as a rejection saying so: the test goes on with a
  // result it may use instead of reading one that never came.
  host::CommandResult call(std::string_view name,
                           const nlohmann::json& args = nlohmann::json::object()) {
    auto result = std::make_shared<std::optional<host::CommandResult>>();
    bridge.invoke(name, args, [result](const host::CommandResult& r) { *result = r; });
    if (!pumpUntil([&] { return result->has_value(); })) {
      ADD_FAILURE() << "no completion of " << name << " within 2 s";
      return host::CommandResult::reject(std::string(name) + ": no completion within 2 s");
    }
    return **result;
  }

  MainThreadQueue queue;
  ThreadPool blocking{2, "blocking"};
  ThreadPool workers{2, "workers"};
  FakeClock clock;
  FakeHostWindow nativeWindow;
  host::FullscreenAwareWindow mainWindow{nativeWindow};
  host::WindowRegistry windows;
  FakeAppControl app;
  host::SteamState steam;
  host::DiscordState discord{host::kDefaultDiscordAppId,
                             std::make_unique<host::AbsentDiscordClient>(), clock};
  host::AbsentMediaController media;
  host::AbsentUpdater updater;
  // What the set-up step was granted; a test may change it before calling.
  host::PerformanceGrants performance{true, true, true};
  host::CommandBridge bridge{queue, workers, blocking};
};

}  // namespace tw::test
