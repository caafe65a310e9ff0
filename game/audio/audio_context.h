// One running audio graph: the game thread builds with graph() and calls flush() once per frame;
// the audio thread (a sound device, or OfflineRenderer below) calls engine().render().
#pragma once

#include <vector>

#include "game/audio/audio_engine.h"
#include "game/audio/audio_graph.h"

namespace tw::audio {

class AudioContext final : private CommandSink {
 public:
  AudioContext();

  AudioGraph& graph() { return graph_; }
  AudioEngine& engine() { return engine_; }

  // Game thread: hands the commands built since the last flush to the audio thread as one batch.
  // When the queue is full they stay here and go with the next flush.
  void flush();

 private:
  void submit(Command command) override { pending_.push_back(std::move(command)); }
  double currentTime() const override { return engine_.currentTime(); }

  CommandQueue queue_;
  AudioEngine engine_;
  AudioGraph graph_;
  std::vector<Command> pending_;
};

// Renders the graph without a device, for tests and tools.
class OfflineRenderer {
 public:
  AudioGraph& graph() { return context_.graph(); }
  const AudioEngine& engine() { return context_.engine(); }

  // Flushes the graph's commands and renders the next `seconds` (rounded to whole frames) as
  // interleaved stereo.
  std::vector<float> render(double seconds);

 private:
  AudioContext context_;
};

}  // namespace tw::audio
