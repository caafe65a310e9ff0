/*
 * Runs a PositionSender on a fake clock, one 50 ms tick at a time, and checks which ticks produce
 * a packet and what it carries. The Fixture's hooks read its own state, ready and tuning members
 * when a tick asks for them, so a test edits those, runs some ticks and looks at the parsed
 * packets in `sent`. A resting player also sends packets, so tests that look for the effect of a
 * small edit first run five ticks to reach the quiet stretch.
 */
#include "game/net/client/position_sender.h"

#include <gtest/gtest.h>

#include <functional>
#include <nlohmann/json.hpp>
#include <vector>

#include "common/clock.h"

namespace tw::net {
namespace {

using Json = nlohmann::json;

// The sender is declared last because its hooks use the members above it. That also makes it the
// first to be destroyed, while the timer queue that its destructor clears the timer from still
// exists.
struct Fixture {
  Fixture() { sender.start(); }
  // Runs the timer for `ticks` periods of 50 ms.
  void run(int ticks) {
    // Advancing by one period per turn keeps a turn of the loop equal to one tick.
    for (int i = 0; i < ticks; ++i) {
      clock.advance(PositionSender::kIntervalMs);
      timers.runDue();
    }
  }
  // Runs ticks while `change` edits the state before each; returns the packets sent.
  size_t sentDuring(int ticks) {
    // The difference in size leaves out packets sent before this call.
    const size_t before = sent.size();
    run(ticks);
    return sent.size() - before;
  }

  FakeClock clock{0};
  TimerQueue timers{clock};
  PlayerUpdate state;
  bool ready = true;
  std::string tuning = R"({"spoiler":"gt"})";
  std::vector<Json> sent;
  PositionSender sender{timers,
                        {[this] { return std::optional(state); }, [this] { return ready; },
                         [this](std::string_view) { return tuning; },
                         [this](const std::string& text) { sent.push_back(Json::parse(text)); }}};
};

// At rest: the first packet and two more, then one every 30 ticks (1.5 s).
TEST(PositionSender, RestingPlayerSendsTwoPacketsThenEveryOneAndAHalfSeconds) {
  Fixture f;
  std::vector<int> ticks;
  for (int tick = 1; tick <= 100; ++tick) {
    const size_t before = f.sent.size();
    f.run(1);
    if (f.sent.size() > before) ticks.push_back(tick);
  }
  // Tick 1 has no earlier packet to compare with. Ticks 2 and 3 have idle counts 1 and 2, and
  // after that the count must be a multiple of 30. Tick 1 is not idle, so the count runs one
  // behind the tick: 30 is reached at tick 31.
  EXPECT_EQ(ticks, (std::vector<int>{1, 2, 3, 31, 61, 91}));
  EXPECT_EQ(f.sent[0]["type"], "update");
}

TEST(PositionSender, ThresholdsOnBothSidesOfTheBoundary) {
  struct Case {
    const char* what;
    std::function<void(PlayerUpdate&)> edit;
    bool sends;
    // The two plain speed cases start from 10 so that the player counts as moving before and after
    // the edit. From 0, adding 0.5 would be sent for starting to move, whatever the speed
    // threshold says.
    double baseSpeed = 0;  // at rest unless said otherwise
  };
  // An edit that lands exactly on a limit must not send, and the next step the rounding can
  // express must. The rotor angle is not compared at all, so even 90 degrees stays silent.
  const Case cases[] = {
      {"turn 0.9 degrees", [](PlayerUpdate& s) { s.angle += 0.9; }, false},
      {"turn 1.1 degrees", [](PlayerUpdate& s) { s.angle += 1.1; }, true},
      {"move 0.3 px", [](PlayerUpdate& s) { s.x += 0.3; }, false},
      {"move 0.4 px", [](PlayerUpdate& s) { s.y += 0.4; }, true},
      {"move 0.3 px diagonally (0.42 px)", [](PlayerUpdate& s) { s.x += 0.3, s.y += 0.3; }, true},
      {"rise 0.2", [](PlayerUpdate& s) { s.elevation += 0.2; }, false},
      {"rise 0.3", [](PlayerUpdate& s) { s.elevation += 0.3; }, true},
      {"speed +0.5", [](PlayerUpdate& s) { s.speed += 0.5; }, false, 10},
      {"speed +0.6", [](PlayerUpdate& s) { s.speed += 0.6; }, true, 10},
      {"rounding away a start (0.04)", [](PlayerUpdate& s) { s.speed = 0.04; }, false},
      {"starting to move (0.06 rounds to 0.1)", [](PlayerUpdate& s) { s.speed = 0.06; }, true},
      {"mode", [](PlayerUpdate& s) { s.mode = "passenger"; }, true},
      {"vehicle", [](PlayerUpdate& s) { s.vehicleId = "7"; }, true},
      {"sprint", [](PlayerUpdate& s) { s.isSprinting = true; }, true},
      {"swim", [](PlayerUpdate& s) { s.isSwimming = true; }, true},
      {"sit", [](PlayerUpdate& s) { s.isSitting = true; }, true},
      {"sunbathe", [](PlayerUpdate& s) { s.isSunbathing = true; }, true},
      {"drift", [](PlayerUpdate& s) { s.isDrifting = true; }, true},
      {"drift intensity +0.15", [](PlayerUpdate& s) { s.driftIntensity += 0.15; }, false},
      {"drift intensity +0.16", [](PlayerUpdate& s) { s.driftIntensity += 0.16; }, true},
      {"turret 1.0", [](PlayerUpdate& s) { s.turretAngle += 1.0; }, false},
      {"turret 1.1", [](PlayerUpdate& s) { s.turretAngle += 1.1; }, true},
      {"rotor rpm 2.0", [](PlayerUpdate& s) { s.rotorRpm += 2.0; }, false},
      {"rotor rpm 2.1", [](PlayerUpdate& s) { s.rotorRpm += 2.1; }, true},
      {"vx 0.8", [](PlayerUpdate& s) { s.vx += 0.8; }, false},
      {"vx 0.9", [](PlayerUpdate& s) { s.vx += 0.9; }, true},
      {"vz 0.9", [](PlayerUpdate& s) { s.vz -= 0.9; }, true},
      {"av 2.0", [](PlayerUpdate& s) { s.av += 2.0; }, false},
      {"av 2.1", [](PlayerUpdate& s) { s.av += 2.1; }, true},
      {"fuel 1.0", [](PlayerUpdate& s) { s.fuel -= 1.0; }, false},
      {"fuel 1.1", [](PlayerUpdate& s) { s.fuel -= 1.1; }, true},
      {"a rotor angle alone", [](PlayerUpdate& s) { s.rotorAngle += 90; }, false},
  };
  for (const Case& c : cases) {
    Fixture f;
    f.state.x = 100, f.state.y = 50, f.state.angle = 10, f.state.speed = c.baseSpeed;
    f.state.fuel = 80, f.state.turretAngle = 10, f.state.rotorRpm = 50;
    f.run(5);  // the first packet and the two resting ones, then quiet
    ASSERT_EQ(f.sent.size(), 3u) << c.what;
    c.edit(f.state);
    // This is the sixth tick. Without a change its idle count would be 5, so neither a resting
    // packet nor the one every 30 ticks can pass for the effect of the edit.
    EXPECT_EQ(f.sentDuring(1), c.sends ? 1u : 0u) << c.what;
  }
}

// Changes are measured from the last packet sent, so creeping by less than a threshold per tick
// still goes out once the sum crosses it.
TEST(PositionSender, SlowDriftIsMeasuredFromTheLastPacket) {
  Fixture f;
  f.run(5);
  // A step of 0.6 is under the limit of 1.0, and the second makes 1.2 against the last packet.
  // Measured from tick to tick it would stay at 0.6 and never go out.
  f.state.angle += 0.6;
  EXPECT_EQ(f.sentDuring(1), 0u);
  f.state.angle += 0.6;
  EXPECT_EQ(f.sentDuring(1), 1u);
  EXPECT_DOUBLE_EQ(f.sent.back()["angle"].get<double>(), 1.2);
}

TEST(PositionSender, QuantisesAsTheWireCarriesIt) {
  Fixture f;
  // For x, 102.6 rounds to 103 and goes out as 10.3. For y, -32.5 rounds up to -32, which gives
  // -3.2 and not -3.3.
  f.state.x = 10.26, f.state.y = -3.25, f.state.angle = 359.96, f.state.vx = 12.349;
  f.state.driftIntensity = 0.456, f.state.walkTimer = 1.2345, f.state.rotorRpm = 99.95;
  f.run(1);
  const Json& m = f.sent.at(0);
  EXPECT_DOUBLE_EQ(m["x"].get<double>(), 10.3);
  EXPECT_DOUBLE_EQ(m["y"].get<double>(), -3.2);  // halves round up, as Math.round does
  // Rounding does not wrap the angle, so 359.96 goes out as 360 and not as 0.
  EXPECT_DOUBLE_EQ(m["angle"].get<double>(), 360.0);
  EXPECT_DOUBLE_EQ(m["vx"].get<double>(), 12.3);
  EXPECT_DOUBLE_EQ(m["driftIntensity"].get<double>(), 0.46);
  EXPECT_DOUBLE_EQ(m["walkTimer"].get<double>(), 1.23);
  EXPECT_DOUBLE_EQ(m["rotorRpm"].get<double>(), 100.0);
}

TEST(PositionSender, WaitsUntilReadyAndRestartsClean) {
  Fixture f;
  f.ready = false;
  // Ticks that are not ready return before anything is counted. The first ready tick therefore
  // still sends the first packet, and five of them give the usual three.
  EXPECT_EQ(f.sentDuring(40), 0u);
  f.ready = true;
  EXPECT_EQ(f.sentDuring(5), 3u);
  f.sender.stop();
  EXPECT_EQ(f.sentDuring(40), 0u);
  f.sender.start();
  EXPECT_EQ(f.sentDuring(1), 1u);  // nothing was sent since the restart: the first packet goes
}

TEST(PositionSender, DriversSendTheirTuningWhenItChangesOrEveryTwoSeconds) {
  Fixture f;
  f.state.mode = "vehicle";
  f.state.vehicleRole = "driver";
  f.state.vehicleType = "tuning-sedan";
  f.state.speed = 30;
  std::vector<bool> carried;
  for (int i = 0; i < 45; ++i) {
    f.state.x += 2;  // moving: a packet every tick
    f.run(1);
    carried.push_back(f.sent.back().contains("tuning"));
  }
  ASSERT_EQ(f.sent.size(), 45u);
  // No key is stored before the first packet, so it carries the tuning and sets the tick count to
  // 0. The count reaches 40 at index 40, where the tuning is due again although it is the same.
  EXPECT_EQ(f.sent[0]["tuning"], Json::parse(f.tuning));
  for (int i = 1; i < 40; ++i) EXPECT_FALSE(carried[i]) << i;
  EXPECT_TRUE(carried[40]);  // 40 ticks after the last one
  EXPECT_FALSE(carried[41]);
  // The tuning is not among the things changed() compares, so the position moves too and the
  // packet does not depend on the idle count.
  f.tuning = R"({"spoiler":"none"})";
  f.state.x += 2;
  f.run(1);
  EXPECT_EQ(f.sent.back()["tuning"], Json::parse(f.tuning));
  // On foot the field is null, and the key is forgotten: back at the wheel it goes out at once.
  f.state.mode = "character";
  // The change of mode is enough to send on this tick, and again on the way back below.
  f.run(1);
  EXPECT_TRUE(f.sent.back()["tuning"].is_null());
  f.state.mode = "vehicle";
  f.run(1);
  EXPECT_EQ(f.sent.back()["tuning"], Json::parse(f.tuning));
}

}  // namespace
}  // namespace tw::net
