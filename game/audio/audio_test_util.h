// Measurements over rendered audio for the synthesiser's tests.
#pragma once

#include <algorithm>
#include <cmath>
#include <memory>
#include <numbers>
#include <vector>

#include "game/audio/audio_graph.h"

namespace tw::audio::testing {

// One channel (0 left, 1 right) of interleaved stereo.
inline std::vector<float> channel(const std::vector<float>& stereo, int c) {
  std::vector<float> out(stereo.size() / 2);
  for (size_t i = 0; i < out.size(); ++i) out[i] = stereo[2 * i + c];
  return out;
}

// Amplitude of a steady sinusoid from its RMS.
inline double sineAmplitude(const std::vector<float>& samples) {
  double sum = 0.0;
  for (float s : samples) sum += double{s} * s;
  return std::sqrt(2.0 * sum / static_cast<double>(samples.size()));
}

// Amplitude of the component at `frequency` (Hann-windowed Goertzel over the whole signal, so a
// strong tone a few dozen hertz away does not leak into the measurement).
inline double toneAmplitude(const std::vector<float>& samples, double frequency) {
  const double w = 2.0 * std::numbers::pi * frequency / kSampleRate;
  const double k = 2.0 * std::cos(w);
  const auto n = static_cast<double>(samples.size());
  double s1 = 0.0, s2 = 0.0;
  for (size_t i = 0; i < samples.size(); ++i) {
    const double hann = 0.5 - 0.5 * std::cos(2.0 * std::numbers::pi * static_cast<double>(i) / n);
    const double s0 = hann * samples[i] + k * s1 - s2;
    s2 = s1;
    s1 = s0;
  }
  const double power = s1 * s1 + s2 * s2 - k * s1 * s2;
  return 4.0 * std::sqrt(std::max(power, 0.0)) / n;
}

inline std::shared_ptr<const AudioBuffer> constantBuffer(float value, size_t frames = 4800) {
  return std::make_shared<AudioBuffer>(frames, value);
}

}  // namespace tw::audio::testing
