/*
 * Turns one frame's player events into toasts and sounds, then settles the engine and tyre sounds
 * from the player's current state. Events come first, so an engine started by one can get its
 * speed update in the same call, and one started while the player is not in a vehicle is stopped
 * again at once. Only skidding_ is remembered between frames.
 */
#include "game/app/player_feedback.h"

#include <cmath>

#include "game/actors/player_controller.h"
#include "game/audio/audio_system.h"
#include "game/ui/toasts.h"

namespace tw::game {

namespace {

ToastType toastType(actors::ToastKind kind) {
  switch (kind) {
    case actors::ToastKind::Success:
      return ToastType::Success;
    case actors::ToastKind::Warning:
      return ToastType::Warning;
    case actors::ToastKind::Error:
      return ToastType::Error;
    case actors::ToastKind::Info:
      break;
  }
  return ToastType::Info;
}

}  // namespace

void PlayerFeedback::update(const FrameStep&) {
  using Kind = actors::PlayerEvent::Kind;
  for (const actors::PlayerEvent& e : player_.events()) {
    switch (e.kind) {
      case Kind::Toast:
        toasts_.show(e.text, toastType(e.toastKind));
        break;
      case Kind::EngineOn:
        // An event without text names no vehicle, so the player's own vehicleType is used.
        audio_.startEngine(e.text.empty() ? player_.vehicleType : e.text);
        break;
      case Kind::EngineOff:
        audio_.stopEngine();
        break;
      case Kind::SkidStarted:
        skidding_ = true;
        break;
      case Kind::SkidEnded:
        skidding_ = false;
        audio_.stopTireScreech();
        break;
      case Kind::Splash:
        audio_.playSplash(audio::SoundPosition{e.x, e.y, player_.x, player_.y, 0});
        break;
      case Kind::BubblingSound:
        audio_.playWaterBubbles(audio::SoundPosition{e.x, e.y, player_.x, player_.y, 0});
        break;
      default:
        break;
    }
  }
  if (player_.mode() != actors::PlayerMode::Vehicle) {
    // Out of the vehicle (or never in one): no engine and no tyres go on sounding.
    if (audio_.isEngineRunning()) audio_.stopEngine();
    if (skidding_) audio_.stopTireScreech();
    skidding_ = false;
    return;
  }
  if (player_.engineRunning && audio_.isEngineRunning()) {
    // The sound takes the size of the speed: -5 is passed as 5.
    audio_.updateEngine(std::abs(player_.speed), player_.maxSpeed, player_.throttle > 0,
                        player_.vehicleType);
  }
  if (skidding_) audio_.updateTireScreech(true, 1.0);
}

void PlayerFeedback::onLeaveCity() {
  // Unlike update, this stops both sounds without first asking whether they are on.
  audio_.stopEngine();
  audio_.stopTireScreech();
  skidding_ = false;
}

}  // namespace tw::game
