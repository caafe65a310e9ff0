// The event loop's pieces that need no window: frame cadence and scene switching.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/clock.h"
#include "common/timer_queue.h"
#include "host/frame_pacer.h"
#include "host/scene_slot.h"

namespace tw::host {
namespace {

TEST(FramePacer, OneFramePerIntervalAndNoBurstAfterAStall) {
  FramePacer pacer(50);  // 20 ms frames
  struct Step {
    double now;
    bool due;
    double next;
  };
  for (const Step& s : {Step{0, true, 20}, Step{5, false, 20}, Step{20, true, 40},
                        Step{45, true, 60}, Step{59, false, 60},
                        // A one-second stall: one frame, then the cadence restarts from now.
                        Step{1060, true, 1080}, Step{1061, false, 1080}, Step{1080, true, 1100}}) {
    EXPECT_EQ(pacer.frameDue(s.now), s.due) << s.now;
    EXPECT_DOUBLE_EQ(pacer.nextFrameMs(), s.next) << s.now;
  }
}

TEST(FramePacer, UnknownRefreshRateCountsAs60Hz) {
  EXPECT_DOUBLE_EQ(FramePacer(0).intervalMs(), 1000.0 / 60);
  EXPECT_DOUBLE_EQ(FramePacer(144).intervalMs(), 1000.0 / 144);
}

TEST(FramePacer, WaitsUntilTheEarlierOfFrameAndTimerRoundedUp) {
  EXPECT_EQ(waitTimeoutMs(0, 16.7, std::nullopt), 17);
  EXPECT_EQ(waitTimeoutMs(0, 16.7, 5.2), 6);
  EXPECT_EQ(waitTimeoutMs(10, 16.7, 3), 0);
  EXPECT_EQ(waitTimeoutMs(20, 16.7, std::nullopt), 0);
}

class RecordingScene final : public Scene {
 public:
  RecordingScene(std::string name, std::vector<std::string>& log)
      : name_(std::move(name)), log_(log) {
    log_.push_back("build " + name_);
  }
  ~RecordingScene() override { log_.push_back("drop " + name_); }
  void onEvent(const SDL_Event&) override {}
  void onDisplayFrame(double) override {}

 private:
  std::string name_;
  std::vector<std::string>& log_;
};

TEST(SceneSlot, SwitchesBetweenFramesDroppingTheOldSceneAndItsTimers) {
  FakeClock clock;
  TimerQueue timers(clock);
  std::vector<std::string> log;
  SceneSlot slot;
  slot.request([&] { return std::make_unique<RecordingScene>("launcher", log); });
  ASSERT_TRUE(slot.applyPending(timers));
  Scene* launcher = slot.current();

  int launcherTimer = 0;
  int gameTimer = 0;
  timers.setTimeout([&] { ++launcherTimer; }, 100);
  slot.request([&]() -> std::unique_ptr<Scene> {
    timers.setTimeout([&] { ++gameTimer; }, 100);
    return std::make_unique<RecordingScene>("game", log);
  });
  EXPECT_EQ(slot.current(), launcher);  // not before the loop applies it
  ASSERT_TRUE(slot.applyPending(timers));
  EXPECT_FALSE(slot.applyPending(timers));

  clock.advance(100);
  timers.runDue();
  EXPECT_EQ(launcherTimer, 0);
  EXPECT_EQ(gameTimer, 1);
  EXPECT_EQ(log, (std::vector<std::string>{"build launcher", "drop launcher", "build game"}));
}

}  // namespace
}  // namespace tw::host
