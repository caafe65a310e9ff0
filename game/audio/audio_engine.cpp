#include "game/audio/audio_engine.h"

#include <algorithm>
#include <cmath>

namespace tw::audio {

namespace {

// The first frame at or after `seconds`.
int64_t frameAtOrAfter(double seconds) {
  return static_cast<int64_t>(std::ceil(seconds * kSampleRate - 1e-6));
}

}  // namespace

AudioEngine::AudioEngine(CommandQueue& queue) : queue_(queue) {
  auto master = std::make_unique<GainNode>(kMasterVolume);
  master->persistent = true;
  master_ = master.get();
  nodes_.emplace(kMasterBus, std::move(master));
  listNodes();
}

void AudioEngine::render(float* interleaved, int frames) {
  for (int i = 0; i < frames; ++i) {
    if (blockPos_ == kBlockFrames) {
      renderBlock();
      blockPos_ = 0;
    }
    for (int c = 0; c < 2; ++c) {
      interleaved[2 * i + c] = std::clamp(block_[c][blockPos_], -1.0f, 1.0f);
    }
    ++blockPos_;
  }
}

void AudioEngine::renderBlock() {
  queue_.drain([this](Command&& command) { apply(command); });
  if (reshaped_) listNodes();
  bool sourceEnded = false;
  for (size_t i = 0; i < rendering_.size();) {
    Node* node = rendering_[i];
    if (node->biquad && leveled_) {
      size_t end = i + 1;
      while (end < rendering_.size() && rendering_[end]->biquad &&
             rendering_[end]->level == node->level) {
        ++end;
      }
      BiquadNode::renderBatch(rendering_.data() + i, end - i, frame_);
      i = end;
      continue;
    }
    node->render(frame_);
    sourceEnded |= node->hasEnded();
    ++i;
  }
  block_[0] = master_->out[0];
  block_[1] = master_->out[master_->channels == 2 ? 1 : 0];
  frame_ += kBlockFrames;
  // Which nodes live changes only when nodes or edges are added or a source ends.
  if (reshaped_ || sourceEnded) {
    releaseUnfedNodes();
    listNodes();
  }
  reshaped_ = false;
  clock_.store(static_cast<double>(frame_) / kSampleRate, std::memory_order_release);
}

// Without cycles the nodes are ordered by level, and within a level the biquads come last,
// together, to be filtered in batches. A cycle keeps the order the listing found.
void AudioEngine::listNodes() {
  rendering_.clear();
  ++listings_;
  bool cycle = false;
  for (auto& [id, node] : nodes_) node->listInOrder(rendering_, listings_, cycle);
  leveled_ = !cycle;
  if (leveled_) {
    std::stable_sort(rendering_.begin(), rendering_.end(), [](const Node* a, const Node* b) {
      return std::pair(a->level, a->biquad != nullptr) < std::pair(b->level, b->biquad != nullptr);
    });
  }
}

Node* AudioEngine::find(NodeId id) const {
  auto it = nodes_.find(id);
  return it == nodes_.end() ? nullptr : it->second.get();
}

void AudioEngine::connect(NodeId from, NodeId to, AudioParam* param) {
  Node* source = find(from);
  Node* target = find(to);
  if (!source || !target) return;
  if (param) {
    param->modulators.push_back(source);
  } else {
    target->inputs.push_back(source);
  }
  source->outputs.push_back({target, param});
}

// Commands for nodes already released are dropped, as a sound may outlive its last command.
void AudioEngine::apply(const Command& command) {
  const double now = static_cast<double>(frame_) / kSampleRate;
  Node* node = find(command.node);
  switch (command.op) {
    case Op::CreateOscillator:
    case Op::CreateBufferSource:
    case Op::CreateBiquad:
    case Op::CreateGain:
    case Op::CreateStereoPanner:
    case Op::CreateBus: {
      reshaped_ = true;
      auto created = makeNode(command);
      if (command.op == Op::CreateBus) {
        created->outputs.push_back({master_, nullptr});
        master_->inputs.push_back(created.get());
      }
      nodes_[command.node] = std::move(created);
      return;
    }
    case Op::Connect:
      reshaped_ = true;
      connect(command.node, command.target, nullptr);
      return;
    case Op::ConnectParam: {
      reshaped_ = true;
      Node* target = find(command.target);
      if (AudioParam* p = target ? target->param(command.param) : nullptr) {
        connect(command.node, command.target, p);
      }
      return;
    }
    case Op::Start:
      if (node) node->start(frameAtOrAfter(std::max(command.time, now)), command.value);
      return;
    case Op::Stop:
      if (node) node->stop(frameAtOrAfter(std::max(command.time, now)));
      return;
    case Op::SetValueAtTime:
    case Op::LinearRampToValueAtTime:
    case Op::ExponentialRampToValueAtTime:
    case Op::SetTargetAtTime:
    case Op::CancelScheduledValues:
      if (AudioParam* p = node ? node->param(command.param) : nullptr) p->schedule(command, now);
      return;
  }
}

// A node lives while it is a bus, a source that has not ended, or fed by a living node.
void AudioEngine::releaseUnfedNodes() {
  const int64_t mark = frame_;
  auto keep = [this, mark](Node* node) {
    if (node->aliveAt == mark) return;
    node->aliveAt = mark;
    pending_.push_back(node);
  };
  for (auto& [id, node] : nodes_) {
    if (node->persistent || (node->isSource() && !node->hasEnded())) keep(node.get());
  }
  while (!pending_.empty()) {
    Node* node = pending_.back();
    pending_.pop_back();
    for (const Edge& edge : node->outputs) keep(edge.node);
  }
  // Detach first, erase after: a released node may feed another released node, which must still
  // be there when its feeder's edges are read.
  size_t buses = 0;
  for (auto& [id, node] : nodes_) {
    if (node->aliveAt == mark) {
      buses += node->persistent ? 1 : 0;
      continue;
    }
    // Everything feeding a released node is released too; only its edges into survivors remain.
    for (const Edge& edge : node->outputs) {
      if (edge.node->aliveAt != mark) continue;
      auto& from = edge.param ? edge.param->modulators : edge.node->inputs;
      std::erase(from, node.get());
    }
  }
  std::erase_if(nodes_, [mark](const auto& entry) { return entry.second->aliveAt != mark; });
  liveNodes_.store(nodes_.size() - buses, std::memory_order_release);
}

}  // namespace tw::audio
