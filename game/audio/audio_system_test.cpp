// AudioSystem's rules: the spatial model, mute, debounces and the continuous voices' life cycle,
// checked on a recording graph whose clock the test moves.
#include "game/audio/audio_system.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numbers>

#include "game/audio/sound_test_util.h"

namespace tw::audio {
namespace {

using testing::RecordedAudio;

constexpr double kPi = std::numbers::pi;

// Matches whole lines, so the value, the time after the @ and any tau all have to agree with the
// recording's own number format.
size_t count(const std::vector<std::string>& lines, const std::string& line) {
  return static_cast<size_t>(std::ranges::count(lines, line));
}

// For checks where only the kind of command matters, such as how many oscillators were created,
// whatever their values and times.
size_t countPrefix(const std::vector<std::string>& lines, const std::string& prefix) {
  return static_cast<size_t>(
      std::ranges::count_if(lines, [&](const std::string& l) { return l.starts_with(prefix); }));
}

// One row of the spatial model's table. The expected gains follow ((maxDist - d) / (maxDist -
// 50))², with full level at 50 px: at 265 px of 480 that is (215 / 430)² = 0.25. The expected pan
// is the sideways offset on screen divided by 320 and held to 0.85 on the right.
struct SpatialCase {
  // Becomes the suffix of the generated test's name, so it has to be unique among the cases and
  // made of letters and digits.
  const char* name;
  // Sound x and y, listener x and y, then the camera angle in radians.
  SoundPosition where;
  double maxDist;
  double gain, pan;
  // False at exactly maxDist: the range excludes its end, and gain and pan are then both expected
  // to be 0.
  bool audible;
};

class SpatialTest : public ::testing::TestWithParam<SpatialCase> {};

TEST_P(SpatialTest, GainFallsOffAndPanFollowsTheCamera) {
  const SpatialCase c = GetParam();
  const SpatialParams s = getSpatialParams(c.where, c.maxDist);
  EXPECT_EQ(s.isAudible, c.audible);
  EXPECT_NEAR(s.gain, c.gain, 1e-9);
  EXPECT_NEAR(s.pan, c.pan, 1e-9);
}

// Besides the two axes, the cases cover a listener away from the origin, where only the offset of
// 100 px may count, and turned cameras, which change the pan but leave the gain alone. The last
// case would pan 400 / 320 = 1.25 without the clamp.
INSTANTIATE_TEST_SUITE_P(
    Cases, SpatialTest,
    ::testing::Values(
        SpatialCase{"At50", {50, 0, 0, 0, 0}, 480, 1.0, 50.0 / 320, true},
        SpatialCase{"At265", {0, 265, 0, 0, 0}, 480, 0.25, 0.0, true},
        SpatialCase{"AtMaxDist", {480, 0, 0, 0, 0}, 480, 0.0, 0.0, false},
        SpatialCase{"ListenerElsewhere",
                    {1100, 1000, 1000, 1000, 0},
                    480,
                    std::pow(380.0 / 430, 2),
                    100.0 / 320,
                    true},
        SpatialCase{"EastIsRight", {200, 0, 0, 0, 0}, 480, std::pow(280.0 / 430, 2), 0.625, true},
        SpatialCase{"CameraTurned180EastIsLeft",
                    {200, 0, 0, 0, kPi},
                    480,
                    std::pow(280.0 / 430, 2),
                    -0.625,
                    true},
        // Turned a quarter: what lies south (+y) of the listener shows on the right.
        SpatialCase{"CameraTurned90SouthIsRight",
                    {0, 200, 0, 0, kPi / 2},
                    480,
                    std::pow(280.0 / 430, 2),
                    0.625,
                    true},
        SpatialCase{
            "PanClampedAt085", {400, 0, 0, 0, 0}, 480, std::pow(80.0 / 430, 2), 0.85, true}),
    [](const auto& info) { return std::string(info.param.name); });

// A missing position means a sound of the player's own, not one at the origin. This plain test can
// share the suite name because the parameterised cases are registered under the prefix Cases/.
TEST(SpatialTest, WithoutAPositionPlaysCentredAtFullLevel) {
  const SpatialParams s = getSpatialParams(std::nullopt);
  EXPECT_TRUE(s.isAudible);
  EXPECT_EQ(s.gain, 1.0);
  EXPECT_EQ(s.pan, 0.0);
}

// The bush rustle keeps its own 140 px pan scale but turns with the camera like every sound.
TEST(BushRustleTest, PansWithTheSameCameraConventionAsTheSpatialModel) {
  for (double cam : {0.0, kPi / 2, kPi, -kPi / 3}) {
    RecordedAudio fixture;
    // 60 px keeps both scales clear of the 0.85 clamp: 60 / 320 = 0.1875 and 60 / 140 = 0.43 with
    // the camera at 0. A larger offset could clamp one side only and the ratio below would no
    // longer hold.
    const SoundPosition where{60, 0, 0, 0, cam};
    const auto lines = fixture.record(0, [&](AudioSystem& a) { a.playBushRustle(where); });
    const double spatialPan = getSpatialParams(where).pan;
    auto pan = std::ranges::find_if(
        lines, [](const std::string& l) { return l.starts_with("pan setValueAtTime "); });
    // Stops the test here when no pan was recorded, since the next line dereferences the iterator.
    ASSERT_NE(pan, lines.end());
    // The prefix "pan setValueAtTime " is 19 characters long, and stod stops reading at the space
    // before the time. Multiplying by 320 / 140 converts the spatial pan to the rustle's scale, so
    // sign and camera turn must agree. The tolerance allows for the digits lost in the text.
    EXPECT_NEAR(std::stod(pan->substr(19)), spatialPan * 320 / 140, 1e-6) << "camera " << cam;
  }
}

TEST(BushRustleTest, FadesWithDistanceAndIsSilentBeyond450) {
  RecordedAudio fixture;
  auto rustle = [&](double t, double x) {
    return fixture.record(t, [&](AudioSystem& a) { a.playBushRustle(SoundPosition{x, 0}); });
  };
  // 225 px is half of the 450 px range. The calls share one fixture and therefore one debounce,
  // which is why the audible ones are a full second apart.
  EXPECT_EQ(count(rustle(0, 225), "gain setValueAtTime 0.16 @0"), 1u);
  EXPECT_EQ(count(rustle(1, 440), "gain setValueAtTime 0.04 @1"), 1u);  // the 0.04 floor
  EXPECT_TRUE(rustle(1.05, 0).empty());  // debounced: 0.08 s since the last rustle
  // Nearly a second after the last rustle, so the silence comes from the distance and not from the
  // debounce.
  EXPECT_TRUE(rustle(2, 451).empty());
}

TEST(MuteTest, StoresTheSettingAndRampsTheMasterLevel) {
  RecordedAudio fixture;
  // toggleMute returns the new state, so true means now muted.
  auto lines = fixture.record(2, [](AudioSystem& a) { EXPECT_TRUE(a.toggleMute()); });
  EXPECT_EQ(fixture.store.get(kMutedKey), "true");
  // Pending changes are cancelled before the new ramp, so an earlier ramp can't pull the level
  // back. The ramp ends at 0.0001 because an exponential ramp cannot reach zero.
  EXPECT_EQ(count(lines, "gain cancelScheduledValues @2"), 1u);
  EXPECT_EQ(count(lines, "gain exponentialRampToValueAtTime 0.0001 @2.05"), 1u);
  // Effects marked "skip" stay silent while muted; the others play into the muted bus.
  EXPECT_TRUE(fixture.record(3, [](AudioSystem& a) { a.playBlowOffValve(); }).empty());
  EXPECT_FALSE(fixture.record(3, [](AudioSystem& a) { a.playUIClick(); }).empty());
  lines = fixture.record(4, [](AudioSystem& a) { EXPECT_FALSE(a.toggleMute()); });
  EXPECT_EQ(fixture.store.get(kMutedKey), "false");
  // Unmuting goes back to the master level of 0.5 over the same 0.05 s.
  EXPECT_EQ(count(lines, "gain exponentialRampToValueAtTime 0.5 @4.05"), 1u);
}

TEST(MuteTest, AStoredMuteSilencesTheMasterFromTheStart) {
  MemoryKeyValueStore store;
  // The setting has to be in the store before the AudioSystem is built: isMuted() is already true
  // below, before init() has opened the output.
  store.set(kMutedKey, "true");
  FakeRng rng({0.5});
  RecordingBackend recording;
  GraphOutput output(recording.graph());
  AudioSystem audio(store, rng, output);
  EXPECT_TRUE(audio.isMuted());
  ASSERT_TRUE(audio.init());
  // Opening the output while muted sets the master straight to 0, with no ramp that could let
  // sound through, and records nothing else. These raw lines name the node before the parameter,
  // which the fixture's lines leave out.
  EXPECT_EQ(recording.lines(), std::vector<std::string>{"0.gain setValueAtTime 0 @0"});
}

TEST(MuteTest, MutingRemovesEveryTrafficVoiceUntilTheNextUpdate) {
  RecordedAudio fixture;
  std::vector<TrafficVehicleSound> fleet;
  for (int i = 0; i < 5; ++i) {
    // Spaced 40 px apart from the listener outwards, so the farthest is at 160 px and all five are
    // in range.
    fleet.push_back({.id = std::to_string(i), .x = 40.0 * i, .speed = 20, .type = "hatchback"});
  }
  fixture.record(1, [&](AudioSystem& a) { a.updateTrafficAudio(fleet); });
  EXPECT_EQ(fixture.audio.trafficVoiceCount(), 5u);
  fixture.audio.toggleMute();
  // The voices are gone at once, without a fade that a later update would have to finish. Unmuting
  // doesn't bring them back either: they return with the next updateTrafficAudio.
  EXPECT_EQ(fixture.audio.trafficVoiceCount(), 0u);
  fixture.audio.updateTrafficAudio(fleet);
  EXPECT_EQ(fixture.audio.trafficVoiceCount(), 0u);  // muted: no traffic sound
  fixture.audio.toggleMute();
  EXPECT_EQ(fixture.audio.trafficVoiceCount(), 0u);
  fixture.audio.updateTrafficAudio(fleet);
  EXPECT_EQ(fixture.audio.trafficVoiceCount(), 5u);
}

TEST(NoAudioTest, EveryOperationDoesNothing) {
  MemoryKeyValueStore store;
  FakeRng rng({0.5});
  // Its open() returns null, so the calls below must get by without a graph, including update()
  // and a vehicle that has no id.
  SilentOutput output;
  AudioSystem audio(store, rng, output);
  EXPECT_FALSE(audio.init());
  audio.startEngine();
  audio.updateEngine(50);
  audio.playThunder();
  audio.startRefuelingSound();
  audio.updateTrafficAudio({{.x = 10, .speed = 20}});
  audio.update();
  EXPECT_FALSE(audio.isEngineRunning());
  EXPECT_FALSE(audio.isRefuelingActive());
  EXPECT_TRUE(audio.toggleMute());  // the setting still toggles and is stored
  EXPECT_EQ(store.get(kMutedKey), "true");
}

TEST(DebounceTest, FootstepsAre022SApartAndAlternateFeet) {
  RecordedAudio fixture;
  auto step = [&](double t) { return fixture.record(t, [](AudioSystem& a) { a.playFootstep(); }); };
  EXPECT_EQ(count(step(1.0), "frequency setValueAtTime 980 @1"), 1u);
  EXPECT_TRUE(step(1.1).empty());
  // 0.23 s after the step at 1.0 but only 0.13 s after the refused one at 1.1. It plays with the
  // other foot's frequency, so a refused step neither restarts the wait nor changes feet.
  EXPECT_EQ(count(step(1.23), "frequency setValueAtTime 860 @1.23"), 1u);
  EXPECT_EQ(count(step(1.5), "frequency setValueAtTime 980 @1.5"), 1u);
}

TEST(DebounceTest, SwimStrokesAre016SApartAndAnInaudibleOneDoesNotCount) {
  RecordedAudio fixture;
  auto stroke = [&](double t, std::optional<SoundPosition> where) {
    return fixture.record(t, [&](AudioSystem& a) { a.playSwimStroke(std::nullopt, where); });
  };
  EXPECT_FALSE(stroke(1.0, std::nullopt).empty());
  EXPECT_TRUE(stroke(1.1, std::nullopt).empty());
  // 0.2 s after the last stroke, so the debounce would let it through and only the distance
  // silences it. The stroke at 1.25 comes 0.05 s later and would be refused if this one had
  // counted.
  EXPECT_TRUE(stroke(1.2, SoundPosition{500, 0}).empty());  // beyond 450 px
  const auto lines = stroke(1.25, SoundPosition{100, 0});
  // Played (the inaudible one did not restart the wait) on the other side: base 640.
  EXPECT_EQ(count(lines, "frequency setValueAtTime 480 @1.25"), 1u);
}

TEST(WetFootstepTest, ARemoteStepFadesOutBefore360Px) {
  RecordedAudio fixture;
  auto step = [&](double x) {
    // The arguments after the position are isLeft and isLocal; false makes it another player's
    // step.
    return fixture.record(0, [&](AudioSystem& a) { a.playWetFootstep({x, 0}, true, false); });
  };
  EXPECT_TRUE(step(355).empty());  // level 0.11 · 0.0004 is below 0.004
  EXPECT_FALSE(step(100).empty());
}

TEST(EngineTest, UpdateStartsTheVoiceThenFollowsSpeed) {
  RecordedAudio fixture;
  // No startEngine comes first: updateEngine builds the voice itself when none is running.
  auto lines = fixture.record(1, [](AudioSystem& a) { a.updateEngine(0, 160, false, "bus"); });
  EXPECT_TRUE(fixture.audio.isEngineRunning());
  EXPECT_EQ(count(lines, "bufferSource 48000 samples loop"), 1u);
  EXPECT_EQ(count(lines, "frequency setValueAtTime 220 @1"), 1u);  // a bus is no truck here
  EXPECT_EQ(count(lines, "gain exponentialRampToValueAtTime 0.035 @1.25"), 1u);
  // maxSpeed 0 counts as 100 and the ratio stops at 1.25.
  lines = fixture.record(2, [](AudioSystem& a) { a.updateEngine(200, 0, true, "bus"); });
  // Speed 200 over the substituted 100 gives a ratio of 2, held to 1.25. The running nodes are
  // steered with setTargetAtTime, which covers about 63 % of the remaining way in each tau of 0.08
  // s, so the pitch glides instead of jumping.
  EXPECT_EQ(count(lines, "playbackRate setTargetAtTime 2.845 @2 tau 0.08"), 1u);
  EXPECT_EQ(count(lines, "frequency setTargetAtTime 400 @2 tau 0.08"), 1u);
  EXPECT_EQ(count(lines, "frequency setTargetAtTime 532.5 @2 tau 0.08"), 1u);
  EXPECT_EQ(count(lines, "gain setTargetAtTime 0.063 @2 tau 0.08"), 1u);
}

TEST(EngineTest, AFireTruckUsesTheTruckPulsesAndANewTypeRebuildsTheVoice) {
  RecordedAudio fixture;
  auto lines = fixture.record(1, [](AudioSystem& a) { a.startEngine("fire-truck"); });
  // The bus starts at 220 here, so 190 shows that the fire truck gets different settings.
  EXPECT_EQ(count(lines, "frequency setValueAtTime 190 @1"), 1u);
  lines = fixture.record(2, [](AudioSystem& a) { a.updateEngine(10, 100, false, "helicopter"); });
  EXPECT_EQ(count(lines, "gain exponentialRampToValueAtTime 0.0001 @2.2"), 1u);  // old one fades
  EXPECT_EQ(count(lines, "frequency setValueAtTime 14 @2"), 1u);                 // the rotor
  // The 14 Hz rotor is connected to a gain parameter, not to an audio input, so it modulates the
  // level 14 times a second.
  EXPECT_EQ(count(lines, "connect -> .gain"), 1u);
  EXPECT_EQ(fixture.audio.currentVehicleType(), "helicopter");
}

TEST(HornTest, TheCarriageRingsItsBellEachPressAndACarHonks) {
  RecordedAudio fixture;
  fixture.record(0, [](AudioSystem& a) { a.startEngine("horse-drawn-carriage"); });
  // Two presses with no stopHorn between them. The bell leaves isHornActive() false, otherwise the
  // second press would count as a horn already sounding.
  for (double t : {1.0, 2.0}) {
    const auto lines = fixture.record(t, [](AudioSystem& a) { a.startHorn(); });
    EXPECT_EQ(countPrefix(lines, "frequency setValueAtTime 1760 @"), 1u) << t;
    EXPECT_FALSE(fixture.audio.isHornActive());
  }
  // updateEngine with another type is enough to leave the carriage, and the horn follows the
  // engine's current type.
  fixture.record(3, [](AudioSystem& a) { a.updateEngine(0, 160, false, "cyber-car"); });
  const auto lines = fixture.record(4, [](AudioSystem& a) { a.startHorn(); });
  EXPECT_EQ(count(lines, "frequency setValueAtTime 349 @4"), 1u);
  EXPECT_EQ(count(lines, "frequency setValueAtTime 440 @4"), 1u);
  EXPECT_EQ(count(lines, "gain exponentialRampToValueAtTime 0.12 @4.03"), 1u);
  EXPECT_TRUE(fixture.audio.isHornActive());
}

TEST(ScreechTest, FollowsIntensityAndPlaceButNeverInTheCarriage) {
  RecordedAudio fixture;
  fixture.record(0, [](AudioSystem& a) { a.startEngine("cyber-car"); });
  const SoundPosition where{100, 0};
  auto lines = fixture.record(1, [&](AudioSystem& a) { a.updateTireScreech(true, 0.5, where); });
  EXPECT_EQ(count(lines, "bufferSource 72000 samples loop"), 1u);
  EXPECT_EQ(count(lines, "frequency setTargetAtTime 1260 @1 tau 0.05"), 1u);
  EXPECT_EQ(count(lines, "pan setTargetAtTime 0.3125 @1 tau 0.05"), 1u);
  // Level 0.015 + 0.045 · 0.5 = 0.0375, times the spatial gain at 100 px for a range of 500 px:
  // (400 / 450)² = 0.79, about 0.0296 in all.
  const double gain = (0.015 + 0.045 * 0.5) * std::pow(400.0 / 450, 2);
  char want[64];
  // Nine significant digits, to match the text of the recorded number.
  std::snprintf(want, sizeof want, "gain setTargetAtTime %.9g @1 tau 0.05", gain);
  EXPECT_EQ(count(lines, want), 1u);
  lines = fixture.record(2, [&](AudioSystem& a) { a.updateTireScreech(true, 0.01, where); });
  EXPECT_EQ(count(lines, "stop @2.09"), 2u);  // too faint: the voice stops
  fixture.record(3, [](AudioSystem& a) { a.updateEngine(0, 52, false, "horse-drawn-carriage"); });
  EXPECT_TRUE(fixture.record(4, [](AudioSystem& a) { a.updateTireScreech(true, 1.0); }).empty());
}

TEST(HornTest, ATapStopsItself180MsLater) {
  RecordedAudio fixture;
  fixture.record(1, [](AudioSystem& a) { a.playHornTap(); });
  // An empty body still advances the clock and runs the timers that are due. The release is due at
  // 1.18, so nothing happens yet.
  EXPECT_TRUE(fixture.record(1.17, [](AudioSystem&) {}).empty());
  const auto lines = fixture.record(1.2, [](AudioSystem&) {});
  // The release takes its times from the clock of the update that runs it, not from the 1.18 at
  // which it was due: 1.2 + 0.06 = 1.26.
  EXPECT_EQ(count(lines, "gain exponentialRampToValueAtTime 0.0001 @1.26"), 1u);
  EXPECT_EQ(count(lines, "stop @1.3"), 2u);
  EXPECT_FALSE(fixture.audio.isHornActive());
}

TEST(RemoteHornTest, FadesByItselfWhenNoReleaseComes) {
  RecordedAudio fixture;
  const SoundPosition where{100, 0};
  fixture.record(1, [&](AudioSystem& a) { a.playSpatialHorn("p1", where); });
  auto lines = fixture.record(2, [&](AudioSystem& a) { a.playSpatialHorn("p1", where); });
  EXPECT_EQ(countPrefix(lines, "gain setTargetAtTime"), 1u);  // re-aimed, not rebuilt
  EXPECT_EQ(countPrefix(lines, "oscillator"), 0u);
  // The second press moved the release to 2 + 1.5 = 3.5. The one due at 2.5 for the first press
  // has passed by now and must leave the horn alone.
  EXPECT_TRUE(fixture.record(3.49, [](AudioSystem&) {}).empty());
  lines = fixture.record(3.5, [](AudioSystem&) {});
  EXPECT_EQ(count(lines, "gain exponentialRampToValueAtTime 0.0001 @3.56"), 1u);
  // Forgotten: the next press builds a new horn.
  lines = fixture.record(4, [&](AudioSystem& a) { a.playSpatialHorn("p1", where); });
  EXPECT_EQ(countPrefix(lines, "oscillator sawtooth"), 2u);
}

TEST(RemoteSirenTest, StartsAtTwiceTheLevelItsUpdatesGive) {
  RecordedAudio fixture;
  // At the listener's own place the spatial gain is 1, so the recorded levels are the siren's own.
  const SoundPosition where{0, 0};
  auto lines = fixture.record(1, [&](AudioSystem& a) { a.setRemoteSiren("s", true, where); });
  EXPECT_EQ(count(lines, "gain exponentialRampToValueAtTime 0.22 @1.15"), 1u);
  lines = fixture.record(2, [&](AudioSystem& a) { a.setRemoteSiren("s", true, where); });
  EXPECT_EQ(count(lines, "gain setTargetAtTime 0.11 @2 tau 0.05"), 1u);
}

TEST(TrafficTest, AStuckCarHonksOnceIn14Seconds) {
  RecordedAudio fixture;
  const TrafficVehicleSound stuck{.id = "9", .x = 300, .speed = 0, .stuckTimer = 3.0};
  auto update = [&](double t) {
    return fixture.record(t, [&](AudioSystem& a) { a.updateTrafficAudio({stuck}); });
  };
  // The car's engine voice loops a buffer, so sawtooth oscillators come from the horn alone, two
  // for each honk. A car that has not honked yet is treated as if it had at time 0.
  EXPECT_EQ(countPrefix(update(10), "oscillator sawtooth"), 0u);  // the clock is not past 14 s
  EXPECT_EQ(countPrefix(update(15), "oscillator sawtooth"), 2u);
  EXPECT_EQ(countPrefix(update(20), "oscillator sawtooth"), 0u);
  // 14.1 s after the honk at 15; the update at 20 did not restart the wait.
  EXPECT_EQ(countPrefix(update(29.1), "oscillator sawtooth"), 2u);
}

TEST(TrafficTest, IdleAndMovingVoicesFollowTheTable) {
  RecordedAudio fixture;
  const TrafficVehicleSound moto{
      .id = "m", .x = 0, .speed = 30, .maxSpeed = 60, .type = "motorcycle"};
  auto lines = fixture.record(1, [&](AudioSystem& a) { a.updateTrafficAudio({moto}); });
  // ratio 0.5: rate 0.95 + 0.5 · 1.15, level 0.019 · 0.8, cut-off 340 + 0.5 · 480.
  EXPECT_EQ(count(lines, "bufferSource 47992 samples loop"), 1u);
  EXPECT_EQ(count(lines, "playbackRate setValueAtTime 1.525 @1"), 1u);
  EXPECT_EQ(count(lines, "frequency setValueAtTime 580 @1"), 1u);
  EXPECT_EQ(count(lines, "gain exponentialRampToValueAtTime 0.0152 @1.18"), 1u);
  // Out of range: fades and is dropped 240 ms later.
  lines = fixture.record(2, [](AudioSystem& a) { a.updateTrafficAudio({}); });
  EXPECT_EQ(count(lines, "gain setTargetAtTime 0.0001 @2 tau 0.08"), 1u);
  EXPECT_EQ(count(lines, "stop @2.24"), 1u);
  // A fading voice still counts until its timer removes it, which takes an update at or after
  // 2.24.
  EXPECT_EQ(fixture.audio.trafficVoiceCount(), 1u);
  fixture.record(2.25, [](AudioSystem&) {});
  EXPECT_EQ(fixture.audio.trafficVoiceCount(), 0u);
}

TEST(RefuelTest, TicksEvery220MsUntilStopped) {
  RecordedAudio fixture;
  fixture.record(1, [](AudioSystem& a) { a.startRefuelingSound(); });
  EXPECT_TRUE(fixture.record(1.21, [](AudioSystem&) {}).empty());
  EXPECT_EQ(
      count(fixture.record(1.221, [](AudioSystem&) {}), "frequency setValueAtTime 980 @1.221"), 1u);
  EXPECT_EQ(count(fixture.record(1.45, [](AudioSystem&) {}), "frequency setValueAtTime 980 @1.45"),
            1u);
  const auto lines = fixture.record(1.5, [](AudioSystem& a) { a.stopRefuelingSound(); });
  EXPECT_EQ(count(lines, "gain linearRampToValueAtTime 0.0001 @1.58"), 2u);
  // After the tick at 1.45 the next would be due before 1.7, so this silence shows that stopping
  // also ends the chain of ticks.
  EXPECT_TRUE(fixture.record(1.7, [](AudioSystem&) {}).empty());
}

TEST(TrainTest, RailJointsClickFasterWithSpeed) {
  RecordedAudio fixture;
  auto clacks = [&](double t, double speed) {
    const auto lines = fixture.record(
        t, [&](AudioSystem& a) { a.updateTrainEngine(speed, 155, true, std::nullopt); });
    // Counts the triangle oscillators created in this step; one already running does not show up
    // again.
    return countPrefix(lines, "oscillator triangle");
  };
  EXPECT_EQ(clacks(9, 0), 1u);       // the engine's own triangle; standing still, no clicks
  EXPECT_EQ(clacks(10, 155), 2u);    // two hits of one clack
  EXPECT_EQ(clacks(10.2, 155), 0u);  // interval 0.30 s at full speed
  // Exactly one interval after the last clack, which is already enough for the next.
  EXPECT_EQ(clacks(10.3, 155), 2u);
  EXPECT_EQ(clacks(10.5, 5), 0u);  // no clicks at walking pace
}

}  // namespace
}  // namespace tw::audio
