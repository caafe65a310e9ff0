// Actors that are not map entities (players, pedestrians, traffic): which model and pose each is
// drawn with, where a seated one sorts, and the text of the name tags and speech bubbles drawn
// over players.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace tw::models {
struct StackData;
}

namespace tw::render {

enum class Duty { None, Police, Sanitation };
enum class Firearm { None, Pistol, Rifle };

struct CharacterLook {
  Duty duty = Duty::None;
  std::string_view skin{};  // the player's clothing skin ("default", "blonde", "beach", ...)
  bool carryingTrashBag = false;
  Firearm firearm = Firearm::None;
};
// The model a player on foot is drawn with: "<base>[-bag|-pistol|-rifle]".
std::string characterModelFor(const CharacterLook& look);

// What a character is doing, for the pose it is drawn in.
struct ActorMotion {
  double speed = 0;
  bool swimming = false;
  double swimTimer = 0;
  double punchTimer = 0;
  double punchDuration = 0.28;
  std::optional<int> fishingPhase{};
  bool sitting = false;
  bool lying = false;  // lying or sunbathing
  double walkTimer = 0;
};

// Frame counts of the poses the model has (0: the model lacks that frame set).
struct PoseFrames {
  int swim = 0, punch = 0, fishing = 0, walk = 0;
};

// The pose key ("swim_<n>", "swim_idle", "punch_<n>", "fishing_<n>", "sit", "lay", "walk_<n>",
// "idle"), first rule that applies.
std::string characterPose(const ActorMotion& motion, const PoseFrames& frames);

// The frame counts a character model offers, and the stack of one pose key ("walk_2", "sit",
// "ride_chopper", ...): the model itself for "idle" or a pose it lacks.
PoseFrames poseFramesOf(const models::StackData& stack);
const models::StackData* poseStack(const models::StackData& stack, std::string_view pose);

// A pedestrian's pose: seated, lying, social frames while talking, walking or idle.
struct PedestrianMotion {
  double speed = 0;
  bool sitting = false;
  bool lying = false;
  std::optional<int> socialFrame{};
  double walkTimer = 0;
};
std::string pedestrianPose(const PedestrianMotion& motion, int walkFrames);

// Seated actors without an elevation of their own are lifted onto the seat.
double seatedLift(bool sitting, bool lying);
// Depth of a seated actor: just in front of its seat (no seat found: 12 in front of itself).
double seatedDepth(double ownDepth, std::optional<double> seatDepth);
inline constexpr double kSeatSearchRadius = 32;
// A player on a stadium chair sorts this much in front of its own depth, over the rows of the
// stands around it.
inline constexpr double kStadiumSeatLift = 26;

// The rotor frame of a helicopter whose rotor stands at `angleDeg`: the four blades repeat every
// 90°, one frame per 22.5°.
int rotorFrame(double angleDeg);

// Riders: the driver of a two-wheeler or carriage is drawn as its own item.
struct RiderPlacement {
  std::string style;  // "charrete", "sport" or "chopper"
  double backOffset;  // px along the vehicle's heading
  double lift;        // layers above the vehicle
};
std::optional<RiderPlacement> riderFor(std::string_view vehicleType);

// "<nickname> ★★ 👥2": the default name, one star per wanted level, passengers when any.
std::string tagText(std::string_view nickname, bool isLocal, int wantedLevel, int passengers);

// Bubble text: trimmed, cut to 120 code points, wrapped at 22 per line (long words cut into
// 22-code-point pieces), at most 4 lines.
std::vector<std::string> wrapBubbleText(std::string_view text);

struct SpeechBubble {
  std::vector<std::string> lines;
  std::string color;
  double startMs = 0;
  double durationMs = 5500;
};

// One bubble per player; a new one replaces the old, an expired one goes when next asked for.
class SpeechBubbles {
 public:
  void add(const std::string& playerId, std::string_view text, std::string color, double nowMs,
           double durationMs = 5500);
  const SpeechBubble* current(const std::string& playerId, double nowMs);
  size_t size() const { return bubbles_.size(); }

  // Drawing values at an age: scale while growing in (180 ms), opacity while fading (800 ms),
  // and the vertical bob in px.
  static double growScale(double ageMs);
  static double fadeAlpha(double ageMs, double durationMs);
  static double bob(double ageMs);

 private:
  std::unordered_map<std::string, SpeechBubble> bubbles_;
};

}  // namespace tw::render
