// An automatable parameter evaluated per sample, with web-audio event semantics: events at or
// before the current time are clamped to it, ramps run from the previous event's point, and
// events leave the list as soon as they begin, so repeated setTargetAtTime calls never pile up.
#pragma once

#include <cstdint>
#include <vector>

#include "game/audio/audio_graph.h"

namespace tw::audio {

class Node;

class AudioParam {
 public:
  explicit AudioParam(double defaultValue) : value_(defaultValue) {}

  // Applies one automation command; `now` is the audio clock at the current block.
  void schedule(const Command& command, double now);
  // Writes the automated value of each frame of the block beginning at `startFrame`.
  // Returns true when the value is the same across the block (only values[0] is written).
  // A reader that needs only every `stride`-th frame from the first, and the last, may say so:
  // while the value glides toward a target the frames in between are then left unwritten.
  bool compute(int64_t startFrame, int frames, float* values, int stride = 1);
  // Events scheduled but not yet begun.
  size_t pendingEvents() const { return events_.size(); }

  // Nodes whose (mono) output is added to the automated value.
  std::vector<Node*> modulators;

 private:
  struct Event {
    Op op;
    double time;
    double value;
    double timeConstant;
  };

  void insert(const Event& event);
  void cancel(double time, double now);
  double valueAt(int64_t frame);
  double rampValue(const Event& ramp, int64_t frame);
  int rampRun(int64_t frame, int frames, float* values);
  void setAnchor(double time, double value);
  void approach(float* values, int frames);
  void approachSampled(float* values, int from, int frames, int stride);
  void beginTarget(const Event& event, int64_t frame);

  std::vector<Event> events_;  // not yet begun, ordered by time
  double value_;
  // The point the next ramp starts from: the last event that completed.
  double anchorTime_ = 0.0;
  double anchorValue_ = 0.0;
  bool hasAnchor_ = false;
  // An exponential ramp advances by one factor per frame from the last frame it computed.
  bool stepping_ = false;
  int64_t stepFrame_ = 0;
  double stepValue_ = 0.0;
  double step_ = 1.0;
  bool targeting_ = false;
  double target_ = 0.0;
  double targetFactor_ = 0.0;  // per-frame decay toward the target
};

}  // namespace tw::audio
