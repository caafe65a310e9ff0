/*
 * The length is seconds times the sample rate, rounded to the nearest sample, with one generator
 * draw per sample.
 */
#include "game/audio/noise.h"

#include <cmath>

namespace tw::audio {

std::shared_ptr<const AudioBuffer> makeWhiteNoise(Rng& rng, double seconds) {
  auto buffer =
      std::make_shared<AudioBuffer>(static_cast<size_t>(std::lround(seconds * kSampleRate)));
  for (float& sample : *buffer) sample = static_cast<float>(rng.uniform(-1.0, 1.0));
  return buffer;
}

}  // namespace tw::audio
