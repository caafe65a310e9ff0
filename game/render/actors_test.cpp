/*
 * Checks the choices of model, pose, seat, rider and rotor frame, and the text and timing of tags
 * and bubbles, using plain values and no rendering. Where many inputs share one rule, a local Case
 * table lists them and a loop compares each with its expected result. The bubble tests pass the
 * clock in as numbers, so expiry and fading are checked without waiting.
 */
#include "game/render/actors.h"

#include <gtest/gtest.h>

#include "common/utf8.h"

namespace tw::render {
namespace {

// The inputs sit on both sides of a frame edge (22.4 and 22.5) and cover negative and multi-turn
// angles: 725 leaves 5 after whole quarter turns, so frame 0, and 135 leaves 45, so frame 2.
TEST(Rotor, FramePerQuarterOfABladeTurn) {
  struct Case {
    double angle;
    int frame;
  };
  for (const Case c : {Case{0, 0}, Case{22.4, 0}, Case{22.5, 1}, Case{67.6, 3}, Case{90, 0},
                       Case{135, 2}, Case{-10, 3}, Case{-90, 0}, Case{725, 0}}) {
    EXPECT_EQ(rotorFrame(c.angle), c.frame) << c.angle;
  }
}

TEST(CharacterModel, BaseThenSuffix) {
  struct Case {
    CharacterLook look;
    const char* model;
  };
  // The later rows set competing fields on purpose: police duty must beat the beach skin, and the
  // bag must beat the rifle. Designated initializers have to follow the field order of
  // CharacterLook.
  const Case cases[] = {
      {{}, "human-character"},
      {{.skin = "female_blonde"}, "human-character-blonde"},
      {{.skin = "beach", .firearm = Firearm::Pistol}, "human-character-beach-pistol"},
      {{.duty = Duty::Police, .skin = "beach", .firearm = Firearm::Rifle},
       "human-character-police-rifle"},
      {{.duty = Duty::Sanitation, .carryingTrashBag = true, .firearm = Firearm::Rifle},
       "human-character-garbage-bag"},
  };
  for (const auto& c : cases) EXPECT_EQ(characterModelFor(c.look), c.model);
}

TEST(CharacterPose, PriorityOrder) {
  // Each set has a different size, so using the wrong count would tend to show in the frame
  // number: 11.7 on the walk timer gives 11 % 8 = 3, and -6.2 on the swim timer gives 6 % 4 = 2.
  const PoseFrames frames{.swim = 4, .punch = 3, .fishing = 5, .walk = 8};
  struct Case {
    const char* name;
    ActorMotion motion;
    const char* pose;
  };
  // Conflicting rows set two states at once to pin down which wins. For "punch end", 0.01 left of
  // 0.28 is progress 0.96, times 3 frames is 2.89, so frame 2. Speed 1 counts as idle because the
  // threshold is strict.
  const Case cases[] = {
      {"idle", {}, "idle"},
      {"walking", {.speed = 30, .walkTimer = 11.7}, "walk_3"},
      {"slow is idle", {.speed = 1, .walkTimer = 3}, "idle"},
      {"swimming beats punching",
       {.speed = 5, .swimming = true, .swimTimer = -6.2, .punchTimer = 0.1},
       "swim_2"},
      {"floating", {.swimming = true, .swimTimer = 2}, "swim_idle"},
      {"punch start", {.speed = 30, .punchTimer = 0.28}, "punch_0"},
      {"punch end", {.punchTimer = 0.01}, "punch_2"},
      {"punch beats fishing", {.punchTimer = 0.14, .fishingPhase = 2}, "punch_1"},
      {"fishing beats sitting", {.fishingPhase = 2, .sitting = true}, "fishing_2"},
      {"sitting beats walking", {.speed = 30, .sitting = true}, "sit"},
      {"lying", {.lying = true}, "lay"},
  };
  for (const auto& c : cases) EXPECT_EQ(characterPose(c.motion, frames), c.pose) << c.name;
  // A model without swim frames is drawn in its ordinary pose.
  EXPECT_EQ(characterPose({.swimming = true}, {.walk = 8}), "idle");
}

// Sitting and social frames are tested with a walking speed set, so they must win over the walk.
// In the walking case 5 % 4 gives frame 1.
TEST(PedestrianPose, SeatedLyingSocialWalking) {
  EXPECT_EQ(pedestrianPose({.speed = 20, .sitting = true}, 4), "sit");
  EXPECT_EQ(pedestrianPose({.lying = true}, 4), "lay");
  EXPECT_EQ(pedestrianPose({.speed = 20, .socialFrame = 1}, 4), "social_1");
  EXPECT_EQ(pedestrianPose({.speed = 20, .walkTimer = 5.5}, 4), "walk_1");
  EXPECT_EQ(pedestrianPose({.speed = 0.5}, 4), "idle");
}

// The seat at depth 30 is tried with the actor behind it (10) and in front of it (40), so both
// sides of the max are covered; without a seat, 12.5 is added.
TEST(Seats, LiftAndDepth) {
  EXPECT_EQ(seatedLift(true, false), 1.0);
  EXPECT_EQ(seatedLift(false, true), 3.8);
  EXPECT_EQ(seatedLift(false, false), 0.0);
  EXPECT_EQ(seatedDepth(10, 30.0), 30.5);  // in front of the bench
  EXPECT_EQ(seatedDepth(40, 30.0), 40.5);
  EXPECT_EQ(seatedDepth(10, std::nullopt), 22.5);
}

// The styles and offsets come from the rider seat table in the models code, so a change there has
// to be matched here. A type without a seat must give an empty optional.
TEST(Riders, StyleAndPlacement) {
  EXPECT_EQ(riderFor("horse-drawn-carriage")->style, "charrete");
  EXPECT_EQ(riderFor("horse-drawn-carriage")->lift, 7);
  EXPECT_EQ(riderFor("sport-bike-1000cc")->style, "sport");
  EXPECT_EQ(riderFor("motorcycle")->backOffset, -3.5);
  EXPECT_FALSE(riderFor("taxi"));
}

TEST(NameTag, DefaultsStarsAndPassengers) {
  EXPECT_EQ(tagText("", true, 0, 0), "VOCÊ");
  EXPECT_EQ(tagText("", false, 0, 0), "Player");
  EXPECT_EQ(tagText("Ana", false, 3, 0), "Ana ★★★");
  EXPECT_EQ(tagText("Ana", false, 0, 2), "Ana 👥2");
}

TEST(BubbleWrap, Cases) {
  struct Case {
    const char* name;
    std::string text;
    std::vector<std::string> lines;
  };
  const std::string w30 = "abcdefghijklmnopqrstuvwxyz0123";
  // In "words fill a line" four words take 19 code points, and a fifth would need 24, so it wraps.
  // In "fifth line dropped" two 20-letter words can't share a line, so each word takes its own and
  // the last is lost to the four-line limit.
  const Case cases[] = {
      {"trimmed", "  oi tudo bem?  ", {"oi tudo bem?"}},
      {"long word cut into 22 and 8", w30, {w30.substr(0, 22), w30.substr(22)}},
      {"words fill a line", "aaaa bbbb cccc dddd eeee ffff", {"aaaa bbbb cccc dddd", "eeee ffff"}},
      {"22 exactly fits", "aaaaaaaaaa bbbbbbbbbbb", {"aaaaaaaaaa bbbbbbbbbbb"}},
      {"fifth line dropped",
       "aaaaaaaaaaaaaaaaaaaa bbbbbbbbbbbbbbbbbbbb cccccccccccccccccccc dddddddddddddddddddd "
       "eeeeeeeeeeeeeeeeeeee",
       {"aaaaaaaaaaaaaaaaaaaa", "bbbbbbbbbbbbbbbbbbbb", "cccccccccccccccccccc",
        "dddddddddddddddddddd"}},
      {"blank", "   ", {}},
  };
  for (const auto& c : cases) EXPECT_EQ(wrapBubbleText(c.text), c.lines) << c.name;
}

TEST(BubbleWrap, CountsCodePointsNotBytes) {
  // 22 accented letters are 44 bytes but one line; 23 need two.
  std::string a22, a23;
  for (int i = 0; i < 22; ++i) a22 += "ã";
  a23 = a22 + "é";
  EXPECT_EQ(wrapBubbleText(a22), std::vector<std::string>{a22});
  EXPECT_EQ(wrapBubbleText(a23), (std::vector<std::string>{a22, "é"}));
  // The 120-code-point cut never splits a multi-byte character.
  std::string many;
  // Builds groups of nine emoji separated by spaces. Two groups fit on a line (9 + 1 + 9 = 19), so
  // the four lines kept hold 76 code points.
  for (int i = 0; i < 200; ++i) many += (i % 10 == 9) ? " " : "😀";
  size_t total = 0;
  for (const auto& line : wrapBubbleText(many)) {
    EXPECT_TRUE(utf8::isValid(line));
    total += utf8::length(line);
  }
  EXPECT_LE(total, 120u);
}

TEST(SpeechBubbles, ReplaceExpireAndAnimate) {
  SpeechBubbles bubbles;
  bubbles.add("p1", "olá", "", 1000);
  bubbles.add("p1", "tchau", "#ff0000", 2000);
  // This has to be an ASSERT, since the next lines dereference the result and must not run on
  // null.
  ASSERT_NE(bubbles.current("p1", 2100), nullptr);
  EXPECT_EQ(bubbles.current("p1", 2100)->lines[0], "tchau");
  EXPECT_EQ(bubbles.current("p1", 2100)->color, "#ff0000");
  // The age equals the duration exactly, which already counts as expired. This call also erases
  // the entry, which is what the size check after it relies on.
  EXPECT_EQ(bubbles.current("p1", 2000 + 5500), nullptr);
  EXPECT_EQ(bubbles.size(), 0u);
  // Blank text is still stored, with no lines, and is removed when first asked for, well before
  // its time runs out.
  bubbles.add("p2", "   ", "", 0);
  EXPECT_EQ(bubbles.current("p2", 10), nullptr);  // nothing to say
  EXPECT_DOUBLE_EQ(SpeechBubbles::growScale(90), 0.5);
  EXPECT_DOUBLE_EQ(SpeechBubbles::fadeAlpha(5500 - 400, 5500), 0.5);
  EXPECT_DOUBLE_EQ(SpeechBubbles::fadeAlpha(100, 5500), 1.0);
}

}  // namespace
}  // namespace tw::render
