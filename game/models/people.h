// Shared body parts of every person model: a look (skin, hair, clothes, hat, accessories), a pose
// (hip, torso lean, limb joints, what the hands hold) and the painter that turns the two into a
// 24 x 24 x 24 figure centred on (12, 12), facing +X, feet at y = 9 and y = 15. The player skins,
// the pedestrians, the beachgoers and the drivers are all built from these.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "game/models/character_finish.h"
#include "game/models/stack.h"
#include "game/models/toolkit.h"

namespace tw::models::people {

inline constexpr int kSize = 24;  // width, height and layers of a person

enum class HairStyle { Short, Curly, Long, Ponytail, Bun, Mohawk, Bald };
enum class Hat { None, Cap, PoliceCap, HardHat, BucketHat, Beanie, NurseCap };
enum class Sleeves { Long, Short, None };
enum class Legwear { Trousers, Shorts, Skirt, Trunks };
enum class Held { None, Pistol, Rifle, Bag, Rod };

struct Look {
  Rgba skin = hexRgb("#e0ac82");
  Rgba hair = hexRgb("#3a2a1c");
  HairStyle hairStyle = HairStyle::Short;
  Hat hat = Hat::None;
  Rgba hatColour{};
  Rgba shirt = hexRgb("#d9d9d9");
  std::optional<Rgba> sleeve;  // absent: the shirt's colour
  Sleeves sleeves = Sleeves::Short;
  bool bareChest = false;  // no shirt at all: skin from the waist up
  Rgba legs = hexRgb("#3b4a6b");
  Legwear legwear = Legwear::Trousers;
  Rgba shoes = hexRgb("#2a2522");
  std::optional<Rgba> soles;  // absent: the shoes' colour
  // Details on the front of the torso and around it; absent when not worn.
  std::optional<Rgba> collar, zip, tie, badge, belt, stripes, scarf, backpack, bra;
  std::optional<Rgba> glasses;  // sunglasses across the eyes
  std::optional<Rgba> beard;
};

// A point in model space: x along the body, y across it, z in layers.
struct Point {
  double x = 0, y = 0, z = 0;
};

struct Limb {
  Point mid;  // knee or elbow
  Point end;  // foot or hand
};

struct Pose {
  Point hip{12, 12, 10};  // the middle of the pelvis
  double lean = 0;        // torso shear: forward x per layer above the hip
  bool lying = false;     // on the back, head toward -X, face up
  Limb legs[2];           // [0] the left leg (low y), [1] the right leg
  Limb arms[2];           // [0] the left arm, [1] the right arm
  bool toesUp = false;    // feet pointing up (lying) instead of forward
  Held held = Held::None;
  Point rodTip{};  // the tip of the fishing rod, with Held::Rod
};

// Where the shoulders of a pose are, so poses can aim arms from them.
Point shoulder(const Pose& pose, int side);

// The pose library. Standing: idle (phase 0) and walk phases 1-4, legs striding and arms swinging
// against them; an armed figure keeps its weapon arm (both, for a rifle) up and forward.
Pose standingPose(int walkPhase, Held held = Held::None);
// Swimming: crawl strokes 0-3, or treading water (phase 4); only the shoulders and head show.
Pose swimPose(int phase);
// A right jab: guard, half, full reach, back.
Pose punchPose(int phase);
// Fishing: cast, wait, strike, reel.
Pose fishingPose(int phase);
enum class RideStyle { Sport, Chopper, Charrete };
// Seated on a sport bike, a chopper or the carriage's box, placed where the renderer puts riders.
Pose ridePose(RideStyle style);
Pose sitPose();
Pose layPose();  // on the back, hands behind the head
// Chatting on the beach: two waves, open hands, laughing.
Pose socialPose(int phase);

// Painted (unlit) slices of a figure.
std::vector<Slice> paintFigure(const Look& look, const Pose& pose);

// A finished person: painted, then re-lit by the character finishing pass.
std::shared_ptr<StackData> personStack(const std::string& id, const std::string& name,
                                       const std::string& category, const Look& look,
                                       const Pose& pose, bool mainSkin = false);

}  // namespace tw::models::people
