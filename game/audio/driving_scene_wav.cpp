// Writes a 10 s driving scene through the offline renderer, for listening and measuring:
// footsteps to the car, the engine idling, rising with speed, a gear change, a horn, a hard turn
// with tyre screech, a traffic car passing from left to right.
// usage: tw_driving_scene_wav [out.wav]

#include <algorithm>
#include <cstdio>
#include <vector>

#include "common/kv_store.h"
#include "common/rng.h"
#include "game/audio/audio_context.h"
#include "game/audio/audio_system.h"
#include "game/audio/wav_writer.h"

namespace {

using tw::audio::AudioSystem;

constexpr int kFps = 60;
constexpr double kFrame = 1.0 / kFps;
constexpr double kMaxSpeed = 160;

// The player's speed along the scene: idle until 3 s, accelerating to 150, braking from 7 s.
double carSpeed(double t) {
  if (t < 3.0) return 0.0;
  if (t < 6.5) return std::min(150.0, 45.0 * (t - 3.0));
  if (t < 7.0) return 150.0;
  if (t < 8.5) return 150.0 - 70.0 * (t - 7.0);
  return 45.0;
}

// Whether the frame is the one where `seconds` falls.
bool at(int frame, double seconds) {
  return frame == static_cast<int>(seconds * kFps);
}

void driveFrame(AudioSystem& audio, int frame) {
  const double t = frame * kFrame;
  if (t < 2.0) {
    if (frame % 21 == 0) audio.playFootstep();  // a step every 0.35 s
  } else {
    const bool shifting = t >= 5.0 && t < 5.3;  // clutch in: revs drop, no throttle
    const double speed = carSpeed(t) * (shifting ? 0.6 : 1.0);
    const bool accelerating = t >= 3.0 && t < 6.5 && !shifting;
    audio.updateEngine(speed, kMaxSpeed, accelerating, "cyber-car");
    const bool turning = t >= 7.2 && t < 8.4;
    audio.updateTireScreech(turning, 0.8);
  }
  if (at(frame, 5.0)) audio.playBlowOffValve();
  if (at(frame, 6.4)) audio.startHorn();
  if (at(frame, 6.9)) audio.stopHorn();
  if (frame % 3 == 0) {  // the traffic mirror's 20 Hz
    tw::audio::TrafficVehicleSound car;
    car.id = "42";
    car.x = -500 + 110 * t;
    car.y = 60;
    car.speed = 110;
    car.maxSpeed = 120;
    car.type = "hatchback";
    audio.updateTrafficAudio({car}, 0, 0, 0);
  }
}

}  // namespace

int main(int argc, char** argv) {
  const char* path = argc > 1 ? argv[1] : "driving_scene.wav";
  tw::MemoryKeyValueStore store;
  tw::SeededRng rng(7);
  tw::audio::OfflineRenderer renderer;
  tw::audio::GraphOutput output(renderer.graph());
  AudioSystem audio(store, rng, output);
  audio.init();

  std::vector<float> samples;
  for (int frame = 0; frame < 10 * kFps; ++frame) {
    driveFrame(audio, frame);
    audio.update();
    const std::vector<float> block = renderer.render(kFrame);
    samples.insert(samples.end(), block.begin(), block.end());
  }
  if (!tw::audio::writeWav(path, samples, 2, tw::audio::kSampleRate)) {
    std::fprintf(stderr, "cannot write %s\n", path);
    return 1;
  }
  std::printf("%s: 10 s, 48 kHz stereo\n", path);
  return 0;
}
