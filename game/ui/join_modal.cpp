/*
 * Runs the join modal's state without drawing it: the view reads the fields and calls the actions,
 * and results leave through the hooks. Login and registration set a busy flag, call the auth
 * service and finish in a callback, which either shows an alert or calls `hooks.join`. Changes of
 * the signed-in user arrive separately through `onAuthState`, which fills and opens the
 * saved-session panel. Hooks may be unset and are tested before each call.
 */
#include "game/ui/join_modal.h"

#include "common/kv_store.h"
#include "common/timer_queue.h"

namespace tw::game {

namespace {

std::string localPart(std::string_view email) {
  // Without an `@`, `find` returns `npos` and the whole text is kept.
  return std::string(email.substr(0, email.find('@')));
}

}  // namespace

JoinModal::JoinModal(KeyValueStore& store, net::AuthService& auth, TimerQueue& timers)
    : store_(store), auth_(auth), timers_(timers) {
  // A missing entry counts as "1", so remembering is on until the player turns it off.
  remember = store_.get(kRememberKey).value_or("1") != "0";
  if (remember && loginEmail.empty()) loginEmail = store_.get(kEmailKey).value_or("");
  color_ = store_.get("tidewell_dudu_avatar_color")
               .value_or(store_.get(kAvatarColorKey).value_or(std::string(kAvatarSwatches[0])));
  // Subscribing comes last, so the fields above are already filled whenever the callback runs.
  unsubscribe_ = auth_.onAuthStateChanged(
      [this](const std::optional<net::AuthUser>& user) { onAuthState(user); });
}

JoinModal::~JoinModal() {
  *alive_ = false;
  // The timer and the subscription both capture `this`, so they must be cancelled before the
  // object goes.
  if (quickTimer_) timers_.clear(quickTimer_);
  if (unsubscribe_) unsubscribe_();
}

std::string_view JoinModal::loginButtonText() const {
  return loginBusy_ ? "CONECTANDO..." : "ENTRAR NA CIDADE";
}

std::string_view JoinModal::registerButtonText() const {
  return registerBusy_ ? "CRIANDO CONTA..." : "CRIAR CONTA E JOGAR";
}

std::string_view JoinModal::quickJoinButtonText() const {
  return quickBusy_ ? "CONECTANDO..." : "► ENTRAR NA CIDADE";
}

void JoinModal::showTab(Tab tab) {
  alert_.reset();
  tab_ = tab;
  quickJoin_ = false;
}

void JoinModal::chooseColor(std::string_view color) {
  color_ = std::string(color);
  store_.set(kAvatarColorKey, color_);
  if (hooks.setPlayerColor) hooks.setPlayerColor(color_);
}

std::string JoinModal::nicknameOf(const net::AuthUser& user, std::string_view shownName) {
  // The first non-empty name wins: the account's own, the one shown in the panel, the part of the
  // e-mail before `@`, then the default nickname.
  if (!user.displayName.empty()) return user.displayName;
  if (!shownName.empty()) return std::string(shownName);
  const std::string local = localPart(user.email);
  return local.empty() ? std::string(net::kDefaultNickname) : local;
}

void JoinModal::onAuthState(const std::optional<net::AuthUser>& user) {
  // Another window's sign-in never replaces a running player's account.
  if (hooks.isJoined && hooks.isJoined()) return;
  if (!user) {
    // These fields are set directly because `showTab` would also clear an alert that is still
    // showing.
    quickJoin_ = false;
    tab_ = Tab::Login;
    return;
  }
  quickName_ = nicknameOf(*user);
  quickEmail_ = user->email;
  showQuickJoin();
}

void JoinModal::showQuickJoin() {
  // Does nothing while the modal is hidden, a player is already in the game or nobody is signed
  // in, so callers need not check.
  if (visible && !(hooks.isJoined && hooks.isJoined()) && auth_.getCurrentUser()) {
    quickJoin_ = true;
  }
}

void JoinModal::onRevealed() {
  showQuickJoin();
}

void JoinModal::show() {
  // Must come first, since `showQuickJoin` ignores a hidden modal.
  visible = true;
  if (auth_.getCurrentUser()) return showQuickJoin();
  showTab(Tab::Login);
}

void JoinModal::showAlert(std::string text, bool error) {
  alert_ = Alert{std::move(text), error};
}

void JoinModal::submitLogin() {
  if (loginBusy_) return;
  loginBusy_ = true;
  alert_.reset();
  store_.set(kRememberKey, remember ? "1" : "0");
  if (remember && !loginEmail.empty()) {
    store_.set(kEmailKey, loginEmail);
  } else {
    // Logging in with remembering off also forgets an e-mail saved earlier.
    store_.remove(kEmailKey);
  }
  auth_.login(loginEmail, loginPassword, remember,
              [this, alive = std::weak_ptr<bool>(alive_)](net::AuthResult r) {
                // The answer may come after the modal is gone. The callback holds only a weak
                // pointer, so it finds the flag expired, or false once destruction has begun, and
                // returns before touching `this`.
                const auto live = alive.lock();
                if (!live || !*live) return;
                // Released before the error check, so that a failed login can be tried again; the
                // password is kept in that case and cleared only on success.
                loginBusy_ = false;
                if (r.error) return showAlert(net::getErrorMessage(*r.error), true);
                loginPassword.clear();
                if (hooks.join) hooks.join(r.user, nicknameOf(*r.user), color_);
              });
}

void JoinModal::submitRegister() {
  if (registerBusy_) return;
  registerBusy_ = true;
  alert_.reset();
  auth_.registerAccount(registerEmail, registerPassword, registerNickname,
                        [this, alive = std::weak_ptr<bool>(alive_)](net::AuthResult r) {
                          const auto live = alive.lock();
                          if (!live || !*live) return;
                          // As in the login, the button is freed on either outcome, and the typed
                          // password survives an error.
                          registerBusy_ = false;
                          if (r.error) return showAlert(net::getErrorMessage(*r.error), true);
                          registerPassword.clear();
                          if (hooks.join) hooks.join(r.user, nicknameOf(*r.user), color_);
                        });
}

void JoinModal::quickJoin() {
  if (quickBusy_) return;
  const std::optional<net::AuthUser>& user = auth_.getCurrentUser();
  // The session may have ended while the panel was open; the player then goes back to the login
  // form.
  if (!user) return showTab(Tab::Login);
  quickBusy_ = true;
  if (hooks.join) hooks.join(user, nicknameOf(*user, quickName_), color_);
  // The join hook returns no result here, so the button is released by time, 1500 ms after the
  // press.
  quickTimer_ = timers_.setTimeout(
      [this] {
        // Zero means no timer is pending, so the destructor does not clear one that has already
        // fired.
        quickTimer_ = 0;
        quickBusy_ = false;
      },
      kQuickJoinBusyMs);
}

void JoinModal::switchAccount() {
  if (hooks.logout) hooks.logout();
  showTab(Tab::Login);
}

void JoinModal::forgotPassword() {
  if (loginEmail.empty()) {
    focusLoginEmail = true;
    return showAlert(
        "Preencha seu e-mail no campo acima e clique novamente em \"Esqueceu a senha?\".", true);
  }
  // A copy is kept so that the confirmation names the address the request was made for, even if
  // the field is edited meanwhile.
  const std::string email = loginEmail;
  auth_.resetPassword(email, [this, email, alive = std::weak_ptr<bool>(alive_)](net::AuthResult r) {
    const auto live = alive.lock();
    if (!live || !*live) return;
    if (r.error) return showAlert(net::getErrorMessage(*r.error), true);
    showAlert("Link de redefinição enviado com sucesso para " + email +
                  "! Verifique sua caixa de entrada.",
              false);
  });
}

}  // namespace tw::game
