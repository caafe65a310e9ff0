// What the join modal shows and does, headless: the "ENTRAR" and "CRIAR CONTA" tabs with their
// forms, the saved-session panel of a signed-in account, the avatar colour swatches, the alert
// box, and the busy buttons (a busy button sends nothing new). The ImGui view draws it.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "game/net/client/auth_service.h"

namespace tw {
class KeyValueStore;
class TimerQueue;
}  // namespace tw

namespace tw::game {

inline constexpr std::string_view kRememberKey = "tidewell_login_remember";
inline constexpr std::string_view kEmailKey = "tidewell_login_email";
inline constexpr std::string_view kAvatarColorKey = "dazevod_dudu_avatar_color";
inline constexpr std::array<std::string_view, 6> kAvatarSwatches = {
    "#00f0ff", "#ff0055", "#ffb700", "#00ff66", "#a855f7", "#ffffff"};
inline constexpr size_t kNicknameMaxCodePoints = 16;
inline constexpr double kQuickJoinBusyMs = 1500;

struct JoinModalHooks {
  // `_joinDudu` with the account (none: a guest), the nickname and the colour.
  std::function<void(const std::optional<net::AuthUser>& user, const std::string& nickname,
                     const std::string& color)>
      join;
  // "Trocar de Conta": the whole logout.
  std::function<void()> logout;
  std::function<void(const std::string& color)> setPlayerColor;
  std::function<bool()> isJoined;
};

class JoinModal {
 public:
  enum class Tab { Login, Register };
  struct Alert {
    std::string text;
    bool error = true;
  };

  JoinModal(KeyValueStore& store, net::AuthService& auth, TimerQueue& timers);
  ~JoinModal();
  JoinModal(const JoinModal&) = delete;
  JoinModal& operator=(const JoinModal&) = delete;

  JoinModalHooks hooks;

  // ---- what the view shows ----
  bool visible = true;
  std::string loginEmail, loginPassword;
  bool remember = true;
  std::string registerNickname, registerEmail, registerPassword;
  Tab tab() const { return tab_; }
  bool showsQuickJoin() const { return quickJoin_; }
  const std::optional<Alert>& alert() const { return alert_; }
  const std::string& selectedColor() const { return color_; }
  const std::string& quickUserName() const { return quickName_; }
  const std::string& quickUserEmail() const { return quickEmail_; }
  bool loginBusy() const { return loginBusy_; }
  bool registerBusy() const { return registerBusy_; }
  bool quickJoinBusy() const { return quickBusy_; }
  std::string_view loginButtonText() const;
  std::string_view registerButtonText() const;
  std::string_view quickJoinButtonText() const;
  // Set when the e-mail field should take the focus (the view clears it).
  bool focusLoginEmail = false;
  // Enter, as the window saw it: the toolkit reads keys once a frame and misses a quick press
  // between two frames (the view takes it).
  bool enterPressed = false;

  // ---- what the player does ----
  void showTab(Tab tab);
  void chooseColor(std::string_view color);
  void submitLogin();
  void submitRegister();
  void quickJoin();
  void switchAccount();
  void forgotPassword();
  // The splash has gone and shows the modal.
  void onRevealed();
  // Shown again (after a logout): the saved session when an account is signed in, else the
  // sign-in tab.
  void show();
  void showAlert(std::string text, bool error);
  void hideAlert() { alert_.reset(); }

 private:
  void onAuthState(const std::optional<net::AuthUser>& user);
  void showQuickJoin();
  static std::string nicknameOf(const net::AuthUser& user, std::string_view shownName = {});

  KeyValueStore& store_;
  net::AuthService& auth_;
  TimerQueue& timers_;
  Tab tab_ = Tab::Login;
  bool quickJoin_ = false;
  std::optional<Alert> alert_;
  std::string color_;
  std::string quickName_, quickEmail_;
  bool loginBusy_ = false, registerBusy_ = false, quickBusy_ = false;
  uint64_t quickTimer_ = 0;
  std::function<void()> unsubscribe_;
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace tw::game
