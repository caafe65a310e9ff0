/*
 * Renders small audio graphs offline and checks the resulting samples against closed-form values,
 * spectral measurements or stored reference frames. A test builds nodes through the renderer's
 * graph, schedules their parameters, routes them to kMasterBus and starts the sources before it
 * calls render(). The result is interleaved stereo, from which channel() extracts one side, and a
 * further render() on the same renderer carries on from where the last one ended. Output is scaled
 * by kMasterVolume, so expectations include that factor, divide it out or cancel it with a gain
 * node.
 */
#include "game/audio/audio_nodes.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <vector>

#include "common/rng.h"
#include "game/audio/audio_context.h"
#include "game/audio/audio_test_util.h"
#include "game/audio/noise.h"

namespace tw::audio {
namespace {

using testing::channel;
using testing::constantBuffer;
using testing::sineAmplitude;
using testing::toneAmplitude;

// The unit of q depends on the type: the low-pass and high-pass cases give resonance in decibels,
// the band-pass and peaking cases a plain quality factor. gainDb is nonzero just for the peaking
// case, and expectedGain is a linear ratio of output to input, so 6 dB is written as 1.995.
struct FilterCase {
  const char* name;
  BiquadType type;
  double frequency, q, gainDb;
  double probe;  // tone frequency fed through
  double expectedGain;
};

class FilterSteadyState : public ::testing::TestWithParam<FilterCase> {};

// Feeds a sine of known level through one filter and compares the amplitude that comes out with
// the amplitude that went in. The first render is thrown away because the filter's start-up
// transient would disturb the measurement; the second continues the same tone with the filter
// state already settled.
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
  r.render(0.5);  // let the filter settle
  const double outputLevel = 0.25 * kMasterVolume;
  // The tolerance is half a percent of the expected gain rather than a fixed amount, so the
  // stop-band case, at 0.0038, is held as tightly as those near 1.
  EXPECT_NEAR(sineAmplitude(channel(r.render(0.5), 0)) / outputLevel, c.expectedGain,
              0.005 * c.expectedGain);
}

// Expected gains follow from the filter formulas. At the cutoff a low-pass or high-pass gain
// equals its Q in decibels: 10^(1.1/20) = 1.135 and 10^(6/20) = 1.995. An octave off centre the
// analogue band-pass gives 1/sqrt(1 + (4.2 * 1.5)^2) = 0.157, which the frequency warping of the
// digital filter lowers to 0.1553. The stop-band probe lies four octaves above the cutoff, where a
// second-order slope leaves roughly 1/16^2 = 0.0039, or 0.0038 with warping.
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

// With a constant input of 1 the two output channels are the panner's gains themselves, once the
// master volume is divided out. Equal power means that the squares of left and right add up to 1.
TEST_P(PannerGains, EqualPowerForAMonoInput) {
  OfflineRenderer r;
  AudioGraph& g = r.graph();
  // The buffer is looped so that the input stays at 1 for the whole render, whatever the buffer's
  // length.
  const NodeId one = g.createBufferSource(constantBuffer(1.0f), true);
  const NodeId panner = g.createStereoPanner();
  g.setValueAtTime(panner, Param::Pan, GetParam().pan, 0);
  g.connect(one, panner);
  g.connect(panner, kMasterBus);
  g.start(one, 0);
  const std::vector<float> out = r.render(0.01);
  // Samples are interleaved, so indices 200 and 201 are the left and right sides of frame 100.
  EXPECT_NEAR(out[200] / kMasterVolume, GetParam().left, 1e-4);
  EXPECT_NEAR(out[201] / kMasterVolume, GetParam().right, 1e-4);
}

// Equal-power panning maps -1..1 onto a quarter circle, angle = (pan + 1) * pi / 4, with cosine
// for left and sine for right. For 0.85 that is about 1.453 radians, giving gains near 0.118 and
// 0.993.
const double kPan085 = (0.85 + 1.0) * std::numbers::pi / 4.0;

// A pan of 3.0 must behave as 1.0. Unclamped, its angle would be pi, which puts -1 on the left and
// 0 on the right instead of 0 and 1.
INSTANTIATE_TEST_SUITE_P(Panner, PannerGains,
                         ::testing::Values(PanCase{"Centre", 0.0, 0.70711, 0.70711},
                                           PanCase{"Right085", 0.85, std::cos(kPan085),
                                                   std::sin(kPan085)},
                                           PanCase{"HardLeft", -1.0, 1.0, 0.0},
                                           PanCase{"BeyondRightIsClamped", 3.0, 0.0, 1.0}),
                         [](const auto& info) { return info.param.name; });

// A frequency of 0 means that the oscillator keeps its default, not that it stands still.
struct ToneCase {
  const char* name;
  Waveform waveform;
  double frequency;
};

// Renders one oscillator from time 0 and returns the left channel. The parameter is left untouched
// unless the frequency is positive, which lets the 440 Hz default be tested; the level node has
// unit gain, so the master volume alone scales the result.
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
  // Counts steps from below zero to zero or above, one per cycle, so over one second the count is
  // the frequency in hertz. A rise at the very first sample has no predecessor and goes uncounted,
  // which the tolerance of one crossing absorbs.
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
  // The fundamental is the divisor below, so a missing or weak tone must end the test here instead
  // of distorting the ratios.
  ASSERT_GT(fundamental, 0.2);
  // Walks the harmonics between half the sample rate and four times the sample rate. The lower
  // ones are skipped because they belong in the signal.
  for (int n = 1; n * f < 4 * kSampleRate; ++n) {
    if (n * f <= kSampleRate / 2.0) continue;
    // The distance to the nearest multiple of the sample rate is where a harmonic would alias to.
    // For the 3100 Hz sawtooth, harmonic 8 at 24800 Hz would fold to 23200 Hz, which is 1500 Hz
    // away from the nearest true harmonic and so can be measured on its own.
    const double folded = std::abs(std::remainder(n * f, double{kSampleRate}));
    if (std::abs(std::remainder(folded, f)) < 50.0) continue;  // lands on a true harmonic
    EXPECT_LT(toneAmplitude(s, folded) / fundamental, 2e-3) << "harmonic " << n;
  }
}

// The frequencies must not divide the sample rate evenly. At 3000 Hz, for instance, each folded
// harmonic would land on a true one, the loop would skip them all and the test would pass without
// checking anything.
INSTANTIATE_TEST_SUITE_P(Oscillator, OscillatorAliasing,
                         ::testing::Values(ToneCase{"Sawtooth", Waveform::Sawtooth, 3100},
                                           ToneCase{"Square", Waveform::Square, 5300},
                                           ToneCase{"Triangle", Waveform::Triangle, 7100}),
                         [](const auto& info) { return info.param.name; });

// The phase is carried from frame to frame for as long as the tone plays: after ten seconds a
// sine still sits where the exact formula puts it, running backwards at a negative frequency.
// Parameters hold single-precision values, as on the web, and the master bus halves the level.
TEST(Oscillator, PhaseStaysExactOverTime) {
  for (const double f : {1000.3, -440.0, 0.37}) {
    OfflineRenderer r;
    AudioGraph& g = r.graph();
    const NodeId tone = g.createOscillator(Waveform::Sine);
    g.setValueAtTime(tone, Param::Frequency, f, 0);
    g.connect(tone, kMasterBus);
    g.start(tone, 0);
    const std::vector<float> s = channel(r.render(10.0), 0);
    for (const size_t frame : {size_t{1}, size_t{4801}, size_t{240007}, s.size() - 1}) {
      // The float cast reproduces the precision of the stored parameter. As a float, 1000.3 is
      // about 1.2e-5 Hz off; over ten seconds that adds up to 1.2e-4 of a cycle, an error near
      // 4e-4 in the sample and far beyond the 1e-5 tolerance.
      const double cycles = double{static_cast<float>(f)} * frame / kSampleRate;
      const double expected = 0.5 * std::sin(2.0 * std::numbers::pi * cycles);
      EXPECT_NEAR(s[frame], expected, 1e-5) << f << " Hz, frame " << frame;
    }
  }
}

// A constant 1 scaled by a depth of 200 is added to the base of 300 Hz, so the tone must sound at
// 500 Hz with nothing left at 300 Hz. A full-scale sine has amplitude 0.5 after the master bus,
// hence the 0.4 threshold.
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
  // At 48 kHz, 0.001 s is frame 48. Frame 47 must still show the base gain of 0.25 and frame 48
  // the sum 0.25 + 0.5, so a modulation input applied per block rather than per sample fails.
  g.start(half, 0.001);
  const std::vector<float> s = channel(r.render(0.01), 0);
  EXPECT_FLOAT_EQ(s[47], 0.25f * kMasterVolume);
  EXPECT_FLOAT_EQ(s[48], 0.75f * kMasterVolume);
}

// Frame is the output frame to inspect and must lie within the 4800 frames rendered. Rate counts
// buffer samples read per output frame.
struct PlaybackCase {
  const char* name;
  bool loop;
  double rate, offsetSeconds;
  size_t frame;
  float expected;  // the buffer holds its own index, i / 1000
};

class BufferPlayback : public ::testing::TestWithParam<PlaybackCase> {};

TEST_P(BufferPlayback, SampleAtFrame) {
  const PlaybackCase& c = GetParam();
  auto ramp = std::make_shared<AudioBuffer>(1000);
  for (size_t i = 0; i < ramp->size(); ++i) (*ramp)[i] = static_cast<float>(i) / 1000.0f;
  OfflineRenderer r;
  AudioGraph& g = r.graph();
  const NodeId player = g.createBufferSource(ramp, c.loop);
  const NodeId level = g.createGain();
  g.setValueAtTime(player, Param::PlaybackRate, c.rate, 0);
  // Cancels the master volume, so the output can be compared directly with the buffer contents.
  g.setValueAtTime(level, Param::Gain, 1.0 / kMasterVolume, 0);
  g.connect(player, level);
  g.connect(level, kMasterBus);
  g.start(player, 0, c.offsetSeconds);
  const std::vector<float> s = channel(r.render(0.1), 0);
  EXPECT_NEAR(s[c.frame], c.expected, 1e-5);
}

// The position read is offset * 48000 + frame * rate. Half rate at frame 11 reads position 5.5,
// midway between 0.005 and 0.006; an offset of 0.01 s starts at sample 480. Past the 1000 samples
// a one-shot gives silence, while a loop wraps, so frame 1003 reads sample 3.
INSTANTIATE_TEST_SUITE_P(BufferSource, BufferPlayback,
                         ::testing::Values(PlaybackCase{"Plain", false, 1.0, 0.0, 10, 0.010f},
                                           PlaybackCase{"DoubleRate", false, 2.0, 0.0, 10, 0.020f},
                                           PlaybackCase{"HalfRateInterpolates", false, 0.5, 0.0, 11,
                                                        0.0055f},
                                           PlaybackCase{"Offset", false, 1.0, 0.01, 0, 0.480f},
                                           PlaybackCase{"OnceEnds", false, 1.0, 0.0, 1001, 0.0f},
                                           PlaybackCase{"LoopWraps", true, 1.0, 0.0, 1003, 0.003f}),
                         [](const auto& info) { return info.param.name; });

// Measures the playback rate as the slope of a ramp. Over 480 frames at rate 2 the player advances
// 960 samples, or 0.02 of the ramp, which the factor of 100 turns into 2.0.
TEST(BufferSource, PlaybackRateFollowsATarget) {
  OfflineRenderer r;
  AudioGraph& g = r.graph();
  auto ramp = std::make_shared<AudioBuffer>(48000);
  for (size_t i = 0; i < ramp->size(); ++i) (*ramp)[i] = static_cast<float>(i) / 48000.0f;
  const NodeId player = g.createBufferSource(ramp, false);
  const NodeId level = g.createGain();
  g.setValueAtTime(level, Param::Gain, 1.0 / kMasterVolume, 0);
  // Frame 20000 is about 0.417 s, more than eight time constants of 0.05 s, by which time under
  // 0.03 percent of the initial distance remains. The one-second buffer is long enough for half a
  // second of reading at up to double rate.
  g.setTargetAtTime(player, Param::PlaybackRate, 2.0, 0, 0.05);
  g.connect(player, level);
  g.connect(level, kMasterBus);
  g.start(player, 0);
  const std::vector<float> s = channel(r.render(0.5), 0);
  // Past the approach the buffer is read two samples per frame.
  EXPECT_NEAR((s[20480] - s[20000]) * 100.0f, 2.0f, 1e-3);
}

// Biquads of one level are filtered side by side; each must come out bit for bit as it does
// alone. A gliding low-pass and a steady band-pass render alone, then together with one of them
// kept silent, so either side of the pair is checked.
TEST(Biquad, FilteredBesideAnotherAsAlone) {
  // A voice that is present but not heard is fully wired with its gain at 0, which differs from an
  // absent one, for which no nodes are created.
  struct Voice {
    bool present, heard;
  };
  auto render = [](Voice lowVoice, Voice bandVoice) {
    // Reseeding inside each call gives every render identical noise; without that the exact
    // comparisons at the end could not hold.
    SeededRng rng(3);
    const auto noise = makeWhiteNoise(rng, 0.5);
    OfflineRenderer r;
    AudioGraph& g = r.graph();
    auto chain = [&](Voice voice, BiquadType type, double startAt) {
      // The empty id tests as false, so the callers below skip the parameter calls for an absent
      // voice.
      if (!voice.present) return NodeId{};
      const NodeId source = g.createBufferSource(noise, true);
      const NodeId filter = g.createBiquad(type);
      const NodeId level = g.createGain();
      g.setValueAtTime(level, Param::Gain, voice.heard ? 1 : 0, 0);
      g.connect(source, filter);
      g.connect(filter, level);
      g.connect(level, kMasterBus);
      g.start(source, startAt);
      return filter;
    };
    if (const NodeId low = chain(lowVoice, BiquadType::Lowpass, 0)) {
      g.setValueAtTime(low, Param::Frequency, 300, 0);
      // The preceding setValueAtTime gives the ramp its nonzero start, since an exponential ramp
      // from zero holds until its end time. It ends at 0.3 s of the 0.4 s rendered, so the
      // low-pass is covered both gliding and at rest.
      g.exponentialRampToValueAtTime(low, Param::Frequency, 2500, 0.3);
      g.setValueAtTime(low, Param::Q, 6, 0);
    }
    // The band-pass source starts 0.1 s late, so the two voices do not begin together.
    if (const NodeId band = chain(bandVoice, BiquadType::Bandpass, 0.1)) {
      g.setValueAtTime(band, Param::Frequency, 900, 0);
    }
    return channel(r.render(0.4), 0);
  };
  const Voice absent{false, false}, heard{true, true}, silent{true, false};
  const std::vector<float> low = render(heard, absent);
  const std::vector<float> band = render(absent, heard);
  // Guards against two silent renders comparing equal and passing the checks below for the wrong
  // reason.
  EXPECT_GT(*std::max_element(low.begin(), low.end()), 0.05f);
  EXPECT_GT(*std::max_element(band.begin(), band.end()), 0.05f);
  // The comparison is exact on purpose. The silent voice adds zero to the mix, so any difference
  // comes from the heard filter's own arithmetic changing in company.
  EXPECT_TRUE(render(heard, silent) == low);
  EXPECT_TRUE(render(silent, heard) == band);
}

// A second of every node kind with moving parameters: noise through a swept low-pass, a
// frequency-modulated and detuned sawtooth through a band-pass, a square through high-pass and
// peaking filters into two panners in a row, a triangle that stops and a one-shot noise burst,
// all retargeted every 50 ms as the game does.
std::vector<float> renderMovingScene() {
  // The seed, the node parameters and the schedule together determine the stored reference frames,
  // so changing any of them invalidates that table.
  SeededRng rng(7);
  const auto noise = makeWhiteNoise(rng, 0.5);
  OfflineRenderer r;
  AudioGraph& g = r.graph();
  // Wires a source through three further nodes to the master bus and sets the third node's Gain to
  // 0.1 at time 0. Gain values scheduled later at the same time take effect after it, since
  // AudioParam keeps equal times in call order.
  auto voice = [&g](NodeId source, NodeId filter, NodeId level, NodeId panner) {
    g.connect(source, filter);
    g.connect(filter, level);
    g.connect(level, panner);
    g.connect(panner, kMasterBus);
    g.setValueAtTime(level, Param::Gain, 0.1, 0);
  };
  const NodeId rumble = g.createBufferSource(noise, true);
  const NodeId rumbleFilter = g.createBiquad(BiquadType::Lowpass);
  const NodeId rumbleLevel = g.createGain();
  const NodeId rumblePan = g.createStereoPanner();
  voice(rumble, rumbleFilter, rumbleLevel, rumblePan);
  g.setValueAtTime(rumble, Param::PlaybackRate, 0.7, 0);
  g.exponentialRampToValueAtTime(rumble, Param::PlaybackRate, 1.3, 0.6);
  g.setValueAtTime(rumbleFilter, Param::Q, 1.1, 0);

  const NodeId saw = g.createOscillator(Waveform::Sawtooth);
  const NodeId vibrato = g.createOscillator(Waveform::Sine);
  const NodeId depth = g.createGain();
  const NodeId sawFilter = g.createBiquad(BiquadType::Bandpass);
  const NodeId sawLevel = g.createGain();
  const NodeId sawPan = g.createStereoPanner();
  voice(saw, sawFilter, sawLevel, sawPan);
  g.setValueAtTime(saw, Param::Frequency, 220, 0);
  // Nothing is scheduled before this ramp, so AudioParam::schedule() anchors it at the value the
  // parameter holds now and the glide begins there.
  g.linearRampToValueAtTime(saw, Param::Detune, 300, 0.8);
  g.setValueAtTime(vibrato, Param::Frequency, 5, 0);
  // The 5 Hz sine scaled by 40 swings the sawtooth between 180 and 260 Hz before detuning.
  g.setValueAtTime(depth, Param::Gain, 40, 0);
  g.connect(vibrato, depth);
  g.connectParam(depth, saw, Param::Frequency);
  g.setValueAtTime(sawFilter, Param::Q, 4, 0);

  const NodeId square = g.createOscillator(Waveform::Square);
  const NodeId highpass = g.createBiquad(BiquadType::Highpass);
  const NodeId peak = g.createBiquad(BiquadType::Peaking);
  const NodeId squareLevel = g.createGain();
  const NodeId spread = g.createStereoPanner();
  const NodeId squarePan = g.createStereoPanner();
  // The helper's third and fourth slots are filled by the peaking filter and the level node here.
  // The filter's Gain therefore starts at 0.1, and squareLevel feeds the master bus directly as
  // well as through the two panners; the reference frames include both paths.
  voice(square, highpass, peak, squareLevel);
  g.connect(squareLevel, spread);
  g.connect(spread, squarePan);
  g.connect(squarePan, kMasterBus);
  g.setValueAtTime(square, Param::Frequency, 330, 0);
  g.setValueAtTime(highpass, Param::Frequency, 500, 0);
  g.setValueAtTime(highpass, Param::Q, 3, 0);
  g.setValueAtTime(peak, Param::Frequency, 1200, 0);
  g.setValueAtTime(peak, Param::Q, 2, 0);
  // Climbs from the 0.1 set by voice(), reaching 4.55 halfway at 0.45 s.
  g.linearRampToValueAtTime(peak, Param::Gain, 9, 0.9);
  g.setValueAtTime(squareLevel, Param::Gain, 0.15, 0);
  g.setValueAtTime(spread, Param::Pan, -0.3, 0);

  const NodeId burst = g.createBufferSource(noise, false);
  const NodeId burstLevel = g.createGain();
  const NodeId chime = g.createOscillator(Waveform::Triangle);
  g.setValueAtTime(chime, Param::Frequency, 880, 0);
  g.connect(chime, burstLevel);
  g.stop(chime, 0.7);
  g.setValueAtTime(burstLevel, Param::Gain, 0.2, 0);
  g.connect(burst, burstLevel);
  g.connect(burstLevel, kMasterBus);
  // Begins at 0.3 s, reading from 0.35 s into the noise, and therefore stays out of the shared
  // start loop below.
  g.start(burst, 0.3, 0.35);

  for (NodeId source : {rumble, saw, vibrato, square, chime}) g.start(source, 0);
  std::vector<float> rendered;
  // Twenty slices of 0.05 s make one second, 48000 frames. Targets are scheduled before the slice
  // they apply to is rendered, because AudioParam moves a time already past up to the present.
  for (int tick = 0; tick < 20; ++tick) {
    const double now = tick * 0.05;
    // Runs from 0.5 up to about 0.93 over seven ticks and then drops back, so targets both creep
    // and jump. With time constants of 0.03 to 0.08 s an approach is still under way when the next
    // target replaces it.
    const double wobble = 0.5 + 0.5 * (tick % 7) / 7.0;
    g.setTargetAtTime(rumbleFilter, Param::Frequency, 200 + 600 * wobble, now, 0.08);
    g.setTargetAtTime(sawFilter, Param::Frequency, 300 + 900 * wobble, now, 0.05);
    g.setTargetAtTime(rumbleLevel, Param::Gain, 0.2 * wobble, now, 0.06);
    g.setTargetAtTime(rumblePan, Param::Pan, wobble - 0.75, now, 0.06);
    g.setTargetAtTime(sawPan, Param::Pan, 0.75 - wobble, now, 0.03);
    g.setTargetAtTime(squarePan, Param::Pan, 1.5 * wobble - 1.1, now, 0.04);
    const std::vector<float> slice = r.render(0.05);
    rendered.insert(rendered.end(), slice.begin(), slice.end());
  }
  return rendered;
}

// Frames of the scene as the per-frame renderer produced them before the block-wise fast paths
// went in; its total energy was 1120.20255.
struct StereoFrame {
  size_t frame;
  float left, right;
};
// Samples are taken at multiples of 997, a prime, so they fall at varying offsets within any
// processing block instead of repeatedly hitting the same position.
constexpr StereoFrame kMovingSceneBefore[] = {
    {997, 0.16509211f, 0.15108302f},       {1994, 0.08272627f, 0.053059086f},
    {2991, -0.17054345f, -0.14616755f},    {3988, 0.013327103f, 0.02355892f},
    {4985, -0.061986353f, -0.030300211f},  {5982, -0.094511844f, -0.087052017f},
    {6979, -0.023836672f, -0.022573009f},  {7976, 0.15949628f, 0.14425606f},
    {8973, 0.11535243f, 0.091066718f},     {9970, -0.22321776f, -0.19430557f},
    {10967, 0.0019041784f, 0.0071843695f}, {11964, -0.056099951f, -0.039177731f},
    {12961, -0.036017854f, -0.037087582f}, {13958, -0.053032711f, -0.053029954f},
    {14955, 0.20782229f, 0.20563194f},     {15952, 0.12374718f, 0.12298352f},
    {16949, -0.27967373f, -0.28384936f},   {17946, -0.012376975f, -0.0056324042f},
    {18943, -0.070126615f, -0.043087102f}, {19940, 0.0070910901f, -0.0088308901f},
    {20937, -0.039509438f, -0.044469927f}, {21934, 0.13504873f, 0.11192872f},
    {22931, 0.13908592f, 0.11600757f},     {23928, -0.31148621f, -0.25380006f},
    {24925, -0.057031512f, -0.048079807f}, {25922, -0.053046368f, -0.023222648f},
    {26919, 0.11114125f, 0.088380665f},    {27916, -0.053536654f, -0.057823669f},
    {28913, 0.11940496f, 0.10680792f},     {29910, 0.12722525f, 0.1204709f},
    {30907, -0.051358368f, -0.051092163f}, {31904, -0.060011663f, -0.057850722f},
    {32901, -0.073013321f, -0.075558424f}, {33898, 0.16725254f, 0.16294712f},
    {34895, 0.013047991f, 0.0082834866f},  {35892, 0.11072628f, 0.085066773f},
    {36889, 0.01532933f, 0.011022486f},    {37886, -0.027492614f, -0.020939222f},
    {38883, -0.035087451f, -0.028214388f}, {39880, -0.18724112f, -0.14343518f},
    {40877, 0.22822997f, 0.17304027f},     {41874, 0.027652431f, 0.022556208f},
    {42871, 0.13936605f, 0.11101268f},     {43868, -0.047411572f, -0.039137252f},
    {44865, -0.013290019f, -0.010024189f}, {45862, -0.045029633f, -0.03964857f},
    {46859, -0.1365951f, -0.12145315f},    {47856, 0.24340299f, 0.22612286f},
};

// The energy over both channels catches a broad change between the sampled frames, while the
// frames catch timing or balance errors that leave the energy alone. Tolerances replace exact
// equality because faster paths such as AudioParam::approach() multiply by precomputed powers and
// so round differently from stepping frame by frame.
TEST(Graph, MovingSceneRendersAsBefore) {
  const std::vector<float> s = renderMovingScene();
  double energy = 0.0;
  for (float v : s) energy += double{v} * v;
  EXPECT_NEAR(energy / 1120.20255, 1.0, 1e-5);
  for (const StereoFrame& f : kMovingSceneBefore) {
    EXPECT_NEAR(s[2 * f.frame], f.left, 1e-5) << "frame " << f.frame;
    EXPECT_NEAR(s[2 * f.frame + 1], f.right, 1e-5) << "frame " << f.frame;
  }
}

}  // namespace
}  // namespace tw::audio
