// The audio thread's nodes. Each renders one block of up to two channels, pulling its inputs and
// its parameters' modulators first; the engine owns them and frees them when nothing feeds them.
#pragma once

#include <array>
#include <cstdint>
#include <limits>
#include <memory>
#include <utility>
#include <vector>

#include "game/audio/audio_graph.h"
#include "game/audio/audio_param.h"

namespace tw::audio {

using Block = std::array<float, kBlockFrames>;

class Node;
class BiquadNode;

// An outgoing edge: into the node's input, or into one of its parameters when `param` is set.
struct Edge {
  Node* node;
  AudioParam* param;
};

class Node {
 public:
  virtual ~Node() = default;

  // Appends to `order` the nodes this one reads that `listing` has not met yet, then itself:
  // rendered in that order every node finds its inputs and modulators ready. On a cycle the node
  // met again is read as it stood after the previous block, and `cycle` is set. Sets `level`.
  void listInOrder(std::vector<Node*>& order, int64_t listing, bool& cycle);
  void render(int64_t startFrame) { process(startFrame); }

  virtual AudioParam* param(Param) { return nullptr; }
  // Sources live until they end; other nodes live while a living node feeds them.
  virtual bool isSource() const { return false; }
  // Read for every node after every block, so not virtual; only a source ends.
  bool hasEnded() const { return ended_; }
  virtual void start(int64_t /*frame*/, double /*offsetSeconds*/) {}
  virtual void stop(int64_t /*frame*/) {}

  int channels = 1;
  std::array<Block, 2> out{};
  std::vector<Node*> inputs;
  std::vector<Edge> outputs;
  bool persistent = false;
  int64_t aliveAt = -1;  // the engine's mark while it looks for nodes nothing feeds
  // One above the highest level among the nodes this one reads; sources are level 0. Nodes of
  // one level never read each other, so they may render in any order among themselves.
  int level = 0;
  // This node as a biquad, which the engine filters in batches; null for every other kind.
  BiquadNode* biquad = nullptr;

 protected:
  virtual void process(int64_t startFrame) = 0;
  // The node's parameters, whose modulators render before it.
  std::vector<AudioParam*> automated;
  // The inputs summed, in `scratch` or, for a single input, its own output; a mono input is
  // heard on both sides of a stereo mix. Sets `mixChannels`.
  const std::array<Block, 2>& mixInputs(std::array<Block, 2>& scratch, int& mixChannels) const;
  // The parameter's values for this block with its modulators added; returns true when they are
  // the same across the block, and then only values[0] is written. A node that reads only every
  // `stride`-th frame and the last says so (see AudioParam::compute).
  static bool paramValues(AudioParam& param, int64_t startFrame, Block& values, int stride = 1);
  void finish() { ended_ = true; }

 private:
  bool ended_ = false;
  int64_t listing_ = -1;  // the last listing that met this node
  int64_t leveled_ = -1;  // the last listing that set `level`
};

// cos and sin of an angle that mostly moves a little from one call to the next (see the .cpp).
class NearbyCosSin {
 public:
  std::pair<double, double> operator()(double angle);

 private:
  double anchorAngle_ = std::numeric_limits<double>::quiet_NaN(), anchorCos_ = 1.0,
         anchorSin_ = 0.0;
};

// A node that plays between sample-accurate start and stop frames.
class SourceNode : public Node {
 public:
  bool isSource() const override { return true; }
  void start(int64_t frame, double offsetSeconds) override;
  void stop(int64_t frame) override;

 protected:
  // The frames [from, to) of the block at `startFrame` that fall between start and stop.
  struct Span {
    int from, to;
  };
  Span playingSpan(int64_t startFrame) const;
  // Zeroes the output before and after the span.
  void silenceOutside(Span span);
  // Marks the source ended once the block has passed its stop frame.
  void endIfStopped(int64_t nextFrame);
  double offsetSeconds_ = 0.0;

 private:
  bool started_ = false;
  int64_t startFrame_ = 0;
  int64_t stopFrame_ = std::numeric_limits<int64_t>::max();
};

class OscillatorNode final : public SourceNode {
 public:
  explicit OscillatorNode(Waveform waveform);
  AudioParam* param(Param p) override;

 private:
  using Tones = std::array<double, kBlockFrames>;
  void process(int64_t startFrame) override;
  void tones(const Block& frequency, bool steadyFrequency, const Block& detune, bool steadyDetune,
             Span span, Tones& tone) const;

  Waveform waveform_;
  AudioParam frequency_{440.0};
  AudioParam detune_{0.0};
  uint64_t phase_ = 0;  // in 2^64 parts of a cycle
};

class BufferSourceNode final : public SourceNode {
 public:
  BufferSourceNode(std::shared_ptr<const AudioBuffer> buffer, bool loop);
  AudioParam* param(Param p) override { return p == Param::PlaybackRate ? &rate_ : nullptr; }
  void start(int64_t frame, double offsetSeconds) override;

 private:
  void process(int64_t startFrame) override;

  std::shared_ptr<const AudioBuffer> buffer_;
  bool loop_;
  AudioParam rate_{1.0};
  uint64_t position_ = 0;  // in samples, 32.32 fixed point
};

class BiquadNode final : public Node {
 public:
  explicit BiquadNode(BiquadType type) : type_(type) {
    automated = {&frequency_, &q_, &gain_};
    biquad = this;
  }
  AudioParam* param(Param p) override;
  // Renders biquads of one level together: their channels are filtered two at a time, side by
  // side in the processor's vector lanes, with exactly the arithmetic of one at a time.
  static void renderBatch(Node* const* nodes, size_t count, int64_t startFrame);

 private:
  struct Coefficients {
    double b0, b1, b2, a1, a2;
  };
  // While a parameter moves, the coefficients follow it every kControlFrames frames.
  static constexpr int kControlFrames = 16;
  static constexpr int kSegments = kBlockFrames / kControlFrames;
  // The transposed direct form II advanced two frames at a time (see the .cpp).
  struct TwoFrameStep {
    TwoFrameStep() = default;
    explicit TwoFrameStep(const Coefficients& k);
    double b0 = 0, c1 = 0, c2 = 0, a1 = 0;            // one frame
    double d1 = 0, d2 = 0, p11 = 0, p21 = 0, a2 = 0;  // the second frame folded in
  };
  struct State {
    double z1 = 0, z2 = 0;
  };
  // One channel to filter: the block's segments' steps come from `node`.
  struct Lane {
    const BiquadNode* node;
    const float* in;
    float* out;
    State* state;
  };
  void process(int64_t startFrame) override;
  // Mixes the inputs (into `out`, filtered in place) and sets the steps of the block's segments.
  void prepare(int64_t startFrame);
  Lane lane(int channel);
  const TwoFrameStep& segmentStep(int n) const { return steps_[segments_ == 1 ? 0 : n]; }
  static void filterLane(const Lane& lane);
  static void filterLanes(const Lane& a, const Lane& b);
  Coefficients coefficients(double frequency, double q, double gainDb);
  // Sets the step of segment `n`, recomputing the coefficients only when a parameter has moved
  // audibly since the last segment set.
  void setStep(int n, double frequency, double q, double gainDb);
  static void filter(const TwoFrameStep& k, const float* in, float* out, int frames, State& s);

  BiquadType type_;
  AudioParam frequency_{350.0};
  AudioParam q_{1.0};
  AudioParam gain_{0.0};
  std::array<State, 2> state_{};
  // The steps of the block's segments, kept between blocks so that none is set up per block.
  std::array<TwoFrameStep, kSegments> steps_{};
  int segments_ = 1;                        // this block's: one for a steady filter, else kSegments
  const std::array<Block, 2>* mix_ = &out;  // this block's input
  int lastStep_ = 0;  // the segment set last, and the parameters it was set for
  double kFrequency_ = -1.0, kQ_ = 0.0, kGain_ = 0.0;
  // 1 / (2·Q) for the last Q seen, Q taken in decibels by the low- and high-pass.
  double halfInverseQ(double q);
  double lastQ_ = std::numeric_limits<double>::quiet_NaN(), halfInverseQ_ = 0.0;
  NearbyCosSin cosSin_;  // of the angle `w0` in radians per frame
};

class GainNode final : public Node {
 public:
  explicit GainNode(double gain = 1.0) : gain_(gain) { automated = {&gain_}; }
  AudioParam* param(Param p) override { return p == Param::Gain ? &gain_ : nullptr; }

 private:
  void process(int64_t startFrame) override;

  AudioParam gain_;
};

// Equal-power panning; always stereo out.
class StereoPannerNode final : public Node {
 public:
  StereoPannerNode() { automated = {&pan_}; }
  AudioParam* param(Param p) override { return p == Param::Pan ? &pan_ : nullptr; }

 private:
  void process(int64_t startFrame) override;

  AudioParam pan_{0.0};
  double gainsPan_ = 0.0;  // the pan the side gains below were computed for
  double leftGain_ = 0.0, rightGain_ = 0.0;
  NearbyCosSin cosSin_;
  void updateGains(double pan, bool monoInput);
  void panMono(const Block& in, const Block& pan, bool steady);
  void panStereo(const std::array<Block, 2>& in, const Block& pan, bool steady);
};

std::unique_ptr<Node> makeNode(const Command& create);

}  // namespace tw::audio
