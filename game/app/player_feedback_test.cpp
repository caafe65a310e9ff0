#include "game/app/player_feedback.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/kv_store.h"
#include "game/actors/test_world.h"
#include "game/audio/audio_system.h"
#include "game/audio/recording_backend.h"
#include "game/ui/toasts.h"

namespace tw::game {
namespace {

// A parked taxi beside the player, in a world without a city server (boarding is confirmed at
// once).
class PlayerFeedbackTest : public ::testing::Test, public actors::testing::TestWorld {
 protected:
  PlayerFeedbackTest() {
    models::ModelMetadata meta;
    meta.category = "vehicle";
    world.registerModel("taxi", actors::testing::solidBlock(40, 20, 12), meta);
    world.addEntity("taxi", 30, 0, 90);
    player.equippedWeapon = "unarmed";
    player.hooks.localPlayerId = [] { return std::string("p1"); };
    player.setPosition(0, 0);
    audio.init();
  }
  // One frame as the loop runs it: the player, then the feedback.
  void frame() {
    clock.advance(16);
    player.update(0.016);
    feedback.update({0.016, clock.nowMs()});
  }
  std::vector<std::string> toastTexts() {
    std::vector<std::string> out;
    for (const auto& t : toasts.current()) out.push_back(t.message);
    return out;
  }

  actors::PlayerController player{world, clock, rng};
  MemoryKeyValueStore store;
  audio::RecordingBackend recording;
  audio::GraphOutput output{recording.graph()};
  audio::AudioSystem audio{store, rng, output};
  ToastList toasts{clock};
  PlayerFeedback feedback{player, audio, toasts};
};

TEST_F(PlayerFeedbackTest, BoardingBetweenFramesStartsTheEngineAndSaysSoLeavingStopsIt) {
  frame();
  EXPECT_FALSE(audio.isEngineRunning());
  player.interactVehicle();  // the F key, between two frames
  frame();
  EXPECT_TRUE(audio.isEngineRunning());
  EXPECT_EQ(audio.currentVehicleType(), "taxi");
  EXPECT_EQ(toastTexts(), std::vector<std::string>{"Entrou no veículo: taxi"});
  frame();  // each event is acted on once
  EXPECT_EQ(toastTexts().size(), 1u);

  player.interactVehicle();
  frame();
  EXPECT_EQ(player.mode(), actors::PlayerMode::Character);
  EXPECT_FALSE(audio.isEngineRunning());
}

TEST_F(PlayerFeedbackTest, LeavingTheCitySilencesTheEngine) {
  player.interactVehicle();
  frame();
  ASSERT_TRUE(audio.isEngineRunning());
  feedback.onLeaveCity();
  EXPECT_FALSE(audio.isEngineRunning());
}

}  // namespace
}  // namespace tw::game
