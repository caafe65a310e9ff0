// Renders city mixes offline and reports the real-time factor:
// - BM_CityMix: 30 voices of oscillators and looping noise through filters, gains and panners,
//   every one of them gliding, retargeted at 20 Hz;
// - BM_GameMix: the game's own sounds at 60 frames a second: the player's engine, a siren,
//   traffic and remote players' engines around the listener, their footsteps and a rain bed.
#include <benchmark/benchmark.h>

#include <cmath>
#include <string>
#include <vector>

#include "common/kv_store.h"
#include "common/rng.h"
#include "game/audio/audio_context.h"
#include "game/audio/audio_system.h"
#include "game/audio/noise.h"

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

constexpr int kFps = 60;
constexpr int kTrafficCars = 22;
constexpr int kRemoteDrivers = 4;

// Rain as the weather will play it: looping noise through a band-pass, under everything.
void addRainBed(AudioGraph& g, const std::shared_ptr<const AudioBuffer>& noise) {
  const NodeId rain = g.createBufferSource(noise, true);
  const NodeId band = g.createBiquad(BiquadType::Bandpass);
  const NodeId level = g.createGain();
  g.setValueAtTime(band, Param::Frequency, 2400, 0);
  g.setValueAtTime(band, Param::Q, 0.7, 0);
  g.setValueAtTime(level, Param::Gain, 0.05, 0);
  g.connect(rain, band);
  g.connect(band, level);
  g.connect(level, kMasterBus);
  g.start(rain, 0);
}

// One game frame: the player drives a police car with its siren on through traffic that circles
// the listener; remote players drive and walk nearby.
void gameFrame(AudioSystem& audio, int frame) {
  const double t = static_cast<double>(frame) / kFps;
  audio.updateEngine(80 + 60 * std::sin(0.7 * t), 160, std::sin(0.7 * t) > 0, "police-car");
  if (frame % 3 == 0) {  // the traffic mirror's 20 Hz
    std::vector<TrafficVehicleSound> cars(kTrafficCars);
    for (int i = 0; i < kTrafficCars; ++i) {
      const double angle = 0.29 * i + 0.05 * t;
      const double radius = 60 + 17 * i;
      cars[i].id = std::to_string(i);
      cars[i].x = radius * std::cos(angle);
      cars[i].y = radius * std::sin(angle);
      cars[i].speed = i % 4 == 0 ? 0 : 20 + 4 * i;
      cars[i].maxSpeed = 120;
      cars[i].type = i % 3 == 0 ? "bus" : "sedan";
    }
    std::vector<RemotePlayerSound> remote(kRemoteDrivers);
    for (int i = 0; i < kRemoteDrivers; ++i) {
      remote[i] = {std::to_string(100 + i), "vehicle", 150.0 * i - 200, 90, 40.0 + 10 * i, ""};
    }
    audio.updateTrafficAudio(cars, 0, 0, 0, remote);
  }
  if (frame % 20 == 0) {  // two walkers' steps
    audio.playWetFootstep({40, -30, 0, 0, 0}, frame % 40 == 0, false);
    audio.playWetFootstep({-70, 20, 0, 0, 0}, frame % 40 != 0, false);
  }
  audio.update();
}

void BM_GameMix(benchmark::State& state) {
  tw::MemoryKeyValueStore store;
  tw::SeededRng rng(5);
  OfflineRenderer renderer;
  GraphOutput output(renderer.graph());
  AudioSystem audio(store, rng, output);
  audio.init();
  addRainBed(renderer.graph(), makeWhiteNoise(rng, 1.0));
  audio.startEngine("police-car");
  audio.startSiren("police-car");
  int frame = 0;
  for (; frame < kFps; ++frame) {  // a second in: every voice has faded in
    gameFrame(audio, frame);
    renderer.render(1.0 / kFps);
  }
  double rendered = 0.0;
  for (auto _ : state) {
    gameFrame(audio, frame++);
    benchmark::DoNotOptimize(renderer.render(1.0 / kFps).data());
    rendered += 1.0 / kFps;
  }
  state.counters["realtime_factor"] = benchmark::Counter(rendered, benchmark::Counter::kIsRate);
  state.counters["live_nodes"] = static_cast<double>(renderer.engine().liveNodeCount());
}
BENCHMARK(BM_GameMix)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
