/*
 * Checks the audio graph's nodes by their sound. Each test wires a small graph inside an
 * OfflineRenderer, ends it at the master bus, starts the sources at set times and renders samples
 * to measure. The master bus scales its input by kMasterVolume, so expected levels either include
 * that factor or a gain node cancels it. Parameters and connections are set before the first
 * render, so they hold from frame 0.
 */
#include "game/ui/audio_nodes.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <vector>

#include "game/ui/audio_context.h"
#include "game/ui/audio_test_util.h"

namespace tw::audio {
namespace {

using testing::channel;
using testing::constantBuffer;
using testing::sineAmplitude;
using testing::toneAmplitude;

// One filter setting and one tone sent through it. The expected gain is a plain ratio of output to
// input amplitude, while gainDb is in decibels.
struct FilterCase {
  const char* name;
  BiquadType type;
  double frequency, q, gainDb;
  double probe;  // tone frequency fed through
  double expectedGain;
};

class FilterSteadyState : public ::testing::TestWithParam<FilterCase> {};

TEST_P(FilterSteadyState, GainAtTheProbeFrequency) {
  const FilterCase& c = GetParam();
  OfflineRenderer r;
  AudioGraph& g = r.graph();
  const NodeId tone = g.createOscillator(Waveform::Sine);
  const NodeId level = g.createGain();
  const NodeId filter = g.createBiquad(c.type);
  g.setValueAtTime(tone, Param::Frequency, c.probe, 0);
  g.setValueAtTime(level, Param::Gain, 0.25, 0);
  g.setValueAtTime(filter, Param::Frequency, c.frequency, 0);
  g.setValueAtTime(filter, Param::Q, c.q, 0);
  g.setValueAtTime(filter, Param::Gain, c.gainDb, 0);
  g.connect(tone, level);
  g.connect(level, filter);
  g.connect(filter, kMasterBus);
  g.start(tone, 0);
  // The samples of this first half second are thrown away; the graph runs on, and the next render
  // measures the steady tone without the start-up transient.
  r.render(0.5);  // let the filter settle
  const double outputLevel = 0.25 * kMasterVolume;
  // The tolerance is relative, 0.5 % of the expected gain, so the stop-band case at 0.0038 is held
  // as tightly as those near 1.
  EXPECT_NEAR(sineAmplitude(channel(r.render(0.5), 0)) / outputLevel, c.expectedGain,
              0.005 * c.expectedGain);
}

// Q is in decibels for lowpass and highpass: 1.1 dB gives 10^(1.1 / 20) = 1.135 at the cutoff and
// 6 dB gives 1.995. For the bandpass it is a plain ratio, with a peak of 1 whatever its value. The
// stop-band tone lies four octaves above the cutoff, and at 12 dB per octave roughly (1 / 16)² =
// 0.0039 is left.
INSTANTIATE_TEST_SUITE_P(
    Biquad, FilterSteadyState,
    ::testing::Values(
        FilterCase{"BandpassPeakIsUnity", BiquadType::Bandpass, 1150, 4.2, 0, 1150, 1.0},
        FilterCase{"BandpassAnOctaveOff", BiquadType::Bandpass, 1150, 4.2, 0, 2300, 0.1553},
        FilterCase{"LowpassResonanceInDecibels", BiquadType::Lowpass, 220, 1.1, 0, 220, 1.135},
        FilterCase{"LowpassStopBand", BiquadType::Lowpass, 200, 0, 0, 3200, 0.0038},
        FilterCase{"HighpassResonanceInDecibels", BiquadType::Highpass, 700, 6, 0, 700, 1.995},
        FilterCase{"PeakingBoost", BiquadType::Peaking, 2300, 2.5, 6, 2300, 1.995}),
    [](const auto& info) { return info.param.name; });

struct PanCase {
  const char* name;
  double pan;
  double left, right;
};

class PannerGains : public ::testing::TestWithParam<PanCase> {};

TEST_P(PannerGains, EqualPowerForAMonoInput) {
  OfflineRenderer r;
  AudioGraph& g = r.graph();
  const NodeId one = g.createBufferSource(constantBuffer(1.0f), true);
  const NodeId panner = g.createStereoPanner();
  g.setValueAtTime(panner, Param::Pan, GetParam().pan, 0);
  g.connect(one, panner);
  g.connect(panner, kMasterBus);
  g.start(one, 0);
  const std::vector<float> out = r.render(0.01);
  // The render is interleaved stereo, so 200 and 201 are the left and right samples of frame 100.
  EXPECT_NEAR(out[200] / kMasterVolume, GetParam().left, 1e-4);
  EXPECT_NEAR(out[201] / kMasterVolume, GetParam().right, 1e-4);
}

// Pan -1..1 maps to an angle of 0..π/2, with the cosine for the left and the sine for the right.
// For 0.85 the angle is about 1.453, giving 0.118 and 0.993. The squares of the two gains sum to
// 1, so the power stays the same across the range.
const double kPan085 = (0.85 + 1.0) * std::numbers::pi / 4.0;

INSTANTIATE_TEST_SUITE_P(Panner, PannerGains,
                         ::testing::Values(PanCase{"Centre", 0.0, 0.70711, 0.70711},
                                           PanCase{"Right085", 0.85, std::cos(kPan085),
                                                   std::sin(kPan085)},
                                           PanCase{"HardLeft", -1.0, 1.0, 0.0},
                                           PanCase{"BeyondRightIsClamped", 3.0, 0.0, 1.0}),
                         [](const auto& info) { return info.param.name; });

// A frequency of 0 stands for "not set" and leaves the oscillator at its default.
struct ToneCase {
  const char* name;
  Waveform waveform;
  double frequency;
};

// Renders a single oscillator at full gain and returns the left channel. The master volume is
// still in the result, which does not matter to callers that count crossings or compare ratios.
std::vector<float> renderTone(Waveform waveform, double frequency, double seconds) {
  OfflineRenderer r;
  AudioGraph& g = r.graph();
  const NodeId tone = g.createOscillator(waveform);
  const NodeId level = g.createGain();
  if (frequency > 0) g.setValueAtTime(tone, Param::Frequency, frequency, 0);
  g.setValueAtTime(level, Param::Gain, 1.0, 0);
  g.connect(tone, level);
  g.connect(level, kMasterBus);
  g.start(tone, 0);
  return channel(r.render(seconds), 0);
}

class OscillatorPitch : public ::testing::TestWithParam<ToneCase> {};

TEST_P(OscillatorPitch, RisingZeroCrossingsPerSecond) {
  const std::vector<float> s = renderTone(GetParam().waveform, GetParam().frequency, 1.0);
  int crossings = 0;
  // Counts a step from below zero to zero or above, once per cycle. The start of the tone has no
  // earlier sample and is not counted, which is one reason for the tolerance of 1.
  for (size_t i = 1; i < s.size(); ++i) crossings += s[i - 1] < 0.0f && s[i] >= 0.0f;
  const double expected = GetParam().frequency > 0 ? GetParam().frequency : 440.0;
  EXPECT_NEAR(crossings, expected, 1.0);
}

INSTANTIATE_TEST_SUITE_P(Oscillator, OscillatorPitch,
                         ::testing::Values(ToneCase{"DefaultIs440", Waveform::Sine, 0},
                                           ToneCase{"Square", Waveform::Square, 220},
                                           ToneCase{"Sawtooth", Waveform::Sawtooth, 1000},
                                           ToneCase{"Triangle", Waveform::Triangle, 55}),
                         [](const auto& info) { return info.param.name; });

class OscillatorAliasing : public ::testing::TestWithParam<ToneCase> {};

// A naive waveform folds its harmonics above 24 kHz back into the audible band; these
// frequencies are where the first few of them would land.
TEST_P(OscillatorAliasing, NoFoldedHarmonics) {
  const double f = GetParam().frequency;
  const std::vector<float> s = renderTone(GetParam().waveform, f, 0.5);
  const double fundamental = toneAmplitude(s, f);
  // Stops the test before the divisions below if the tone is missing or too quiet.
  ASSERT_GT(fundamental, 0.2);
  for (int n = 1; n * f < 4 * kSampleRate; ++n) {
    if (n * f <= kSampleRate / 2.0) continue;
    // The distance to the nearest multiple of the sample rate is where a harmonic lands after
    // folding. For 3100 Hz, harmonic 8 is 24800 Hz and folds to 48000 - 24800 = 23200 Hz, which is
    // 1500 Hz from the nearest true harmonic and so can be measured apart from it.
    const double folded = std::abs(std::remainder(n * f, double{kSampleRate}));
    if (std::abs(std::remainder(folded, f)) < 50.0) continue;  // lands on a true harmonic
    EXPECT_LT(toneAmplitude(s, folded) / fundamental, 2e-3) << "harmonic " << n;
  }
}

INSTANTIATE_TEST_SUITE_P(Oscillator, OscillatorAliasing,
                         ::testing::Values(ToneCase{"Sawtooth", Waveform::Sawtooth, 3100},
                                           ToneCase{"Square", Waveform::Square, 5300},
                                           ToneCase{"Triangle", Waveform::Triangle, 7100}),
                         [](const auto& info) { return info.param.name; });

// A constant 1 through a gain of 200 adds 200 Hz to the set 300, so the tone must be at 500 Hz
// with nothing left at 300.
TEST(Oscillator, FrequencyModulationAddsToTheParameter) {
  OfflineRenderer r;
  AudioGraph& g = r.graph();
  const NodeId tone = g.createOscillator(Waveform::Sine);
  const NodeId offset = g.createBufferSource(constantBuffer(1.0f), true);
  const NodeId depth = g.createGain();
  g.setValueAtTime(tone, Param::Frequency, 300, 0);
  g.setValueAtTime(depth, Param::Gain, 200, 0);
  g.connect(offset, depth);
  g.connectParam(depth, tone, Param::Frequency);
  g.connect(tone, kMasterBus);
  g.start(tone, 0);
  g.start(offset, 0);
  const std::vector<float> s = channel(r.render(1.0), 0);
  EXPECT_GT(toneAmplitude(s, 500), 0.4);
  EXPECT_LT(toneAmplitude(s, 300), 0.01);
}

TEST(Gain, ModulationIsAddedPerSample) {
  OfflineRenderer r;
  AudioGraph& g = r.graph();
  const NodeId one = g.createBufferSource(constantBuffer(1.0f), true);
  const NodeId half = g.createBufferSource(constantBuffer(0.5f), true);
  const NodeId vca = g.createGain();
  g.setValueAtTime(vca, Param::Gain, 0.25, 0);
  g.connect(one, vca);
  g.connectParam(half, vca, Param::Gain);
  g.connect(vca, kMasterBus);
  g.start(one, 0);
  // 0.001 s is frame 48 at 48 kHz. The gain is the set 0.25 up to frame 47 and 0.25 + 0.5 = 0.75
  // from frame 48, so the modulation has to begin on the exact sample.
  g.start(half, 0.001);
  const std::vector<float> s = channel(r.render(0.01), 0);
  EXPECT_FLOAT_EQ(s[47], 0.25f * kMasterVolume);
  EXPECT_FLOAT_EQ(s[48], 0.75f * kMasterVolume);
}

struct PlaybackCase {
  const char* name;
  bool loop;
  double rate, offsetSeconds;
  size_t frame;
  float expected;  // the buffer holds its own index, i / 1000
};

class BufferPlayback : public ::testing::TestWithParam<PlaybackCase> {};

// The buffer is a ramp holding its own index, so the output value tells which position was read.
TEST_P(BufferPlayback, SampleAtFrame) {
  const PlaybackCase& c = GetParam();
  auto ramp = std::make_shared<AudioBuffer>(1000);
  for (size_t i = 0; i < ramp->size(); ++i) (*ramp)[i] = static_cast<float>(i) / 1000.0f;
  OfflineRenderer r;
  AudioGraph& g = r.graph();
  const NodeId player = g.createBufferSource(ramp, c.loop);
  const NodeId level = g.createGain();
  g.setValueAtTime(player, Param::PlaybackRate, c.rate, 0);
  // Cancels the master volume, so samples compare directly with buffer values.
  g.setValueAtTime(level, Param::Gain, 1.0 / kMasterVolume, 0);
  g.connect(player, level);
  g.connect(level, kMasterBus);
  g.start(player, 0, c.offsetSeconds);
  const std::vector<float> s = channel(r.render(0.1), 0);
  EXPECT_NEAR(s[c.frame], c.expected, 1e-5);
}

// At half rate frame 11 reads position 5.5, midway between 0.005 and 0.006. An offset of 0.01 s is
// sample 480. Frame 1001 is past the end of the 1000 samples: silence when played once, while a
// loop at frame 1003 is back at sample 3.
INSTANTIATE_TEST_SUITE_P(BufferSource, BufferPlayback,
                         ::testing::Values(PlaybackCase{"Plain", false, 1.0, 0.0, 10, 0.010f},
                                           PlaybackCase{"DoubleRate", false, 2.0, 0.0, 10, 0.020f},
                                           PlaybackCase{"HalfRateInterpolates", false, 0.5, 0.0, 11,
                                                        0.0055f},
                                           PlaybackCase{"Offset", false, 1.0, 0.01, 0, 0.480f},
                                           PlaybackCase{"OnceEnds", false, 1.0, 0.0, 1001, 0.0f},
                                           PlaybackCase{"LoopWraps", true, 1.0, 0.0, 1003, 0.003f}),
                         [](const auto& info) { return info.param.name; });

TEST(BufferSource, PlaybackRateFollowsATarget) {
  OfflineRenderer r;
  AudioGraph& g = r.graph();
  auto ramp = std::make_shared<AudioBuffer>(48000);
  for (size_t i = 0; i < ramp->size(); ++i) (*ramp)[i] = static_cast<float>(i) / 48000.0f;
  const NodeId player = g.createBufferSource(ramp, false);
  const NodeId level = g.createGain();
  g.setValueAtTime(level, Param::Gain, 1.0 / kMasterVolume, 0);
  // The rate approaches 2 exponentially with a time constant of 0.05 s. Frame 20000 is 0.417 s in,
  // more than eight time constants, so the remaining difference is negligible.
  g.setTargetAtTime(player, Param::PlaybackRate, 2.0, 0, 0.05);
  g.connect(player, level);
  g.connect(level, kMasterBus);
  g.start(player, 0);
  const std::vector<float> s = channel(r.render(0.5), 0);
  // Past the approach the buffer is read two samples per frame.
  EXPECT_NEAR((s[20480] - s[20000]) * 100.0f, 2.0f, 1e-3);
}

}  // namespace
}  // namespace tw::audio
