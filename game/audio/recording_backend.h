// A graph that records what the sound code asks for instead of playing it, so tests can check a
// recipe's nodes, connections and parameter events exactly. Its clock is set by the test.
#pragma once

#include <string>
#include <vector>

#include "game/audio/audio_graph.h"

namespace tw::audio {

class RecordingBackend final : private CommandSink {
 public:
  RecordingBackend() : graph_(*this) {}

  AudioGraph& graph() { return graph_; }
  void setTime(double seconds) { now_ = seconds; }

  const std::vector<Command>& commands() const { return commands_; }
  // The commands as describe() lines.
  std::vector<std::string> lines() const;
  void clear() { commands_.clear(); }

 private:
  void submit(Command command) override { commands_.push_back(std::move(command)); }
  double currentTime() const override { return now_; }

  AudioGraph graph_;
  std::vector<Command> commands_;
  double now_ = 0.0;
};

}  // namespace tw::audio
