// Fixtures for the synthesiser's tests: an AudioSystem over a recording, with node ids taken out
// of the recorded lines so a recipe's events read as its numbers.
#pragma once

#include <regex>
#include <string>
#include <vector>

#include "common/kv_store.h"
#include "common/rng.h"
#include "game/audio/audio_system.h"
#include "game/audio/recording_backend.h"

namespace tw::audio::testing {

// "12.frequency setValueAtTime 880 @0" -> "frequency setValueAtTime 880 @0"; "create 3 gain" ->
// "gain"; "connect 4 -> 0" -> "connect -> master"; "connect 4 -> 7.gain" -> "connect -> .gain".
inline std::string withoutIds(const std::string& line) {
  static const std::regex create("^create \\d+ "), param("^\\d+\\."), source("^(start|stop) \\d+"),
      toMaster("^connect \\d+ -> 0$"), toParam("^connect \\d+ -> \\d+\\."),
      toNode("^connect \\d+ -> \\d+$");
  std::string out = std::regex_replace(line, create, "");
  out = std::regex_replace(out, param, "");
  out = std::regex_replace(out, source, "$1");
  out = std::regex_replace(out, toMaster, "connect -> master");
  out = std::regex_replace(out, toParam, "connect -> .");
  return std::regex_replace(out, toNode, "connect");
}

// An AudioSystem recording into a graph whose clock the test sets. Random draws are all 0.5, so
// U(a, b) is the middle of the range.
struct RecordedAudio {
  RecordedAudio() { audio.init(); }

  std::vector<std::string> lines() const {
    std::vector<std::string> out;
    for (const std::string& line : recording.lines()) out.push_back(withoutIds(line));
    return out;
  }
  // Runs `play` at `time` and returns what it recorded, without ids.
  template <class Play>
  std::vector<std::string> record(double time, Play&& play) {
    recording.setTime(time);
    recording.clear();
    play(audio);
    audio.update();
    return lines();
  }

  MemoryKeyValueStore store;
  FakeRng rng{{0.5}};
  RecordingBackend recording;
  GraphOutput output{recording.graph()};
  AudioSystem audio{store, rng, output};
};

}  // namespace tw::audio::testing
