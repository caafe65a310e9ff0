/*
 * Synthesises one-shot game sounds as short-lived node graphs: oscillators and noise players pass
 * through filters and gain envelopes into the master bus or an output node the caller supplies. A
 * recipe opens a Layers, which fixes the start time, then schedules its nodes and ramps ahead and
 * returns without waiting. Sources get their stop time when they are created, so no later call has
 * to end them. For a placed sound, spatialChannel() yields the output node, or nothing out of
 * range. Noise and variation come from the caller's Rng, so the order of draws is part of the
 * result for a given seed.
 */
#include "game/audio/sound_effects.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>

#include "game/audio/noise.h"

namespace tw::audio {

namespace {

constexpr double kPi = std::numbers::pi;
// Layers marked "×V" are scaled by the master volume on top of the master bus.
constexpr double V = kMasterVolume;

using BufferPtr = std::shared_ptr<const AudioBuffer>;

// A noise buffer of `seconds` whose sample i of n is sample(i, n, white).
template <class Sample>
BufferPtr shapedNoise(Rng& rng, double seconds, Sample&& sample) {
  const auto n = static_cast<size_t>(std::lround(seconds * kSampleRate));
  auto buffer = std::make_shared<AudioBuffer>(n);
  // Samples are produced in index order, so a callback may keep filter state in captured
  // variables. The white value is drawn before the callback runs; a callback that draws from the
  // same rng takes its extra values after it.
  for (size_t i = 0; i < n; ++i) {
    (*buffer)[i] = static_cast<float>(
        sample(static_cast<double>(i), static_cast<double>(n), rng.uniform(-1.0, 1.0)));
  }
  return buffer;
}

// Half a sine over the buffer: 0 at i = 0, 1 at i = n/2 and back near 0 at the end, so windowed
// noise starts and stops without a click.
double window(double i, double n) {
  return std::sin(kPi * i / n);
}

// White noise times e^(−i / (k · sample rate)).
BufferPtr decayingNoise(Rng& rng, double seconds, double k) {
  // k is a time constant in seconds. With k = 0.08 over 0.35 s the last sample is scaled by
  // e^(−4.375), about 0.013.
  return shapedNoise(rng, seconds, [k](double i, double, double w) {
    return w * std::exp(-i / (k * kSampleRate));
  });
}

BufferPtr windowedNoise(Rng& rng, double seconds) {
  return shapedNoise(rng, seconds, [](double i, double n, double w) { return w * window(i, n); });
}

// Builds one sound with times relative to the moment it was called.
class Layers {
 public:
  // The clock is read once, so the layers of a sound stay aligned even if the audio clock moves on
  // while the recipe is still being built.
  explicit Layers(AudioGraph& g) : g_(g), t0_(g.currentTime()) {}

  double at(double t) const { return t0_ + t; }

  // Leaves the frequency at the oscillator's default; sweep() and tone() set it.
  NodeId osc(Waveform w, double start, double stop) {
    const NodeId o = g_.createOscillator(w);
    g_.start(o, at(start));
    g_.stop(o, at(stop));
    return o;
  }
  // An oscillator at f from `start`, ramping exponentially to `to` by `by`.
  NodeId sweep(Waveform w, double f, double to, double start, double by, double stop) {
    const NodeId o = osc(w, start, stop);
    // Gives the ramp its starting point. If stop is later than by, the pitch rests at the target
    // until the oscillator stops.
    g_.setValueAtTime(o, Param::Frequency, f, at(start));
    g_.exponentialRampToValueAtTime(o, Param::Frequency, to, at(by));
    return o;
  }
  NodeId tone(Waveform w, double f, double start, double stop) {
    const NodeId o = osc(w, start, stop);
    g_.setValueAtTime(o, Param::Frequency, f, at(start));
    return o;
  }
  NodeId player(BufferPtr buffer, double start, double stop, double offset = 0.0) {
    const NodeId p = g_.createBufferSource(std::move(buffer), false);
    // Only start and stop are times from the sound's origin; offset is a position inside the
    // buffer and must not go through at().
    g_.start(p, at(start), offset);
    g_.stop(p, at(stop));
    return p;
  }
  // With three arguments the last one is the start time, not Q. Setting a Q takes the
  // four-argument overload, even when start is 0.
  NodeId filter(BiquadType type, double f, double start = 0.0) {
    const NodeId b = g_.createBiquad(type);
    g_.setValueAtTime(b, Param::Frequency, f, at(start));
    return b;
  }
  NodeId filter(BiquadType type, double f, double q, double start) {
    const NodeId b = filter(type, f, start);
    g_.setValueAtTime(b, Param::Q, q, at(start));
    return b;
  }
  // An exponential ramp multiplies its way to the target and so cannot reach zero. That is why
  // fades here end at small values such as 0.001 or 0.0001, and why ramp starts must be above zero
  // too.
  void expTo(NodeId n, Param p, double v, double by) {
    g_.exponentialRampToValueAtTime(n, p, v, at(by));
  }
  void linTo(NodeId n, Param p, double v, double by) {
    g_.linearRampToValueAtTime(n, p, v, at(by));
  }
  void set(NodeId n, Param p, double v, double t) { g_.setValueAtTime(n, p, v, at(t)); }
  // env a → b by end: set to a at the start, exponential ramp to b.
  NodeId env(double a, double b, double start, double end) {
    const NodeId e = g_.createGain();
    set(e, Param::Gain, a, start);
    expTo(e, Param::Gain, b, end);
    return e;
  }
  // from a, linear to peak by `peakAt`, exponential to b by `end`.
  NodeId swell(double a, double peak, double peakAt, double b, double end, double start = 0.0) {
    // peakAt and end count from the sound's origin, not from start. A blip at t0 = 0.05 lasting
    // 0.04 passes 0.054, 0.09 and 0.05.
    const NodeId e = g_.createGain();
    set(e, Param::Gain, a, start);
    linTo(e, Param::Gain, peak, peakAt);
    expTo(e, Param::Gain, b, end);
    return e;
  }
  // Connects each node to the next one in the list. A node may appear in several chains, which
  // splits its signal or mixes several signals into it.
  void chain(std::initializer_list<NodeId> nodes) {
    const NodeId* prev = nullptr;
    for (const NodeId& n : nodes) {
      if (prev) g_.connect(*prev, n);
      prev = &n;
    }
  }
  AudioGraph& graph() { return g_; }

 private:
  AudioGraph& g_;
  double t0_;
};

// noise of d s → filter → envelope → out, the most common layer of the catalogue.
void noiseLayer(Layers& l, NodeId out, BufferPtr noise, double start, NodeId filter, NodeId env) {
  // The length must be read before the move below, which leaves noise empty. The player runs for
  // the whole buffer even where the envelope fades earlier.
  const double seconds = static_cast<double>(noise->size()) / kSampleRate;
  l.chain({l.player(std::move(noise), start, start + seconds), filter, env, out});
}

// pulses is the number of firing pulses in the loop, frequency the body tone in Hz. decay and
// subDecay are rates per second, so 80 means a fall to 1/e in 12.5 ms. puff is the level of the
// noise part.
struct EngineShape {
  int pulses;
  double frequency, decay, subDecay, puff;
};

EngineShape engineShape(EngineFamily family) {
  switch (family) {
    case EngineFamily::Moto:
      return {28, 108, 120, 55, 0.22};
    case EngineFamily::Sports:
      return {24, 76, 85, 55, 0.14};
    case EngineFamily::Truck:
      return {15, 54, 65, 45, 0.14};
    case EngineFamily::Car:
      break;
  }
  // Car leaves the switch by break and lands here, as does a value outside the listed families.
  return {20, 66, 80, 55, 0.14};
}

}  // namespace

// The x coordinate of the offset after turning it by −camAngle. With camAngle = π/2, a source at
// dx = 0, dy = 100 gives 100, fully to the right.
double screenOffset(double dx, double dy, double camAngle) {
  const double a = -camAngle;
  return dx * std::cos(a) - dy * std::sin(a);
}

SpatialParams getSpatialParams(const std::optional<SoundPosition>& where, double maxDist) {
  // A sound without a position gets the default values of SpatialParams.
  if (!where) return {};
  const double dx = where->sourceX - where->listenerX;
  const double dy = where->sourceY - where->listenerY;
  const double dist = std::hypot(dx, dy);
  if (dist >= maxDist) return {0.0, 0.0, false, dist};
  // Squared falloff beyond 50 units: with maxDist 450 and a distance of 250 it is (200 / 400)² =
  // 0.25. When maxDist is 50 or less, a source in range is nearer than 50, so the gain is 1 and
  // this quotient goes unused.
  const double falloff = (maxDist - dist) / (maxDist - 50.0);
  const double gain = dist <= 50.0 ? 1.0 : falloff * falloff;
  // An offset of 160 units pans to 0.5. From 272 units on the clamp holds 0.85, which leaves some
  // sound in the far ear.
  const double pan = std::clamp(screenOffset(dx, dy, where->camAngle) / 320.0, -0.85, 0.85);
  return {gain, pan, true, dist};
}

// Returns the panner already wired to the master bus, so the caller connects its source to it.
NodeId spatialPanner(AudioGraph& g, double pan) {
  const NodeId panner = g.createStereoPanner();
  g.setValueAtTime(panner, Param::Pan, pan, g.currentTime());
  g.connect(panner, kMasterBus);
  return panner;
}

std::optional<NodeId> spatialChannel(AudioGraph& g, const std::optional<SoundPosition>& where,
                                     double maxDist, double minGain) {
  // Three outcomes: no position plays straight into the master bus, out of range returns nothing
  // and creates no nodes, and otherwise a gain feeding a panner is returned.
  if (!where) return kMasterBus;
  const SpatialParams s = getSpatialParams(where, maxDist);
  if (!s.isAudible) return std::nullopt;
  const NodeId gain = g.createGain();
  // minGain keeps a sound in range from fading out: with a distance gain of 0.01 and minGain 0.05
  // the channel gets 0.05. It does not revive a source beyond maxDist, which has already returned.
  g.setValueAtTime(gain, Param::Gain, std::max(minGain, s.gain), g.currentTime());
  g.connect(gain, spatialPanner(g, s.pan));
  return gain;
}

std::shared_ptr<const AudioBuffer> makeEnginePulseBuffer(EngineFamily family, Rng& rng) {
  const EngineShape e = engineShape(family);
  // Integer division makes all pulses equally long and the loop about one second: a Car pulse is
  // 48000 / 20 = 2400 samples. Moto gives 1714, so its loop has 47992 samples rather than 48000.
  const int length = kSampleRate / e.pulses;
  auto buffer = std::make_shared<AudioBuffer>(static_cast<size_t>(e.pulses * length));
  for (int p = 0; p < e.pulses; ++p) {
    // Uneven firing strength repeats every four pulses: 1.00, 0.82, 0.91, 0.82.
    const double cylinder = p % 4 == 0 ? 1.00 : p % 4 == 2 ? 0.91 : 0.82;
    for (int i = 0; i < length; ++i) {
      // Time restarts with each pulse, so both sines begin at zero and the decays begin at full
      // level.
      const double t = static_cast<double>(i) / kSampleRate;
      const double body = std::sin(2 * kPi * e.frequency * t) * std::exp(-e.decay * t);
      const double sub =
          0.5 * std::sin(2 * kPi * (e.frequency / 2) * t) * std::exp(-e.subDecay * t);
      const double puff = rng.uniform(-1.0, 1.0) * std::exp(-95 * t) * e.puff;
      (*buffer)[static_cast<size_t>(p * length + i)] =
          static_cast<float>((body + sub + puff) * cylinder);
    }
  }
  // Fade both ends so the loop seam does not click.
  const size_t n = buffer->size();
  // The first and last samples become 0 and the gain climbs by 1/32 per sample inward, over about
  // 0.7 ms at each end.
  for (size_t k = 0; k < 32; ++k) {
    const auto fade = static_cast<float>(static_cast<double>(k) / 32.0);
    (*buffer)[k] *= fade;
    (*buffer)[n - 1 - k] *= fade;
  }
  return buffer;
}

// The decay scales with the buffer length: 0.08 s is 3840 samples, so the noise falls to 1/e after
// about 1075 of them and to about 3 % at the end.
std::shared_ptr<const AudioBuffer> makeHoofNoise(Rng& rng) {
  return shapedNoise(rng, 0.08,
                     [](double i, double n, double w) { return w * std::exp(-i / (0.28 * n)); });
}

std::shared_ptr<const AudioBuffer> makeWaterBuffer(Rng& rng) {
  double last = 0.0;
  return shapedNoise(rng, 0.4, [&last](double, double, double w) {
    // A one-pole lowpass: each output leans 86 % on the previous one. It cuts the noise to about
    // 0.27 of its RMS level, and the factor 3.2 brings it back to about 0.88.
    last = 0.86 * last + 0.14 * w;
    return 3.2 * last;
  });
}

std::shared_ptr<const AudioBuffer> makeShowerBuffer(Rng& rng) {
  double last = 0.0;
  return shapedNoise(rng, 2.0, [&](double, double, double w) {
    last = 0.55 * last + 0.45 * w;
    // About 192 of the 96000 samples get an added click. It goes into the output but not into
    // last, so it lasts a single sample and is not smeared by the lowpass.
    return rng.chance(0.002) ? last + rng.uniform(-1.0, 1.0) * 0.8 : last;
  });
}

std::shared_ptr<const AudioBuffer> makeScaledNoise(Rng& rng, double seconds, double scale) {
  return shapedNoise(rng, seconds, [scale](double, double, double w) { return w * scale; });
}

namespace fx {

// One noise player feeds two bandpasses, a body around the given frequency and a short click at
// 2900 Hz, while a sine thud drops to 50 Hz. At 600 Hz the thud starts at 192 Hz. `at` delays the
// whole strike from the moment of the call.
void hoofStrike(AudioGraph& g, NodeId out, BufferPtr hoofNoise, double at, double frequency,
                double level) {
  Layers l(g);
  const NodeId noise = l.player(std::move(hoofNoise), at, at + 0.065);
  const NodeId body = l.filter(BiquadType::Bandpass, frequency, 3.8, at);
  const NodeId bodyEnv = l.env(level, 0.0001, at, at + 0.055);
  const NodeId thud = l.sweep(Waveform::Sine, 0.32 * frequency, 50, at, at + 0.038, at + 0.045);
  const NodeId thudEnv = l.env(0.75 * level, 0.0001, at, at + 0.04);
  const NodeId click = l.filter(BiquadType::Bandpass, 2900, 4.2, at);
  const NodeId clickEnv = l.env(0.40 * level, 0.0001, at, at + 0.022);
  l.chain({noise, body, bodyEnv, out});
  l.chain({thud, thudEnv, out});
  l.chain({noise, click, clickEnv, out});
}

namespace {

// A sine f0 → f0·rise by t0 + len with a short linear attack.
void blip(Layers& l, NodeId out, double t0, double f0, double rise, double len, double level) {
  // The oscillator runs 10 ms past the fade, so it is cut when the envelope is already at its
  // floor.
  const NodeId o = l.sweep(Waveform::Sine, f0, f0 * rise, t0, t0 + len, t0 + len + 0.01);
  l.chain({o, l.swell(0.0001, level, t0 + 0.004, 0.0005, t0 + len, t0), out});
}

// A bubble of the water recipes: sine f → rise·f over its life, a 1/1000 floor envelope.
void bubble(Layers& l, NodeId out, double start, double len, double f, double rise, double attack,
            double level) {
  const NodeId o = l.sweep(Waveform::Sine, f, rise * f, start, start + len, start + len);
  l.chain({o, l.swell(0.001, level, start + attack, 0.001, start + len, start), out});
}

}  // namespace

void wetFootstep(AudioGraph& g, Rng& rng, NodeId out, BufferPtr water, WetStep step) {
  Layers l(g);
  const double v = step.level;
  // The right foot sits 6 % higher than the left, and both vary by up to 8 % from step to step.
  const double pitch = (step.isLeft ? 1.0 : 1.06) * rng.uniform(0.92, 1.08);
  const double d = rng.uniform(0.2, 0.26);
  // Starting at a random place in the shared water buffer makes successive steps differ without
  // rendering new noise.
  const NodeId slosh = l.player(water, 0, d + 0.02, rng.uniform(0, 0.12));
  l.set(slosh, Param::PlaybackRate, pitch, 0);
  // The cutoff follows the playback rate, so a higher step is brighter as a whole and not just
  // faster.
  const NodeId sloshLp = l.filter(BiquadType::Lowpass, 1500 * pitch, 0.7, 0);
  l.expTo(sloshLp, Param::Frequency, 420, d);
  l.chain({slosh, sloshLp, l.swell(0.0001, v, 0.018, 0.0006, d), out});

  // The spray reads the same buffer 1.7 times faster, which shifts the noise upward before the
  // bandpass.
  const NodeId spray = l.player(water, 0, 0.15, rng.uniform(0, 0.15));
  l.set(spray, Param::PlaybackRate, 1.7 * pitch, 0);
  const NodeId sprayBp = l.filter(BiquadType::Bandpass, rng.uniform(1700, 2200), 0.8, 0);
  l.chain({spray, sprayBp, l.swell(0.0001, 0.32 * v, 0.012, 0.0006, 0.13), out});

  const int bubbles = 1 + (rng.chance(0.6) ? 1 : 0);
  for (int b = 0; b < bubbles; ++b) {
    // The draws go into locals because C++ leaves the evaluation order of function arguments open.
    // Moving several into one call could change the sound for a given seed.
    const double t0 = rng.uniform(0.03, 0.1);
    const double f0 = rng.uniform(480, 900);
    const double rise = rng.uniform(1.4, 1.9);
    blip(l, out, t0, f0, rise, rng.uniform(0.035, 0.06), 0.22 * v);
  }
  // One to three drops for a draw below 1: 0.5 gives floor(1.5) = 1, so two drops.
  const int drops = 1 + static_cast<int>(std::floor(3 * rng.next()));
  for (int k = 0; k < drops; ++k) {
    const double t0 = rng.uniform(0.09, 0.24);
    blip(l, out, t0, rng.uniform(1800, 3200), 1.25, 0.018, 0.07 * v);
  }
}

void swimStroke(AudioGraph& g, Rng& rng, NodeId out, bool isLeft) {
  Layers l(g);
  const double base = isLeft ? 520 : 640;
  double b0 = 0, b1 = 0;
  // Two one-pole lowpasses in series cut the highs more steeply than one would, and the window
  // fades both ends.
  auto wash = shapedNoise(rng, 0.40, [&](double i, double n, double w) {
    b0 = 0.70 * b0 + 0.30 * w;
    b1 = 0.70 * b1 + 0.30 * b0;
    return b1 * window(i, n);
  });
  const NodeId washBp = l.filter(BiquadType::Bandpass, 0.75 * base, 1.6, 0);
  // The centre rises and falls with the stroke: for the left arm 390 Hz, up to 650 at 0.08 s, then
  // down to 286 at 0.40 s.
  l.linTo(washBp, Param::Frequency, 1.25 * base, 0.08);
  l.expTo(washBp, Param::Frequency, 0.55 * base, 0.40);
  noiseLayer(l, out, wash, 0, washBp, l.swell(0.001, 0.32 * V, 0.048, 0.001, 0.40));

  double s0 = 0;
  auto spray = shapedNoise(rng, 0.24, [&](double i, double n, double w) {
    s0 = 0.45 * s0 + 0.55 * w;
    return s0 * window(i, n);
  });
  const NodeId sprayBp = l.filter(BiquadType::Bandpass, 1450 + rng.uniform(0, 300), 2.4, 0);
  l.expTo(sprayBp, Param::Frequency, 950, 0.24);
  noiseLayer(l, out, spray, 0, sprayBp, l.swell(0.001, 0.12 * V, 0.035, 0.001, 0.24));

  const int bubbles = 2 + static_cast<int>(std::floor(2 * rng.next()));
  for (int b = 0; b < bubbles; ++b) {
    // Starts are 55 ms apart with at most 25 ms of jitter, so bubbles keep their order: the first
    // begins at 0.025 to 0.05 s, the second at 0.08 to 0.105 s.
    const double start = 0.025 + 0.055 * b + rng.uniform(0, 0.025);
    const double len = 0.045 + rng.uniform(0, 0.02);
    const double f = (isLeft ? 420 : 540) + rng.uniform(0, 240) + 90 * b;
    bubble(l, out, start, len, f, 1.55, 0.012, (0.09 + rng.uniform(0, 0.05)) * V);
  }

  const NodeId glide = l.sweep(Waveform::Sine, 130, 70, 0, 0.30, 0.30);
  l.chain({glide, l.swell(0.001, 0.10 * V, 0.05, 0.001, 0.30), out});
}

// The feet differ in filter centre, 980 Hz left and 860 right. The envelope is down after 35 ms,
// however long the noise buffer is.
void footstep(AudioGraph& g, BufferPtr noise, bool leftFoot) {
  Layers l(g);
  noiseLayer(l, kMasterBus, std::move(noise), 0,
             l.filter(BiquadType::Bandpass, leftFoot ? 980 : 860, 3.0, 0),
             l.env(0.09, 0.0001, 0, 0.035));
}

void carriageBell(AudioGraph& g) {
  Layers l(g);
  constexpr std::array<std::pair<double, double>, 2> kDings{{{0.0, 1760}, {0.11, 2093}}};
  for (auto [start, f] : kDings) {
    const NodeId ding = l.tone(Waveform::Sine, f, start, start + 0.36);
    const NodeId dingEnv = l.env(0.08, 0.0001, start, start + 0.35);
    const NodeId shimmer = l.tone(Waveform::Triangle, 2.75 * f, start, start + 0.36);
    l.chain({ding, dingEnv, kMasterBus});
    // The shimmer passes through the ding's envelope as well, so the gains multiply: it starts at
    // 0.02 × 0.08 = 0.0016 and fades with both.
    l.chain({shimmer, l.env(0.02, 0.0001, start, start + 0.18), dingEnv});
  }
}

void bushRustle(AudioGraph& g, Rng& rng, NodeId out, double level) {
  Layers l(g);
  auto noise = shapedNoise(
      rng, 0.22, [](double i, double n, double w) { return w * std::exp(-i / (0.35 * n)); });
  const NodeId bp = l.filter(BiquadType::Bandpass, 1450, 2.2, 0);
  l.expTo(bp, Param::Frequency, 550, 0.22);
  noiseLayer(l, out, noise, 0, bp, l.env(level, 0.001, 0, 0.22));
  // A falling triangle under the leaves gives the rustle weight. Its level follows the caller's,
  // so the balance holds at any loudness.
  const NodeId thump = l.sweep(Waveform::Triangle, 95, 32, 0, 0.12, 0.12);
  l.chain({thump, l.env(0.65 * level, 0.001, 0, 0.12), out});
}

void blowOffValve(AudioGraph& g, Rng& rng) {
  Layers l(g);
  const NodeId release = l.filter(BiquadType::Bandpass, 3400, 4.0, 0);
  l.expTo(release, Param::Frequency, 1100, 0.16);
  noiseLayer(l, kMasterBus, makeWhiteNoise(rng, 0.16), 0, release, l.env(0.24, 0.001, 0, 0.16));
  for (int k = 0; k < 4; ++k) {
    // Four flutter bursts start inside the release and come every 42 ms. Each lasts 38 ms, which
    // leaves a 4 ms gap. The last starts at 0.206 s, at 1260 Hz and a level of 0.22 × 0.68³, about
    // 0.07.
    const double start = 0.08 + 0.042 * k;
    noiseLayer(l, kMasterBus, makeWhiteNoise(rng, 0.038), start,
               l.filter(BiquadType::Bandpass, 1800 - 180 * k, 6.0, start),
               l.env(0.22 * std::pow(0.68, k), 0.001, start, start + 0.038));
  }
}

void nitroBoost(AudioGraph& g, Rng& rng) {
  Layers l(g);
  // The lowpass at 140 Hz lets the sawtooth's fundamental through and dulls its harmonics, leaving
  // the noise layer to fill the upper range.
  const NodeId rumble = l.sweep(Waveform::Sawtooth, 85, 42, 0, 0.65, 0.65);
  l.chain({rumble, l.filter(BiquadType::Lowpass, 140), l.env(0.22, 0.001, 0, 0.65), kMasterBus});
  noiseLayer(l, kMasterBus, makeWhiteNoise(rng, 0.65), 0,
             l.filter(BiquadType::Bandpass, 2600, 2.5, 0), l.env(0.18, 0.001, 0, 0.65));
}

void garagePneumatic(AudioGraph& g, Rng& rng) {
  Layers l(g);
  for (int k = 0; k < 3; ++k) {
    // Bursts of 24 ms start every 38 ms, so they stay separate, with centres at 1400, 1520 and
    // 1640 Hz.
    const double start = 0.038 * k;
    noiseLayer(l, kMasterBus, makeWhiteNoise(rng, 0.024), start,
               l.filter(BiquadType::Bandpass, 1400 + 120 * k, 5.0, start),
               l.env(0.14, 0.001, start, start + 0.024));
  }
}

void chime(AudioGraph& g, NodeId out, double frequency, double start, double duration,
           double level) {
  Layers l(g);
  // The oscillator stops exactly when the fade ends. The level must be above zero for the
  // exponential ramp.
  const NodeId o = l.tone(Waveform::Sine, frequency, start, start + duration);
  l.chain({o, l.env(level, 0.0001, start, start + duration), out});
}

void cashRegister(AudioGraph& g, Rng& rng) {
  chime(g, kMasterBus, 1318, 0, 0.28, 0.16);
  chime(g, kMasterBus, 1975, 0.07, 0.38, 0.20);
  chime(g, kMasterBus, 2637, 0.14, 0.45, 0.14);
  Layers l(g);
  // This decay counts in samples, not seconds: 200 samples are about 4 ms, so the snap is over
  // long before its 0.04 s buffer ends.
  auto snap =
      shapedNoise(rng, 0.04, [](double i, double, double w) { return w * std::exp(-i / 200); });
  noiseLayer(l, kMasterBus, snap, 0, l.filter(BiquadType::Highpass, 2400),
             l.env(0.12, 0.001, 0, 0.04));
}

void ballKick(AudioGraph& g, NodeId out, bool isPower, double level) {
  Layers l(g);
  // A power kick starts higher and lasts longer, 240 Hz over 0.12 s against 180 Hz over 0.08 s.
  // Both drop to 45 Hz.
  const double d = isPower ? 0.12 : 0.08;
  const NodeId o = l.sweep(Waveform::Sine, isPower ? 240 : 180, 45, 0, d, d);
  l.chain({o, l.env(level, 0.001, 0, d), out});
}

void whistle(AudioGraph& g) {
  Layers l(g);
  constexpr std::array<std::pair<double, double>, 3> kBlasts{
      {{0, 0.14}, {0.22, 0.14}, {0.44, 0.42}}};
  for (auto [start, length] : kBlasts) {
    const double end = start + length;
    const NodeId envelope = l.env(0.18, 0.001, start, end);
    // The two tones lie 130 Hz apart and beat against each other, which gives the pea-whistle
    // trill. They share one envelope per blast.
    for (double f : {2450.0, 2580.0})
      l.chain({l.tone(Waveform::Triangle, f, start, end), envelope});
    g.connect(envelope, kMasterBus);
  }
}

void doorbell(AudioGraph& g, NodeId out, double levelScale) {
  // The floor of 0.001 keeps the ramp's start above zero when levelScale is 0.
  chime(g, out, 1046, 0, 0.45, std::max(0.001, 0.18 * levelScale));
  chime(g, out, 784, 0.22, 0.65, std::max(0.001, 0.16 * levelScale));
}

void molotovThrow(AudioGraph& g, Rng& rng) {
  Layers l(g);
  // The filter rises to 1100 Hz at the midpoint and falls again, like something passing. The
  // loudness peaks earlier, at 0.084 s.
  const NodeId bp = l.filter(BiquadType::Bandpass, 320, 2.2, 0);
  l.expTo(bp, Param::Frequency, 1100, 0.14);
  l.expTo(bp, Param::Frequency, 260, 0.28);
  noiseLayer(l, kMasterBus, makeWhiteNoise(rng, 0.28), 0, bp,
             l.swell(0.001, 0.22 * V, 0.084, 0.001, 0.28));
}

void molotovExplosion(AudioGraph& g, Rng& rng) {
  Layers l(g);
  // Three layers of different length start together: a highpassed crack of 0.35 s, a boom falling
  // to 32 Hz over 0.85 s, and a darkening roar of 0.65 s.
  noiseLayer(l, kMasterBus, decayingNoise(rng, 0.35, 0.08), 0, l.filter(BiquadType::Highpass, 3200),
             l.env(0.28 * V, 0.001, 0, 0.35));
  const NodeId boom = l.sweep(Waveform::Triangle, 140, 32, 0, 0.85, 0.85);
  l.chain({boom, l.env(0.42 * V, 0.001, 0, 0.85), kMasterBus});
  const NodeId lp = l.filter(BiquadType::Lowpass, 650);
  l.expTo(lp, Param::Frequency, 180, 0.65);
  noiseLayer(l, kMasterBus, makeWhiteNoise(rng, 0.65), 0, lp, l.env(0.35 * V, 0.001, 0, 0.65));
}

void pickupChime(AudioGraph& g) {
  Layers l(g);
  constexpr std::array<std::pair<double, double>, 3> kNotes{
      {{0, 659.25}, {0.07, 830.61}, {0.14, 987.77}}};
  // Notes start 70 ms apart but ring for 0.3 s, so the three overlap into a chord. Each oscillator
  // runs 20 ms past its fade.
  for (auto [start, f] : kNotes) {
    const NodeId o = l.tone(Waveform::Sine, f, start, start + 0.32);
    l.chain({o, l.env(0.20 * V, 0.001, start, start + 0.3), kMasterBus});
  }
}

void playerHurt(AudioGraph& g) {
  Layers l(g);
  // The pitch lands at 0.12 s, the fade at 0.14 s and the stop at 0.15 s, so the cut falls on a
  // faded signal.
  const NodeId o = l.sweep(Waveform::Sawtooth, 110, 45, 0, 0.12, 0.15);
  l.chain({o, l.env(0.25 * V, 0.001, 0, 0.14), kMasterBus});
}

void fireSizzle(AudioGraph& g, Rng& rng) {
  Layers l(g);
  // The falling centre darkens the hiss while the envelope fades it over the same 0.3 s.
  const NodeId bp = l.filter(BiquadType::Bandpass, 1800, 3.0, 0);
  l.expTo(bp, Param::Frequency, 900, 0.3);
  noiseLayer(l, kMasterBus, makeWhiteNoise(rng, 0.3), 0, bp, l.env(0.18 * V, 0.001, 0, 0.3));
}

void tick(AudioGraph& g) {
  Layers l(g);
  const NodeId o = l.sweep(Waveform::Sine, 800, 400, 0, 0.03, 0.035);
  l.chain({o, l.env(0.1 * V, 0.001, 0, 0.03), kMasterBus});
}

void dryFire(AudioGraph& g) {
  Layers l(g);
  const NodeId o = l.sweep(Waveform::Triangle, 300, 120, 0, 0.05, 0.06);
  l.chain({o, l.env(0.15 * V, 0.001, 0, 0.05), kMasterBus});
}

void tankCannonShot(AudioGraph& g, Rng& rng) {
  Layers l(g);
  const NodeId thump = l.sweep(Waveform::Sine, 110, 24, 0, 0.55, 0.65);
  l.chain({thump, l.env(0.70 * V, 0.001, 0, 0.65), kMasterBus});
  const NodeId lp = l.filter(BiquadType::Lowpass, 2800);
  l.expTo(lp, Param::Frequency, 400, 0.28);
  // The blast decays twice, in the buffer with a 40 ms time constant and again in the envelope, so
  // it is much shorter than its 0.28 s.
  noiseLayer(l, kMasterBus, decayingNoise(rng, 0.28, 0.04), 0, lp, l.env(0.55 * V, 0.001, 0, 0.28));
  // The metallic ring enters 50 ms after the thump, with its sweep and envelope ending together at
  // 0.45 s.
  const NodeId ring = l.sweep(Waveform::Triangle, 220, 65, 0.05, 0.45, 0.45);
  l.chain({ring, l.env(0.20 * V, 0.001, 0.05, 0.45), kMasterBus});
}

void tankShellExplosion(AudioGraph& g, Rng& rng) {
  Layers l(g);
  const NodeId boom = l.sweep(Waveform::Triangle, 130, 28, 0, 0.75, 0.85);
  l.chain({boom, l.env(0.65 * V, 0.001, 0, 0.85), kMasterBus});
  // The debris noise decays more slowly than the cannon's, 0.12 s against 0.04 s, and sits around
  // 850 Hz beneath the boom.
  noiseLayer(l, kMasterBus, decayingNoise(rng, 0.55, 0.12), 0,
             l.filter(BiquadType::Bandpass, 850, 1.2, 0), l.env(0.40 * V, 0.001, 0, 0.55));
}

void tankReloadReady(AudioGraph& g) {
  Layers l(g);
  const NodeId clank = l.sweep(Waveform::Sawtooth, 480, 140, 0, 0.08, 0.09);
  l.chain(
      {clank, l.filter(BiquadType::Bandpass, 650), l.env(0.25 * V, 0.001, 0, 0.09), kMasterBus});
  // The ping starts at 0.07 s, while the clank is still fading until 0.09 s, so the two join
  // without a gap.
  const NodeId ping = l.sweep(Waveform::Sine, 880, 320, 0.07, 0.14, 0.15);
  l.chain({ping, l.env(0.20 * V, 0.001, 0.07, 0.15), kMasterBus});
}

void parachuteDeploy(AudioGraph& g, Rng& rng) {
  Layers l(g);
  const NodeId lp = l.filter(BiquadType::Lowpass, 260);
  // The opening filter, 260 to 1600 Hz in 0.1 s, makes the rush of air. The snap below starts at
  // 0.06 s, just before both peaks.
  l.expTo(lp, Param::Frequency, 1600, 0.10);
  l.expTo(lp, Param::Frequency, 280, 0.42);
  noiseLayer(l, kMasterBus, makeWhiteNoise(rng, 0.42), 0, lp,
             l.swell(0.01, 0.35 * V, 0.07, 0.001, 0.42));
  const NodeId snap = l.sweep(Waveform::Triangle, 280, 80, 0.06, 0.17, 0.18);
  l.chain({snap, l.env(0.30 * V, 0.001, 0.06, 0.18), kMasterBus});
}

void fuelNozzleClick(AudioGraph& g) {
  Layers l(g);
  // The click fades by 0.04 s but its oscillator runs on to 0.14 s at the envelope's floor of
  // 0.0001.
  const NodeId click = l.sweep(Waveform::Sawtooth, 1850, 360, 0, 0.035, 0.14);
  l.chain(
      {click, l.filter(BiquadType::Highpass, 600), l.env(0.35 * V, 0.0001, 0, 0.04), kMasterBus});
  const NodeId clunk = l.sweep(Waveform::Triangle, 155, 45, 0.015, 0.12, 0.14);
  l.chain({clunk, l.env(0.40 * V, 0.0001, 0.015, 0.13), kMasterBus});
}

void trainHorn(AudioGraph& g, NodeId out, double duration) {
  Layers l(g);
  const NodeId bp = l.filter(BiquadType::Bandpass, 1150, 1.8, 0);
  const NodeId level = g.createGain();
  l.set(level, Param::Gain, 0.0001, 0);
  l.linTo(level, Param::Gain, 0.24, 0.04);
  // Repeating 0.24 here holds the level; without this event the fade would stretch back to 0.04 s.
  // For a duration of 1.5 the horn holds until 1.35 and fades by 1.5. The duration must exceed
  // 0.2, or the fade would end before the hold does.
  l.set(level, Param::Gain, 0.24, std::max(0.2, duration - 0.15));
  l.expTo(level, Param::Gain, 0.0001, duration);
  // The chord 311, 370, 415, 554 Hz, detuned alternately up and down.
  for (double f : {313.0, 366.5, 420.0, 547.5}) {
    // The oscillators run 0.1 s past the fade, so their stop is not heard as a cut.
    g.connect(l.tone(Waveform::Sawtooth, f, 0, duration + 0.1), bp);
  }
  l.chain({bp, level, out});
}

void barrierBeep(AudioGraph& g, NodeId out, bool isOpen) {
  Layers l(g);
  const NodeId envelope = l.env(0.18 * V, 0.001, 0, 0.28);
  const NodeId sine = l.tone(Waveform::Sine, isOpen ? 660 : 880, 0, 0.28);
  // The frequency jumps rather than glides: an opening barrier steps up from 660 to 1040 Hz, a
  // closing one down from 880 to 520.
  l.set(sine, Param::Frequency, isOpen ? 1040 : 520, 0.12);
  // The triangle starts at the oscillator's default 440 Hz.
  const NodeId triangle = l.osc(Waveform::Triangle, 0.08, 0.28);
  l.set(triangle, Param::Frequency, isOpen ? 1320 : 660, 0.12);
  g.connect(sine, envelope);
  g.connect(triangle, envelope);
  g.connect(envelope, out);
}

void splash(AudioGraph& g, Rng& rng, NodeId out) {
  Layers l(g);
  double b0 = 0, b1 = 0;
  // The same two-stage lowpass as the swim stroke's wash, with less smoothing (0.65 instead of
  // 0.70), so more of the highs remain.
  auto wash = shapedNoise(rng, 0.58, [&](double i, double n, double w) {
    b0 = 0.65 * b0 + 0.35 * w;
    b1 = 0.65 * b1 + 0.35 * b0;
    return b1 * window(i, n);
  });
  const NodeId washLp = l.filter(BiquadType::Lowpass, 650);
  l.linTo(washLp, Param::Frequency, 1400, 0.06);
  l.expTo(washLp, Param::Frequency, 280, 0.58);
  noiseLayer(l, out, wash, 0, washLp, l.swell(0.001, 0.42 * V, 0.035, 0.001, 0.58));

  double s0 = 0;
  auto spray = shapedNoise(rng, 0.38, [&](double i, double n, double w) {
    s0 = 0.40 * s0 + 0.60 * w;
    return s0 * window(i, n);
  });
  const NodeId sprayBp = l.filter(BiquadType::Bandpass, 1600, 2.0, 0);
  l.expTo(sprayBp, Param::Frequency, 850, 0.38);
  noiseLayer(l, out, spray, 0, sprayBp, l.swell(0.001, 0.18 * V, 0.025, 0.001, 0.38));

  const NodeId sub = l.sweep(Waveform::Sine, 95, 45, 0, 0.35, 0.35);
  l.chain({sub, l.swell(0.001, 0.25 * V, 0.045, 0.001, 0.35), out});

  // Four to six bubbles. Even the sixth starts by 0.345 s and lasts at most 0.07 s, so it ends
  // within the 0.58 s wash.
  const int bubbles = 4 + static_cast<int>(std::floor(3 * rng.next()));
  for (int b = 0; b < bubbles; ++b) {
    const double start = 0.04 + 0.055 * b + rng.uniform(0, 0.03);
    const double len = rng.uniform(0.045, 0.07);
    const double f = 380 + rng.uniform(0, 450) + 60 * b;
    bubble(l, out, start, len, f, 1.6, 0.01, (0.08 + rng.uniform(0, 0.06)) * V);
  }
}

void waterBubbles(AudioGraph& g, Rng& rng, NodeId out) {
  Layers l(g);
  const double f = 380 + rng.uniform(0, 260);
  // Pitch, fade and stop end in turn at 0.07, 0.08 and 0.09 s, so the stop comes after the fade.
  const NodeId o = l.sweep(Waveform::Sine, f, 1.6 * f, 0, 0.07, 0.09);
  l.chain({o, l.swell(0.001, 0.16 * V, 0.008, 0.001, 0.08), out});
}

void punchSwoosh(AudioGraph& g, Rng& rng, NodeId out) {
  Layers l(g);
  const NodeId bp = l.filter(BiquadType::Bandpass, 1200, 1.8, 0);
  l.expTo(bp, Param::Frequency, 350, 0.14);
  // The noise is already shaped by a half-sine. Multiplied by the falling envelope, it is loudest
  // before the middle of the swoosh.
  noiseLayer(l, out, windowedNoise(rng, 0.14), 0, bp, l.env(0.32 * V, 0.001, 0, 0.14));
}

void punchImpact(AudioGraph& g, Rng& rng, NodeId out) {
  Layers l(g);
  const NodeId o = l.sweep(Waveform::Triangle, 220, 45, 0, 0.16, 0.16);
  l.chain({o, l.env(0.55 * V, 0.001, 0, 0.16), out});
  // A short muffled burst marks the contact, with a 15 ms time constant, while the triangle
  // carries the body of the blow for 0.16 s.
  noiseLayer(l, out, decayingNoise(rng, 0.06, 0.015), 0, l.filter(BiquadType::Lowpass, 800),
             l.env(0.40 * V, 0.001, 0, 0.06));
}

void sandDigging(AudioGraph& g, Rng& rng, NodeId out) {
  Layers l(g);
  auto grains = shapedNoise(rng, 0.12, [&rng](double i, double n, double w) {
    // A second draw per sample silences about a third of them, which breaks the hiss into grains.
    // Draws alternate between the white value and this test, so the filter's draw below comes
    // after the whole buffer.
    return (rng.next() > 0.35 ? w : 0.0) * window(i, n);
  });
  noiseLayer(l, out, grains, 0, l.filter(BiquadType::Bandpass, 2400 + rng.uniform(0, 600), 2.8, 0),
             l.swell(0.001, 0.20 * V, 0.015, 0.001, 0.12));
}

void sharkBite(AudioGraph& g, Rng& rng, NodeId out) {
  Layers l(g);
  const NodeId jaw = l.sweep(Waveform::Sine, 85, 35, 0, 0.35, 0.40);
  l.chain({jaw, l.env(0.35 * V, 0.001, 0, 0.40), out});
  // The crunch is a 0.22 s layer from +0.04; its sweep and envelope span the layer.
  auto crunch = shapedNoise(
      rng, 0.22, [](double i, double n, double w) { return w * std::pow(1 - i / n, 2.5); });
  // Times handed to Layers count from the sound's origin, so the filter, envelope and ends all
  // need this offset added. The crunch halves its length at a gain of 0.5^2.5, about 0.18.
  const double start = 0.04;
  const NodeId bp = l.filter(BiquadType::Bandpass, 1200, 3.2, start);
  l.expTo(bp, Param::Frequency, 350, start + 0.22);
  noiseLayer(l, out, crunch, start, bp, l.env(0.40 * V, 0.001, start, start + 0.22));
}

void sharkDive(AudioGraph& g, Rng& rng, NodeId out) {
  Layers l(g);
  const NodeId lp = l.filter(BiquadType::Lowpass, 450, 4.0, 0);
  l.expTo(lp, Param::Frequency, 95, 0.55);
  // The window starts at 0, so the dive fades in from silence although the envelope begins at
  // 0.01.
  noiseLayer(l, out, windowedNoise(rng, 0.55), 0, lp, l.swell(0.01, 0.25 * V, 0.08, 0.001, 0.55));
}

void thunder(AudioGraph& g, Rng& rng, NodeId out, bool isNear) {
  Layers l(g);
  double last = 0;
  auto rumble = shapedNoise(rng, 2.8, [&last](double i, double, double w) {
    // A leaky running sum that keeps about 98 % of its value per sample, which leaves mostly lows.
    // Its RMS is about a tenth of the white noise's, hence the factor 3.5 below.
    last = (last + 0.02 * w) / 1.02;
    const double t = i / kSampleRate;
    // The roll comes from a slow swing between 0.5 and 1.0, about once every 0.7 s, on top of a
    // decay with a 1.1 s time constant.
    return 3.5 * last * std::exp(-t / 1.1) * (0.75 + 0.25 * std::sin(9 * t));
  });
  const NodeId level = g.createGain();
  l.set(level, Param::Gain, 0.0001, 0);
  // Built by hand because swell() has a linear attack and this one rises exponentially over 80 ms.
  l.expTo(level, Param::Gain, 0.9 * V, 0.08);
  l.expTo(level, Param::Gain, 0.001, 2.8);
  noiseLayer(l, out, rumble, 0, l.filter(BiquadType::Lowpass, isNear ? 420 : 220), level);
  // Distant thunder has the rumble alone, through a lower cutoff. Near thunder adds a bright 0.2 s
  // crack at the start.
  if (isNear) {
    noiseLayer(l, out, decayingNoise(rng, 0.2, 0.04), 0, l.filter(BiquadType::Highpass, 1200),
               l.env(0.7 * V, 0.001, 0, 0.2));
  }
}

void railJointClack(AudioGraph& g, Rng& rng, NodeId out, double intensity) {
  Layers l(g);
  // Two hits 70 ms apart, each lasting 60 ms and drawing its own starting pitch between 85 and 105
  // Hz.
  for (double hit : {0.0, 0.07}) {
    const NodeId o =
        l.sweep(Waveform::Triangle, 85 + rng.uniform(0, 20), 35, hit, hit + 0.06, hit + 0.06);
    const NodeId bp = l.filter(BiquadType::Bandpass, 220, 2.0, hit);
    // Intensity scales the peak: 0 gives 0.048 and 1 gives 0.088, so even the weakest clack can be
    // heard.
    const NodeId envelope =
        l.swell(0.0001, 0.08 * (0.6 + 0.5 * intensity), hit + 0.01, 0.0001, hit + 0.06, hit);
    l.chain({o, bp, envelope, out});
  }
}

void refuelTick(AudioGraph& g) {
  Layers l(g);
  // The pitch lands at 25 ms, the fade at 30 ms and the stop at 35 ms, which keeps the tick free
  // of a cut-off edge.
  const NodeId o = l.sweep(Waveform::Triangle, 980, 350, 0, 0.025, 0.035);
  l.chain({o, l.env(0.08 * V, 0.0001, 0, 0.03), kMasterBus});
}

}  // namespace fx

}  // namespace tw::audio
