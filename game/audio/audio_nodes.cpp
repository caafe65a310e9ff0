#include "game/audio/audio_nodes.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <optional>
#include <tuple>

#if defined(__SSE2__) || defined(_M_X64)
#include <emmintrin.h>
#endif

namespace tw::audio {

namespace {

constexpr double kNyquist = kSampleRate / 2.0;
constexpr double kTwoPi = 2.0 * std::numbers::pi;

// Band-limited single-cycle tables, one per octave: level k holds the first 512 >> k harmonics
// of the waveform's Fourier series, so a tone only uses harmonics below the Nyquist frequency.
class Wavetables {
 public:
  static constexpr int kBits = 11;
  static constexpr int kSize = 1 << kBits;
  static constexpr int kLevels = 10;
  static constexpr int kTopHarmonics = 512;

  static const Wavetables& get() {
    static const Wavetables tables;
    return tables;
  }

  // The table for a tone of `frequency` Hz, and the range (low, high] of frequencies it serves.
  struct Choice {
    const float* table;
    double low, high;
    bool serves(double frequency) const { return frequency > low && frequency <= high; }
  };
  Choice choose(Waveform waveform, double frequency) const {
    const int k = level(waveform, frequency);
    const bool sine = waveform == Waveform::Sine;
    return {tables_[static_cast<int>(waveform)][k].data(),
            sine || k == 0 ? -1.0 : kNyquist / (kTopHarmonics >> (k - 1)),
            sine || k == kLevels - 1 ? kNyquist : kNyquist / (kTopHarmonics >> k)};
  }

  // Linear interpolation at a phase held as a fraction of 2^64 of a cycle: the top bits pick the
  // entry, the next 24 the point between it and the next.
  static float read(const float* table, uint64_t phase) {
    constexpr int kIndexShift = 64 - kBits;
    const auto i = static_cast<uint32_t>(phase >> kIndexShift);
    const auto fraction = static_cast<int32_t>((phase >> (kIndexShift - 24)) & 0xFFFFFF);
    const float frac = static_cast<float>(fraction) * (1.0f / (1 << 24));
    return table[i] + (table[i + 1] - table[i]) * frac;
  }

 private:
  using Table = std::array<float, kSize + 1>;  // the last entry repeats the first

  Wavetables() {
    std::vector<double> sine(kSize);
    for (int i = 0; i < kSize; ++i) sine[i] = std::sin(kTwoPi * i / kSize);
    for (int w = 0; w < 4; ++w) {
      const auto waveform = static_cast<Waveform>(w);
      const int levels = waveform == Waveform::Sine ? 1 : kLevels;
      double peak = 0.0;
      for (int k = 0; k < levels; ++k) {
        std::vector<double> acc(kSize, 0.0);
        const int harmonics = waveform == Waveform::Sine ? 1 : kTopHarmonics >> k;
        for (int n = 1; n <= harmonics; ++n) {
          const double b = coefficient(waveform, n);
          if (b == 0.0) continue;
          for (int i = 0; i < kSize; ++i) acc[i] += b * sine[(static_cast<int64_t>(n) * i) % kSize];
        }
        // Every level shares the scale that brings the richest one to a peak of 1.
        if (k == 0) peak = *std::max_element(acc.begin(), acc.end());
        Table& table = tables_[w][k];
        for (int i = 0; i < kSize; ++i) table[i] = static_cast<float>(acc[i] / peak);
        table[kSize] = table[0];
      }
    }
  }

  // Sine-series coefficients of the standard waveforms.
  static double coefficient(Waveform waveform, int n) {
    const double npi = n * std::numbers::pi;
    switch (waveform) {
      case Waveform::Sine:
        return n == 1 ? 1.0 : 0.0;
      case Waveform::Square:
        return n % 2 == 1 ? 4.0 / npi : 0.0;
      case Waveform::Sawtooth:
        return (n % 2 == 1 ? 2.0 : -2.0) / npi;
      case Waveform::Triangle:
        return 8.0 * std::sin(npi / 2.0) / (npi * npi);
    }
    return 0.0;
  }

  // The richest level whose top harmonic stays at or below the Nyquist frequency.
  static int level(Waveform waveform, double frequency) {
    if (waveform == Waveform::Sine) return 0;
    int k = 0;
    while (k < kLevels - 1 && (kTopHarmonics >> k) * frequency > kNyquist) ++k;
    return k;
  }

  std::array<std::array<Table, kLevels>, 4> tables_{};
};

int64_t framesFromSeconds(double seconds) {
  return static_cast<int64_t>(std::llround(seconds * kSampleRate));
}

// A phase step of `frequency` Hz per frame, in the 2^64 parts of a cycle that wrap by themselves.
// A step of up to ±Nyquist is 2^62 at most before the final shift, so it never overflows.
uint64_t phaseStep(double frequency) {
  constexpr double kQuarterScale = 4611686018427387904.0 / kSampleRate;  // 2^62 per cycle
  return static_cast<uint64_t>(static_cast<int64_t>(frequency * kQuarterScale)) << 2;
}

// Buffer positions in 32.32 fixed point: whole samples above, the fraction below.
constexpr int kPositionBits = 32;
constexpr float kPositionScale = 4294967296.0f;  // 2^32

}  // namespace

void Node::listInOrder(std::vector<Node*>& order, int64_t listing, bool& cycle) {
  if (listing_ == listing) return;
  listing_ = listing;
  level = 0;
  auto read = [&](Node* node) {
    node->listInOrder(order, listing, cycle);
    if (node->leveled_ == listing) {
      level = std::max(level, node->level + 1);
    } else {
      cycle = true;  // met on the way down: it renders after this node
    }
  };
  for (Node* input : inputs) read(input);
  for (AudioParam* p : automated) {
    for (Node* modulator : p->modulators) read(modulator);
  }
  leveled_ = listing;
  order.push_back(this);
}

const std::array<Block, 2>& Node::mixInputs(std::array<Block, 2>& scratch, int& mixChannels) const {
  mixChannels = 1;
  if (inputs.size() == 1) {
    mixChannels = inputs[0]->channels;
    return inputs[0]->out;
  }
  for (const Node* input : inputs) mixChannels = std::max(mixChannels, input->channels);
  auto side = [](const Node* input, int c) -> const Block& {
    return input->out[input->channels == 2 ? c : 0];
  };
  // The first input is copied and the others added two a pass, in the same order as one at a
  // time: the sum is loaded and stored half as often.
  for (int c = 0; c < mixChannels; ++c) {
    Block& sum = scratch[c];
    if (inputs.empty()) {
      sum.fill(0.0f);
      continue;
    }
    sum = side(inputs[0], c);
    size_t n = 1;
    for (; n + 1 < inputs.size(); n += 2) {
      const Block& a = side(inputs[n], c);
      const Block& b = side(inputs[n + 1], c);
      for (int i = 0; i < kBlockFrames; ++i) sum[i] = sum[i] + a[i] + b[i];
    }
    if (n < inputs.size()) {
      const Block& a = side(inputs[n], c);
      for (int i = 0; i < kBlockFrames; ++i) sum[i] += a[i];
    }
  }
  return scratch;
}

bool Node::paramValues(AudioParam& param, int64_t startFrame, Block& values, int stride) {
  // Modulators are added to every frame, so every frame is needed.
  if (!param.modulators.empty()) stride = 1;
  const bool constant = param.compute(startFrame, kBlockFrames, values.data(), stride);
  if (param.modulators.empty()) return constant;
  if (constant) std::fill(values.begin() + 1, values.end(), values[0]);
  for (const Node* modulator : param.modulators) {
    const Block& left = modulator->out[0];
    const Block& right = modulator->out[1];
    if (modulator->channels == 2) {
      for (int i = 0; i < kBlockFrames; ++i) values[i] += 0.5f * (left[i] + right[i]);
    } else {
      for (int i = 0; i < kBlockFrames; ++i) values[i] += left[i];
    }
  }
  return false;
}

void SourceNode::start(int64_t frame, double offsetSeconds) {
  if (started_) return;
  started_ = true;
  startFrame_ = frame;
  offsetSeconds_ = std::max(0.0, offsetSeconds);
}

void SourceNode::stop(int64_t frame) {
  stopFrame_ = frame;
}

SourceNode::Span SourceNode::playingSpan(int64_t startFrame) const {
  if (!started_ || hasEnded()) return {0, 0};
  const int64_t end = startFrame + kBlockFrames;
  const int64_t from = std::clamp(startFrame_, startFrame, end);
  const int64_t to = std::clamp(stopFrame_, from, end);
  return {static_cast<int>(from - startFrame), static_cast<int>(to - startFrame)};
}

void SourceNode::silenceOutside(Span span) {
  std::fill(out[0].begin(), out[0].begin() + span.from, 0.0f);
  std::fill(out[0].begin() + span.to, out[0].end(), 0.0f);
}

void SourceNode::endIfStopped(int64_t nextFrame) {
  if (nextFrame >= stopFrame_) finish();
}

OscillatorNode::OscillatorNode(Waveform waveform) : waveform_(waveform) {
  automated = {&frequency_, &detune_};
  Wavetables::get();  // build the tables before the first block needs them
}

AudioParam* OscillatorNode::param(Param p) {
  if (p == Param::Frequency) return &frequency_;
  if (p == Param::Detune) return &detune_;
  return nullptr;
}

// Each frame's tone in Hz, detuned and limited to the Nyquist frequency; a steady tone is worked
// out once, an undetuned one is the frequency itself.
void OscillatorNode::tones(const Block& frequency, bool steadyFrequency, const Block& detune,
                           bool steadyDetune, Span span, Tones& tone) const {
  auto toneAt = [&](int i) {
    double f = frequency[steadyFrequency ? 0 : i];
    const float cents = detune[steadyDetune ? 0 : i];
    if (cents != 0.0f) f *= std::exp2(cents / 1200.0);
    return std::clamp(f, -kNyquist, kNyquist);
  };
  if (steadyFrequency && steadyDetune) {
    std::fill(tone.begin() + span.from, tone.begin() + span.to, toneAt(0));
  } else if (steadyDetune && detune[0] == 0.0f) {
    for (int i = span.from; i < span.to; ++i) {
      tone[i] = std::clamp<double>(frequency[i], -kNyquist, kNyquist);
    }
  } else {
    for (int i = span.from; i < span.to; ++i) tone[i] = toneAt(i);
  }
}

// A steady tone reads one table, stepping by one value kept in a register; a moving one
// changes table whenever it leaves the range of the table it reads, tested as it goes. The phase
// is fixed point, so the step from one frame to the next is a single integer addition.
void OscillatorNode::process(int64_t startFrame) {
  Block frequency, detune;
  const bool steadyFrequency = paramValues(frequency_, startFrame, frequency);
  const bool steadyDetune = paramValues(detune_, startFrame, detune);
  Block& o = out[0];
  const Span span = playingSpan(startFrame);
  silenceOutside(span);
  Tones tone;
  tones(frequency, steadyFrequency, detune, steadyDetune, span, tone);
  if (span.from == span.to) {
    endIfStopped(startFrame + kBlockFrames);
    return;
  }
  const Wavetables& tables = Wavetables::get();
  Wavetables::Choice choice = tables.choose(waveform_, std::abs(tone[span.from]));
  uint64_t phase = phase_;
  if (steadyFrequency && steadyDetune) {
    const uint64_t step = phaseStep(tone[span.from]);
    for (int i = span.from; i < span.to; ++i) {
      o[i] = Wavetables::read(choice.table, phase);
      phase += step;
    }
  } else {
    for (int i = span.from; i < span.to; ++i) {
      const double f = std::abs(tone[i]);
      if (!choice.serves(f)) choice = tables.choose(waveform_, f);
      o[i] = Wavetables::read(choice.table, phase);
      phase += phaseStep(tone[i]);
    }
  }
  phase_ = phase;
  endIfStopped(startFrame + kBlockFrames);
}

BufferSourceNode::BufferSourceNode(std::shared_ptr<const AudioBuffer> buffer, bool loop)
    : buffer_(std::move(buffer)), loop_(loop) {
  automated = {&rate_};
  if (!buffer_ || buffer_->empty()) finish();
}

void BufferSourceNode::start(int64_t frame, double offsetSeconds) {
  SourceNode::start(frame, offsetSeconds);
  if (hasEnded()) return;
  auto offset = static_cast<uint64_t>(framesFromSeconds(offsetSeconds_));
  if (loop_) offset %= buffer_->size();
  position_ = offset << kPositionBits;
}

// The position is fixed point, so the loop carries one integer addition from frame to frame.
// Rates are floats, whose fractions 2^-32 holds exactly from 1/512 up.
void BufferSourceNode::process(int64_t startFrame) {
  Block rate;
  const bool steadyRate = paramValues(rate_, startFrame, rate);
  Block& o = out[0];
  const Span span = playingSpan(startFrame);
  silenceOutside(span);
  const auto size = static_cast<uint64_t>(buffer_->size());
  const uint64_t length = size << kPositionBits;
  const float* data = buffer_->data();
  const uint64_t last = size - 1;
  // Past the last sample a loop leads back to the first; a single play holds it.
  const float beyondLast = data[loop_ ? 0 : last];
  auto stepOf = [](float r) { return static_cast<uint64_t>(std::max(0.0f, r) * kPositionScale); };
  const uint64_t steadyStep = stepOf(rate[0]);
  uint64_t position = position_;  // kept local so that writing the output does not reload it
  for (int i = span.from; i < span.to; ++i) {
    if (position >= length) {
      if (!loop_) {
        std::fill(o.begin() + i, o.begin() + span.to, 0.0f);
        finish();
        return;
      }
      position %= length;
    }
    const uint64_t index = position >> kPositionBits;
    const auto fraction = static_cast<int32_t>((position >> 8) & 0xFFFFFF);
    const float frac = static_cast<float>(fraction) * (1.0f / (1 << 24));
    const float next = index < last ? data[index + 1] : beyondLast;
    o[i] = data[index] + (next - data[index]) * frac;
    position += steadyRate ? steadyStep : stepOf(rate[i]);
  }
  position_ = position;
  endIfStopped(startFrame + kBlockFrames);
}

AudioParam* BiquadNode::param(Param p) {
  if (p == Param::Frequency) return &frequency_;
  if (p == Param::Q) return &q_;
  if (p == Param::Gain) return &gain_;
  return nullptr;
}

double BiquadNode::halfInverseQ(double q) {
  if (q != lastQ_) {
    lastQ_ = q;
    const bool decibels = type_ == BiquadType::Lowpass || type_ == BiquadType::Highpass;
    halfInverseQ_ = 0.5 / (decibels ? std::pow(10.0, q / 20.0) : std::max(q, 1e-4));
  }
  return halfInverseQ_;
}

// A glide moves the angle a little at a time, so most calls turn the cosine and sine of the
// last angle worked out in full by the small difference, whose own cosine and sine the Taylor
// series gives to below a double's rounding for turns up to kNearTurn.
std::pair<double, double> NearbyCosSin::operator()(double angle) {
  constexpr double kNearTurn = 0.05;
  constexpr double kSmallTurn = 1e-3;
  const double d = angle - anchorAngle_;
  if (!(std::abs(d) <= kNearTurn)) {
    anchorAngle_ = angle;
    anchorCos_ = std::cos(angle);
    anchorSin_ = std::sin(angle);
    return {anchorCos_, anchorSin_};
  }
  const double d2 = d * d;
  double sinD, cosD;
  if (std::abs(d) <= kSmallTurn) {
    // A glide's usual step: the terms from d^7 on are below 1e-23.
    sinD = d * (1.0 + d2 * (-1.0 / 6 + d2 * (1.0 / 120)));
    cosD = 1.0 + d2 * (-1.0 / 2 + d2 * (1.0 / 24 + d2 * (-1.0 / 720)));
  } else {
    sinD =
        d * (1.0 + d2 * (-1.0 / 6 + d2 * (1.0 / 120 + d2 * (-1.0 / 5040 + d2 * (1.0 / 362880)))));
    cosD = 1.0 + d2 * (-1.0 / 2 + d2 * (1.0 / 24 + d2 * (-1.0 / 720 + d2 * (1.0 / 40320))));
  }
  return {anchorCos_ * cosD - anchorSin_ * sinD, anchorSin_ * cosD + anchorCos_ * sinD};
}

// The cookbook formulas as the web applies them: low- and high-pass take Q in dB (the resonance
// peak at the cut-off), band-pass keeps a 0 dB peak, peaking boosts by `gainDb` at the centre.
BiquadNode::Coefficients BiquadNode::coefficients(double frequency, double q, double gainDb) {
  const double w0 = std::clamp(frequency, 1.0, kNyquist - 1.0) * (kTwoPi / kSampleRate);
  const auto [cosw, sinw] = cosSin_(w0);
  const double alpha = sinw * halfInverseQ(q);
  double b0 = 0, b1 = 0, b2 = 0, a0 = 1, a1 = -2.0 * cosw, a2 = 1;
  switch (type_) {
    case BiquadType::Lowpass:
    case BiquadType::Highpass: {
      const double sign = type_ == BiquadType::Lowpass ? 1.0 : -1.0;
      b1 = sign * (1.0 - sign * cosw);
      b0 = b2 = (1.0 - sign * cosw) / 2.0;
      a0 = 1.0 + alpha;
      a2 = 1.0 - alpha;
      break;
    }
    case BiquadType::Bandpass: {
      b0 = alpha;
      b2 = -alpha;
      a0 = 1.0 + alpha;
      a2 = 1.0 - alpha;
      break;
    }
    case BiquadType::Peaking: {
      const double a = std::pow(10.0, gainDb / 40.0);
      b0 = 1.0 + alpha * a;
      b1 = -2.0 * cosw;
      b2 = 1.0 - alpha * a;
      a0 = 1.0 + alpha / a;
      a2 = 1.0 - alpha / a;
      break;
    }
  }
  const double scale = 1.0 / a0;
  return {b0 * scale, b1 * scale, b2 * scale, a1 * scale, a2 * scale};
}

// Written out per frame, the transposed direct form II is
//   y = b0·x + z1,   z1' = c1·x − a1·z1 + z2,   z2' = c2·x − a2·z1
// with c1 = b1 − a1·b0 and c2 = b2 − a2·b0. Applied twice, the state two frames on depends on
// the state now through one multiply and two adds, where frame by frame the chain from one
// state to the next is twice that long; the outputs hang off the chain.
BiquadNode::TwoFrameStep::TwoFrameStep(const Coefficients& k)
    : b0(k.b0),
      c1(k.b1 - k.a1 * k.b0),
      c2(k.b2 - k.a2 * k.b0),
      a1(k.a1),
      d1(c2 - k.a1 * c1),
      d2(-k.a2 * c1),
      p11(k.a1 * k.a1 - k.a2),
      p21(k.a1 * k.a2),
      a2(k.a2) {}

void BiquadNode::filter(const TwoFrameStep& k, const float* in, float* out, int frames, State& s) {
  double z1 = s.z1, z2 = s.z2;
  for (int i = 0; i < frames; i += 2) {
    const double x0 = in[i], x1 = in[i + 1];
    out[i] = static_cast<float>(k.b0 * x0 + z1);
    out[i + 1] = static_cast<float>(k.b0 * x1 + k.c1 * x0 + (z2 - k.a1 * z1));
    const double next1 = k.c1 * x1 + k.d1 * x0 + k.p11 * z1 - k.a1 * z2;
    z2 = k.c2 * x1 + k.d2 * x0 + k.p21 * z1 - k.a2 * z2;
    z1 = next1;
  }
  s = {z1, z2};
}

void BiquadNode::filterLane(const Lane& lane) {
  const int segment = kBlockFrames / lane.node->segments_;
  for (int n = 0; n < lane.node->segments_; ++n) {
    const int from = n * segment;
    filter(lane.node->segmentStep(n), lane.in + from, lane.out + from, segment, *lane.state);
  }
}

#if defined(__SSE2__) || defined(_M_X64)
namespace {

// Two floats from `p` into the low half of a register.
__m128 pairAt(const float* p) {
  return _mm_loadl_pi(_mm_setzero_ps(), reinterpret_cast<const __m64*>(p));
}

}  // namespace

// Two channels through filter() at once, one in each half of the vector registers: the same
// operations in the same order, so each lane's output is bit for bit what filter() gives.
void BiquadNode::filterLanes(const Lane& a, const Lane& b) {
  const bool steady = a.node->segments_ == 1 && b.node->segments_ == 1;
  const int segment = steady ? kBlockFrames : kControlFrames;
  __m128d z1 = _mm_set_pd(b.state->z1, a.state->z1);
  __m128d z2 = _mm_set_pd(b.state->z2, a.state->z2);
  for (int from = 0; from < kBlockFrames; from += segment) {
    const TwoFrameStep& ka = a.node->segmentStep(from / kControlFrames);
    const TwoFrameStep& kb = b.node->segmentStep(from / kControlFrames);
    const __m128d b0 = _mm_set_pd(kb.b0, ka.b0), c1 = _mm_set_pd(kb.c1, ka.c1),
                  c2 = _mm_set_pd(kb.c2, ka.c2), a1 = _mm_set_pd(kb.a1, ka.a1),
                  d1 = _mm_set_pd(kb.d1, ka.d1), d2 = _mm_set_pd(kb.d2, ka.d2),
                  p11 = _mm_set_pd(kb.p11, ka.p11), p21 = _mm_set_pd(kb.p21, ka.p21),
                  a2 = _mm_set_pd(kb.a2, ka.a2);
    for (int i = from; i < from + segment; i += 2) {
      // [a0 b0 a1 b1]: frame i of both lanes, then frame i + 1.
      const __m128 in = _mm_unpacklo_ps(pairAt(a.in + i), pairAt(b.in + i));
      const __m128d x0 = _mm_cvtps_pd(in);
      const __m128d x1 = _mm_cvtps_pd(_mm_movehl_ps(in, in));
      const __m128d y0 = _mm_add_pd(_mm_mul_pd(b0, x0), z1);
      const __m128d y1 = _mm_add_pd(_mm_add_pd(_mm_mul_pd(b0, x1), _mm_mul_pd(c1, x0)),
                                    _mm_sub_pd(z2, _mm_mul_pd(a1, z1)));
      // [a0 a1 b0 b1]: lane a's two frames, then lane b's.
      const __m128 y = _mm_unpacklo_ps(_mm_cvtpd_ps(y0), _mm_cvtpd_ps(y1));
      _mm_storel_pi(reinterpret_cast<__m64*>(a.out + i), y);
      _mm_storeh_pi(reinterpret_cast<__m64*>(b.out + i), y);
      const __m128d next1 = _mm_sub_pd(
          _mm_add_pd(_mm_add_pd(_mm_mul_pd(c1, x1), _mm_mul_pd(d1, x0)), _mm_mul_pd(p11, z1)),
          _mm_mul_pd(a1, z2));
      z2 = _mm_sub_pd(
          _mm_add_pd(_mm_add_pd(_mm_mul_pd(c2, x1), _mm_mul_pd(d2, x0)), _mm_mul_pd(p21, z1)),
          _mm_mul_pd(a2, z2));
      z1 = next1;
    }
  }
  _mm_storel_pd(&a.state->z1, z1);
  _mm_storeh_pd(&b.state->z1, z1);
  _mm_storel_pd(&a.state->z2, z2);
  _mm_storeh_pd(&b.state->z2, z2);
}
#else
void BiquadNode::filterLanes(const Lane& a, const Lane& b) {
  filterLane(a);
  filterLane(b);
}
#endif

void BiquadNode::setStep(int n, double frequency, double q, double gainDb) {
  const bool moved = std::abs(frequency - kFrequency_) > 2e-4 * std::abs(kFrequency_) ||
                     std::abs(q - kQ_) > 1e-3 || std::abs(gainDb - kGain_) > 1e-3;
  if (moved) {
    steps_[n] = TwoFrameStep(coefficients(frequency, q, gainDb));
    kFrequency_ = frequency;
    kQ_ = q;
    kGain_ = gainDb;
  } else if (n != lastStep_) {
    steps_[n] = steps_[lastStep_];
  }
  lastStep_ = n;
}

// The coefficients of all segments are worked out before any filtering: independent of each
// other and of the filter's state, the updates then overlap in the processor instead of each one
// holding up the filter behind it.
void BiquadNode::prepare(int64_t startFrame) {
  mix_ = &mixInputs(out, channels);
  Block frequency, q, gain;
  const bool steadyFrequency = paramValues(frequency_, startFrame, frequency, kControlFrames);
  const bool steadyQ = paramValues(q_, startFrame, q, kControlFrames);
  const bool steadyGain = paramValues(gain_, startFrame, gain, kControlFrames);
  segments_ = steadyFrequency && steadyQ && steadyGain ? 1 : kSegments;
  const int segment = kBlockFrames / segments_;
  for (int n = 0; n < segments_; ++n) {
    const int from = n * segment;
    setStep(n, frequency[steadyFrequency ? 0 : from], q[steadyQ ? 0 : from],
            gain[steadyGain ? 0 : from]);
  }
}

BiquadNode::Lane BiquadNode::lane(int channel) {
  return {this, (*mix_)[channel].data(), out[channel].data(), &state_[channel]};
}

void BiquadNode::process(int64_t startFrame) {
  prepare(startFrame);
  if (channels == 2) {
    filterLanes(lane(0), lane(1));
  } else {
    filterLane(lane(0));
  }
}

void BiquadNode::renderBatch(Node* const* nodes, size_t count, int64_t startFrame) {
  for (size_t i = 0; i < count; ++i) nodes[i]->biquad->prepare(startFrame);
  std::optional<Lane> waiting;
  for (size_t i = 0; i < count; ++i) {
    BiquadNode& node = *nodes[i]->biquad;
    for (int c = 0; c < node.channels; ++c) {
      if (waiting) {
        filterLanes(*waiting, node.lane(c));
        waiting.reset();
      } else {
        waiting = node.lane(c);
      }
    }
  }
  if (waiting) filterLane(*waiting);
}

void GainNode::process(int64_t startFrame) {
  std::array<Block, 2> scratch;
  const std::array<Block, 2>& in = mixInputs(scratch, channels);
  Block gain;
  if (paramValues(gain_, startFrame, gain)) {
    const float g = gain[0];
    for (int c = 0; c < channels; ++c) {
      for (int i = 0; i < kBlockFrames; ++i) out[c][i] = in[c][i] * g;
    }
    return;
  }
  for (int c = 0; c < channels; ++c) {
    for (int i = 0; i < kBlockFrames; ++i) out[c][i] = in[c][i] * gain[i];
  }
}

// A mono input is spread by cos/sin of (pan + 1)·π/4; of a stereo input only the far side is
// folded into the near one, by cos/sin of the pan's own half.
void StereoPannerNode::updateGains(double pan, bool monoInput) {
  const double x = monoInput ? (pan + 1.0) * std::numbers::pi / 4.0
                             : (pan <= 0.0 ? pan + 1.0 : pan) * std::numbers::pi / 2.0;
  std::tie(leftGain_, rightGain_) = cosSin_(x);
  gainsPan_ = pan;
}

void StereoPannerNode::process(int64_t startFrame) {
  std::array<Block, 2> scratch;
  int inChannels = 1;
  const std::array<Block, 2>& mix = mixInputs(scratch, inChannels);
  const bool monoInput = inChannels == 1;
  channels = 2;
  Block pan;
  // A mono input reads the pan at the block's first and last frames only.
  const bool steady = paramValues(pan_, startFrame, pan, monoInput ? kBlockFrames - 1 : 1);
  if (monoInput) {
    panMono(mix[0], pan, steady);
  } else {
    panStereo(mix, pan, steady);
  }
}

// The side gains are exact at each end of the block and interpolated between: a pan moving by
// d within a block is off by about d²/8, far below hearing.
void StereoPannerNode::panMono(const Block& in, const Block& pan, bool steady) {
  constexpr int kLast = kBlockFrames - 1;
  updateGains(std::clamp<double>(pan[0], -1.0, 1.0), true);
  const double left0 = leftGain_, right0 = rightGain_;
  if (!steady) updateGains(std::clamp<double>(pan[kLast], -1.0, 1.0), true);
  const auto leftStep = static_cast<float>((leftGain_ - left0) / kLast);
  const auto rightStep = static_cast<float>((rightGain_ - right0) / kLast);
  const auto left = static_cast<float>(left0), right = static_cast<float>(right0);
  for (int i = 0; i < kBlockFrames; ++i) {
    const auto at = static_cast<float>(i);
    out[0][i] = in[i] * (left + leftStep * at);
    out[1][i] = in[i] * (right + rightStep * at);
  }
}

void StereoPannerNode::panStereo(const std::array<Block, 2>& in, const Block& pan, bool steady) {
  for (int i = 0; i < kBlockFrames; ++i) {
    const double p = std::clamp<double>(pan[steady ? 0 : i], -1.0, 1.0);
    if (p != gainsPan_) updateGains(p, false);
    const double l = in[0][i], r = in[1][i];
    if (p <= 0.0) {
      out[0][i] = static_cast<float>(l + r * leftGain_);
      out[1][i] = static_cast<float>(r * rightGain_);
    } else {
      out[0][i] = static_cast<float>(l * leftGain_);
      out[1][i] = static_cast<float>(r + l * rightGain_);
    }
  }
}

std::unique_ptr<Node> makeNode(const Command& create) {
  switch (create.op) {
    case Op::CreateOscillator:
      return std::make_unique<OscillatorNode>(static_cast<Waveform>(create.kind));
    case Op::CreateBufferSource:
      return std::make_unique<BufferSourceNode>(create.buffer, create.flag);
    case Op::CreateBiquad:
      return std::make_unique<BiquadNode>(static_cast<BiquadType>(create.kind));
    case Op::CreateGain:
      return std::make_unique<GainNode>();
    case Op::CreateStereoPanner:
      return std::make_unique<StereoPannerNode>();
    case Op::CreateBus: {
      auto bus = std::make_unique<GainNode>();
      bus->persistent = true;
      return bus;
    }
    default:
      return nullptr;
  }
}

}  // namespace tw::audio
