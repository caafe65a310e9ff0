#include "game/ui/audio_param.h"

#include <algorithm>
#include <cmath>

namespace tw::audio {

namespace {

double frameTime(int64_t frame) {
  return static_cast<double>(frame) / kSampleRate;
}

bool isRamp(Op op) {
  return op == Op::LinearRampToValueAtTime || op == Op::ExponentialRampToValueAtTime;
}

}  // namespace

void AudioParam::schedule(const Command& command, double now) {
  const double time = std::max(command.time, now);
  if (command.op == Op::CancelScheduledValues) {
    cancel(time, now);
    return;
  }
  if (isRamp(command.op) && events_.empty() && !hasAnchor_) {
    anchorTime_ = now;
    anchorValue_ = value_;
    hasAnchor_ = true;
  }
  insert({command.op, time, command.value, command.timeConstant});
}

void AudioParam::insert(const Event& event) {
  auto after = std::upper_bound(events_.begin(), events_.end(), event.time,
                                [](double t, const Event& e) { return t < e.time; });
  events_.insert(after, event);
}

// Drops every event from `time` on. A ramp cut short holds the value it had reached, and the
// next ramp starts from there, so a fade-out after a cancel never jumps.
void AudioParam::cancel(double time, double now) {
  std::erase_if(events_, [time](const Event& e) { return e.time >= time; });
  if (events_.empty() && !targeting_) {
    anchorTime_ = now;
    anchorValue_ = value_;
    hasAnchor_ = true;
  }
}

double AudioParam::rampValue(const Event& ramp, double t) const {
  const double span = ramp.time - anchorTime_;
  const double x = span > 0.0 ? (t - anchorTime_) / span : 1.0;
  if (ramp.op == Op::LinearRampToValueAtTime) {
    return anchorValue_ + (ramp.value - anchorValue_) * x;
  }
  // Exponential: from zero, or across zero, it holds until the end time and then jumps.
  if (anchorValue_ * ramp.value <= 0.0) return anchorValue_;
  return anchorValue_ * std::pow(ramp.value / anchorValue_, x);
}

void AudioParam::beginTarget(const Event& event, int64_t frame) {
  if (event.timeConstant <= 0.0) {
    value_ = event.value;
    targeting_ = false;
    return;
  }
  const double elapsed = frameTime(frame) - event.time;
  target_ = event.value;
  value_ = target_ + (value_ - target_) * std::exp(-elapsed / event.timeConstant);
  targetFactor_ = std::exp(-1.0 / (kSampleRate * event.timeConstant));
  targeting_ = true;
}

double AudioParam::valueAt(int64_t frame) {
  const double t = frameTime(frame);
  bool targetBegan = false;
  while (!events_.empty()) {
    const Event& e = events_.front();
    if (isRamp(e.op)) {
      if (targeting_) {
        // A ramp after a running approach starts from where the approach has got to.
        anchorTime_ = t;
        anchorValue_ = value_;
        hasAnchor_ = true;
        targeting_ = false;
      }
      if (t < e.time) return value_ = rampValue(e, t);
      value_ = e.value;
    } else {
      if (t < e.time) break;
      if (e.op == Op::SetValueAtTime) {
        value_ = e.value;
        targeting_ = false;
      } else {
        beginTarget(e, frame);
        targetBegan = true;
      }
    }
    anchorTime_ = e.time;
    anchorValue_ = value_;
    hasAnchor_ = true;
    events_.erase(events_.begin());
  }
  if (targeting_ && !targetBegan) value_ = target_ + (value_ - target_) * targetFactor_;
  return value_;
}

bool AudioParam::compute(int64_t startFrame, int frames, float* values) {
  if (events_.empty() && !targeting_) {
    values[0] = static_cast<float>(value_);
    return true;
  }
  if (events_.empty()) {
    // Only an approach is running: the same step as valueAt(), without looking for events.
    double v = value_;
    for (int i = 0; i < frames; ++i) {
      v = target_ + (v - target_) * targetFactor_;
      values[i] = static_cast<float>(v);
    }
    value_ = v;
  } else {
    for (int i = 0; i < frames; ++i) values[i] = static_cast<float>(valueAt(startFrame + i));
  }
  if (targeting_ && std::abs(value_ - target_) <= 1e-9 * std::max(1.0, std::abs(target_))) {
    value_ = target_;
    targeting_ = false;
  }
  return false;
}

}  // namespace tw::audio
