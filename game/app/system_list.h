// GameApp's systems in the order of the frame loop's steps, with the loop's rules applied in one
// place: every call is guarded (an exception is logged with the entry's text and the frame goes
// on), network messages reach their owner through a table by `type`, and key events go down the
// list as GameSystem describes.
#pragma once

#include <map>
#include <nlohmann/json_fwd.hpp>
#include <string>
#include <string_view>
#include <vector>

#include "common/game_system.h"

namespace tw::game {

// Where a system's update runs in the frame, in this order; the profiler times the update
// (Update and Sound), the world and the HUD.
enum class FramePhase {
  Update,  // simulations: the player, gameplay systems, mirrors of the server, remote players
  Sound,   // the sound, after everything it follows has moved
  World,   // the world drawing
  Hud,     // the panels over it
};

class SystemList {
 public:
  // Registers `system` (not owned; it must outlive the list) at the end of the list. An exception
  // from any of its calls is logged as "<failureText> <what>". Throws std::logic_error when one of
  // its message types already has an owner.
  void add(GameSystem& system, FramePhase phase, std::string failureText);

  // Updates the systems of one phase, in order.
  void update(FramePhase phase, const FrameStep& step);
  // Hands a message to the owner of its type; false when no system owns it. A type beginning
  // "train_" that nobody owns goes to the owner of "train_sync" (the train system) when there is
  // one.
  bool dispatch(const nlohmann::json& message);
  // Offers a key event: key-downs (only when `keyboardFree`) until a system takes one, key-ups to
  // every system. Returns whether a system took a key-down. With the keyboard held by the UI but
  // `panelKeysFree` (no text field has it), key-downs still reach the systems whose panel is open.
  bool input(const InputEvent& event, bool keyboardFree, bool panelKeysFree = false);
  // Whether a system's panel is open, and closing the last registered open one (false: none).
  bool anyPanelOpen() const;
  bool closePanel();
  void leaveCity();

  size_t size() const { return entries_.size(); }

 private:
  struct Entry {
    GameSystem* system;
    FramePhase phase;
    std::string failureText;
  };
  template <class Step>
  void guarded(const Entry& entry, Step&& step);

  std::vector<Entry> entries_;
  std::map<std::string, size_t, std::less<>> owners_;  // message type -> entry
};

}  // namespace tw::game
