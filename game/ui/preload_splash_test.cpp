/*
 * Checks the splash timeline with a fake clock and a prewarmer that reports only on command. The
 * tests cover a prewarmer that hangs, one that finishes or fails early, no prewarmer at all, and a
 * splash destroyed while loading. Each moves time with at(), which runs the due timers, then looks
 * at the phase, the texts and the call counters. The clock has to stop at each phase change, since
 * a phase sets its timer only when the previous one ends.
 */
#include "game/ui/preload_splash.h"

#include <gtest/gtest.h>

#include "common/clock.h"
#include "common/timer_queue.h"
#include "game/render/prewarmer.h"
#include "tests/test_log.h"

namespace tw::game {
namespace {

using Phase = PreloadSplash::Phase;

// A prewarmer driven by the test: it reports only what the test tells it to.
class ScriptedPrewarmer final : public Prewarmer {
 public:
  // Only keeps the callbacks; nothing is reported until progress() or finish() calls them, so both
  // need run() first.
  void prewarmAllAngles(Progress progress, Done done) override {
    progress_ = std::move(progress);
    done_ = std::move(done);
  }
  void stopPrewarming() override { ++stops; }
  void progress(int percent, std::string_view status = {}) { progress_(percent, status); }
  void finish(std::optional<std::string> error = std::nullopt) { done_(error); }

  int stops = 0;

 private:
  Progress progress_;
  Done done_;
};

class PreloadSplashTest : public testing::Test {
 protected:
  // Moves the clock to t and fires the timers due by then.
  void at(double t) {
    // The clock moves first, so callbacks fired by runDue() read t as the current time.
    clock.set(t);
    timers.runDue();
  }

  // Declared before timers, which is constructed from it.
  FakeClock clock{0};
  TimerQueue timers{clock};
  ScriptedPrewarmer prewarmer;
  int removedCalls = 0;
};

// Expected times: ready at 3000, fading from 3000 + 350 = 3350, removed at 3350 + 600 = 3950. The
// test looks 1 ms before and exactly at each of them.
TEST_F(PreloadSplashTest, HangingPrewarmerLosesTheRaceAfterThreeSeconds) {
  PreloadSplash splash(clock, timers, &prewarmer);
  splash.run([&] { ++removedCalls; });
  // "SSD" in the status is what selects the local-storage details text.
  prewarmer.progress(40, "Lendo fatias do cache SSD");
  EXPECT_EQ(splash.percentText(), "40%");
  EXPECT_DOUBLE_EQ(splash.barFraction(), 0.4);
  EXPECT_EQ(splash.statusText(), "Lendo fatias do cache SSD");
  EXPECT_EQ(splash.detailsText(), "Carregando do armazenamento local (SSD)...");
  prewarmer.progress(55);  // no status text: the texts stay
  EXPECT_EQ(splash.percentText(), "55%");
  EXPECT_EQ(splash.statusText(), "Lendo fatias do cache SSD");
  prewarmer.progress(60, "Gerando veículos");
  EXPECT_EQ(splash.detailsText(), "Renderizando fatias voxel em 360°...");

  at(2999);
  EXPECT_EQ(splash.phase(), Phase::Loading);
  at(3000);
  EXPECT_EQ(splash.phase(), Phase::Ready);
  EXPECT_EQ(splash.percentText(), "100%");
  EXPECT_DOUBLE_EQ(splash.barFraction(), 1.0);
  EXPECT_EQ(splash.statusText(), "Tudo Pronto!");
  EXPECT_EQ(splash.detailsText(), "Modelos carregados com sucesso.");
  prewarmer.progress(70, "Gerando árvores");  // still running: must not undo "100%"
  EXPECT_EQ(splash.percentText(), "100%");
  EXPECT_EQ(splash.statusText(), "Tudo Pronto!");

  at(3349);
  // The race is long lost, but the prewarmer may go on until the hold ends.
  EXPECT_EQ(prewarmer.stops, 0);
  at(3350);
  EXPECT_EQ(splash.phase(), Phase::FadingOut);
  EXPECT_EQ(prewarmer.stops, 1);
  at(3650);
  // 300 of the 600 ms have passed, so half the opacity is left.
  EXPECT_DOUBLE_EQ(splash.opacity(), 0.5);
  at(3949);
  EXPECT_EQ(removedCalls, 0);
  at(3950);
  EXPECT_EQ(splash.phase(), Phase::Removed);
  EXPECT_EQ(removedCalls, 1);
  EXPECT_EQ(timers.size(), 0u);
}

TEST_F(PreloadSplashTest, EndsWhenThePrewarmerFinishesFirst) {
  struct Case {
    std::optional<std::string> error;
    size_t warnings;
  };
  // The fixture's clock, timers and prewarmer serve both rounds, so the clock and the counter are
  // reset by hand and the splash is new each time.
  for (const Case& c : {Case{std::nullopt, 0}, Case{"disco cheio", 1}}) {
    test::LogCapture log;
    clock.set(0);
    removedCalls = 0;
    PreloadSplash splash(clock, timers, &prewarmer);
    splash.run([&] { ++removedCalls; });
    at(1200);
    prewarmer.finish(c.error);
    EXPECT_EQ(splash.phase(), Phase::Ready);
    EXPECT_EQ(splash.statusText(), "Tudo Pronto!");
    at(1550);
    EXPECT_EQ(splash.phase(), Phase::FadingOut);
    // 1200 + 350 + 600: the phases count from the early finish, not from the 3 s limit.
    at(2150);
    EXPECT_EQ(removedCalls, 1);
    at(5000);  // the race timer was cancelled: nothing runs twice
    EXPECT_EQ(removedCalls, 1);
    // The error makes no difference to the phases or the texts, only to the log.
    ASSERT_EQ(log.lines().size(), c.warnings);
    if (c.error) {
      EXPECT_EQ(log.lines()[0].level, log::Level::Warn);
      EXPECT_EQ(log.lines()[0].text, "[GameApp] Erro no pré-carregamento dos modelos: disco cheio");
    }
  }
}

TEST_F(PreloadSplashTest, WithoutAPrewarmerTheRaceEndsAtOnce) {
  PreloadSplash splash(clock, timers, nullptr);
  splash.run([&] { ++removedCalls; });
  EXPECT_EQ(splash.phase(), Phase::Ready);
  EXPECT_EQ(splash.percentText(), "100%");
  // The fade timer is set only when the hold ends at 350, so the clock must stop here before going
  // on to 950.
  at(350);
  at(950);
  EXPECT_EQ(removedCalls, 1);
}

TEST_F(PreloadSplashTest, DestroyedMidwayStopsPrewarmingAndLeavesNoTimers) {
  {
    PreloadSplash splash(clock, timers, &prewarmer);
    splash.run([&] { ++removedCalls; });
    at(100);
  }
  EXPECT_EQ(prewarmer.stops, 1);
  EXPECT_EQ(timers.size(), 0u);
  // Far beyond each deadline of the splash: a timer left behind would call into a destroyed
  // object.
  at(10000);
  EXPECT_EQ(removedCalls, 0);
}

}  // namespace
}  // namespace tw::game
