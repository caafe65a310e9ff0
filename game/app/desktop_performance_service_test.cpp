/*
 * Checks the service against a scripted host bridge and a fake window, covering the status line,
 * the choice between host and window, the warnings and the arguments sent. The fake bridge holds
 * its answers until runPending(), so each test scripts the answers, makes the calls, then drains
 * the queue before looking at the result. Bridge and window are declared before the service, so
 * they outlive it.
 */
#include "game/app/desktop_performance_service.h"

#include <gtest/gtest.h>

#include "tests/fake_host_bridge.h"
#include "tests/test_log.h"

namespace tw::game {
namespace {

using Route = DesktopPerformanceService::Route;
using Outcome = DesktopPerformanceService::Outcome;

// Stands in for the platform window. It starts windowed and can be told to refuse changes.
class FakeWindow final : public WindowFullscreen {
 public:
  bool isFullscreen() const override { return fullscreen; }
  bool setFullscreen(bool enabled) override {
    // Counted before the refusal, so changes is the number of attempts, not of successful
    // switches. That is why "nothing works" expects 1.
    ++changes;
    if (refuse) return false;
    fullscreen = enabled;
    return true;
  }
  bool fullscreen = false;
  bool refuse = false;
  int changes = 0;
};

TEST(DesktopPerformanceService, InitReadsTheHostStatus) {
  struct Case {
    const char* name;
    host::CommandResult result;
    bool fullscreen;
    log::Level level;
    std::string line;
  };
  // The cases vary the three granted settings and the full-screen flag separately, so a mix-up
  // between two fields would show in the expected text.
  const Case cases[] = {
      {"full screen",
       host::CommandResult::resolve(R"({"high_priority_enabled":true,"high_precision_timer":true,)"
                                    R"("execution_state_active":true,"is_fullscreen":true})"),
       true, log::Level::Info,
       "[DesktopPerf] Modo Alto Desempenho Ativo (Timer: 1ms, Prioridade: Alta, KeepAwake: Ativo, "
       "Fullscreen: true)"},
      {"windowed",
       host::CommandResult::resolve(R"({"high_priority_enabled":true,"high_precision_timer":true,)"
                                    R"("execution_state_active":true,"is_fullscreen":false})"),
       false, log::Level::Info,
       "[DesktopPerf] Modo Alto Desempenho Ativo (Timer: 1ms, Prioridade: Alta, KeepAwake: Ativo, "
       "Fullscreen: false)"},
      // The host says what the system granted; the line does not claim more.
      {"priority refused",
       host::CommandResult::resolve(R"({"high_priority_enabled":false,"high_precision_timer":true,)"
                                    R"("execution_state_active":true,"is_fullscreen":false})"),
       false, log::Level::Info,
       "[DesktopPerf] Modo Alto Desempenho Parcial (Timer: 1ms, Prioridade: Normal, KeepAwake: "
       "Ativo, Fullscreen: false)"},
      {"timer and awake refused",
       host::CommandResult::resolve(R"({"high_priority_enabled":true,"high_precision_timer":false,)"
                                    R"("execution_state_active":false,"is_fullscreen":true})"),
       true, log::Level::Info,
       "[DesktopPerf] Modo Alto Desempenho Parcial (Timer: padrão, Prioridade: Alta, KeepAwake: "
       "Inativo, Fullscreen: true)"},
      {"an older host without the three",
       host::CommandResult::resolve(R"({"is_fullscreen":false})"), false, log::Level::Info,
       "[DesktopPerf] Modo Alto Desempenho Parcial (Timer: padrão, Prioridade: Normal, KeepAwake: "
       "Inativo, Fullscreen: false)"},
      {"rejected", host::CommandResult::reject("sem janela"), false, log::Level::Warn,
       "[DesktopPerf] Falha ao obter status de performance: sem janela"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    test::LogCapture log;
    test::FakeHostBridge bridge;
    // Must come before the service is built, because the constructor already sends the query.
    bridge.script("get_performance_status", c.result);
    DesktopPerformanceService service(&bridge, nullptr);
    EXPECT_EQ(bridge.callNames(), std::vector<std::string>{"get_performance_status"});
    EXPECT_TRUE(log.lines().empty());  // the answer comes later, never inline
    bridge.runPending();
    EXPECT_EQ(service.isFullscreen(), c.fullscreen);
    // One line per answer: either the status summary or the warning, not both.
    ASSERT_EQ(log.lines().size(), 1u);
    EXPECT_EQ(log.lines()[0].level, c.level);
    EXPECT_EQ(log.lines()[0].text, c.line);
  }
}

TEST(DesktopPerformanceService, ToggleGoesThroughTheHostThenFallsBackToTheWindow) {
  struct Case {
    const char* name;
    // Also decides whether the service gets a bridge at all, so one table covers both the direct
    // and the asynchronous path.
    std::optional<host::CommandResult> hostAnswer;  // nullopt: no bridge
    bool windowRefuses;
    Outcome expected;
    int windowChanges;
  };
  // Both host successes expect 0 window changes, which shows that the window is left alone when
  // the host does the work. In the fallback cases the window starts windowed, so a toggle gives
  // true after one change.
  const Case cases[] = {
      {"host switches on", host::CommandResult::resolve("true"), false, {true, Route::Host}, 0},
      {"host switches off", host::CommandResult::resolve("false"), false, {false, Route::Host}, 0},
      {"host fails", host::CommandResult::reject("erro"), false, {true, Route::Window}, 1},
      {"host answers nonsense",
       host::CommandResult::resolve("{}"),
       false,
       {true, Route::Window},
       1},
      {"no host", std::nullopt, false, {true, Route::Window}, 1},
      {"nothing works", host::CommandResult::reject("erro"), true, {false, Route::Failed}, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    test::LogCapture log;
    test::FakeHostBridge bridge;
    bridge.resolveWith("get_performance_status", {{"is_fullscreen", false}});
    if (c.hostAnswer) bridge.script("toggle_game_fullscreen", *c.hostAnswer);
    FakeWindow window;
    window.refuse = c.windowRefuses;
    DesktopPerformanceService service(c.hostAnswer ? &bridge : nullptr, &window);
    // Delivers the answer to the constructor's status query first, so that it cannot arrive after
    // the toggle and overwrite the state being tested. Without a bridge there is nothing to
    // deliver.
    bridge.runPending();

    // Empty until done runs, so the assertion below also proves that the callback was called.
    std::optional<Outcome> got;
    service.toggleFullscreen([&](const Outcome& o) { got = o; });
    bridge.runPending();
    ASSERT_TRUE(got);
    EXPECT_EQ(got->isFullscreen, c.expected.isFullscreen);
    EXPECT_EQ(got->route, c.expected.route);
    EXPECT_EQ(service.isFullscreen(), c.expected.isFullscreen);
    EXPECT_EQ(window.changes, c.windowChanges);
  }
}

TEST(DesktopPerformanceService, HostFailureIsLoggedAsWarning) {
  test::LogCapture log;
  test::FakeHostBridge bridge;
  bridge.rejectWith("get_performance_status", "x");
  bridge.rejectWith("toggle_game_fullscreen", "Janela principal não encontrada");
  bridge.rejectWith("set_game_fullscreen", "recusado");
  FakeWindow window;
  DesktopPerformanceService service(&bridge, &window);
  // Both commands are queued before any answer arrives. When drained, the failed toggle puts the
  // window in full screen, then the failed set, asking for false, takes it out again, which is why
  // the window ends up windowed.
  service.toggleFullscreen();
  service.setFullscreen(false);
  bridge.runPending();
  const auto texts = log.texts();
  // The first text is the warning from the constructor's status query; the toggle and the set
  // follow in call order.
  ASSERT_EQ(texts.size(), 3u);
  EXPECT_EQ(texts[1],
            "[DesktopPerf] Falha ao alternar tela cheia nativa: Janela principal não encontrada");
  EXPECT_EQ(texts[2], "[DesktopPerf] Falha ao definir tela cheia nativa: recusado");
  EXPECT_FALSE(window.fullscreen);
}

TEST(DesktopPerformanceService, SetFullscreenSendsTheRequestedState) {
  test::FakeHostBridge bridge;
  bridge.resolveWith("get_performance_status", {{"is_fullscreen", false}});
  bridge.resolveWith("set_game_fullscreen", true);
  // With no window to fall back on, only the host can bring about the state expected below.
  DesktopPerformanceService service(&bridge, nullptr);
  std::optional<Outcome> got;
  service.setFullscreen(true, [&](const Outcome& o) { got = o; });
  bridge.runPending();
  // Call 0 is the constructor's status query, so the command under test is call 1.
  ASSERT_EQ(bridge.calls().size(), 2u);
  EXPECT_EQ(bridge.calls()[1].args, nlohmann::json({{"fullscreen", true}}));
  ASSERT_TRUE(got);
  EXPECT_EQ(got->route, Route::Host);
  EXPECT_TRUE(service.isFullscreen());
}

}  // namespace
}  // namespace tw::game
