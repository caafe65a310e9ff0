// The game thread's side of the audio graph: node and parameter vocabulary, the commands that
// carry every change to the audio thread, and the builder the sound code calls. Node ids are
// allocated here, so building a voice never waits for the audio thread.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace tw::audio {

constexpr int kSampleRate = 48000;
constexpr int kBlockFrames = 128;
constexpr double kMasterVolume = 0.5;

using NodeId = uint32_t;
// The stereo master bus exists from the start and is never released.
constexpr NodeId kMasterBus = 0;

// A mono buffer at the output sample rate.
using AudioBuffer = std::vector<float>;

enum class Waveform { Sine, Square, Sawtooth, Triangle };
enum class BiquadType { Lowpass, Highpass, Bandpass, Peaking };
enum class Param { Frequency, Detune, Q, Gain, Pan, PlaybackRate };

enum class Op {
  CreateOscillator,    // kind = Waveform
  CreateBufferSource,  // buffer, flag = loop
  CreateBiquad,        // kind = BiquadType
  CreateGain,
  CreateStereoPanner,
  CreateBus,                     // a gain into the master bus that is never released
  Connect,                       // node -> target
  ConnectParam,                  // node -> target's param (added to its value)
  Start,                         // time, value = offset in seconds (buffer sources)
  Stop,                          // time
  SetValueAtTime,                // param, value, time
  LinearRampToValueAtTime,       // param, value, time
  ExponentialRampToValueAtTime,  // param, value, time
  SetTargetAtTime,               // param, value = target, time = start, timeConstant
  CancelScheduledValues,         // param, time
};

struct Command {
  Op op = Op::CreateGain;
  NodeId node = 0;
  NodeId target = 0;
  Param param = Param::Gain;
  int kind = 0;
  bool flag = false;
  double time = 0.0;
  double value = 0.0;
  double timeConstant = 0.0;
  std::shared_ptr<const AudioBuffer> buffer{};

  bool operator==(const Command& other) const = default;
};

// One line per command, e.g. "7.frequency setTargetAtTime 880 @1.5 tau 0.08".
std::string describe(const Command& command);
const char* paramName(Param param);

// Where the builder's commands go: the audio thread, or a recording for tests.
class CommandSink {
 public:
  virtual ~CommandSink() = default;
  virtual void submit(Command command) = 0;
  // The audio clock in seconds as last published.
  virtual double currentTime() const = 0;
};

// Builds and drives voices. Nothing needs to be freed: a source lives until it has ended (its
// stop time passed, or a one-shot buffer played out), and every other node lives while a living
// node feeds it; buses and the master bus live for ever. So always start or stop what you create.
// Commands to nodes already released are ignored. Times are on the audio clock, in seconds.
class AudioGraph {
 public:
  explicit AudioGraph(CommandSink& sink) : sink_(sink) {}

  double currentTime() const { return sink_.currentTime(); }

  NodeId createOscillator(Waveform waveform);
  NodeId createBufferSource(std::shared_ptr<const AudioBuffer> buffer, bool loop);
  NodeId createBiquad(BiquadType type);
  NodeId createGain();
  NodeId createStereoPanner();
  NodeId createBus();

  void connect(NodeId from, NodeId to);
  void connectParam(NodeId from, NodeId to, Param param);
  void start(NodeId source, double when, double offset = 0.0);
  void stop(NodeId source, double when);

  void setValueAtTime(NodeId node, Param param, double value, double time);
  void linearRampToValueAtTime(NodeId node, Param param, double value, double endTime);
  void exponentialRampToValueAtTime(NodeId node, Param param, double value, double endTime);
  void setTargetAtTime(NodeId node, Param param, double target, double startTime,
                       double timeConstant);
  void cancelScheduledValues(NodeId node, Param param, double time);

 private:
  NodeId create(Op op, int kind = 0);
  void send(Command command) { sink_.submit(std::move(command)); }

  CommandSink& sink_;
  NodeId nextId_ = kMasterBus + 1;
};

}  // namespace tw::audio
