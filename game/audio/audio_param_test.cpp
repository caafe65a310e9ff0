/*
 * Checks automation by sending commands to a parameter and comparing the values it computes with
 * closed-form results. The shape cases advance a probe one frame at a time, so a command can land
 * at any audio time, and then compare a single reading. The glide cases run two identically
 * scheduled parameters block by block and compare sparse reading with full reading. Time in both
 * is a frame count divided by the sample rate.
 */
#include "game/audio/audio_param.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <functional>

namespace tw::audio {
namespace {

// Steps a parameter frame by frame so commands can be applied at any audio time.
struct ParamProbe {
  AudioParam param{0.0};
  // The next frame to compute, which makes now() the moment a newly sent command sees as current.
  int64_t frame = 0;

  double now() const { return static_cast<double>(frame) / kSampleRate; }
  void send(Op op, double value, double time, double timeConstant = 0.0) {
    param.schedule({.op = op, .time = time, .value = value, .timeConstant = timeConstant}, now());
  }
  // Computes frames up to and including the one nearest to `seconds` and returns the last value.
  // Time can't go back: for a moment already passed the loop doesn't run and the result is 0.
  double valueAt(double seconds) {
    const auto target = static_cast<int64_t>(std::llround(seconds * kSampleRate));
    float value = 0.0f;
    // With blocks of one frame, values[0] is the wanted value whether or not compute reports a
    // constant block.
    for (; frame <= target; ++frame) param.compute(frame, 1, &value);
    return value;
  }
};

struct RampCase {
  const char* name;
  std::function<void(ParamProbe&)> schedule;
  double at;
  double expected;
};

class RampShape : public ::testing::TestWithParam<RampCase> {};

TEST_P(RampShape, ValueAtTime) {
  ParamProbe probe;
  GetParam().schedule(probe);
  EXPECT_NEAR(probe.valueAt(GetParam().at), GetParam().expected, 1e-4);
}

INSTANTIATE_TEST_SUITE_P(
    Automation, RampShape,
    ::testing::Values(
        RampCase{"LinearMidpoint",
                 [](ParamProbe& p) {
                   // Halfway from 0.2 to 1.0 is 0.2 + 0.5 * 0.8 = 0.6.
                   p.send(Op::SetValueAtTime, 0.2, 0.0);
                   p.send(Op::LinearRampToValueAtTime, 1.0, 1.0);
                 },
                 0.5, 0.6},
        RampCase{"ExponentialMidpoint",
                 [](ParamProbe& p) {
                   // An exponential ramp multiplies evenly over time: 0.01 * (1.0 / 0.01)^0.5 =
                   // 0.1.
                   p.send(Op::SetValueAtTime, 0.01, 0.0);
                   p.send(Op::ExponentialRampToValueAtTime, 1.0, 1.0);
                 },
                 0.5, 0.1},
        RampCase{"ExponentialFromZeroHoldsBeforeItsEnd",
                 [](ParamProbe& p) { p.send(Op::ExponentialRampToValueAtTime, 1.0, 1.0); }, 0.99,
                 0.0},
        RampCase{"ExponentialFromZeroJumpsAtItsEnd",
                 [](ParamProbe& p) { p.send(Op::ExponentialRampToValueAtTime, 1.0, 1.0); }, 1.0,
                 1.0},
        RampCase{"TargetAfterOneTimeConstant",
                 [](ParamProbe& p) { p.send(Op::SetTargetAtTime, 1.0, 0.1, 0.2); }, 0.3,
                 1.0 - std::exp(-1.0)},
        RampCase{"RampStartsFromThePreviousEvent",
                 [](ParamProbe& p) {
                   // The ramp counts from the set event at 0.5 s, so at 1.0 s it is halfway from 1
                   // to 0.
                   p.send(Op::SetValueAtTime, 1.0, 0.5);
                   p.send(Op::LinearRampToValueAtTime, 0.0, 1.5);
                 },
                 1.0, 0.5},
        RampCase{"RampAfterAnApproachStartsWhereItGotTo",
                 [](ParamProbe& p) {
                   p.send(Op::SetTargetAtTime, 1.0, 0.0, 0.1);
                   p.valueAt(1.0);  // settled at 1
                   p.send(Op::LinearRampToValueAtTime, 0.0, 2.0);
                 },
                 1.5, 0.5},
        RampCase{"PastEventsHappenNow",
                 [](ParamProbe& p) {
                   p.valueAt(1.0);
                   // The event time 0.25 is already past at 1 s, so it is clamped to the current
                   // time.
                   p.send(Op::SetValueAtTime, 3.0, 0.25);
                 },
                 1.01, 3.0},
        RampCase{"CancelHoldsTheValueReached",
                 [](ParamProbe& p) {
                   p.send(Op::LinearRampToValueAtTime, 1.0, 1.0);
                   p.valueAt(0.5);
                   // Time 0 is clamped to now, so the ramp is dropped where it stands, at 0.5.
                   p.send(Op::CancelScheduledValues, 0.0, 0.0);
                 },
                 0.9, 0.5},
        RampCase{"FadeAfterCancelStartsFromTheHeldValue",
                 [](ParamProbe& p) {
                   p.send(Op::LinearRampToValueAtTime, 1.0, 1.0);
                   p.valueAt(0.5);
                   p.send(Op::CancelScheduledValues, 0.0, 0.0);
                   // From 0.5 at 0.5 s to 0 at 1.5 s, the midpoint at 1.0 s is 0.25.
                   p.send(Op::LinearRampToValueAtTime, 0.0, 1.5);
                 },
                 1.0, 0.25}),
    [](const auto& info) { return info.param.name; });

TEST(AudioParam, RepeatedTargetsDoNotAccumulateEvents) {
  ParamProbe probe;
  for (int frame = 1; frame <= 2000; ++frame) {
    probe.send(Op::SetTargetAtTime, frame % 2 ? 1.0 : 0.5, probe.now(), 0.05);
    probe.valueAt(static_cast<double>(frame) * kBlockFrames / kSampleRate);
    // Each target is due when sent, so computing the following frames must take it off the list.
    ASSERT_EQ(probe.param.pendingEvents(), 0u) << "after update " << frame;
  }
}

// A reader of every stride-th frame and the last gets the values one reading every frame gets,
// when a glide begins inside the block and as it carries on through the next.
class SampledGlide : public ::testing::TestWithParam<int> {};

TEST_P(SampledGlide, MatchesEveryFrameAtTheFramesRead) {
  const int stride = GetParam();
  AudioParam every(2.0), sampled(2.0);
  for (int block = 0; block < 6; ++block) {
    const int64_t start = int64_t{block} * kBlockFrames;
    const double now = static_cast<double>(start) / kSampleRate;
    if (block % 2 == 0) {
      // Even blocks start a glide 37 frames in, away from the stride-16 frames; odd blocks carry
      // it on.
      const Command target{.op = Op::SetTargetAtTime,
                           .time = now + 37.0 / kSampleRate,
                           .value = block == 2 ? 300.0 : 0.5,
                           .timeConstant = 0.004};
      every.schedule(target, now);
      sampled.schedule(target, now);
    }
    std::array<float, kBlockFrames> all{}, some{};
    every.compute(start, kBlockFrames, all.data());
    sampled.compute(start, kBlockFrames, some.data(), stride);
    for (int i = 0; i < kBlockFrames; ++i) {
      // Skipped frames may be left unwritten, so they aren't compared.
      if (i % stride != 0 && i != kBlockFrames - 1) continue;
      EXPECT_NEAR(some[i], all[i], 1e-6 * std::abs(all[i])) << "block " << block << " frame " << i;
    }
  }
}

// The larger stride leaves just the first and last frames to read.
INSTANTIATE_TEST_SUITE_P(AudioParam, SampledGlide, ::testing::Values(16, kBlockFrames - 1));

}  // namespace
}  // namespace tw::audio
