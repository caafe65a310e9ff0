// The game-wide keys that belong to no single system: H (horn, or the siren of an emergency
// vehicle), N (the next time-of-day preset), F6 (shadows) and the camera keys (V, R and the pitch
// keys). They go down the one input chain like every other key, so none acts while the player
// types in a field or a panel has the keyboard, and each key has exactly one binding in the game
// (Escape and M are GameApp's own, T opens the chat, the player controller has its movement keys).
#pragma once

#include <functional>
#include <optional>
#include <span>
#include <string>

#include "common/game_system.h"
#include "game/render/camera.h"

namespace tw::actors {
class PlayerController;
}
namespace tw::render {
class DayNightCycle;
}

namespace tw::game {

class ToastList;

enum class GlobalKey { Horn, NextTimePreset, Shadows, Camera };

// Keycodes (the layout's characters, as SDL numbers them) of the game-wide keys.
namespace keycode {
inline constexpr int kSdlScancodeBit = 1 << 30;  // keys without a character
inline constexpr int Escape = 27, M = 'm', T = 't', H = 'h', N = 'n', V = 'v', R = 'r';
inline constexpr int BracketLeft = '[', BracketRight = ']', Minus = '-', Equals = '=', Plus = '+';
inline constexpr int F6 = kSdlScancodeBit | 63, PageUp = kSdlScancodeBit | 75;
inline constexpr int PageDown = kSdlScancodeBit | 78, KeypadMinus = kSdlScancodeBit | 86;
inline constexpr int KeypadPlus = kSdlScancodeBit | 87;
}  // namespace keycode

struct GlobalKeyBinding {
  int keycode;
  GlobalKey action;
  std::optional<render::CameraKey> camera;  // the camera action of a Camera key
};
// Every binding of the system, one per key.
std::span<const GlobalKeyBinding> globalKeyBindings();
const GlobalKeyBinding* findGlobalKey(int keycode);

// What the keys reach outside the player, the clock and the toasts; every hook is optional.
struct GlobalKeyHooks {
  std::function<bool()> isJoined;
  std::function<bool()> isConnected;
  // The sound: the siren of a vehicle type (returns whether it now sounds), the horn.
  std::function<bool(const std::string& vehicleType)> toggleSiren;
  std::function<void()> startHorn, stopHorn;
  std::function<void(bool active, double x, double y)> sendHorn, sendSiren;
  std::function<void(double hours)> sendSetTimeOfDay;
  // Flips the renderer's shadows and returns whether they are on now; nothing without one.
  std::function<std::optional<bool>()> toggleShadows;
  // A camera key (with its auto-repeat flag); returns the toast to show.
  std::function<std::optional<std::string>(render::CameraKey key, bool repeat)> cameraKey;
};

class GlobalKeys final : public GameSystem {
 public:
  GlobalKeys(actors::PlayerController& player, render::DayNightCycle& cycle, ToastList& toasts)
      : player_(player), cycle_(cycle), toasts_(toasts) {}

  GlobalKeyHooks hooks;
  // Whether the player's siren sounds (an emergency vehicle's H).
  bool isSirenActive() const { return isSirenActive_; }

  bool onInput(const InputEvent& event) override;
  void onLeaveCity() override { isSirenActive_ = false; }

 private:
  bool connected() const { return hooks.isConnected && hooks.isConnected(); }
  void hornOrSiren();
  void releaseHorn();
  void nextTimePreset();
  void toggleShadows();

  actors::PlayerController& player_;
  render::DayNightCycle& cycle_;
  ToastList& toasts_;
  bool isSirenActive_ = false;
};

}  // namespace tw::game
