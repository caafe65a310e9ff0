/*
 * Checks firing order, interval rescheduling and changes made from inside callbacks, using a fake
 * clock that moves only when told to, so every due time is exact.
 */
#include "common/timer_queue.h"

#include <gtest/gtest.h>

#include <vector>

namespace tw {
namespace {

TEST(TimerQueue, TimeoutsFireInDueOrderOnce) {
  FakeClock clock(1000);
  TimerQueue timers(clock);
  std::vector<int> fired;
  timers.setTimeout([&] { fired.push_back(2); }, 400);
  timers.setTimeout([&] { fired.push_back(1); }, 100);
  timers.setTimeout([&] { fired.push_back(3); }, 400);  // same due time: creation order
  EXPECT_EQ(timers.nextDueMs(), 1100);
  clock.advance(99);
  // The clock stands at 1099, one short of the first due time.
  EXPECT_EQ(timers.runDue(), 0u);
  clock.advance(301);
  // At 1400 all three are due, the last two exactly on time.
  EXPECT_EQ(timers.runDue(), 3u);
  EXPECT_EQ(fired, (std::vector<int>{1, 2, 3}));
  clock.advance(1000);
  EXPECT_EQ(timers.runDue(), 0u);
  EXPECT_EQ(timers.size(), 0u);
}

TEST(TimerQueue, IntervalsKeepCadenceAndNeverBurstAfterAStall) {
  FakeClock clock(0);
  TimerQueue timers(clock);
  int ticks = 0;
  timers.setInterval([&] { ++ticks; }, 50);
  for (int i = 0; i < 10; ++i) {
    clock.advance(50);
    timers.runDue();
  }
  EXPECT_EQ(ticks, 10);
  clock.advance(1000);  // a stall: one tick, not twenty
  timers.runDue();
  EXPECT_EQ(ticks, 11);
  // The tick due at 550 runs at 1500; its next slot, 600, has already passed, so it moves to 1500
  // + 50 = 1550.
  EXPECT_EQ(timers.nextDueMs(), clock.nowMs() + 50);
}

TEST(TimerQueue, CallbacksMayClearAndAddTimers) {
  FakeClock clock(0);
  TimerQueue timers(clock);
  int a = 0, b = 0, c = 0;
  TimerQueue::TimerId self = 0, victim = 0;
  self = timers.setInterval(
      [&] {
        ++a;
        timers.clear(self);
        timers.clear(victim);
        timers.setTimeout([&] { ++c; }, 0);  // runs on the next pass, not this one
      },
      10);
  // Due at 10 like the interval but created later, so the interval's callback runs first and
  // cancels it.
  victim = timers.setTimeout([&] { ++b; }, 10);
  clock.advance(10);
  timers.runDue();
  EXPECT_EQ(a, 1);
  EXPECT_EQ(b, 0);
  EXPECT_EQ(c, 0);
  timers.runDue();
  EXPECT_EQ(c, 1);
  clock.advance(100);
  timers.runDue();
  EXPECT_EQ(a, 1);
  timers.clear(12345);  // unknown ids are ignored
}

}  // namespace
}  // namespace tw
