/*
 * Turns game events into nodes and parameter automation on one audio graph, which is opened by the
 * first call that needs it. Continuous sounds are kept as voices: an update call builds the voice
 * when it is missing, later calls glide its parameters toward new targets, and a stop call fades
 * it and schedules its sources to stop. One-shot effects check range and repeat interval, then
 * hand over to the fx functions. Delayed work such as tap releases and refuelling ticks waits in a
 * timer list that update() drains, so update() has to be called regularly. Generation numbers let
 * a late timer recognise that its voice has been replaced.
 */
#include "game/audio/audio_system.h"

#include <algorithm>
#include <cmath>
#include <unordered_set>

#include "common/kv_store.h"

namespace tw::audio {

namespace {

// The floor used in place of zero. An exponential ramp multiplies its value, so it can neither
// leave zero nor arrive at it; voices therefore start here and fade back to here.
constexpr double kSilent = 0.0001;
constexpr std::string_view kHorse = "horse-drawn-carriage";

// The views point at string literals, which live as long as the program. The three sets share no
// name, so the order in which trafficCategory tests them doesn't affect the result. The player's
// own engine doesn't use them; startEngine has its own truck test.
const std::unordered_set<std::string_view> TRUCK_TYPES_SET{
    "bus",
    "fire-truck",
    "pickup-truck",
    "food-truck",
    "street-sweeper",
    "refrigerated-truck",
    "military-truck",
    "armored-truck",
    "tow-truck",
    "motorhome-van",
    "logging-truck",
    "jeep",
    "construction-crawler-excavator",
    "construction-backhoe-loader",
    "construction-crawler-bulldozer",
    "construction-heavy-dump-truck",
    "construction-cement-mixer-truck",
    "construction-road-roller",
    "construction-motor-grader",
    "construction-telehandler",
    "construction-boom-crane-truck",
};
const std::unordered_set<std::string_view> MOTO_TYPES_SET{
    "motorcycle", "quad-bike", "electric-scooter", "chopper-motorcycle", "sport-bike-1000cc",
};
const std::unordered_set<std::string_view> SPORTS_TYPES_SET{
    "sports-convertible", "hot-rod",   "police-car",     "tuning-sedan", "tuning-classic",
    "speed-boat",         "hatchback", "retro-supercar", "rally-car",
};

// A type found in none of the sets, including an empty one, counts as a car.
EngineFamily trafficCategory(const std::string& type) {
  if (MOTO_TYPES_SET.contains(type)) return EngineFamily::Moto;
  if (SPORTS_TYPES_SET.contains(type)) return EngineFamily::Sports;
  if (TRUCK_TYPES_SET.contains(type)) return EngineFamily::Truck;
  return EngineFamily::Car;
}

enum class EngineKind { Horse, Jet, Helicopter, Ground };

// Matches whole names, so an unknown or empty type gets the ground engine.
EngineKind engineKind(const std::string& type) {
  if (type == kHorse) return EngineKind::Horse;
  if (type == "military-cargo-plane") return EngineKind::Jet;
  if (type == "helicopter" || type == "military-helicopter") return EngineKind::Helicopter;
  return EngineKind::Ground;
}

// A carrier oscillator whose frequency is moved by a second, slow oscillator. `depth` is the swing
// in Hz on either side of `frequency`; `cutoff` and `q` shape the lowpass behind the carrier.
struct SirenShape {
  Waveform carrier;
  double frequency;
  Waveform sweep;
  double sweepRate, depth, cutoff, q;
};

// With a sweep running from -1 to 1, the police row moves between 720 - 580 = 140 Hz and 1300 Hz,
// 1.6 times a second. The ambulance's square sweep jumps between 480 and 920 Hz instead of
// gliding. Other types get the slow triangle, 180 to 900 Hz over about three seconds.
SirenShape sirenShape(const std::string& type) {
  if (type == "police-car" || type == "police-cruiser" || type == "police-transport-van") {
    return {Waveform::Sawtooth, 720, Waveform::Sawtooth, 1.6, 580, 3200, 1.6};
  }
  if (type == "ambulance") return {Waveform::Square, 700, Waveform::Square, 1.3, 220, 2600, 1.5};
  return {Waveform::Sawtooth, 540, Waveform::Triangle, 0.32, 360, 2400, 1.8};
}

// The traffic table: idle rate, level and cut-off; moving rate range, base level, cut-off range.
struct TrafficShape {
  double idleRate, idleLevel, idleCutoff;
  double minRate, maxRate, movingLevel, baseCutoff, topCutoff;
};

// Rows are filled by position, so their order must follow the fields of TrafficShape. Cars and
// sports cars share the last row and differ in their pulse buffer, which is chosen by family.
TrafficShape trafficShape(EngineFamily family) {
  switch (family) {
    case EngineFamily::Moto:
      return {0.92, 0.012, 320, 0.95, 2.10, 0.019, 340, 820};
    case EngineFamily::Truck:
      return {0.74, 0.018, 160, 0.76, 1.55, 0.026, 170, 320};
    case EngineFamily::Car:
    case EngineFamily::Sports:
      break;
  }
  return {0.82, 0.014, 200, 0.84, 1.95, 0.022, 210, 420};
}

}  // namespace

// The node ids of one running sound. It holds ids and nothing that stops the nodes, so destroying
// a Voice leaves its sound playing: schedule the stops first, then drop it. Ids a voice has no use
// for stay 0.
struct AudioSystem::Voice {
  // The started nodes, including oscillators that just modulate something. Stopping code walks
  // this list, so a source missing from it would run on.
  std::vector<NodeId> sources;
  NodeId gain = 0;  // the voice's level
  NodeId filter = 0;
  NodeId panner = 0;
  NodeId tone = 0;     // an oscillator the voice retunes
  NodeId humGain = 0;  // refuelling's pump hum, faded with the flow
  // Taken from a running counter when the voice is built. A timer remembers it and acts if the
  // voice it finds later still carries the same number.
  int generation = 0;
};

// The player's engine. `type` is kept so that updateEngine can notice a change of vehicle, and
// `kind` decides which of the node ids below are filled in.
struct AudioSystem::EngineVoice {
  std::string type;
  EngineKind kind = EngineKind::Ground;
  bool isTruck = false;
  Voice voice;           // gain = engine gain, tone = whine, rotor or gear sine
  NodeId pulses = 0;     // the ground engine's buffer player
  NodeId wheelGain = 0;  // the carriage's wheel noise
  double lastHoof = 0;
  // Runs 0 to 3; its parity picks the pitch of the hoof strike.
  int hoofStep = 0;
};

struct AudioSystem::TrainVoice {
  Voice voice;  // tone = sawtooth
  NodeId triangle = 0;
  // Carries distance on its own, apart from the engine level in voice.gain, so the two can be
  // automated without overwriting each other. Rail clacks feed into it too and so follow the
  // train's position.
  NodeId spatialGain = 0;
  double lastClack = 0;
};

struct AudioSystem::TrafficVoice {
  Voice voice;  // sources[0] = the pulse player
  // Set once the fade begins. The entry stays in the map until its timer erases it, which keeps a
  // second voice from starting under the same id meanwhile.
  bool stopping = false;
};

// Reads the saved mute state but opens no output; that waits for init(). A stored value other than
// "true" means not muted.
AudioSystem::AudioSystem(KeyValueStore& store, Rng& rng, AudioOutput& output)
    : store_(store), rng_(rng), output_(output), isMuted_(store.get(kMutedKey) == "true") {}

// Defined here, where the voice structs are complete, because the owning pointers need complete
// types to delete them.
AudioSystem::~AudioSystem() = default;

// ---------------------------------------------------------------- life cycle and mute

bool AudioSystem::init() {
  if (!opened_) {
    // Set before the attempt, so a failed open isn't retried: later calls find no graph and return
    // false.
    opened_ = true;
    graph_ = output_.open();
    if (graph_) {
      // Applies the mute state read at construction before any voice is connected.
      graph_->setValueAtTime(kMasterBus, Param::Gain, isMuted_ ? 0.0 : kMasterVolume, now());
    }
  }
  return graph_ != nullptr;
}

// Flips and saves the mute state even when no output could be opened, and returns the new state.
bool AudioSystem::toggleMute() {
  init();
  isMuted_ = !isMuted_;
  store_.set(kMutedKey, isMuted_ ? "true" : "false");
  if (!graph_) return isMuted_;
  // Traffic voices are ended here and rebuilt by later traffic updates. Others, such as the engine
  // or siren, keep running under the quiet master bus.
  if (isMuted_) stopAllTrafficAudio();
  // Drops a ramp left from a quick earlier toggle, which could otherwise pull the bus the wrong
  // way. The new ramp takes 0.05 s, short enough to feel immediate without a hard step.
  graph_->cancelScheduledValues(kMasterBus, Param::Gain, now());
  graph_->exponentialRampToValueAtTime(kMasterBus, Param::Gain, isMuted_ ? kSilent : kMasterVolume,
                                       now() + 0.05);
  return isMuted_;
}

// Runs the timers that have come due, then flushes the output. Nothing happens before the graph
// exists.
void AudioSystem::update() {
  if (!graph_) return;
  const double t = now();
  std::vector<Timer> due;
  // Due timers are moved out of the list before they run, because a callback may call after() and
  // grow timers_ while it is being walked. A timer added that way waits for a later update.
  std::erase_if(timers_, [&](Timer& timer) {
    if (timer.at > t) return false;
    due.push_back(std::move(timer));
    return true;
  });
  // The list is in order of insertion, not of due time: a 0.18 s timer added after a 2.5 s one
  // comes due first.
  std::ranges::sort(due, {}, &Timer::at);
  for (Timer& timer : due) timer.run();
  output_.flush();
}

// The callback runs in the first update() at or after the due time, so it can be late by the gap
// between updates. Whatever needs exact timing is scheduled on the graph instead.
void AudioSystem::after(double seconds, std::function<void()> run) {
  timers_.push_back({now() + seconds, std::move(run)});
}

// Makes a family's buffer on first use and shares it from then on between the player's engine and
// traffic. `buffer` refers to the map entry, so assigning to it fills the cache.
std::shared_ptr<const AudioBuffer> AudioSystem::enginePulses(EngineFamily family) {
  auto& buffer = pulseBuffers_[family];
  if (!buffer) buffer = makeEnginePulseBuffer(family, rng_);
  return buffer;
}

// Cached by the exact pair of length and scale. Callers pass the same literals each time, so equal
// requests share a buffer, while 1.5 s at scale 0.45 and 1.5 s at another scale stay separate.
std::shared_ptr<const AudioBuffer> AudioSystem::loopNoise(double seconds, double scale) {
  auto& buffer = noiseBuffers_[{seconds, scale}];
  if (!buffer) buffer = makeScaledNoise(rng_, seconds, scale);
  return buffer;
}

// Cancels the level, ramps it exponentially to silence by +`by` and stops the sources.
void AudioSystem::fadeOut(const Voice& voice, double level, double by, double stopAfter) {
  AudioGraph& g = *graph_;
  // Removes an attack ramp that may still be pending, so the fade begins from the level reached.
  // For example, a horn released 0.01 s after its start still has 0.02 s of rise queued.
  g.cancelScheduledValues(voice.gain, Param::Gain, now());
  g.exponentialRampToValueAtTime(voice.gain, Param::Gain, level, now() + by);
  // `stopAfter` has to be longer than `by`, or the sources would be cut in the middle of the fade.
  // The engine uses 0.2 and 0.25.
  for (NodeId s : voice.sources) g.stop(s, now() + stopAfter);
}

// ---------------------------------------------------------------- the player's engine

void AudioSystem::startEngine(const std::string& vehicleType) {
  // A running engine is left alone, even for another vehicle type; updateEngine stops the old one
  // first.
  if (!init() || engine_) return;
  engine_ = std::make_unique<EngineVoice>();
  engine_->type = vehicleType;
  engine_->kind = engineKind(vehicleType);
  // Just these two types get the truck sound for the player. It selects the pulse buffer, the
  // filter range and the level in the ground engine.
  engine_->isTruck = vehicleType == "fire-truck" || vehicleType == "motorhome-van";
  currentVehicleType_ = vehicleType;
  buildEngine(*engine_);
}

// Builds the node chain for the kind of engine and starts it. Each chain ends in one engine gain,
// which gives stopEngine a single level to fade, and leaves in the voice the ids that updateEngine
// will retune.
void AudioSystem::buildEngine(EngineVoice& e) {
  AudioGraph& g = *graph_;
  const double t = now();
  // Starts a looping player and records it among the voice's sources, so that fading out also
  // stops it.
  auto looping = [&](std::shared_ptr<const AudioBuffer> buffer) {
    const NodeId player = g.createBufferSource(std::move(buffer), true);
    g.start(player, t);
    e.voice.sources.push_back(player);
    return player;
  };
  // Same contract as `looping`: the oscillator is already running and recorded when its id is
  // returned.
  auto oscillator = [&](Waveform w, double f) {
    const NodeId o = g.createOscillator(w);
    g.setValueAtTime(o, Param::Frequency, f, t);
    g.start(o, t);
    e.voice.sources.push_back(o);
    return o;
  };
  auto gain = [&](double level) {
    const NodeId n = g.createGain();
    g.setValueAtTime(n, Param::Gain, level, t);
    return n;
  };
  auto lowpass = [&](double f) {
    const NodeId n = g.createBiquad(BiquadType::Lowpass);
    g.setValueAtTime(n, Param::Frequency, f, t);
    return n;
  };

  // Starts at the floor rather than at zero so that the exponential rise over 0.25 s has something
  // to multiply.
  const NodeId engineGain = gain(kSilent);
  g.exponentialRampToValueAtTime(engineGain, Param::Gain, 0.035, t + 0.25);
  g.connect(engineGain, kMasterBus);
  e.voice.gain = engineGain;

  switch (e.kind) {
    // Noise runs through the lowpass and the wheel gain. The wheel gain starts silent and opens
    // with speed, while the engine gain keeps its level; the hoofbeats are separate one-shots.
    case EngineKind::Horse: {
      e.voice.filter = lowpass(140);
      e.wheelGain = gain(kSilent);
      g.connect(looping(loopNoise(1.0)), e.voice.filter);
      g.connect(e.voice.filter, e.wheelGain);
      g.connect(e.wheelGain, engineGain);
      break;
    }
    // Noise and a sine whine meet at the filter, so raising its cut-off with speed brightens both
    // together.
    case EngineKind::Jet: {
      e.voice.filter = lowpass(320);
      g.connect(looping(loopNoise(1.0)), e.voice.filter);
      g.connect(e.voice.filter, engineGain);
      e.voice.tone = oscillator(Waveform::Sine, 440);
      const NodeId whine = gain(0.025);
      g.connect(e.voice.tone, whine);
      g.connect(whine, e.voice.filter);
      break;
    }
    // The 14 Hz sawtooth isn't heard directly. Scaled by 0.4, it is added to the pulse gain's own
    // 0.4, so the noise level swings between about 0 and 0.8. Raising the oscillator's frequency
    // therefore makes the rotor beat faster.
    case EngineKind::Helicopter: {
      e.voice.filter = lowpass(220);
      const NodeId pulse = gain(0.4);
      g.connect(looping(loopNoise(1.0)), e.voice.filter);
      g.connect(e.voice.filter, pulse);
      g.connect(pulse, engineGain);
      e.voice.tone = oscillator(Waveform::Sawtooth, 14);
      const NodeId depth = gain(0.4);
      g.connect(e.voice.tone, depth);
      g.connectParam(depth, pulse, Param::Gain);
      break;
    }
    // The looped pulse buffer carries the engine note, its playback rate acting as engine speed. A
    // faint sine joins ahead of the filter.
    case EngineKind::Ground: {
      e.pulses = looping(enginePulses(e.isTruck ? EngineFamily::Truck : EngineFamily::Car));
      g.setValueAtTime(e.pulses, Param::PlaybackRate, 0.85, t);
      e.voice.filter = lowpass(e.isTruck ? 190 : 220);
      g.setValueAtTime(e.voice.filter, Param::Q, 1.1, t);
      g.connect(e.pulses, e.voice.filter);
      g.connect(e.voice.filter, engineGain);
      e.voice.tone = oscillator(Waveform::Sine, 110);
      const NodeId gear = gain(0.003);
      g.connect(e.voice.tone, gear);
      g.connect(gear, e.voice.filter);
      break;
    }
  }
}

// Glides the running engine toward the sound for the given speed. When the engine is missing or of
// another type, the call just starts the right one and leaves the tuning to the next call.
void AudioSystem::updateEngine(double speed, double maxSpeed, bool isAccelerating,
                               const std::string& vehicleType) {
  if (!init()) return;
  if (!engine_) {
    startEngine(vehicleType);
    return;
  }
  if (engine_->type != vehicleType) {
    // Has to come before startEngine, which returns early while an engine exists. The old voice
    // fades over 0.2 s as the new one rises.
    stopEngine();
    startEngine(vehicleType);
    return;
  }
  AudioGraph& g = *graph_;
  const double t = now();
  // A zero maximum is replaced by 100 to avoid dividing by it. Overspeed counts up to 1.25, so 150
  // of 100 gives 1.25, and a negative speed gives 0.
  const double ratio = std::clamp(speed / (maxSpeed == 0 ? 100 : maxSpeed), 0.0, 1.25);
  EngineVoice& e = *engine_;
  const Voice& v = e.voice;
  switch (e.kind) {
    case EngineKind::Horse:
      updateHorseEngine(e, speed, isAccelerating);
      break;
    case EngineKind::Jet:
      g.setTargetAtTime(v.filter, Param::Frequency, 300 + 480 * ratio, t, 0.1);
      g.setTargetAtTime(v.tone, Param::Frequency, 420 + 750 * ratio, t, 0.1);
      g.setTargetAtTime(v.gain, Param::Gain, 0.025 + 0.035 * ratio, t, 0.1);
      break;
    case EngineKind::Helicopter:
      // The tone sets the rotor's beat: 12 per second at rest, 28 at ratio 1.
      g.setTargetAtTime(v.tone, Param::Frequency, 12 + 16 * ratio, t, 0.1);
      g.setTargetAtTime(v.filter, Param::Frequency, 200 + 120 * ratio, t, 0.1);
      g.setTargetAtTime(v.gain, Param::Gain, 0.030 + 0.025 * ratio, t, 0.1);
      break;
    case EngineKind::Ground: {
      // Accelerating adds a fixed amount to rate, cut-off and level. A car at ratio 0.5 under
      // throttle plays at 0.85 + 0.75 + 0.12 = 1.72, filtered at 210 + 105 + 60 = 375 Hz, with
      // level 0.028 + 0.010 + 0.010 = 0.048.
      const double push = isAccelerating ? 1.0 : 0.0;
      const auto [minRate, maxRate] = e.isTruck ? std::pair{0.75, 1.80} : std::pair{0.85, 2.35};
      const auto [base, top] = e.isTruck ? std::pair{180.0, 360.0} : std::pair{210.0, 420.0};
      g.setTargetAtTime(e.pulses, Param::PlaybackRate,
                        minRate + ratio * (maxRate - minRate) + 0.12 * push, t, 0.08);
      g.setTargetAtTime(v.tone, Param::Frequency, 100 + 240 * ratio, t, 0.08);
      g.setTargetAtTime(v.filter, Param::Frequency, base + ratio * (top - base) + 60 * push, t,
                        0.08);
      g.setTargetAtTime(v.gain, Param::Gain,
                        (e.isTruck ? 0.032 : 0.028) + 0.020 * ratio + 0.010 * push, t, 0.08);
      break;
    }
  }
}

// Times the hoofbeats from the audio clock and opens the wheel noise with speed. It must be called
// repeatedly, since each call plays at most one beat.
void AudioSystem::updateHorseEngine(EngineVoice& e, double speed, bool isAccelerating) {
  const double t = now();
  // At a near standstill without throttle the wheels fade and the steps cease. With throttle, the
  // steps begin before the speed has built up.
  if (speed <= 0.8 && !isAccelerating) {
    graph_->setTargetAtTime(e.wheelGain, Param::Gain, kSilent, t, 0.08);
    return;
  }
  const double r = std::min(1.0, speed / 52);
  // The gap shrinks from 0.38 s at rest to 0.16 s at speed 52 and above; at 26 it is 0.27 s.
  if (t - e.lastHoof >= 0.38 - 0.22 * r) {
    e.lastHoof = t;
    e.hoofStep = (e.hoofStep + 1) % 4;
    playHoofbeatClop(speed, false, e.hoofStep);
  }
  graph_->setTargetAtTime(e.wheelGain, Param::Gain, std::min(0.016, 0.016 * r), t, 0.08);
}

// The carriage has no tyres to screech and rings a bell in place of a horn; both callers ask here.
bool AudioSystem::inCarriage() const {
  return engine_ && engine_->kind == EngineKind::Horse;
}

void AudioSystem::stopEngine() {
  if (!graph_ || !engine_) return;
  // Taking the pointer out frees the slot at once, so a new engine can start during the fade. The
  // old struct may go at the end of this function because its stops are already scheduled on the
  // graph.
  const std::unique_ptr<EngineVoice> e = std::move(engine_);
  fadeOut(e->voice, kSilent, 0.2, 0.25);
}

// ---------------------------------------------------------------- screech, thrusters

void AudioSystem::updateTireScreech(bool active, double intensity,
                                    const std::optional<SoundPosition>& where) {
  if (!init()) return;
  // Written as a negated comparison so that a NaN intensity also stops the sound.
  if (inCarriage() || !active || !(intensity > 0.05)) {
    stopTireScreech();
    return;
  }
  // While muted no new voice is built, and a running one keeps its last settings. The stop test
  // comes first, so a screech can still end under mute.
  if (isMuted_) return;
  AudioGraph& g = *graph_;
  const double t = now();
  intensity = std::clamp(intensity, 0.05, 1.0);
  const SpatialParams s = getSpatialParams(where, 500);
  // Built on first need: noise through a bandpass, a 6 dB peak, the gain and the panner. It starts
  // at the floor, and the targets set below bring it up.
  if (!screech_) {
    Voice v;
    const NodeId noise = g.createBufferSource(loopNoise(1.5), true);
    v.filter = g.createBiquad(BiquadType::Bandpass);
    g.setValueAtTime(v.filter, Param::Frequency, 1150, t);
    g.setValueAtTime(v.filter, Param::Q, 4.2, t);
    const NodeId peak = g.createBiquad(BiquadType::Peaking);
    g.setValueAtTime(peak, Param::Frequency, 2300, t);
    g.setValueAtTime(peak, Param::Q, 2.5, t);
    g.setValueAtTime(peak, Param::Gain, 6, t);
    v.gain = g.createGain();
    g.setValueAtTime(v.gain, Param::Gain, kSilent, t);
    v.panner = spatialPanner(g, 0);
    g.connect(noise, v.filter);
    g.connect(v.filter, peak);
    g.connect(peak, v.gain);
    g.connect(v.gain, v.panner);
    // Shakes the bandpass centre 28 times a second by up to 180 Hz. The swing is added to the
    // automated frequency, so the targets below still move its middle.
    const NodeId wobble = g.createOscillator(Waveform::Sawtooth);
    g.setValueAtTime(wobble, Param::Frequency, 28, t);
    const NodeId depth = g.createGain();
    g.setValueAtTime(depth, Param::Gain, 180, t);
    g.connect(wobble, depth);
    g.connectParam(depth, v.filter, Param::Frequency);
    for (NodeId source : {noise, wobble}) g.start(source, t);
    v.sources = {noise, wobble};
    screech_ = std::make_unique<Voice>(std::move(v));
  }
  // The centre rises from 1071 Hz at the least intensity, 0.05, to 1470 Hz at 1. The level at full
  // intensity and unit spatial gain is 0.015 + 0.045 = 0.06.
  g.setTargetAtTime(screech_->filter, Param::Frequency, 1050 + 420 * intensity, t, 0.05);
  g.setTargetAtTime(screech_->gain, Param::Gain,
                    std::min(0.12, (0.015 + 0.045 * intensity) * s.gain), t, 0.05);
  g.setTargetAtTime(screech_->panner, Param::Pan, std::clamp(s.pan, -1.0, 1.0), t, 0.05);
}

void AudioSystem::stopTireScreech() {
  if (!graph_ || !screech_) return;
  const std::unique_ptr<Voice> v = std::move(screech_);
  graph_->cancelScheduledValues(v->gain, Param::Gain, now());
  // A target glide starts from whatever the level is now, so it suits a sound stopped at an
  // arbitrary moment. The stop follows 0.09 s later.
  graph_->setTargetAtTime(v->gain, Param::Gain, kSilent, now(), 0.04);
  for (NodeId s : v->sources) graph_->stop(s, now() + 0.09);
}

// Builds the thruster voice when first active and retunes it on later calls. The inactive branch
// comes first, so stopping doesn't open an output.
void AudioSystem::updateSpacexThrusters(bool active, double altitude, bool isAccelerating) {
  if (!active) {
    stopSpacexThrusters();
    return;
  }
  if (!audibleInit()) return;
  AudioGraph& g = *graph_;
  const double t = now();
  if (!thrusters_) {
    Voice v;
    const NodeId noise = g.createBufferSource(loopNoise(2.0, 0.45), true);
    v.filter = g.createBiquad(BiquadType::Bandpass);
    g.setValueAtTime(v.filter, Param::Frequency, 1400, t);
    g.setValueAtTime(v.filter, Param::Q, 1.8, t);
    v.gain = g.createGain();
    g.setValueAtTime(v.gain, Param::Gain, 0.001, t);
    v.tone = g.createOscillator(Waveform::Sine);
    g.setValueAtTime(v.tone, Param::Frequency, 520, t);
    // Holds the sine low against the noise. Both then pass through v.gain, so one parameter sets
    // and fades the pair.
    const NodeId toneLevel = g.createGain();
    g.setValueAtTime(toneLevel, Param::Gain, 0.012, t);
    g.connect(noise, v.filter);
    g.connect(v.filter, v.gain);
    g.connect(v.tone, toneLevel);
    g.connect(toneLevel, v.gain);
    g.connect(v.gain, kMasterBus);
    v.sources = {noise, v.tone};
    for (NodeId source : v.sources) g.start(source, t);
    thrusters_ = std::make_unique<Voice>(std::move(v));
  }
  const double push = isAccelerating ? 1.0 : 0.0;
  // Height raises the pitch up to a cap: the noise stops rising at altitude 30, the tone at 20. At
  // altitude 10 under thrust they aim at 1200 + 600 + 200 = 2000 Hz and 480 + 240 + 150 = 870 Hz.
  g.setTargetAtTime(thrusters_->filter, Param::Frequency,
                    1200 + 600 * push + std::min(600.0, 20 * altitude), t, 0.08);
  g.setTargetAtTime(thrusters_->tone, Param::Frequency,
                    480 + 240 * push + std::min(300.0, 15 * altitude), t, 0.08);
  g.setTargetAtTime(thrusters_->gain, Param::Gain, isAccelerating ? 0.045 : 0.025, t, 0.08);
}

void AudioSystem::stopSpacexThrusters() {
  if (!graph_ || !thrusters_) return;
  const std::unique_ptr<Voice> v = std::move(thrusters_);
  // Nothing needs cancelling first: this gain has had no ramps, just values and targets that were
  // due when they were set.
  graph_->setTargetAtTime(v->gain, Param::Gain, kSilent, now(), 0.08);
  for (NodeId s : v->sources) graph_->stop(s, now() + 0.15);
}

// ---------------------------------------------------------------- horn and siren

AudioSystem::Voice AudioSystem::buildHorn(NodeId out, double level) {
  // Returns a horn that is already sounding and rising to `level` at `out`. The caller keeps the
  // voice and is responsible for ending it; one that passes a panner also records it in the voice.
  AudioGraph& g = *graph_;
  const double t = now();
  Voice v;
  v.filter = g.createBiquad(BiquadType::Bandpass);
  g.setValueAtTime(v.filter, Param::Frequency, 1100, t);
  g.setValueAtTime(v.filter, Param::Q, 2.2, t);
  // Two sawtooths with a ratio of about 1.26, close to a major third, share one bandpass.
  for (double f : {349.0, 440.0}) {
    const NodeId o = g.createOscillator(Waveform::Sawtooth);
    g.setValueAtTime(o, Param::Frequency, f, t);
    g.start(o, t);
    g.connect(o, v.filter);
    v.sources.push_back(o);
  }
  v.gain = g.createGain();
  g.setValueAtTime(v.gain, Param::Gain, kSilent, t);
  g.exponentialRampToValueAtTime(v.gain, Param::Gain, level, t + 0.03);
  g.connect(v.filter, v.gain);
  g.connect(v.gain, out);
  v.generation = ++voiceGeneration_;
  return v;
}

// The active flag makes repeated calls during a held horn do nothing. It is set after init()
// succeeds, so a failed open leaves the horn off.
void AudioSystem::startHorn() {
  if (!init() || isHornActive_) return;
  isHornActive_ = true;
  if (inCarriage()) {
    playCarriageBell();
    // The bell ends by itself, so the flag is cleared right away and the next press can ring
    // again. horn_ stays empty, which playHornTap relies on.
    isHornActive_ = false;
    return;
  }
  horn_ = std::make_unique<Voice>(buildHorn(kMasterBus, 0.12));
}

void AudioSystem::stopHorn() {
  // Cleared before the early return, so the flag can't stay set when there is no voice to fade.
  isHornActive_ = false;
  if (!graph_ || !horn_) return;
  const std::unique_ptr<Voice> v = std::move(horn_);
  fadeOut(*v, kSilent, 0.06, 0.1);
}

void AudioSystem::playHornTap() {
  startHorn();
  // Empty after a carriage bell or a failed open, and then there is nothing to release.
  if (!horn_) return;
  const int generation = horn_->generation;
  after(0.18, [this, generation] {
    // If the horn was released and pressed again within 0.18 s, its generation differs and this
    // old timer leaves the new one alone.
    if (horn_ && horn_->generation == generation) stopHorn();
  });
}

// The argument is ignored; the sound is the same tap for whatever is passed.
void AudioSystem::playHorn(const std::string&) {
  playHornTap();
}

// Builds a running siren that rises to `level` over 0.15 s. The type is read just once, to choose
// the shape, so a different type needs a new voice.
AudioSystem::Voice AudioSystem::buildSiren(const std::string& vehicleType, NodeId out,
                                           double level) {
  AudioGraph& g = *graph_;
  const double t = now();
  const SirenShape shape = sirenShape(vehicleType);
  Voice v;
  v.tone = g.createOscillator(shape.carrier);
  g.setValueAtTime(v.tone, Param::Frequency, shape.frequency, t);
  const NodeId sweep = g.createOscillator(shape.sweep);
  g.setValueAtTime(sweep, Param::Frequency, shape.sweepRate, t);
  const NodeId depth = g.createGain();
  g.setValueAtTime(depth, Param::Gain, shape.depth, t);
  v.filter = g.createBiquad(BiquadType::Lowpass);
  g.setValueAtTime(v.filter, Param::Frequency, shape.cutoff, t);
  g.setValueAtTime(v.filter, Param::Q, shape.q, t);
  v.gain = g.createGain();
  g.setValueAtTime(v.gain, Param::Gain, kSilent, t);
  g.exponentialRampToValueAtTime(v.gain, Param::Gain, level, t + 0.15);
  g.connect(sweep, depth);
  // Connects to the carrier's frequency parameter rather than to its output, so the sweep bends
  // the pitch around the base frequency and isn't heard itself.
  g.connectParam(depth, v.tone, Param::Frequency);
  g.connect(v.tone, v.filter);
  g.connect(v.filter, v.gain);
  g.connect(v.gain, out);
  // The sweep oscillator is listed too, so that it stops together with the carrier.
  v.sources = {v.tone, sweep};
  for (NodeId source : v.sources) g.start(source, t);
  v.generation = ++voiceGeneration_;
  return v;
}

void AudioSystem::startSiren(const std::string& vehicleType) {
  if (!init() || isSirenActive_) return;
  isSirenActive_ = true;
  currentSirenType_ = vehicleType;
  siren_ = std::make_unique<Voice>(buildSiren(vehicleType, kMasterBus, 0.24));
}

void AudioSystem::stopSiren() {
  // As with the horn, the flag is cleared even when no voice exists.
  isSirenActive_ = false;
  if (!graph_ || !siren_) return;
  const std::unique_ptr<Voice> v = std::move(siren_);
  fadeOut(*v, kSilent, 0.3, 0.35);
}

// Returns the state actually reached: if the output can't be opened, startSiren leaves the flag
// unset and the result is false.
bool AudioSystem::toggleSiren(const std::string& vehicleType) {
  if (isSirenActive_) {
    stopSiren();
  } else {
    startSiren(vehicleType);
  }
  return isSirenActive_;
}

// Handles three cases. Inactive releases the horn held under the id; active with a known id moves
// the running one; active with a new id starts one, and an empty id makes it a short tap that
// nobody has to release.
void AudioSystem::playSpatialHorn(const std::string& sourceId,
                                  const std::optional<SoundPosition>& where, bool active) {
  if (!init()) return;
  AudioGraph& g = *graph_;
  const double t = now();
  if (!active) {
    if (auto it = remoteHorns_.find(sourceId); it != remoteHorns_.end()) {
      fadeOut(it->second, kSilent, 0.06, 0.08);
      remoteHorns_.erase(it);
    }
    return;
  }
  const SpatialParams s = getSpatialParams(where, 540);
  // An empty id skips the update, so two taps never merge into one voice.
  if (auto it = remoteHorns_.find(sourceId); !sourceId.empty() && it != remoteHorns_.end()) {
    // A held horn that moves out of range is turned down, not removed, and can be heard again if
    // it returns.
    g.setTargetAtTime(it->second.gain, Param::Gain, s.isAudible ? 0.12 * s.gain : kSilent, t, 0.04);
    g.setTargetAtTime(it->second.panner, Param::Pan, s.pan, t, 0.04);
    return;
  }
  if (!s.isAudible) return;
  const NodeId panner = spatialPanner(g, s.pan);
  // The lower bound keeps the target of the exponential attack above zero when the spatial gain is
  // tiny.
  Voice horn = buildHorn(panner, std::max(0.001, 0.12 * s.gain));
  horn.panner = panner;
  if (sourceId.empty()) {
    // A tap: it fades out by itself.
    g.setValueAtTime(horn.gain, Param::Gain, std::max(0.001, 0.12 * s.gain), t + 0.18);
    // Begins from the value pinned at t + 0.18 just above. Without that pin the ramp would start
    // at the end of the attack, t + 0.03, and the horn would fade through its whole length.
    g.exponentialRampToValueAtTime(horn.gain, Param::Gain, kSilent, t + 0.24);
    for (NodeId source : horn.sources) g.stop(source, t + 0.26);
    return;
  }
  // Read before the move below, for the timer to compare.
  const int generation = horn.generation;
  remoteHorns_[sourceId] = std::move(horn);
  // Ends the horn 2.5 s after its start in case no release arrives. Position updates don't extend
  // it, as they keep the same generation; a release followed by a new horn does change it, and the
  // timer then does nothing.
  after(2.5, [this, sourceId, generation] {
    auto it = remoteHorns_.find(sourceId);
    if (it == remoteHorns_.end() || it->second.generation != generation) return;
    fadeOut(it->second, kSilent, 0.06, 0.08);
    remoteHorns_.erase(it);
  });
}

// Keeps one siren per source id, moved by repeated active calls and ended by an inactive one.
// Unlike the remote horn it has no time limit.
void AudioSystem::setRemoteSiren(const std::string& sourceId, bool active,
                                 const std::optional<SoundPosition>& where,
                                 const std::string& vehicleType) {
  if (!init()) return;
  AudioGraph& g = *graph_;
  auto it = remoteSirens_.find(sourceId);
  if (!active) {
    if (it != remoteSirens_.end()) {
      fadeOut(it->second, kSilent, 0.3, 0.35);
      remoteSirens_.erase(it);
    }
    return;
  }
  const SpatialParams s = getSpatialParams(where, 650);
  // The vehicle type isn't looked at for a siren that is already running.
  if (it != remoteSirens_.end()) {
    g.setTargetAtTime(it->second.gain, Param::Gain, s.isAudible ? 0.11 * s.gain : kSilent, now(),
                      0.05);
    g.setTargetAtTime(it->second.panner, Param::Pan, s.pan, now(), 0.05);
    return;
  }
  // A siren out of range isn't built; a later call starts it once the source comes near.
  if (!s.isAudible) return;
  const NodeId panner = spatialPanner(g, s.pan);
  Voice siren = buildSiren(vehicleType, panner, std::max(0.001, 0.22 * s.gain));
  siren.panner = panner;
  remoteSirens_[sourceId] = std::move(siren);
}

// ---------------------------------------------------------------- water cannon, refuelling

void AudioSystem::updateWaterSpray(bool isFiring) {
  // Acts on changes alone, so a caller may pass the firing state each frame without restarting the
  // spray.
  if (!init() || isFiring == isWaterSprayActive_) return;
  isWaterSprayActive_ = isFiring;
  AudioGraph& g = *graph_;
  const double t = now();
  if (!isFiring) {
    if (waterSpray_) fadeOut(*waterSpray_, kSilent, 0.1, 0.15);
    waterSpray_.reset();
    return;
  }
  Voice v;
  const NodeId noise = g.createBufferSource(loopNoise(1.0), true);
  v.filter = g.createBiquad(BiquadType::Bandpass);
  g.setValueAtTime(v.filter, Param::Frequency, 1400, t);
  g.setValueAtTime(v.filter, Param::Q, 1.8, t);
  v.gain = g.createGain();
  g.setValueAtTime(v.gain, Param::Gain, 0.001, t);
  g.exponentialRampToValueAtTime(v.gain, Param::Gain, 0.16, t + 0.1);
  g.connect(noise, v.filter);
  g.connect(v.filter, v.gain);
  g.connect(v.gain, kMasterBus);
  g.start(noise, t);
  v.sources = {noise};
  waterSpray_ = std::make_unique<Voice>(std::move(v));
}

// Starts two sounds side by side, the filtered noise of the flow and a 58 Hz hum, each with its
// own gain into the master bus. It also starts the chain of ticks.
void AudioSystem::startRefuelingSound() {
  if (!audibleInit() || isRefuelingActive_) return;
  isRefuelingActive_ = true;
  AudioGraph& g = *graph_;
  const double t = now();
  Voice v;
  const NodeId noise = g.createBufferSource(loopNoise(1.5, 0.45), true);
  v.filter = g.createBiquad(BiquadType::Bandpass);
  g.setValueAtTime(v.filter, Param::Frequency, 550, t);
  g.setValueAtTime(v.filter, Param::Q, 2.2, t);
  v.gain = g.createGain();  // the flow
  g.setValueAtTime(v.gain, Param::Gain, 0.001, t);
  g.linearRampToValueAtTime(v.gain, Param::Gain, 0.18 * kMasterVolume, t + 0.15);
  v.tone = g.createOscillator(Waveform::Sine);
  g.setValueAtTime(v.tone, Param::Frequency, 58, t);
  v.humGain = g.createGain();
  g.setValueAtTime(v.humGain, Param::Gain, 0.06 * kMasterVolume, t);
  g.connect(noise, v.filter);
  g.connect(v.filter, v.gain);
  g.connect(v.gain, kMasterBus);
  g.connect(v.tone, v.humGain);
  g.connect(v.humGain, kMasterBus);
  v.sources = {noise, v.tone};
  for (NodeId source : v.sources) g.start(source, t);
  refuel_ = std::make_unique<Voice>(std::move(v));
  // A new number for this session. Ticks left over from an earlier one hold an older number and
  // drop out.
  const int generation = ++refuelGeneration_;
  after(0.22, [this, generation] {
    if (generation == refuelGeneration_) refuelTick();
  });
}

void AudioSystem::refuelTick() {
  if (!isRefuelingActive_) return;
  // The chain goes on while muted and merely skips the sound, so ticks come back after unmuting
  // without a restart.
  if (!isMuted_) fx::refuelTick(*graph_);
  const int generation = refuelGeneration_;
  // Each tick arms the next one 0.22 s later. The captured generation ends the chain as soon as
  // refuelling stops.
  after(0.22, [this, generation] {
    if (generation == refuelGeneration_) refuelTick();
  });
}

void AudioSystem::stopRefuelingSound() {
  isRefuelingActive_ = false;
  // Orphans the pending tick. The active flag alone wouldn't do: a stop and restart within 0.22 s
  // would set it again and leave two chains ticking.
  ++refuelGeneration_;
  if (!graph_ || !refuel_) return;
  const std::unique_ptr<Voice> v = std::move(refuel_);
  AudioGraph& g = *graph_;
  // Flow and hum reach the bus separately, so both have to be faded before the shared stop.
  for (NodeId level : {v->gain, v->humGain}) {
    g.cancelScheduledValues(level, Param::Gain, now());
    g.linearRampToValueAtTime(level, Param::Gain, kSilent, now() + 0.08);
  }
  for (NodeId s : v->sources) g.stop(s, now() + 0.09);
}

// ---------------------------------------------------------------- train

void AudioSystem::startTrainEngine() {
  // Does nothing while a train voice exists, so updateTrainEngine can ask for it freely.
  if (!audibleInit() || train_) return;
  AudioGraph& g = *graph_;
  const double t = now();
  auto train = std::make_unique<TrainVoice>();
  Voice& v = train->voice;
  v.tone = g.createOscillator(Waveform::Sawtooth);
  g.setValueAtTime(v.tone, Param::Frequency, 48, t);
  // Half the sawtooth's frequency, one octave below; the update keeps that ratio.
  train->triangle = g.createOscillator(Waveform::Triangle);
  g.setValueAtTime(train->triangle, Param::Frequency, 24, t);
  v.filter = g.createBiquad(BiquadType::Lowpass);
  g.setValueAtTime(v.filter, Param::Frequency, 160, t);
  v.gain = g.createGain();
  g.setValueAtTime(v.gain, Param::Gain, kSilent, t);
  g.linearRampToValueAtTime(v.gain, Param::Gain, 0.14, t + 0.2);
  train->spatialGain = g.createGain();
  // A train that is never given a position plays at its full level.
  g.setValueAtTime(train->spatialGain, Param::Gain, 1.0, t);
  v.panner = spatialPanner(g, 0);
  g.connect(v.tone, v.filter);
  g.connect(train->triangle, v.filter);
  g.connect(v.filter, v.gain);
  g.connect(v.gain, train->spatialGain);
  g.connect(train->spatialGain, v.panner);
  v.sources = {v.tone, train->triangle};
  for (NodeId source : v.sources) g.start(source, t);
  train_ = std::move(train);
}

void AudioSystem::updateTrainEngine(double speed, double maxSpeed, bool isMoving,
                                    const std::optional<SoundPosition>& where) {
  if (!init()) return;
  // A train that is standing still doesn't create a voice, but one already running stays on and
  // idles.
  if (!train_ && isMoving) startTrainEngine();
  if (!train_) return;
  AudioGraph& g = *graph_;
  const double t = now();
  const double r = std::min(1.0, speed / maxSpeed);
  TrainVoice& train = *train_;
  // Without a position the last distance and pan remain in force.
  if (where) {
    const SpatialParams s = getSpatialParams(where, 850);
    g.setTargetAtTime(train.spatialGain, Param::Gain, s.gain, t, 0.08);
    g.setTargetAtTime(train.voice.panner, Param::Pan, s.pan, t, 0.08);
  }
  // At half speed the sawtooth aims at 48 + 21 = 69 Hz, the triangle at 34.5 Hz and the filter at
  // 250 Hz.
  g.setTargetAtTime(train.voice.tone, Param::Frequency, 48 + 42 * r, t, 0.1);
  g.setTargetAtTime(train.triangle, Param::Frequency, (48 + 42 * r) / 2, t, 0.1);
  g.setTargetAtTime(train.voice.filter, Param::Frequency, 160 + 180 * r, t, 0.1);
  g.setTargetAtTime(train.voice.gain, Param::Gain, isMoving ? 0.12 + 0.08 * r : 0.06, t, 0.1);
  // Clacks need a speed above 8. Their spacing closes from about 0.85 s at low speed to 0.575 s at
  // half speed and 0.30 s at full speed.
  if (speed > 8 && t - train.lastClack >= std::max(0.24, 0.85 - 0.55 * r)) {
    train.lastClack = t;
    playRailJointClack(r);
  }
}

void AudioSystem::stopTrainEngine() {
  if (!graph_ || !train_) return;
  const std::unique_ptr<TrainVoice> train = std::move(train_);
  AudioGraph& g = *graph_;
  g.cancelScheduledValues(train->voice.gain, Param::Gain, now());
  // A linear fade from the level reached, ending 0.05 s before the sources stop.
  g.linearRampToValueAtTime(train->voice.gain, Param::Gain, kSilent, now() + 0.25);
  for (NodeId s : train->voice.sources) g.stop(s, now() + 0.3);
}

void AudioSystem::playRailJointClack(double intensity) {
  if (!audibleInit()) return;
  // With a train running the clack passes through its spatial gain and panner; without one it goes
  // straight to the master bus.
  fx::railJointClack(*graph_, rng_, train_ ? train_->spatialGain : kMasterBus, intensity);
}

// ---------------------------------------------------------------- showers

void AudioSystem::updateShowerLoop(const std::string& id, double gain, double pan) {
  // Creates the loop for an id on first use and afterwards glides it to the given level and pan.
  // The caller works out the distance and ends loops through stopShowerLoopsExcept.
  if (!init()) return;
  AudioGraph& g = *graph_;
  const double t = now();
  auto it = showerLoops_.find(id);
  if (it == showerLoops_.end()) {
    // One water recording serves all showers; each loop has its own player, filters and panner.
    if (!showerBuffer_) showerBuffer_ = makeShowerBuffer(rng_);
    Voice v;
    const NodeId water = g.createBufferSource(showerBuffer_, true);
    v.filter = g.createBiquad(BiquadType::Highpass);
    g.setValueAtTime(v.filter, Param::Frequency, 700, t);
    const NodeId sparkle = g.createBiquad(BiquadType::Peaking);
    g.setValueAtTime(sparkle, Param::Frequency, 3200, t);
    g.setValueAtTime(sparkle, Param::Gain, 6, t);
    v.gain = g.createGain();
    g.setValueAtTime(v.gain, Param::Gain, kSilent, t);
    v.panner = spatialPanner(g, 0);
    g.connect(water, v.filter);
    g.connect(v.filter, sparkle);
    g.connect(sparkle, v.gain);
    g.connect(v.gain, v.panner);
    g.start(water, t);
    v.sources = {water};
    // emplace returns the new entry, so the targets below treat new and existing loops alike.
    it = showerLoops_.emplace(id, std::move(v)).first;
  }
  g.setTargetAtTime(it->second.gain, Param::Gain, std::max(kSilent, 0.07 * gain), t, 0.12);
  g.setTargetAtTime(it->second.panner, Param::Pan, pan, t, 0.12);
}

// Takes the ids that should go on and ends the rest; an empty set ends them all. Entries leave the
// map at once, so an id that returns during the fade gets a new loop.
void AudioSystem::stopShowerLoopsExcept(const std::set<std::string>& keepIds) {
  if (!graph_) return;
  std::erase_if(showerLoops_, [&](const auto& entry) {
    if (keepIds.contains(entry.first)) return false;
    graph_->setTargetAtTime(entry.second.gain, Param::Gain, kSilent, now(), 0.08);
    // Five time constants of 0.08 s, by which point the fade is practically complete.
    for (NodeId s : entry.second.sources) graph_->stop(s, now() + 0.4);
    return true;
  });
}

// ---------------------------------------------------------------- traffic

void AudioSystem::updateTrafficAudio(const std::vector<TrafficVehicleSound>& trafficVehicles,
                                     double listenerX, double listenerY, double camAngle,
                                     const std::vector<RemotePlayerSound>& remotePlayers) {
  constexpr double kMaxDist = 520;
  // Checks for a graph without opening one, so traffic by itself doesn't start the audio output.
  if (!graph_ || isMuted_) {
    stopAllTrafficAudio();
    return;
  }
  auto near = [&](double x, double y) {
    const double dx = x - listenerX, dy = y - listenerY;
    // The two axis tests reject far vehicles before the costlier distance is computed. A vehicle
    // at offset 400, 400 passes them but is 566 away and fails the last test.
    return std::abs(dx) <= kMaxDist && std::abs(dy) <= kMaxDist && std::hypot(dx, dy) < kMaxDist;
  };
  auto orDefault = [](const std::string& type) {
    return type.empty() ? std::string("cyber-car") : type;
  };
  // Collects the ids in range during this call; voices not named here are released at the end.
  std::set<std::string> active;
  for (size_t i = 0; i < trafficVehicles.size(); ++i) {
    const TrafficVehicleSound& v = trafficVehicles[i];
    if (v.isDestroyed || !near(v.x, v.y)) continue;
    // A vehicle without an id is known by its place in the list, so it keeps its voice while that
    // place stays the same.
    const std::string id = v.id.value_or("tv_" + std::to_string(i));
    const SoundPosition where{v.x, v.y, listenerX, listenerY, camAngle};
    active.insert(id);
    processTrafficVehicle(id, std::abs(v.speed), v.maxSpeed, orDefault(v.type), where);
    honkIfStuck(id, v, where);
  }
  for (const RemotePlayerSound& p : remotePlayers) {
    if (p.mode != "vehicle" || !near(p.x, p.y)) continue;
    // The prefix keeps players apart from vehicles named by index in the shared voice map.
    const std::string id = "rp_" + p.id;
    const SoundPosition where{p.x, p.y, listenerX, listenerY, camAngle};
    active.insert(id);
    processTrafficVehicle(id, std::abs(p.speed), 160, orDefault(p.vehicleType), where);
  }
  for (const auto& [id, voice] : trafficEngineVoices_) {
    // Releasing marks the entry and leaves the erasing to a timer, so this loop over the map stays
    // valid. The stopping test keeps a fading voice from being released again on each call.
    if (!active.contains(id) && !voice.stopping) releaseTrafficVoice(id);
  }
}

// Brings one vehicle's sound up to date. Horses are played as single hoofbeats; other types get a
// looping engine voice, created on the first audible call and glided on later ones.
void AudioSystem::processTrafficVehicle(const std::string& id, double speed,
                                        std::optional<double> maxSpeed, const std::string& type,
                                        const SoundPosition& where) {
  const SpatialParams s = getSpatialParams(where, 520);
  if (!s.isAudible) return;
  AudioGraph& g = *graph_;
  const double t = now();
  if (type == kHorse) {
    if (speed <= 0.8) return;
    // The beat time and step are kept per vehicle, so several carriages trot independently. A
    // first lookup creates the state.
    HoofState& hoof = trafficHoofStates_[id];
    const double r = std::min(1.0, speed / maxSpeed.value_or(52));
    if (t - hoof.lastTime >= 0.38 - 0.22 * r) {
      hoof.lastTime = t;
      hoof.step = (hoof.step + 1) % 4;
      playHoofbeatClop(speed, true, hoof.step, where);
    }
    return;
  }
  const EngineFamily category = trafficCategory(type);
  const TrafficShape shape = trafficShape(category);
  const double ratio = std::min(1.25, speed / maxSpeed.value_or(60));
  double rate, level, cutoff;
  if (speed < 2.5) {
    // An idling engine wavers by 0.02 around its idle rate about every 1.8 s. The position in the
    // phase keeps a row of waiting cars from wavering in step.
    rate = shape.idleRate + 0.02 * std::sin(3.5 * t + 0.1 * where.sourceX);
    level = shape.idleLevel * s.gain;
    cutoff = shape.idleCutoff;
  } else {
    // A truck at speed 30 without a maximum has ratio 0.5: rate 0.76 + 0.395 = 1.155, level 0.026
    // * 0.8 = 0.0208 before distance, cut-off 170 + 75 = 245 Hz. At ratio 1.25 the values go past
    // the top of the table.
    rate = shape.minRate + ratio * (shape.maxRate - shape.minRate);
    level = shape.movingLevel * (0.60 + 0.40 * ratio) * s.gain;
    cutoff = shape.baseCutoff + ratio * (shape.topCutoff - shape.baseCutoff);
  }
  if (auto it = trafficEngineVoices_.find(id); it != trafficEngineVoices_.end()) {
    const TrafficVoice& voice = it->second;
    // A voice on its way out isn't revived. The vehicle gets a new one after the release timer has
    // erased this entry.
    if (voice.stopping) return;
    g.setTargetAtTime(voice.voice.gain, Param::Gain, level, t, 0.06);
    g.setTargetAtTime(voice.voice.sources[0], Param::PlaybackRate, rate, t, 0.08);
    g.setTargetAtTime(voice.voice.filter, Param::Frequency, cutoff, t, 0.08);
    g.setTargetAtTime(voice.voice.panner, Param::Pan, s.pan, t, 0.06);
    return;
  }
  TrafficVoice voice;
  Voice& v = voice.voice;
  const NodeId pulses = g.createBufferSource(enginePulses(category), true);
  // Rate and cut-off start at their current values, so a vehicle driving into range doesn't sweep
  // up from a default. Just the level rises, over 0.18 s.
  g.setValueAtTime(pulses, Param::PlaybackRate, rate, t);
  v.filter = g.createBiquad(BiquadType::Lowpass);
  g.setValueAtTime(v.filter, Param::Frequency, cutoff, t);
  g.setValueAtTime(v.filter, Param::Q, 1.1, t);
  v.gain = g.createGain();
  g.setValueAtTime(v.gain, Param::Gain, kSilent, t);
  // A level below the floor is raised to it, as the exponential ramp needs a positive target.
  g.exponentialRampToValueAtTime(v.gain, Param::Gain, std::max(kSilent, level), t + 0.18);
  v.panner = spatialPanner(g, s.pan);
  g.connect(pulses, v.filter);
  g.connect(v.filter, v.gain);
  g.connect(v.gain, v.panner);
  g.start(pulses, t);
  v.sources = {pulses};
  v.generation = ++voiceGeneration_;
  trafficEngineVoices_.emplace(id, std::move(voice));
}

// Sounds a horn tap for a vehicle that has been stuck for over 2.5 s or yielding for over 2 s,
// within 320 of the listener and at most once in 14 s per id.
void AudioSystem::honkIfStuck(const std::string& id, const TrafficVehicleSound& vehicle,
                              const SoundPosition& where) {
  const double dist = std::hypot(where.sourceX - where.listenerX, where.sourceY - where.listenerY);
  const bool waiting = vehicle.stuckTimer > 2.5 || (vehicle.isYielding && vehicle.yieldTimer > 2.0);
  if (dist >= 320 || !waiting) return;
  // A first lookup creates the entry with 0, so no vehicle honks during the first 14 s of the
  // audio clock.
  double& last = trafficHonkTimes_[id];
  if (now() - last < 14) return;
  last = now();
  // The empty id asks for a tap that ends by itself, leaving no remote horn to release.
  playSpatialHorn("", where);
}

// Starts the fade and leaves the entry in the map for another 0.24 s. The id must be present,
// since at() throws otherwise.
void AudioSystem::releaseTrafficVoice(const std::string& id) {
  TrafficVoice& voice = trafficEngineVoices_.at(id);
  voice.stopping = true;
  AudioGraph& g = *graph_;
  g.cancelScheduledValues(voice.voice.gain, Param::Gain, now());
  g.setTargetAtTime(voice.voice.gain, Param::Gain, kSilent, now(), 0.08);
  // Three time constants of 0.08 s bring the level down to about 5 percent before the stop.
  g.stop(voice.voice.sources[0], now() + 0.24);
  const int generation = voice.voice.generation;
  after(0.24, [this, id, generation] {
    auto it = trafficEngineVoices_.find(id);
    // stopAllTrafficAudio may have cleared the map and a new voice taken the id in the meantime;
    // the generation tells the two apart.
    if (it != trafficEngineVoices_.end() && it->second.voice.generation == generation) {
      trafficEngineVoices_.erase(it);
    }
  });
}

// Fades all traffic voices quickly and forgets them at once. Release timers still waiting then
// find no entry, or one with another generation. Hoof and honk times are kept.
void AudioSystem::stopAllTrafficAudio() {
  if (graph_) {
    for (const auto& [id, voice] : trafficEngineVoices_) {
      graph_->setTargetAtTime(voice.voice.gain, Param::Gain, kSilent, now(), 0.05);
      graph_->stop(voice.voice.sources[0], now() + 0.1);
    }
  }
  trafficEngineVoices_.clear();
}

// ---------------------------------------------------------------- one-shot effects

void AudioSystem::playHoofbeatClop(double, bool isRemote, int step,
                                   const std::optional<SoundPosition>& where) {
  if (!audibleInit()) return;
  const SpatialParams s = getSpatialParams(where, 450);
  if (!s.isAudible) return;
  const double level = (isRemote ? 0.045 : 0.065) * s.gain;
  // Drops strikes too faint to matter before any nodes are made for them.
  if (level <= 0.0005) return;
  if (!hoofNoise_) hoofNoise_ = makeHoofNoise(rng_);
  const bool odd = step % 2 != 0;
  const NodeId panner = spatialPanner(*graph_, s.pan);
  // One step is two strikes 36 ms apart, the second lower and at 0.82 of the level. An even step
  // of the player's horse at unit gain gives 490 Hz at 0.065, then 410 Hz at about 0.053.
  fx::hoofStrike(*graph_, panner, hoofNoise_, 0, odd ? 540 : 490, level);
  fx::hoofStrike(*graph_, panner, hoofNoise_, 0.036, odd ? 440 : 410, 0.82 * level);
}

void AudioSystem::playWetFootstep(const SoundPosition& where, bool isLeft, bool isLocal) {
  if (!init()) return;
  const SpatialParams s = getSpatialParams(where, 360);
  if (!s.isAudible) return;
  const double level = (isLocal ? 0.15 : 0.11) * s.gain;
  // Another walker's step is dropped once its spatial gain falls below about 0.036, as 0.11 *
  // 0.036 is just under 0.004.
  if (level < 0.004) return;
  if (!waterBuffer_) waterBuffer_ = makeWaterBuffer(rng_);
  fx::wetFootstep(*graph_, rng_, spatialPanner(*graph_, s.pan), waterBuffer_, {level, isLeft});
}

void AudioSystem::playSwimStroke(std::optional<bool> isLeft,
                                 const std::optional<SoundPosition>& where) {
  if (!audibleInit()) return;
  // Comes before the interval test so that a stroke out of range doesn't use up the 0.16 s. The
  // channel dereferenced below is requested with the same position and range.
  if (where && !getSpatialParams(where, 450).isAudible) return;
  if (lastSwimStroke_ && now() - *lastSwimStroke_ < 0.16) return;
  lastSwimStroke_ = now();
  // A given side wins; without one the strokes alternate. Either way the next default is the
  // opposite arm.
  const bool left = isLeft.value_or(swimLeft_);
  swimLeft_ = !left;
  fx::swimStroke(*graph_, rng_, *spatialChannel(*graph_, where, 450), left);
}

void AudioSystem::playFootstep() {
  if (!init()) return;
  // Holds steps at least 0.22 s apart however often it is called. The empty optional lets the
  // first step through.
  if (lastFootstep_ && now() - *lastFootstep_ < 0.22) return;
  lastFootstep_ = now();
  if (!footstepNoise_) footstepNoise_ = makeScaledNoise(rng_, 0.035, 1.0);
  fx::footstep(*graph_, footstepNoise_, footstepLeft_);
  footstepLeft_ = !footstepLeft_;
}

void AudioSystem::playCarriageBell() {
  if (init()) fx::carriageBell(*graph_);
}

void AudioSystem::playBushRustle(const std::optional<SoundPosition>& where) {
  if (!init()) return;
  if (lastBushRustle_ && now() - *lastBushRustle_ < 0.08) return;
  double level = 0.28, pan = 0;
  // Works out its own falloff and pan. Without a position the rustle plays centred at 0.28.
  if (where) {
    const double dx = where->sourceX - where->listenerX, dy = where->sourceY - where->listenerY;
    const double dist = std::hypot(dx, dy);
    if (dist > 450) return;
    // Falls linearly, 0.16 at distance 225, and stays at 0.04 from about 394 to the limit of 450.
    level = std::max(0.04, 0.32 * (1 - dist / 450));
    // A sideways screen offset of 70 pans to 0.5; beyond 119 the pan holds at 0.85, short of hard
    // left or right.
    pan = std::clamp(screenOffset(dx, dy, where->camAngle) / 140, -0.85, 0.85);
  }
  // Stamped after the range test, so rustles too far to hear don't block a near one.
  lastBushRustle_ = now();
  fx::bushRustle(*graph_, rng_, spatialPanner(*graph_, pan), level);
}

void AudioSystem::playBlowOffValve() {
  if (audibleInit()) fx::blowOffValve(*graph_, rng_);
}

void AudioSystem::playNitroBoost() {
  if (audibleInit()) fx::nitroBoost(*graph_, rng_);
}

void AudioSystem::playGaragePneumatic() {
  if (audibleInit()) fx::garagePneumatic(*graph_, rng_);
}

void AudioSystem::playCashRegister() {
  if (init()) fx::cashRegister(*graph_, rng_);
}

void AudioSystem::playBallKick(bool isPower) {
  if (init()) fx::ballKick(*graph_, kMasterBus, isPower, isPower ? 0.32 : 0.22);
}

void AudioSystem::playSpatialBallKick(const SoundPosition& where, bool isPower) {
  if (!init()) return;
  const SpatialParams s = getSpatialParams(where, 550);
  if (!s.isAudible) return;
  // Slightly quieter than the kick without a position, and kept above zero however small the
  // spatial gain is.
  fx::ballKick(*graph_, spatialPanner(*graph_, s.pan), isPower,
               std::max(0.001, (isPower ? 0.30 : 0.20) * s.gain));
}

void AudioSystem::playWhistle() {
  if (init()) fx::whistle(*graph_);
}

void AudioSystem::playUIClick() {
  if (init()) fx::chime(*graph_, kMasterBus, 880, 0, 0.05, 0.08);
}

void AudioSystem::playDoorbell() {
  if (init()) fx::doorbell(*graph_, kMasterBus, 1.0);
}

void AudioSystem::playSpatialDoorbell(const SoundPosition& where) {
  if (!init()) return;
  const SpatialParams s = getSpatialParams(where, 450);
  if (s.isAudible) fx::doorbell(*graph_, spatialPanner(*graph_, s.pan), s.gain);
}

void AudioSystem::playMolotovThrow() {
  if (audibleInit()) fx::molotovThrow(*graph_, rng_);
}

void AudioSystem::playMolotovExplosion() {
  if (audibleInit()) fx::molotovExplosion(*graph_, rng_);
}

void AudioSystem::playPickupChime() {
  if (audibleInit()) fx::pickupChime(*graph_);
}

void AudioSystem::playPlayerHurt() {
  if (audibleInit()) fx::playerHurt(*graph_);
}

void AudioSystem::playFireSizzle() {
  if (audibleInit()) fx::fireSizzle(*graph_, rng_);
}

void AudioSystem::playTick() {
  if (audibleInit()) fx::tick(*graph_);
}

void AudioSystem::playDryFire() {
  if (audibleInit()) fx::dryFire(*graph_);
}

void AudioSystem::playTankCannonShot() {
  if (audibleInit()) fx::tankCannonShot(*graph_, rng_);
}

void AudioSystem::playTankShellExplosion() {
  if (audibleInit()) fx::tankShellExplosion(*graph_, rng_);
}

void AudioSystem::playTankReloadReady() {
  if (audibleInit()) fx::tankReloadReady(*graph_);
}

void AudioSystem::playParachuteDeploy() {
  if (audibleInit()) fx::parachuteDeploy(*graph_, rng_);
}

void AudioSystem::playFuelNozzleClick() {
  if (audibleInit()) fx::fuelNozzleClick(*graph_);
}

void AudioSystem::playTrainHorn(double duration, const std::optional<SoundPosition>& where) {
  if (!audibleInit()) return;
  // An empty channel means there is nothing to play. The effects below follow this pattern, each
  // with its own range; the train horn's 1100 exceeds all but thunder's.
  if (auto out = spatialChannel(*graph_, where, 1100)) fx::trainHorn(*graph_, *out, duration);
}

void AudioSystem::playBarrierBeep(bool isOpen, const std::optional<SoundPosition>& where) {
  if (!audibleInit()) return;
  if (auto out = spatialChannel(*graph_, where, 650)) fx::barrierBeep(*graph_, *out, isOpen);
}

void AudioSystem::playSplash(const std::optional<SoundPosition>& where) {
  if (!audibleInit()) return;
  if (auto out = spatialChannel(*graph_, where, 550)) fx::splash(*graph_, rng_, *out);
}

void AudioSystem::playWaterBubbles(const std::optional<SoundPosition>& where) {
  if (!audibleInit()) return;
  if (auto out = spatialChannel(*graph_, where, 350)) fx::waterBubbles(*graph_, rng_, *out);
}

void AudioSystem::playPunchSwoosh(const std::optional<SoundPosition>& where) {
  if (!audibleInit()) return;
  if (auto out = spatialChannel(*graph_, where, 360)) fx::punchSwoosh(*graph_, rng_, *out);
}

void AudioSystem::playPunchImpact(const std::optional<SoundPosition>& where) {
  if (!audibleInit()) return;
  if (auto out = spatialChannel(*graph_, where, 400)) fx::punchImpact(*graph_, rng_, *out);
}

void AudioSystem::playSandDigging(const std::optional<SoundPosition>& where) {
  if (!audibleInit()) return;
  if (auto out = spatialChannel(*graph_, where, 360)) fx::sandDigging(*graph_, rng_, *out);
}

void AudioSystem::playSharkBite(const std::optional<SoundPosition>& where) {
  if (!audibleInit()) return;
  auto out = spatialChannel(*graph_, where, 500);
  // Returning here also leaves out the splash, so a bite that isn't heard makes no sound at all.
  if (!out) return;
  fx::sharkBite(*graph_, rng_, *out);
  // The splash fetches its own channel, with the slightly longer range of 550.
  playSplash(where);
}

void AudioSystem::playSharkDive(const std::optional<SoundPosition>& where) {
  if (!audibleInit()) return;
  if (auto out = spatialChannel(*graph_, where, 450)) fx::sharkDive(*graph_, rng_, *out);
}

void AudioSystem::playThunder(const std::optional<SoundPosition>& where) {
  if (!audibleInit()) return;
  // Far thunder keeps at least a quarter level so it still rumbles.
  auto out = spatialChannel(*graph_, where, 2600, 0.25);
  if (!out) return;
  // The flag tells the effect whether the strike is closer than 400, which the channel by itself
  // doesn't reveal.
  fx::thunder(*graph_, rng_, *out, getSpatialParams(where, 2600).dist < 400);
}

}  // namespace tw::audio
