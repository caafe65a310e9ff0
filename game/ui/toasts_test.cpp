/*
 * Checks the lifetime of toasts and what they carry, on a fake clock. ToastList has no timers:
 * ageing happens when current() is called, so the tests only set the clock and read the list.
 */
#include "game/ui/toasts.h"

#include <gtest/gtest.h>

#include "common/clock.h"

namespace tw::game {
namespace {

// Calls current(), which also drops expired toasts from the list.
std::vector<std::string> messages(ToastList& list) {
  std::vector<std::string> out;
  for (const auto& t : list.current()) out.push_back(t.message);
  return out;
}

TEST(Toasts, ShowFourSecondsThenFadeForFourHundredMs) {
  FakeClock clock(0);
  ToastList toasts(clock);
  toasts.show("A", ToastType::Success);
  clock.set(1000);
  toasts.show("B");
  toasts.show("B");  // no de-duplication

  struct Step {
    double t;
    std::vector<std::string> live;
    bool firstFading;
    double firstOpacity;
  };
  // A was shown at 0 and both Bs at 1000. At 4200 A is 200 ms into its 400 ms fade, so 0.5; at
  // 4400 it is gone and B leads the list. At 5300 B is 4300 ms old: 1 - 300/400 = 0.25.
  const Step steps[] = {
      {3999, {"A", "B", "B"}, false, 1.0}, {4000, {"A", "B", "B"}, true, 1.0},
      {4200, {"A", "B", "B"}, true, 0.5},  {4400, {"B", "B"}, false, 1.0},
      {5300, {"B", "B"}, true, 0.25},      {5400, {}, false, 0},
  };
  for (const Step& s : steps) {
    SCOPED_TRACE(s.t);
    clock.set(s.t);
    const auto live = toasts.current();
    EXPECT_EQ(messages(toasts), s.live);
    // With no toast left there is no first one to compare.
    if (live.empty()) continue;
    EXPECT_EQ(live[0].fadingOut, s.firstFading);
    EXPECT_DOUBLE_EQ(live[0].opacity, s.firstOpacity);
  }
}

TEST(Toasts, KeepArrivalOrderTypeAndExactTextWithoutLimit) {
  FakeClock clock(0);
  ToastList toasts(clock);
  // All shown at the same clock time, so the order can come only from the order of the calls.
  for (int i = 0; i < 100; ++i) toasts.show(std::to_string(i), ToastType::Warning);
  toasts.show("<b>%s %n</b> 💾", ToastType::Error);
  toasts.show("padrão");
  const auto live = toasts.current();
  ASSERT_EQ(live.size(), 102u);
  EXPECT_EQ(live[0].message, "0");
  EXPECT_EQ(live[99].message, "99");
  EXPECT_EQ(live[99].type, ToastType::Warning);
  EXPECT_EQ(live[100].message, "<b>%s %n</b> 💾");  // shown as plain text, never interpreted
  EXPECT_EQ(live[100].type, ToastType::Error);
  EXPECT_EQ(live[101].type, ToastType::Info);
  EXPECT_LT(live[0].id, live[1].id);
}

}  // namespace
}  // namespace tw::game
