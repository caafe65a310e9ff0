// The audio thread's side: applies the game's commands at block boundaries, renders the graph in
// 128-frame blocks and frees nodes once nothing feeds them. The same render() serves the sound
// device and the offline renderer.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <unordered_map>
#include <vector>

#include "game/audio/audio_graph.h"
#include "game/audio/audio_nodes.h"
#include "game/audio/spsc_queue.h"

namespace tw::audio {

using CommandQueue = SpscQueue<Command>;

class AudioEngine {
 public:
  explicit AudioEngine(CommandQueue& queue);

  // Audio thread: writes `frames` interleaved stereo frames, each clamped to [-1, 1].
  void render(float* interleaved, int frames);

  // Any thread: the audio clock in seconds, published once per block.
  double currentTime() const { return clock_.load(std::memory_order_acquire); }
  // Any thread: nodes alive after the last block, buses not counted.
  size_t liveNodeCount() const { return liveNodes_.load(std::memory_order_acquire); }

 private:
  void renderBlock();
  void apply(const Command& command);
  void connect(NodeId from, NodeId to, AudioParam* param);
  Node* find(NodeId id) const;
  void releaseUnfedNodes();
  void listNodes();

  CommandQueue& queue_;
  std::unordered_map<NodeId, std::unique_ptr<Node>> nodes_;
  Node* master_;
  std::vector<Node*> rendering_;  // the nodes in render order, listed again when the graph changes
  int64_t listings_ = 0;
  bool leveled_ = false;        // rendering_ is in level order, with a level's biquads together
  std::vector<Node*> pending_;  // scratch for releaseUnfedNodes()
  int64_t frame_ = 0;           // first frame of the next block
  std::array<Block, 2> block_{};
  int blockPos_ = kBlockFrames;
  bool reshaped_ = false;  // nodes or edges added since the last block
  std::atomic<double> clock_{0.0};
  std::atomic<size_t> liveNodes_{0};
};

}  // namespace tw::audio
