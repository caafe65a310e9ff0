/*
 * Passes the graph's gathered commands to the engine's queue as one batch, and renders offline by
 * flushing first, so that what was just built is heard.
 */
#include "game/audio/audio_context.h"

#include <cmath>

namespace tw::audio {

namespace {
constexpr size_t kQueueCapacity = 1 << 14;
}

AudioContext::AudioContext() : queue_(kQueueCapacity), engine_(queue_), graph_(*this) {}

void AudioContext::flush() {
  // A refused batch stays whole and in order, and later commands are added behind it.
  if (!pending_.empty() && queue_.pushAll(pending_)) pending_.clear();
}

std::vector<float> OfflineRenderer::render(double seconds) {
  context_.flush();
  const auto frames = static_cast<int>(std::llround(seconds * kSampleRate));
  std::vector<float> out(static_cast<size_t>(frames) * 2);
  context_.engine().render(out.data(), frames);
  return out;
}

}  // namespace tw::audio
