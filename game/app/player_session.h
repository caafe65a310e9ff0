// The player's way into the city and the session kept for the next visit: the join (as an
// account or as a guest), its completion when the server's account data arrives, the position
// saved every 20 s, on exit and on logout, and the logout itself. The join modal starts joins;
// the network client carries them.
#pragma once

#include <functional>
#include <nlohmann/json_fwd.hpp>
#include <optional>
#include <string>
#include <string_view>

#include "common/game_system.h"
#include "game/net/client/auth_service.h"

namespace tw {
class KeyValueStore;
class Rng;
}  // namespace tw
namespace tw::actors {
class PlayerController;
}
namespace tw::world {
class WorldMap;
}

namespace tw::game {

inline constexpr std::string_view kWindowSessionKey = "tidewell_dudu_player_session";
inline constexpr std::string_view kAccountPositionPrefix = "tidewell_pos_uid_";
inline constexpr std::string_view kGuestPositionPrefix = "tidewell_pos_nick_";

// The saved-session record of the player (positions rounded to 0.1).
struct SessionRecord {
  double x = 0, y = 0, elevation = 0, angle = 0;
  std::string mode, vehicleRole, vehicleType;
  std::optional<std::string> occupiedEntityId, uid;
  std::string nickname;
  int64_t timestamp = 0;
};
std::string sessionRecordText(const SessionRecord& r);
// nullopt when the text is not a record with numeric x and y.
std::optional<SessionRecord> parseSessionRecord(std::string_view text);

// The persistent key a session is kept under: by account, by a guest's nickname (trimmed, lower
// case; never for "convidado_" names), or none.
std::optional<std::string> userSessionKey(const std::optional<net::AuthUser>& user,
                                          std::string_view nickname);

// The police and sanitation jobs as account data gives them, with the defaults filled in and the
// two jobs kept apart (an officer loads with the sanitation job off).
struct AccountJobs {
  bool isOfficer = false, policeOnDuty = false;
  std::string rank;
  std::optional<std::string> badge;
  bool sanitationEmployed = false, sanitationOnDuty = false;
};
AccountJobs accountJobs(const nlohmann::json& message);

// What account data changes outside the session, in the order it is applied. A step without a
// hook is skipped (its system is not in this game yet).
struct AccountDataHooks {
  std::function<void(double cash)> cash;
  std::function<void(double bankBalance)> bankBalance;
  std::function<void(const nlohmann::json& friends)> friends;
  std::function<void(const nlohmann::json& inventory)> inventory;
  std::function<void(const nlohmann::json& fishing)> fishing;
  std::function<void(const AccountJobs& jobs)> jobs;
  std::function<void(const nlohmann::json& message)> clothing;  // characterSkin, ownedSkins
};

struct PlayerSessionHooks {
  // The network: connect as the player (uid and e-mail of the account, none for a guest), and
  // end the connection.
  std::function<void(const std::string& nickname, const std::string& color,
                     const std::optional<net::AuthUser>& user)>
      connect;
  std::function<void()> disconnect;
  std::function<void(double x, double y)> cameraJumpTo;
  std::function<void(bool joined)> setJoined;
  std::function<void()> showJoinModal, hideJoinModal;
  std::function<void(const std::string& text, bool success)> toast;
  // Frees the seat of a vehicle the player leaves by logging out.
  std::function<void(const std::string& vehicleId)> releaseVehicle;
  std::function<void()> closePauseMenu;
  // The server refused the account's token: the join modal shows why.
  std::function<void(const std::string& text)> authRefused;
};

class PlayerSession final : public GameSystem {
 public:
  static constexpr double kSaveEveryMs = 20000;

  PlayerSession(actors::PlayerController& player, world::WorldMap& world, KeyValueStore& store,
                KeyValueStore& windowStore, net::AuthService& auth, const Clock& clock, Rng& rng);

  PlayerSessionHooks hooks;
  AccountDataHooks accountData;

  // `_joinDudu`: into the city as the account (none: a guest); ignored while joined or joining.
  void joinDudu(const std::optional<net::AuthUser>& user, std::string_view nickname,
                std::string_view color);
  // `_savePlayerSession`: only while joined, only when something changed.
  void savePlayerSession();
  // `_performLogout`.
  void performLogout();

  bool isJoined() const { return joined_; }
  bool isJoining() const { return pending_.has_value(); }

  std::vector<std::string> messageTypes() const override;
  void onMessage(const nlohmann::json& message) override;
  // Saves the session every 20 s while joined.
  void update(const FrameStep& step) override;

 private:
  struct PendingJoin {
    std::optional<net::AuthUser> user;
    std::string nickname, color;
  };
  void onAccountData(const nlohmann::json& message);
  void handleAccountData(const nlohmann::json& message);
  void completePendingJoin();
  bool restoreGuest(const std::string& nickname);

  actors::PlayerController& player_;
  world::WorldMap& world_;
  KeyValueStore& store_;
  KeyValueStore& windowStore_;
  net::AuthService& auth_;
  const Clock& clock_;
  Rng& rng_;
  std::optional<PendingJoin> pending_;
  std::optional<net::AuthUser> user_;
  bool joined_ = false;
  bool positionRestored_ = false;
  // A guest's restore put the player beside a car it drove: it asks for the seat once in.
  std::optional<std::string> boardOnJoin_;
  std::optional<std::string> lastSaved_;  // what the last save wrote (without its time)
  double lastSaveMs_ = 0;
};

}  // namespace tw::game
