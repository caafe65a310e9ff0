// What the game's frame loop asks of a system. A system (the player controller, the network
// client, the traffic mirror, the sound) implements the hooks it needs and is registered once with
// the application, which calls it in registration order and guards every call.
#pragma once

#include <cstdint>
#include <nlohmann/json_fwd.hpp>
#include <string>
#include <vector>

namespace tw {

// One frame as the loop hands it to its systems: dt in seconds (already clamped), now in ms.
struct FrameStep {
  double dt = 0;
  double nowMs = 0;
};

// A keyboard event in the game's own terms. `scancode` is the physical key as a USB HID usage code
// (what SDL calls a scancode), so bindings follow the key's place whatever the layout; `keycode`
// is the layout's character for it.
struct InputEvent {
  enum class Kind { KeyDown, KeyUp };
  Kind kind = Kind::KeyDown;
  int scancode = 0;
  int keycode = 0;
  uint16_t modifiers = 0;  // SDL's KMOD_* bits
  bool repeat = false;     // a key held down, repeated by the system
};

class GameSystem {
 public:
  virtual ~GameSystem() = default;

  // Once per frame that runs, at the system's place in the loop.
  virtual void update(const FrameStep& step) { (void)step; }

  // The network message types this system owns (each type has exactly one owner), and one such
  // message, between frames on the main thread.
  virtual std::vector<std::string> messageTypes() const { return {}; }
  virtual void onMessage(const nlohmann::json& message) { (void)message; }

  // A key event. Key-downs arrive only while no panel or text field has the keyboard and stop at
  // the first system that takes them (returns true); key-ups reach every system always, so a key
  // released while a panel is open never stays held.
  virtual bool onInput(const InputEvent& event) {
    (void)event;
    return false;
  }

  // A panel of this system that holds the screen (the backpack, a shop): while one is open the
  // world's keys and clicks wait, Escape closes it before anything else, and its system still
  // gets key-downs (not while the player types) so that its own key can close it again.
  virtual bool isPanelOpen() const { return false; }
  virtual void closePanel() {}

  // The player left the city: drop whatever belonged to that visit.
  virtual void onLeaveCity() {}
};

}  // namespace tw
