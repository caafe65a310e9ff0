/*
 * Plays small graphs through OfflineRenderer and compares samples, the clock and the count of
 * living nodes with values worked out by hand. Building only gathers commands, and they reach the
 * engine with the next render(), so counts are read after one. Each further render() carries on
 * where the last one stopped, using up a block's leftover frames first. A constant source of 1.0
 * comes out as 0.5, because the master halves it. The remaining tests check the command queue, the
 * recording, the noise and the WAV writer on their own.
 */
#include "game/audio/audio_engine.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <thread>
#include <vector>

#include "common/rng.h"
#include "game/audio/audio_context.h"
#include "game/audio/audio_test_util.h"
#include "game/audio/noise.h"
#include "game/audio/recording_backend.h"
#include "game/audio/wav_writer.h"

namespace tw::audio {
namespace {

using testing::channel;
using testing::constantBuffer;

// Neither edge falls on a block boundary (480 = 3 * 128 + 96 and 960 = 7 * 128 + 64), so this also
// shows that a source can begin and end inside a block.
TEST(AudioEngine, StartAndStopAreSampleAccurate) {
  OfflineRenderer r;
  AudioGraph& g = r.graph();
  const NodeId one = g.createBufferSource(constantBuffer(1.0f), true);
  g.connect(one, kMasterBus);
  g.start(one, 0.01);  // frame 480
  g.stop(one, 0.02);   // frame 960
  const std::vector<float> s = channel(r.render(0.05), 0);
  EXPECT_EQ(s[479], 0.0f);
  EXPECT_EQ(s[480], 0.5f);
  EXPECT_EQ(s[959], 0.5f);
  EXPECT_EQ(s[960], 0.0f);
}

TEST(AudioEngine, MasterBusIsHalfAndClampedAtTheOutput) {
  OfflineRenderer r;
  AudioGraph& g = r.graph();
  const NodeId loud = g.createBufferSource(constantBuffer(4.0f), true);
  const NodeId quiet = g.createBufferSource(constantBuffer(-0.5f), true);
  const NodeId panner = g.createStereoPanner();
  // Hard left: the loud source adds nothing to the right channel, which leaves the quiet one to be
  // read there alone.
  g.setValueAtTime(panner, Param::Pan, -1.0, 0);
  g.connect(loud, panner);
  g.connect(panner, kMasterBus);
  g.connect(quiet, kMasterBus);
  g.start(loud, 0);
  g.start(quiet, 0);
  const std::vector<float> out = r.render(0.01);
  EXPECT_EQ(out[0], 1.0f);    // (4 - 0.5) * 0.5 clamped
  EXPECT_EQ(out[1], -0.25f);  // the mono source on the right side, at half
}

// The master starts at 0.5 and takes automation like any other gain. The change is due at frame
// 480, in the middle of a block, and must not touch the frame before it.
TEST(AudioEngine, MasterLevelIsAutomatable) {
  OfflineRenderer r;
  AudioGraph& g = r.graph();
  const NodeId one = g.createBufferSource(constantBuffer(1.0f), true);
  g.connect(one, kMasterBus);
  g.start(one, 0);
  g.setValueAtTime(kMasterBus, Param::Gain, 0.0001, 0.01);  // muted from frame 480
  const std::vector<float> s = channel(r.render(0.02), 0);
  EXPECT_EQ(s[479], 0.5f);
  EXPECT_EQ(s[480], 0.0001f);
}

TEST(AudioEngine, ClockIsPublishedOncePerBlock) {
  OfflineRenderer r;
  EXPECT_EQ(r.engine().currentTime(), 0.0);
  // A single frame makes the engine render a whole block, so the clock moves on by 128 frames, not
  // by one.
  r.render(1.0 / kSampleRate);
  EXPECT_DOUBLE_EQ(r.engine().currentTime(), double{kBlockFrames} / kSampleRate);
  r.render(double{kBlockFrames} / kSampleRate);  // 127 frames left over, then one new block
  EXPECT_DOUBLE_EQ(r.engine().currentTime(), 2.0 * kBlockFrames / kSampleRate);
}

// A one-shot voice in the style of the effect recipes: oscillator and noise through a filter,
// an envelope and a panner, stopped by its own schedule.
void buildBlip(AudioGraph& g, std::shared_ptr<const AudioBuffer> noise, double at) {
  // These calls make seven nodes, a number that the release test below counts on.
  const NodeId tone = g.createOscillator(Waveform::Triangle);
  const NodeId hiss = g.createBufferSource(std::move(noise), false);
  const NodeId filter = g.createBiquad(BiquadType::Bandpass);
  const NodeId envelope = g.createGain();
  const NodeId panner = g.createStereoPanner();
  const NodeId wobble = g.createOscillator(Waveform::Sine);
  const NodeId depth = g.createGain();
  g.connect(tone, filter);
  g.connect(hiss, filter);
  g.connect(filter, envelope);
  g.connect(envelope, panner);
  g.connect(panner, kMasterBus);
  // The modulating pair lives by the same rule as the audible path: once the wobble has stopped,
  // nothing feeds the depth gain and it is released too.
  g.connect(wobble, depth);
  g.connectParam(depth, tone, Param::Frequency);
  // An exponential curve can neither leave nor reach zero, so 0.0001 stands in for silence at both
  // ends.
  g.setValueAtTime(envelope, Param::Gain, 0.0001, at);
  g.exponentialRampToValueAtTime(envelope, Param::Gain, 0.3, at + 0.01);
  g.exponentialRampToValueAtTime(envelope, Param::Gain, 0.0001, at + 0.2);
  g.start(tone, at);
  // The hiss needs no stop(): its buffer does not loop, so it ends when it has played out.
  g.start(hiss, at);
  g.start(wobble, at);
  g.stop(tone, at + 0.25);
  g.stop(wobble, at + 0.25);
}

TEST(AudioEngine, VoicesAreReleasedWhenTheirSourcesEnd) {
  SeededRng rng(7);
  OfflineRenderer r;
  AudioGraph& g = r.graph();
  const NodeId bus = g.createBus();
  for (int i = 0; i < 5; ++i) buildBlip(g, makeWhiteNoise(rng, 0.1), 0.05 * i);
  // A voice on the sub-bus that loops until it is stopped.
  const NodeId loop = g.createBufferSource(makeWhiteNoise(rng, 0.5), true);
  const NodeId level = g.createGain();
  g.connect(loop, level);
  g.connect(level, bus);
  g.start(loop, 0);
  r.render(0.08);
  // At 0.08 s no source has ended yet, as the first hiss runs until 0.1 s. Voices still waiting
  // for their start count as well: 5 * 7 nodes, plus the loop and its gain, makes 37.
  EXPECT_EQ(r.engine().liveNodeCount(), 5u * 7 + 2);
  // The last blip starts at 0.2 s and stops at 0.45 s, well within this render.
  r.render(1.0);
  EXPECT_EQ(r.engine().liveNodeCount(), 2u) << "only the looping voice is left";
  g.stop(loop, r.engine().currentTime() + 0.1);
  r.render(0.2);
  EXPECT_EQ(r.engine().liveNodeCount(), 0u);
  // The bus outlives its voices and still reaches the master.
  const NodeId one = g.createBufferSource(constantBuffer(1.0f), true);
  g.connect(one, bus);
  // Time 0 is long past. The engine moves such a start up to the first frame of the block in which
  // it applies the command.
  g.start(one, 0);
  EXPECT_EQ(r.render(0.01)[2 * 400], 0.5f);  // past the block already rendered
}

// Chains of gains, one created from the source down and one from the master up, so that
// whatever order the engine visits its nodes in, some released node feeds another released node
// that was visited first.
TEST(AudioEngine, ChainedVoicesAreReleasedWhole) {
  OfflineRenderer r;
  AudioGraph& g = r.graph();
  constexpr int kLinks = 12;
  const NodeId down = g.createBufferSource(constantBuffer(1.0f), true);
  NodeId last = down;
  for (int i = 0; i < kLinks; ++i) {
    const NodeId link = g.createGain();
    g.connect(last, link);
    last = link;
  }
  g.connect(last, kMasterBus);
  // In this chain the link next to the master is created first and the source last, so ids fall
  // along the signal path, while in the first chain they rise.
  std::vector<NodeId> upward(kLinks);
  for (NodeId& link : upward) link = g.createGain();
  g.connect(upward.front(), kMasterBus);
  for (int i = 1; i < kLinks; ++i) g.connect(upward[i], upward[i - 1]);
  const NodeId up = g.createBufferSource(constantBuffer(1.0f), true);
  g.connect(up, upward.back());
  g.start(down, 0);
  g.start(up, 0);
  g.stop(down, 0.01);
  g.stop(up, 0.01);
  // Each chain delivers 1.0 through its gains, and the master halves the sum of 2.0.
  EXPECT_EQ(channel(r.render(0.005), 0)[0], 1.0f);
  // Only 0.005 s has been rendered, short of the stops at 0.01 s, so both sources and all 24 links
  // are alive.
  EXPECT_EQ(r.engine().liveNodeCount(), 2u * (kLinks + 1));
  r.render(0.02);
  EXPECT_EQ(r.engine().liveNodeCount(), 0u);
  // The master lost only the edges of the released voices.
  const NodeId one = g.createBufferSource(constantBuffer(1.0f), true);
  g.connect(one, kMasterBus);
  g.start(one, 0);
  EXPECT_EQ(r.render(0.01)[2 * 400], 0.5f);
}

TEST(AudioEngine, CommandsForReleasedNodesAreIgnored) {
  OfflineRenderer r;
  AudioGraph& g = r.graph();
  const NodeId tone = g.createOscillator(Waveform::Sine);
  const NodeId level = g.createGain();
  g.connect(tone, level);
  g.connect(level, kMasterBus);
  g.start(tone, 0);
  g.stop(tone, 0.01);
  r.render(0.1);
  ASSERT_EQ(r.engine().liveNodeCount(), 0u);
  g.setTargetAtTime(level, Param::Gain, 0.5, 0, 0.1);
  // The master exists but the tone does not. An edge needs both ends, so none is made, and the
  // start below finds no node either.
  g.connect(tone, kMasterBus);
  g.start(tone, 0);
  const std::vector<float> s = r.render(0.1);
  EXPECT_EQ(r.engine().liveNodeCount(), 0u);
  EXPECT_EQ(*std::max_element(s.begin(), s.end()), 0.0f);
}

TEST(CommandQueue, DeliversEveryBatchInOrderAcrossThreads) {
  SpscQueue<int> queue(64);
  constexpr int kTotal = 200000;
  std::thread producer([&queue] {
    std::vector<int> batch;
    int next = 0;
    while (next < kTotal) {
      if (batch.empty()) {
        // Sizes run from 1 to 37 (next = 0 gives 1, next = 1 gives 2, next = 3 gives 4), so a
        // batch can always fit into the 64 slots once the consumer has drained them. The minimum
        // trims the last batch to end exactly at kTotal.
        const int size = std::min(1 + next % 37, kTotal - next);
        for (int i = 0; i < size; ++i) batch.push_back(next + i);
      }
      // A refused batch is kept and offered again, since a new one is built only when this one is
      // empty. The count is read after the push, so pushAll() must leave the vector's length as it
      // was.
      if (queue.pushAll(batch)) {
        next += static_cast<int>(batch.size());
        batch.clear();
      }
    }
  });
  int expected = 0;
  bool inOrder = true;
  while (expected < kTotal) {
    // expected goes up for every value received, matching or not, so a wrong order still ends the
    // loop and shows up in inOrder.
    queue.drain([&](int value) { inOrder &= value == expected++; });
  }
  producer.join();
  EXPECT_TRUE(inOrder);
  EXPECT_EQ(expected, kTotal);
}

TEST(CommandQueue, RefusesABatchThatDoesNotFit) {
  SpscQueue<int> queue(4);
  std::vector<int> five{1, 2, 3, 4, 5};
  EXPECT_FALSE(queue.pushAll(five));
  std::vector<int> four{1, 2, 3, 4};
  // Four items fill the queue exactly, which also proves that the refused five took up no room.
  EXPECT_TRUE(queue.pushAll(four));
  int received = 0;
  queue.drain([&](int) { ++received; });
  EXPECT_EQ(received, 4);
}

TEST(RecordingBackend, LogsTheGraphExactly) {
  RecordingBackend rec;
  rec.setTime(2.5);
  AudioGraph& g = rec.graph();
  const NodeId osc = g.createOscillator(Waveform::Sawtooth);
  const NodeId lfo = g.createOscillator(Waveform::Triangle);
  const NodeId filter = g.createBiquad(BiquadType::Lowpass);
  const NodeId gain = g.createGain();
  // The graph asks its sink for the time, so this is the 2.5 set above.
  const double now = g.currentTime();
  g.connect(osc, filter);
  g.connectParam(lfo, osc, Param::Frequency);
  g.setValueAtTime(gain, Param::Gain, 0.0001, now);
  g.exponentialRampToValueAtTime(gain, Param::Gain, 0.24, now + 0.15);
  g.setTargetAtTime(filter, Param::Frequency, 2400, now, 0.08);
  g.cancelScheduledValues(gain, Param::Gain, now);
  g.start(osc, now);
  g.stop(osc, now + 0.35);
  const std::vector<std::string> expected{
      "create 1 oscillator sawtooth",
      "create 2 oscillator triangle",
      "create 3 biquad lowpass",
      "create 4 gain",
      "connect 1 -> 3",
      "connect 2 -> 1.frequency",
      "4.gain setValueAtTime 0.0001 @2.5",
      "4.gain exponentialRampToValueAtTime 0.24 @2.65",
      "3.frequency setTargetAtTime 2400 @2.5 tau 0.08",
      "4.gain cancelScheduledValues @2.5",
      "start 1 @2.5 offset 0",
      "stop 1 @2.85",
  };
  EXPECT_EQ(rec.lines(), expected);
  // Entry 7 is the exponential ramp. The command keeps the full double, while its text line is
  // rounded to nine digits.
  EXPECT_EQ(rec.commands()[7].value, 0.24);
}

TEST(Noise, WhiteNoiseMapsTheRandomSourceOntoMinusOneToOne) {
  FakeRng rng({0.0, 0.25, 0.75});
  const auto noise = makeWhiteNoise(rng, 0.5);
  // 0.5 s at 48000 samples a second. Each random value r becomes 2r - 1, so 0.25 gives -0.5.
  ASSERT_EQ(noise->size(), 24000u);
  EXPECT_EQ((*noise)[0], -1.0f);
  EXPECT_EQ((*noise)[1], -0.5f);
  EXPECT_EQ((*noise)[2], 0.5f);
}

TEST(WavWriter, WritesA16BitStereoFile) {
  const auto path = std::filesystem::temp_directory_path() / "tw_audio_wav_test.wav";
  const std::vector<float> samples{0.0f, 1.0f, -1.0f, 2.0f};
  ASSERT_TRUE(writeWav(path.string(), samples, 2, kSampleRate));
  std::FILE* file = std::fopen(path.string().c_str(), "rb");
  ASSERT_NE(file, nullptr);
  unsigned char bytes[52] = {};
  const size_t read = std::fread(bytes, 1, sizeof bytes, file);
  std::fclose(file);
  // Removed before the checks, so a failing one leaves no file behind.
  std::filesystem::remove(path);
  // A 44-byte header, then four samples of two bytes each.
  ASSERT_EQ(read, 44u + 8u);
  EXPECT_EQ(std::string(reinterpret_cast<char*>(bytes) + 8, 4), "WAVE");
  // WAV stores the low byte first. The rate begins at byte 24, and 48000 fits into its lower 16
  // bits.
  EXPECT_EQ(bytes[24] | bytes[25] << 8, kSampleRate & 0xffff);
  // Sample i begins at byte 44 + 2 * i, so 46 is the second sample and 50 the fourth.
  EXPECT_EQ(bytes[46] | bytes[47] << 8, 32767);  // 1.0
  EXPECT_EQ(bytes[50] | bytes[51] << 8, 32767);  // 2.0 clamped
}

}  // namespace
}  // namespace tw::audio
