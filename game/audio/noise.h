// Noise buffers for the synthesiser, drawn from the injected random source.
#pragma once

#include <memory>

#include "common/rng.h"
#include "game/audio/audio_graph.h"

namespace tw::audio {

// `seconds` of independent uniform values in [-1, 1) at the output sample rate.
std::shared_ptr<const AudioBuffer> makeWhiteNoise(Rng& rng, double seconds);

}  // namespace tw::audio
