/*
 * Turns an actor's state into what the renderer draws: a model name, a pose key, the frame stack
 * for that key, depth and lift values, and overlay text. A pose travels as a string: characterPose
 * or pedestrianPose builds the key from timers and frame counts, and poseStack splits it again to
 * find the stack. These are pure functions of their arguments; the one lasting state is the map in
 * SpeechBubbles, whose callers must pass all times from the same clock.
 */
#include "game/render/actors.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "common/utf8.h"
#include "game/models/rider_seats.h"
#include "game/models/stack.h"

namespace tw::render {

// Duty outranks skin, and a trash bag outranks a firearm, so a sanitation worker with a bag and a
// rifle gets "human-character-garbage-bag".
std::string characterModelFor(const CharacterLook& look) {
  std::string model = "human-character";
  if (look.duty == Duty::Police) {
    model = "human-character-police";
  } else if (look.duty == Duty::Sanitation) {
    model = "human-character-garbage";
  } else if (look.skin == "blonde" || look.skin == "female_blonde") {
    model = "human-character-blonde";
  } else if (look.skin == "beach") {
    model = "human-character-beach";
  }
  if (look.carryingTrashBag) return model + "-bag";
  if (look.firearm == Firearm::Pistol) return model + "-pistol";
  if (look.firearm == Firearm::Rifle) return model + "-rifle";
  return model;
}

namespace {

std::string frameKey(std::string_view set, int frame) {
  return std::string(set) + "_" + std::to_string(frame);
}

// Maps a running timer to a frame index. The absolute value keeps the index from going negative:
// -6.2 with 4 frames gives 6 % 4 = 2. `count` must be above 0, which the callers check first,
// since the remainder would otherwise divide by zero.
int cycle(double timer, int count) {
  return static_cast<int>(std::floor(std::abs(timer))) % count;
}

}  // namespace

// The order of the tests is the priority. A pose whose frame set is missing falls through to the
// next rule, so a swimmer without swim frames can still walk or stand idle.
std::string characterPose(const ActorMotion& m, const PoseFrames& frames) {
  const bool moving = m.speed > 1;
  if (m.swimming && frames.swim > 0) {
    return moving ? frameKey("swim", cycle(m.swimTimer, frames.swim)) : "swim_idle";
  }
  if (m.punchTimer > 0 && frames.punch > 0) {
    // The timer counts down, so progress runs from 0 to 1. A duration of zero or less is replaced
    // before the division. With 0.14 left of 0.28 and 3 frames, progress 0.5 gives frame 1; the
    // min keeps progress 1 on the last frame.
    const double duration = m.punchDuration > 0 ? m.punchDuration : 0.28;
    const double progress = std::clamp(1 - m.punchTimer / duration, 0.0, 1.0);
    const int frame = std::min(frames.punch - 1, static_cast<int>(progress * frames.punch));
    return frameKey("punch", frame);
  }
  if (m.fishingPhase && frames.fishing > 0) {
    return frameKey("fishing", std::clamp(*m.fishingPhase, 0, frames.fishing - 1));
  }
  if (m.sitting) return "sit";
  if (m.lying) return "lay";
  if (moving && frames.walk > 0) return frameKey("walk", cycle(m.walkTimer, frames.walk));
  return "idle";
}

// The braces fill PoseFrames by position, so the order here must match its fields: swim, punch,
// fishing, walk.
PoseFrames poseFramesOf(const models::StackData& stack) {
  const auto count = [&](const char* set) {
    auto it = stack.frameSets.find(set);
    return it == stack.frameSets.end() ? 0 : static_cast<int>(it->second.size());
  };
  return {count("swimFrames"), count("punchFrames"), count("fishingFrames"), count("walkFrames")};
}

// The returned pointer refers to `stack` itself or to a stack held in its frame sets, so the model
// must outlive it.
const models::StackData* poseStack(const models::StackData& stack, std::string_view pose) {
  struct Single {
    std::string_view pose, set;
  };
  static constexpr Single kSingles[] = {{"swim_idle", "idleSwimFrame"},
                                        {"sit", "sitFrame"},
                                        {"lay", "layFrame"},
                                        {"ride_charrete", "charreteDriverFrame"},
                                        {"ride_sport", "motorcycleRideFrame"}};
  std::string_view set;
  size_t index = 0;
  // Fixed names are matched before the numbered form because some contain an underscore too:
  // "swim_idle" would otherwise be split into "swim" and a number.
  for (const auto& s : kSingles) {
    if (pose == s.pose) set = s.set;
  }
  // The chopper pose is the second entry of its set, hence index 1 where the other fixed poses use
  // 0.
  if (pose == "ride_chopper") set = "motorcycleRideFrames", index = 1;
  if (set.empty()) {
    // "walk_2" splits at the last underscore into the set "walkFrames" and index 2.
    const size_t us = pose.rfind('_');
    if (us == std::string_view::npos) return &stack;
    static constexpr Single kCycles[] = {{"walk", "walkFrames"},
                                         {"swim", "swimFrames"},
                                         {"punch", "punchFrames"},
                                         {"fishing", "fishingFrames"},
                                         {"social", "socialFrames"}};
    for (const auto& c : kCycles) {
      if (pose.substr(0, us) == c.pose) set = c.set;
    }
    index = static_cast<size_t>(std::atoi(std::string(pose.substr(us + 1)).c_str()));
  }
  auto it = stack.frameSets.find(std::string(set));
  // An unknown set, an index past its end or a null entry falls back to the whole model. A
  // negative number becomes a huge size_t and is caught by the same bound.
  if (it == stack.frameSets.end() || index >= it->second.size() || !it->second[index]) {
    return &stack;
  }
  return it->second[index].get();
}

std::string pedestrianPose(const PedestrianMotion& m, int walkFrames) {
  if (m.sitting) return "sit";
  if (m.lying) return "lay";
  if (m.socialFrame) return frameKey("social", *m.socialFrame);
  if (m.speed > 1 && walkFrames > 0) return frameKey("walk", cycle(m.walkTimer, walkFrames));
  return "idle";
}

double seatedLift(bool sitting, bool lying) {
  return lying ? 3.8 : sitting ? 1.0 : 0.0;
}

// The larger of the two depths is used, so the actor sorts in front of both its own position and
// the seat: 10 with a seat at 30 gives 30.5, and 40 with the same seat gives 40.5.
double seatedDepth(double ownDepth, std::optional<double> seatDepth) {
  if (!seatDepth) return ownDepth + 12.5;
  return std::max(ownDepth, *seatDepth) + 0.5;
}

std::optional<RiderPlacement> riderFor(std::string_view type) {
  const auto seat = models::riderSeatOf(type);
  if (!seat) return std::nullopt;
  return RiderPlacement{std::string(seat->style), seat->backOffset, seat->lift};
}

int rotorFrame(double angleDeg) {
  // fmod keeps the sign of its argument, so 90 is added and the remainder taken again: -10 becomes
  // 80, which is frame 3.
  const double turn = std::fmod(std::fmod(angleDeg, 90) + 90, 90);
  return static_cast<int>(std::floor(turn / 22.5)) % 4;
}

std::string tagText(std::string_view nickname, bool isLocal, int wantedLevel, int passengers) {
  std::string text(nickname.empty() ? (isLocal ? "VOCÊ" : "Player") : nickname);
  if (wantedLevel > 0) {
    text += " ";
    for (int i = 0; i < wantedLevel; ++i) text += "★";
  }
  if (passengers > 0) text += " 👥" + std::to_string(passengers);
  return text;
}

namespace {

constexpr size_t kBubbleMaxChars = 120;
constexpr size_t kBubbleLineChars = 22;
constexpr size_t kBubbleMaxLines = 4;

bool isSpace(char32_t c) {
  return c == U' ' || c == U'\t' || c == U'\n' || c == U'\r';
}

// Runs of whitespace, line breaks included, count as one separator and yield no empty words. The
// clear() after the move puts `word` back into a known empty state.
std::vector<std::u32string> splitWords(const std::vector<char32_t>& cps) {
  std::vector<std::u32string> words;
  std::u32string word;
  for (char32_t c : cps) {
    if (isSpace(c)) {
      if (!word.empty()) words.push_back(std::move(word));
      word.clear();
    } else {
      word.push_back(c);
    }
  }
  if (!word.empty()) words.push_back(std::move(word));
  return words;
}

std::string toUtf8(const std::u32string& s) {
  std::string out;
  for (char32_t c : s) utf8::append(out, c);
  return out;
}

}  // namespace

std::vector<std::string> wrapBubbleText(std::string_view text) {
  std::vector<char32_t> cps = utf8::decode(text);
  const auto notSpace = [](char32_t c) { return !isSpace(c); };
  // Trimming comes before the length cut, so leading blanks don't use up the 120 code points.
  // Blank text ends up empty here and gives no lines.
  cps.erase(cps.begin(), std::find_if(cps.begin(), cps.end(), notSpace));
  cps.erase(std::find_if(cps.rbegin(), cps.rend(), notSpace).base(), cps.end());
  if (cps.size() > kBubbleMaxChars) cps.resize(kBubbleMaxChars);

  std::vector<std::u32string> lines;
  std::u32string line;
  const auto flush = [&] {
    if (!line.empty()) lines.push_back(std::move(line));
    line.clear();
  };
  for (const auto& word : splitWords(cps)) {
    if (word.size() > kBubbleLineChars) {
      flush();
      // A 30-letter word gives pieces of 22 and 8. The loop runs at least once, so taking back the
      // last piece below is valid.
      for (size_t at = 0; at < word.size(); at += kBubbleLineChars) {
        lines.push_back(word.substr(at, kBubbleLineChars));
      }
      // The last piece may take more words after it.
      line = std::move(lines.back());
      lines.pop_back();
      continue;
    }
    // The 1 is the joining space: 10 + 1 + 11 = 22 still fits, one more letter starts a new line.
    if (!line.empty() && line.size() + 1 + word.size() > kBubbleLineChars) flush();
    if (!line.empty()) line.push_back(U' ');
    line += word;
  }
  flush();
  if (lines.size() > kBubbleMaxLines) lines.resize(kBubbleMaxLines);
  std::vector<std::string> out;
  out.reserve(lines.size());
  for (const auto& l : lines) out.push_back(toUtf8(l));
  return out;
}

void SpeechBubbles::add(const std::string& playerId, std::string_view text, std::string color,
                        double nowMs, double durationMs) {
  bubbles_[playerId] = {wrapBubbleText(text), color.empty() ? "#00f0ff" : std::move(color), nowMs,
                        durationMs};
}

// The pointer refers into the map: it is good until this player's entry is erased, and a later
// add() for the same player overwrites what it points to. A bubble without lines is dropped like
// an expired one, so a caller can rely on at least one line.
const SpeechBubble* SpeechBubbles::current(const std::string& playerId, double nowMs) {
  auto it = bubbles_.find(playerId);
  if (it == bubbles_.end()) return nullptr;
  if (nowMs - it->second.startMs >= it->second.durationMs || it->second.lines.empty()) {
    bubbles_.erase(it);
    return nullptr;
  }
  return &it->second;
}

double SpeechBubbles::growScale(double ageMs) {
  return std::clamp(ageMs / 180, 0.0, 1.0);
}

// Opacity stays at 1 until 800 ms remain, then falls linearly: 400 ms left gives 0.5.
double SpeechBubbles::fadeAlpha(double ageMs, double durationMs) {
  return std::clamp((durationMs - ageMs) / 800, 0.0, 1.0);
}

// Swings 1.5 either way, with a full cycle about every 2.1 seconds (2π / 0.003 ms).
double SpeechBubbles::bob(double ageMs) {
  return 1.5 * std::sin(0.003 * ageMs);
}

}  // namespace tw::render
