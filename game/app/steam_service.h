// The game's side of Steam. When the game starts it reads the player's Steam profile from the host
// once; with Steam connected it takes the Steam name for a player still under a stand-in nickname,
// shows the pause menu's Steam entry, sets the rich presence and opens the Steam overlay (the
// entry's button, Shift+Tab). Without Steam the entry stays hidden and every call does nothing.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "common/game_system.h"
#include "game/ui/pause_menu_model.h"

namespace tw {
class KeyValueStore;
}

namespace tw::host {
class HostBridge;
}

namespace tw::game {

// Where the Steam name goes when the player has no nickname of their own yet.
inline constexpr const char* kNicknameKey = "tidewell_dudu_nickname";

struct SteamServiceHooks {
  std::function<std::string()> nickname;  // the local player's nickname now
  std::function<void(const std::string&)> setNickname;
};

class SteamService final : public SteamMenuEntry {
 public:
  static constexpr uint32_t kDefaultAppId = 480;

  // The bridge may be null (no host: no Steam). Calls init().
  SteamService(host::HostBridge* bridge, KeyValueStore& store, SteamServiceHooks hooks);

  // Asks the host for the Steam profile and takes it when Steam is connected.
  void init();
  // The overlay on a dialog ("Friends", "Achievements", ...); not waited for.
  void openOverlay(const std::string& dialog = "Friends");
  // The overlay's invite dialog for a lobby, or the friends list without one; not waited for.
  void openInviteDialog(std::optional<uint64_t> lobbyId = std::nullopt);
  // `done` gets whether Steam accepted the unlock; false at once when not connected.
  void unlockAchievement(const std::string& name, std::function<void(bool)> done = {});
  // Not waited for; errors are ignored.
  void setRichPresence(const std::string& key, const std::string& value);
  // Shift+Tab while connected opens the overlay; true when the key was taken (then it goes no
  // further, auto-repeats included).
  bool onKeyDown(const InputEvent& event);

  bool isConnected() const { return isConnected_; }
  const std::string& username() const { return username_; }
  const std::string& steamId() const { return steamId_; }
  uint32_t appId() const { return appId_; }

  bool isSteamButtonShown() const override { return isConnected_; }
  const std::string& steamBadge() const override { return username_; }
  const std::string& steamDescription() const override { return description_; }
  void pressSteamButton() override { openOverlay("Friends"); }

 private:
  void connect(const std::string& username, const std::string& steamId, uint32_t appId);

  host::HostBridge* bridge_;
  KeyValueStore& store_;
  SteamServiceHooks hooks_;
  bool isConnected_ = false;
  std::string username_;
  std::string steamId_;
  uint32_t appId_ = kDefaultAppId;
  std::string description_;
  // Host answers that arrive after the service is gone are dropped.
  std::shared_ptr<char> alive_ = std::make_shared<char>();
};

}  // namespace tw::game
