/*
 * Turns each builder call into one Command for the sink, and a Command into a line of text for
 * logs and tests. The create calls pick the id themselves and return it at once, so later calls
 * can name a node that the audio thread has not made yet. Commands are sent in the order of the
 * calls, and that order matters: a node must be created before it is connected, started or
 * scheduled, because the engine drops commands whose node it cannot find.
 */
#include "game/audio/audio_graph.h"

#include <cstdio>

namespace tw::audio {

namespace {

// The enum's number is the index, so the names must stay in the order of Waveform and kind must be
// one of its values.
const char* waveformName(int kind) {
  constexpr const char* kNames[] = {"sine", "square", "sawtooth", "triangle"};
  return kNames[kind];
}

// Tied to the order of BiquadType in the same way.
const char* biquadName(int kind) {
  constexpr const char* kNames[] = {"lowpass", "highpass", "bandpass", "peaking"};
  return kNames[kind];
}

// Text beyond 159 characters is cut, as snprintf() keeps the last byte for the terminator. The
// arguments go through C varargs, so each must have exactly the type its conversion expects.
std::string format(const char* pattern, auto... args) {
  char line[160];
  std::snprintf(line, sizeof line, pattern, args...);
  return line;
}

}  // namespace

// A new Param needs its name here at the same position as in the enum.
const char* paramName(Param param) {
  constexpr const char* kNames[] = {"frequency", "detune", "Q", "gain", "pan", "playbackRate"};
  return kNames[static_cast<int>(param)];
}

std::string describe(const Command& c) {
  const unsigned node = c.node;
  // Looked up for every command, even those without a parameter; their default, Param::Gain, keeps
  // the index valid.
  const char* param = paramName(c.param);
  switch (c.op) {
    case Op::CreateOscillator:
      return format("create %u oscillator %s", node, waveformName(c.kind));
    case Op::CreateBufferSource:
      // A command without a buffer is described as having 0 samples.
      return format("create %u bufferSource %zu samples%s", node, c.buffer ? c.buffer->size() : 0,
                    c.flag ? " loop" : "");
    case Op::CreateBiquad:
      return format("create %u biquad %s", node, biquadName(c.kind));
    case Op::CreateGain:
      return format("create %u gain", node);
    case Op::CreateStereoPanner:
      return format("create %u stereoPanner", node);
    case Op::CreateBus:
      return format("create %u bus", node);
    case Op::Connect:
      return format("connect %u -> %u", node, unsigned{c.target});
    case Op::ConnectParam:
      return format("connect %u -> %u.%s", node, unsigned{c.target}, param);
    case Op::Start:
      // Nine significant digits hide the rounding noise of doubles, so 2.5 + 0.35 prints as 2.85.
      return format("start %u @%.9g offset %.9g", node, c.time, c.value);
    case Op::Stop:
      return format("stop %u @%.9g", node, c.time);
    case Op::SetValueAtTime:
      return format("%u.%s setValueAtTime %.9g @%.9g", node, param, c.value, c.time);
    case Op::LinearRampToValueAtTime:
      return format("%u.%s linearRampToValueAtTime %.9g @%.9g", node, param, c.value, c.time);
    case Op::ExponentialRampToValueAtTime:
      return format("%u.%s exponentialRampToValueAtTime %.9g @%.9g", node, param, c.value, c.time);
    case Op::SetTargetAtTime:
      return format("%u.%s setTargetAtTime %.9g @%.9g tau %.9g", node, param, c.value, c.time,
                    c.timeConstant);
    case Op::CancelScheduledValues:
      return format("%u.%s cancelScheduledValues @%.9g", node, param, c.time);
  }
  // Every Op returns above. Without a default case, compilers can warn when a new Op is not
  // handled.
  return {};
}

NodeId AudioGraph::create(Op op, int kind) {
  // Ids count up from 1, because 0 is the master bus.
  const NodeId id = nextId_++;
  // Designated initializers must follow the order in which Command declares its fields; those left
  // out keep their defaults.
  send({.op = op, .node = id, .kind = kind});
  return id;
}

NodeId AudioGraph::createOscillator(Waveform waveform) {
  return create(Op::CreateOscillator, static_cast<int>(waveform));
}

// Does not use create(), as this command also carries the loop flag and a share in the buffer,
// which keeps the samples alive while the command waits.
NodeId AudioGraph::createBufferSource(std::shared_ptr<const AudioBuffer> buffer, bool loop) {
  const NodeId id = nextId_++;
  send({.op = Op::CreateBufferSource, .node = id, .flag = loop, .buffer = std::move(buffer)});
  return id;
}

NodeId AudioGraph::createBiquad(BiquadType type) {
  return create(Op::CreateBiquad, static_cast<int>(type));
}

NodeId AudioGraph::createGain() {
  return create(Op::CreateGain);
}

NodeId AudioGraph::createStereoPanner() {
  return create(Op::CreateStereoPanner);
}

NodeId AudioGraph::createBus() {
  return create(Op::CreateBus);
}

void AudioGraph::connect(NodeId from, NodeId to) {
  send({.op = Op::Connect, .node = from, .target = to});
}

void AudioGraph::connectParam(NodeId from, NodeId to, Param param) {
  send({.op = Op::ConnectParam, .node = from, .target = to, .param = param});
}

void AudioGraph::start(NodeId source, double when, double offset) {
  // The offset travels in value, where the engine's Start case reads it.
  send({.op = Op::Start, .node = source, .time = when, .value = offset});
}

void AudioGraph::stop(NodeId source, double when) {
  send({.op = Op::Stop, .node = source, .time = when});
}

void AudioGraph::setValueAtTime(NodeId node, Param param, double value, double time) {
  send({.op = Op::SetValueAtTime, .node = node, .param = param, .time = time, .value = value});
}

// Only the end of the ramp is sent, its time and the value reached there; the command does not say
// where the ramp begins.
void AudioGraph::linearRampToValueAtTime(NodeId node, Param param, double value, double endTime) {
  send({.op = Op::LinearRampToValueAtTime,
        .node = node,
        .param = param,
        .time = endTime,
        .value = value});
}

void AudioGraph::exponentialRampToValueAtTime(NodeId node, Param param, double value,
                                              double endTime) {
  send({.op = Op::ExponentialRampToValueAtTime,
        .node = node,
        .param = param,
        .time = endTime,
        .value = value});
}

// Here time is the start, unlike in the ramps, and value is the level to approach.
void AudioGraph::setTargetAtTime(NodeId node, Param param, double target, double startTime,
                                 double timeConstant) {
  send({.op = Op::SetTargetAtTime,
        .node = node,
        .param = param,
        .time = startTime,
        .value = target,
        .timeConstant = timeConstant});
}

void AudioGraph::cancelScheduledValues(NodeId node, Param param, double time) {
  send({.op = Op::CancelScheduledValues, .node = node, .param = param, .time = time});
}

}  // namespace tw::audio
