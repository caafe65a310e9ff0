#include "game/audio/audio_param.h"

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
  if (isRamp(command.op) && events_.empty() && !hasAnchor_) setAnchor(now, value_);
  insert({command.op, time, command.value, command.timeConstant});
}

void AudioParam::insert(const Event& event) {
  auto after = std::upper_bound(events_.begin(), events_.end(), event.time,
                                [](double t, const Event& e) { return t < e.time; });
  events_.insert(after, event);
  stepping_ = false;
}

void AudioParam::setAnchor(double time, double value) {
  anchorTime_ = time;
  anchorValue_ = value;
  hasAnchor_ = true;
  stepping_ = false;
}

// Drops every event from `time` on. A ramp cut short holds the value it had reached, and the
// next ramp starts from there, so a fade-out after a cancel never jumps.
void AudioParam::cancel(double time, double now) {
  std::erase_if(events_, [time](const Event& e) { return e.time >= time; });
  if (events_.empty() && !targeting_) setAnchor(now, value_);
}

double AudioParam::rampValue(const Event& ramp, int64_t frame) {
  const double span = ramp.time - anchorTime_;
  const double x = span > 0.0 ? (frameTime(frame) - anchorTime_) / span : 1.0;
  if (ramp.op == Op::LinearRampToValueAtTime) {
    return anchorValue_ + (ramp.value - anchorValue_) * x;
  }
  // Exponential: from zero, or across zero, it holds until the end time and then jumps.
  if (anchorValue_ * ramp.value <= 0.0) return anchorValue_;
  if (stepping_ && frame == stepFrame_ + 1) {
    stepFrame_ = frame;
    return stepValue_ *= step_;
  }
  const double ratio = ramp.value / anchorValue_;
  stepValue_ = anchorValue_ * std::pow(ratio, x);
  step_ = std::pow(ratio, 1.0 / (span * kSampleRate));
  stepFrame_ = frame;
  stepping_ = true;
  return stepValue_;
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

// The frames from `frame` on that fall before the end of the ramp at the front of the list, as
// valueAt() gives them; returns how many it wrote.
int AudioParam::rampRun(int64_t frame, int frames, float* values) {
  const Event ramp = events_.front();
  int n = 0;
  for (; n < frames && frameTime(frame + n) < ramp.time; ++n) {
    value_ = rampValue(ramp, frame + n);
    values[n] = static_cast<float>(value_);
  }
  return n;
}

double AudioParam::valueAt(int64_t frame) {
  const double t = frameTime(frame);
  bool targetBegan = false;
  while (!events_.empty()) {
    const Event& e = events_.front();
    if (isRamp(e.op)) {
      if (targeting_) {
        // A ramp after a running approach starts from where the approach has got to.
        setAnchor(t, value_);
        targeting_ = false;
      }
      if (t < e.time) return value_ = rampValue(e, frame);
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
    setAnchor(e.time, value_);
    events_.erase(events_.begin());
  }
  if (targeting_ && !targetBegan) value_ = target_ + (value_ - target_) * targetFactor_;
  return value_;
}

// Only an approach is running: the same step as valueAt(), in four independent lanes.
void AudioParam::approach(float* values, int frames) {
  const double f = targetFactor_;
  const double f4 = f * f * f * f;
  const double d = value_ - target_;
  double lanes[4] = {d * f, d * f * f, d * f * f * f, d * f4};
  double v = d;  // the offset from the target at the last frame written
  int i = 0;
  for (; i + 4 <= frames; i += 4) {
    for (int k = 0; k < 4; ++k) values[i + k] = static_cast<float>(target_ + lanes[k]);
    v = lanes[3];
    for (double& lane : lanes) lane *= f4;
  }
  for (; i < frames; ++i) {
    v *= f;
    values[i] = static_cast<float>(target_ + v);
  }
  value_ = target_ + v;
}

// The frames [from, frames) that a reader of every `stride`-th frame needs, each as
// target + offset·factor^n from the last frame written; n is found by squaring.
void AudioParam::approachSampled(float* values, int from, int frames, int stride) {
  auto power = [](double x, int n) {
    double result = 1.0;
    for (; n > 0; n >>= 1, x *= x) {
      if (n & 1) result *= x;
    }
    return result;
  };
  const double strideFactor = power(targetFactor_, stride);
  double v = value_ - target_;
  int at = from - 1;  // the frame v belongs to
  auto advanceTo = [&](int frame) {
    v *= frame - at == stride ? strideFactor : power(targetFactor_, frame - at);
    at = frame;
    values[frame] = static_cast<float>(target_ + v);
  };
  for (int frame = (from + stride - 1) / stride * stride; frame < frames; frame += stride) {
    advanceTo(frame);
  }
  if (at < frames - 1) advanceTo(frames - 1);
  value_ = target_ + v;
}

bool AudioParam::compute(int64_t startFrame, int frames, float* values, int stride) {
  if (events_.empty() && !targeting_) {
    values[0] = static_cast<float>(value_);
    return true;
  }
  // Frame by frame while events are pending, then the quicker paths for what is left. A ramp
  // under way runs in a loop of its own until it ends.
  int i = 0;
  while (i < frames && !events_.empty()) {
    if (isRamp(events_.front().op) && !targeting_) {
      const int ran = rampRun(startFrame + i, frames - i, values + i);
      i += ran;
      if (ran > 0) continue;
    }
    values[i] = static_cast<float>(valueAt(startFrame + i));
    ++i;
  }
  if (targeting_ && stride > 1) {
    approachSampled(values, i, frames, stride);
  } else if (targeting_) {
    approach(values + i, frames - i);
  } else {
    std::fill(values + i, values + frames, static_cast<float>(value_));
  }
  if (targeting_ && std::abs(value_ - target_) <= 1e-9 * std::max(1.0, std::abs(target_))) {
    value_ = target_;
    targeting_ = false;
  }
  return false;
}

}  // namespace tw::audio
