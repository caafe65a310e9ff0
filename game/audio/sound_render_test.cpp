// The synthesiser's sounds rendered at 48 kHz through the offline renderer and measured.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "common/kv_store.h"
#include "common/rng.h"
#include "game/audio/audio_context.h"
#include "game/audio/audio_system.h"
#include "game/audio/audio_test_util.h"

namespace tw::audio {
namespace {

using testing::channel;
using testing::toneAmplitude;

// An AudioSystem playing into an offline renderer.
struct Rendered {
  explicit Rendered(uint32_t seed = 1) : rng(seed) { audio.init(); }

  // The left channel of the next `seconds`.
  std::vector<float> left(double seconds) { return channel(renderer.render(seconds), 0); }

  OfflineRenderer renderer;
  MemoryKeyValueStore store;
  SeededRng rng;
  GraphOutput output{renderer.graph()};
  AudioSystem audio{store, rng, output};
};

std::vector<float> slice(const std::vector<float>& s, double from, double to) {
  const auto a = static_cast<size_t>(from * kSampleRate);
  const auto b = std::min(s.size(), static_cast<size_t>(to * kSampleRate));
  return {s.begin() + static_cast<std::ptrdiff_t>(a), s.begin() + static_cast<std::ptrdiff_t>(b)};
}

double peak(const std::vector<float>& s) {
  float p = 0;
  for (float v : s) p = std::max(p, std::abs(v));
  return p;
}

double rms(const std::vector<float>& s) {
  double sum = 0;
  for (float v : s) sum += double{v} * v;
  return s.empty() ? 0.0 : std::sqrt(sum / static_cast<double>(s.size()));
}

// The frequency in [lo, hi] (step Hz apart) with the strongest component.
double strongestFrequency(const std::vector<float>& s, double lo, double hi, double step) {
  double best = lo, bestAmplitude = -1;
  for (double f = lo; f <= hi; f += step) {
    const double a = toneAmplitude(s, f);
    if (a > bestAmplitude) {
      bestAmplitude = a;
      best = f;
    }
  }
  return best;
}

TEST(SoundRender, UiClickIsA880HzChimeThatDiesIn50Ms) {
  Rendered r;
  r.audio.playUIClick();
  const std::vector<float> out = r.left(0.1);
  // 0.08 through the master bus at 0.5.
  EXPECT_NEAR(peak(slice(out, 0, 0.005)), 0.04, 0.002);
  // An exponential fall: at 25 ms the level is the geometric mean of 0.08 and 0.0001.
  EXPECT_NEAR(peak(slice(out, 0.024, 0.026)), 0.5 * std::sqrt(0.08 * 0.0001), 0.0003);
  EXPECT_EQ(peak(slice(out, 0.051, 0.1)), 0.0);
  EXPECT_NEAR(strongestFrequency(slice(out, 0, 0.05), 400, 2000, 20), 880, 20);
}

struct EngineCase {
  EngineFamily family;
  int pulses;
  double resonance;
};

class EnginePulseTest : public ::testing::TestWithParam<EngineCase> {};

TEST_P(EnginePulseTest, HoldsItsPulsesAndRingsAtItsResonance) {
  const EngineCase c = GetParam();
  SeededRng rng(5);
  const auto buffer = makeEnginePulseBuffer(c.family, rng);
  ASSERT_EQ(buffer->size(), static_cast<size_t>(c.pulses * (kSampleRate / c.pulses)));
  // The loop seam is silent at both ends.
  EXPECT_EQ(buffer->front(), 0.0f);
  EXPECT_EQ(buffer->back(), 0.0f);
  // The spectrum is made of the pulse rate's harmonics (and its quarter, from the cylinder
  // pattern); above the sub-octave the strongest lies within half a pulse rate of the resonance.
  const double strongest = strongestFrequency(*buffer, 0.75 * c.resonance, 400, 1);
  EXPECT_NEAR(strongest, c.resonance, c.pulses / 2.0 + 1) << strongest;
}

INSTANTIATE_TEST_SUITE_P(Families, EnginePulseTest,
                         ::testing::Values(EngineCase{EngineFamily::Moto, 28, 108},
                                           EngineCase{EngineFamily::Sports, 24, 76},
                                           EngineCase{EngineFamily::Truck, 15, 54},
                                           EngineCase{EngineFamily::Car, 20, 66}));

TEST(SoundRender, BlowOffValveFluttersFourTimesFallingBy068) {
  constexpr double kOnsets[] = {0.080, 0.122, 0.164, 0.206};
  // Mean powers over many noise draws: just before each onset, just after it, and of the burst.
  double before[4] = {}, after[4] = {}, burst[4] = {};
  constexpr int kSeeds = 40;
  auto power = [](const std::vector<float>& s) { return std::pow(rms(s), 2); };
  for (uint32_t seed = 1; seed <= kSeeds; ++seed) {
    Rendered r(seed);
    r.audio.playBlowOffValve();
    const std::vector<float> out = r.left(0.3);
    for (int k = 0; k < 4; ++k) {
      before[k] += power(slice(out, kOnsets[k] - 0.004, kOnsets[k] - 0.0005));
      after[k] += power(slice(out, kOnsets[k] + 0.001, kOnsets[k] + 0.005));
      burst[k] += power(slice(out, kOnsets[k], kOnsets[k] + 0.02));
    }
  }
  for (int k = 0; k < 4; ++k) EXPECT_GT(after[k], 10 * before[k]) << "flutter " << k;
  // Levels 0.22 · 0.68^k; a band-pass of fixed Q passes noise power in proportion to its centre.
  for (int k = 1; k < 4; ++k) {
    const double bandwidth = std::sqrt((1800.0 - 180 * k) / (1800.0 - 180 * (k - 1)));
    EXPECT_NEAR(std::sqrt(burst[k] / burst[k - 1]), 0.68 * bandwidth, 0.68 * 0.1)
        << "flutter " << k;
  }
}

TEST(SoundRender, TrainHornSoundsFourNotesOnAPlateau) {
  Rendered r;
  r.audio.playTrainHorn(1.6);
  const std::vector<float> out = r.left(1.8);
  const std::vector<float> plateau = slice(out, 0.2, 1.4);
  for (double note : {313.0, 366.5, 420.0, 547.5}) {
    for (double between : {340.0, 393.0, 480.0, 500.0}) {
      EXPECT_GT(toneAmplitude(plateau, note), 10 * toneAmplitude(plateau, between))
          << note << " against " << between;
    }
  }
  const double first = rms(slice(out, 0.2, 0.4)), last = rms(slice(out, 1.2, 1.4));
  EXPECT_NEAR(last / first, 1.0, 0.05);
  EXPECT_LT(rms(slice(out, 1.58, 1.6)), 0.05 * first);
  EXPECT_EQ(peak(slice(out, 1.71, 1.8)), 0.0);
}

TEST(SoundRender, ThunderNearCracksAndFarOnlyRumblesAtAQuarter) {
  Rendered near(9), far(9);
  near.audio.playThunder(SoundPosition{300, 0, 0, 0, 0});
  far.audio.playThunder(SoundPosition{2000, 0, 0, 0, 0});
  const std::vector<float> n = near.left(3.0), f = far.left(3.0);
  // The crack: high-passed noise in the first 0.2 s, only when near.
  EXPECT_GT(toneAmplitude(slice(n, 0, 0.1), 3000), 20 * toneAmplitude(slice(f, 0, 0.1), 3000));
  // Both rumble; the far one through the lower low-pass and at its quarter-level floor. The near
  // one at 300 px has spatial gain (2300 / 2550)^2.
  const double nearLow = toneAmplitude(slice(n, 0.3, 1.5), 60);
  const double farLow = toneAmplitude(slice(f, 0.3, 1.5), 60);
  EXPECT_GT(farLow, 0.0);
  EXPECT_NEAR(farLow / nearLow, 0.25 / std::pow(2300.0 / 2550.0, 2), 0.05);
  const double nearTilt = toneAmplitude(slice(n, 0.3, 1.5), 400) / nearLow;
  const double farTilt = toneAmplitude(slice(f, 0.3, 1.5), 400) / farLow;
  EXPECT_LT(farTilt, 0.6 * nearTilt);
}

struct SirenCase {
  const char* type;
  double lowest, highest;  // the carrier's sweep, Hz
  double period;           // of the sweep, s
  double window;           // the pitch track's step, s
};

// Square and sawtooth oscillators are scaled so their Gibbs overshoot peaks at 1, which leaves
// their flat parts near 0.84: a sweep by one of them covers 0.84 of its depth.
constexpr double kPlateau = 0.84;

class SirenTest : public ::testing::TestWithParam<SirenCase> {};

TEST_P(SirenTest, SweepsItsRangeAtItsRate) {
  const SirenCase c = GetParam();
  Rendered r;
  r.audio.startSiren(c.type);
  const std::vector<float> out = r.left(6.6);
  std::vector<double> pitch;
  for (double t = 0.2; t + c.window <= 6.6; t += c.window) {
    pitch.push_back(strongestFrequency(slice(out, t, t + c.window), 100, 1400, 5));
  }
  EXPECT_NEAR(*std::ranges::min_element(pitch), c.lowest, 30);
  EXPECT_NEAR(*std::ranges::max_element(pitch), c.highest, 30);
  // The period: the first shift that lines the pitch track up with itself.
  std::vector<double> mismatch(pitch.size() / 2, 0.0);
  for (size_t lag = 1; lag < mismatch.size(); ++lag) {
    for (size_t i = 0; i + lag < pitch.size(); ++i)
      mismatch[lag] += std::abs(pitch[i] - pitch[i + lag]);
    mismatch[lag] /= static_cast<double>(pitch.size() - lag);
  }
  double mean = 0;
  for (double m : mismatch) mean += m / static_cast<double>(mismatch.size());
  size_t lag = 2;
  while (lag + 1 < mismatch.size() &&
         !(mismatch[lag] < 0.3 * mean && mismatch[lag] <= mismatch[lag - 1] &&
           mismatch[lag] <= mismatch[lag + 1])) {
    ++lag;
  }
  EXPECT_NEAR(static_cast<double>(lag) * c.window, c.period, c.window);
}

INSTANTIATE_TEST_SUITE_P(Types, SirenTest,
                         ::testing::Values(SirenCase{"fire-truck", 180, 900, 1 / 0.32, 0.05},
                                           SirenCase{"ambulance", 700 - 220 * kPlateau,
                                                     700 + 220 * kPlateau, 1 / 1.3, 0.02},
                                           SirenCase{"police-car", 720 - 580 * kPlateau,
                                                     720 + 580 * kPlateau, 1 / 1.6, 0.02}),
                         [](const auto& info) {
                           std::string name = info.param.type;
                           std::erase(name, '-');
                           return name;
                         });

TEST(SoundRender, ContinuousVoicesReleaseEverythingAfterTheyStop) {
  Rendered r;
  AudioSystem& a = r.audio;
  a.startEngine("cyber-car");
  a.updateTireScreech(true, 0.7);
  a.updateSpacexThrusters(true, 10, true);
  a.startHorn();
  a.startSiren("ambulance");
  a.updateWaterSpray(true);
  a.startRefuelingSound();
  a.startTrainEngine();
  a.updateShowerLoop("s1", 0.5, 0.2);
  a.playSpatialHorn("p1", SoundPosition{100, 0, 0, 0, 0});
  a.setRemoteSiren("p2", true, SoundPosition{100, 0, 0, 0, 0}, "police-car");
  a.updateTrafficAudio({{.id = "7", .x = 100, .speed = 30, .type = "bus"}});
  r.left(0.5);
  a.update();
  EXPECT_GT(r.renderer.engine().liveNodeCount(), 30u);
  a.stopEngine();
  a.stopTireScreech();
  a.stopSpacexThrusters();
  a.stopHorn();
  a.stopSiren();
  a.updateWaterSpray(false);
  a.stopRefuelingSound();
  a.stopTrainEngine();
  a.stopShowerLoopsExcept({});
  a.playSpatialHorn("p1", std::nullopt, false);
  a.setRemoteSiren("p2", false, std::nullopt);
  a.stopAllTrafficAudio();
  for (int i = 0; i < 60; ++i) {  // 3 s of frames
    a.update();
    r.left(0.05);
  }
  EXPECT_EQ(r.renderer.engine().liveNodeCount(), 0u);
}

}  // namespace
}  // namespace tw::audio
