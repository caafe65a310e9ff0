// AuthService: the player's account on the city server's account service. It creates accounts,
// signs in and out, asks for password reset links, tells who is signed in, and keeps the signed
// identity token fresh for the city socket: refreshed a while before it runs out and at every
// reconnection. A kept sign-in ("remember") survives restarts through a SecretStore; without it
// the session ends with the program. Every answer and state change arrives on the main thread.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "game/net/client/http_transport.h"
#include "game/net/client/secret_store.h"

namespace tw {
class Clock;
class TimerQueue;
}  // namespace tw

namespace tw::net {

inline constexpr std::string_view kDefaultNickname = "DerozIdavi";

struct AuthUser {
  std::string uid, email, displayName;
  bool operator==(const AuthUser&) const = default;
};

// A failure: the service's `auth/...` code (empty for the form's own checks) and its text.
struct AuthFailure {
  std::string code;
  std::string message;
};

struct AuthResult {
  std::optional<AuthUser> user;  // set on success
  std::optional<AuthFailure> error;
};

// The player's text for a failure: the code's translation, else the error's own message, else
// "Erro ao autenticar." (with a code) or "Ocorreu um erro inesperado. Tente novamente.".
std::string getErrorMessage(const AuthFailure& error);

struct AuthServiceDeps {
  const Clock& clock;
  TimerQueue& timers;  // the refresh timer (main thread)
  std::unique_ptr<HttpTransport> http;
  std::unique_ptr<SecretStore> keptSession;  // where a remembered session waits between runs
  // The account service's address ("http://127.0.0.1:3000"), asked at every request.
  std::function<std::string()> serviceUrl;
};

class AuthService {
 public:
  using Done = std::function<void(AuthResult)>;
  using StateCallback = std::function<void(const std::optional<AuthUser>&)>;

  explicit AuthService(AuthServiceDeps deps);
  ~AuthService();
  AuthService(const AuthService&) = delete;
  AuthService& operator=(const AuthService&) = delete;

  // Resumes a kept session, if any, then reports the account state once.
  void start();

  // `register` in the game's words (a reserved word here). Nickname trimmed (empty →
  // "DerozIdavi"), e-mail trimmed; the form's checks fail before anything is sent.
  void registerAccount(std::string_view email, std::string_view password, std::string_view nickname,
                       Done done);
  void login(std::string_view email, std::string_view password, bool remember, Done done);
  void logout(std::function<void()> done = {});
  // Succeeds with no user.
  void resetPassword(std::string_view email, Done done);

  // `callback` gets the account (or none) now and at every change; the returned operation stops
  // it.
  std::function<void()> onAuthStateChanged(StateCallback callback);
  const std::optional<AuthUser>& getCurrentUser() const { return user_; }

  // The current identity token for the city socket: a fresh one when asked (`forceRefresh`, a
  // reconnection) or when it runs out soon; the one held when a refresh cannot be made (the
  // server decides). None when signed out. Requests made while a refresh runs share it: a refresh
  // token is good once.
  void getIdToken(bool forceRefresh, std::function<void(std::optional<std::string>)> done);

  // When the held token is refreshed ahead of its end (ms of the Clock), if one is planned.
  std::optional<double> plannedRefreshMs() const { return refreshAtMs_; }
  // A token is refreshed this long before it runs out (a fifth of its life when that is less).
  static constexpr double kRefreshMarginMs = 5 * 60 * 1000;

 private:
  struct Session {
    AuthUser user;
    std::string idToken, refreshToken;
    double expiresAtMs = 0;
  };
  void request(std::string_view action, std::string body, std::function<void(HttpAnswer)> done);
  // The session of a successful answer, or the answer's error.
  static AuthResult readSession(const HttpAnswer& answer, Session* session);
  void adopt(Session session);
  void signOutLocally();
  void refreshNow();
  void finishRefresh(bool ok);
  void planRefresh();
  void notify();

  const Clock& clock_;
  TimerQueue& timers_;
  std::unique_ptr<HttpTransport> http_;
  std::unique_ptr<SecretStore> keptSession_;
  std::function<std::string()> serviceUrl_;
  bool remember_ = true;
  std::optional<Session> session_;
  std::optional<AuthUser> user_;
  std::map<uint64_t, StateCallback> listeners_;
  uint64_t nextListener_ = 1;
  bool started_ = false;
  bool known_ = false;  // the first account state has been found
  bool refreshing_ = false;
  std::vector<std::function<void(std::optional<std::string>)>> tokenWaiters_;
  uint64_t refreshTimer_ = 0;
  std::optional<double> refreshAtMs_;
  uint64_t generation_ = 0;  // raised at sign-in and sign-out: late answers of before are dropped
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace tw::net
