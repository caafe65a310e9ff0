// Renders a city mix offline: 30 live voices of oscillators and looping noise through filters,
// gains and panners, with per-frame retargeting as the game does. Reports the real-time factor.
#include <benchmark/benchmark.h>

#include <vector>

#include "common/rng.h"
#include "game/ui/audio_context.h"
#include "game/ui/noise.h"

namespace {

using namespace tw::audio;

constexpr int kVoices = 30;
constexpr double kSliceSeconds = 0.05;  // one game update at 20 Hz

struct Voice {
  NodeId source, filter, level, panner;
};

Voice addVoice(AudioGraph& g, int i, const std::shared_ptr<const AudioBuffer>& noise) {
  Voice v{};
  const bool engine = i % 3 != 0;
  if (engine) {
    v.source = g.createBufferSource(noise, true);
    g.setValueAtTime(v.source, Param::PlaybackRate, 0.8 + 0.03 * i, 0);
  } else {
    v.source = g.createOscillator(i % 2 ? Waveform::Sawtooth : Waveform::Square);
    g.setValueAtTime(v.source, Param::Frequency, 180 + 37 * i, 0);
    const NodeId sweep = g.createOscillator(Waveform::Triangle);
    const NodeId depth = g.createGain();
    g.setValueAtTime(sweep, Param::Frequency, 0.3 + 0.1 * i, 0);
    g.setValueAtTime(depth, Param::Gain, 120, 0);
    g.connect(sweep, depth);
    g.connectParam(depth, v.source, Param::Frequency);
    g.start(sweep, 0);
  }
  v.filter = g.createBiquad(engine ? BiquadType::Lowpass : BiquadType::Bandpass);
  g.setValueAtTime(v.filter, Param::Frequency, 220 + 40 * i, 0);
  g.setValueAtTime(v.filter, Param::Q, 1.1, 0);
  v.level = g.createGain();
  g.setValueAtTime(v.level, Param::Gain, 0.0001, 0);
  g.exponentialRampToValueAtTime(v.level, Param::Gain, 0.02, 0.18);
  v.panner = g.createStereoPanner();
  g.connect(v.source, v.filter);
  g.connect(v.filter, v.level);
  g.connect(v.level, v.panner);
  g.connect(v.panner, kMasterBus);
  g.start(v.source, 0);
  return v;
}

void BM_CityMix(benchmark::State& state) {
  tw::SeededRng rng(11);
  OfflineRenderer renderer;
  AudioGraph& g = renderer.graph();
  const auto noise = makeWhiteNoise(rng, 1.0);
  std::vector<Voice> voices;
  for (int i = 0; i < kVoices; ++i) voices.push_back(addVoice(g, i, noise));
  renderer.render(0.5);  // past the fade-ins, and the oscillator tables are built
  double rendered = 0.0;
  int tick = 0;
  for (auto _ : state) {
    const double now = renderer.engine().currentTime();
    for (size_t i = 0; i < voices.size(); ++i) {
      const double wobble = 0.5 + 0.5 * ((tick + i) % 7) / 7.0;
      g.setTargetAtTime(voices[i].filter, Param::Frequency, 200 + 300 * wobble, now, 0.08);
      g.setTargetAtTime(voices[i].level, Param::Gain, 0.015 * wobble, now, 0.06);
      g.setTargetAtTime(voices[i].panner, Param::Pan, wobble - 0.75, now, 0.06);
    }
    ++tick;
    benchmark::DoNotOptimize(renderer.render(kSliceSeconds).data());
    rendered += kSliceSeconds;
  }
  state.counters["realtime_factor"] = benchmark::Counter(rendered, benchmark::Counter::kIsRate);
  state.counters["live_nodes"] = static_cast<double>(renderer.engine().liveNodeCount());
}
BENCHMARK(BM_CityMix)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
