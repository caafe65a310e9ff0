// What the player's step tells the rest of the game: its toasts go to the toast list, its engine,
// throttle and skids to the sound. The controller only reports; this system, registered right
// after it, turns the reports into sounds and toasts every frame.
#pragma once

#include "common/game_system.h"

namespace tw::actors {
class PlayerController;
}
namespace tw::audio {
class AudioSystem;
}

namespace tw::game {

class ToastList;

class PlayerFeedback final : public GameSystem {
 public:
  PlayerFeedback(const actors::PlayerController& player, audio::AudioSystem& audio,
                 ToastList& toasts)
      : player_(player), audio_(audio), toasts_(toasts) {}

  void update(const FrameStep& step) override;
  // Leaving the city silences the engine and the tyres.
  void onLeaveCity() override;

 private:
  const actors::PlayerController& player_;
  audio::AudioSystem& audio_;
  ToastList& toasts_;
  bool skidding_ = false;
};

}  // namespace tw::game
