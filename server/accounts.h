// The account service: players create an account with e-mail and password, sign in, keep their
// session with a refresh token, sign out, set their display name and reset a forgotten password.
// It answers the JSON bodies of the /api/auth/ requests (the network layer carries them) with the
// same `auth/...` error codes the game translates for the player, and checks the identity tokens
// that players present when they join the city.
//
// Passwords are kept as argon2id hashes and never logged. Identity tokens are signed and last an
// hour; refresh tokens and reset links are random, kept only as hashes, and used once.
//
// A password hash costs about a tenth of a second and 64 MiB: the service hands that work to an
// offload (a worker thread in the server) and answers when it comes back, so the thread that runs
// the city keeps ticking meanwhile. Everything else, the store included, stays on the service's
// own thread.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>

#include "server/identity_token.h"
#include "server/mail_sender.h"

namespace tw {
class Clock;
}

namespace tw::server {

class ServerStore;

struct AccountSettings {
  int64_t tokenLifetimeMs = 60 * 60 * 1000;
  int64_t refreshLifetimeMs = int64_t{30} * 24 * 60 * 60 * 1000;
  int64_t resetLifetimeMs = 60 * 60 * 1000;
  // Requests from one address: a burst, refilled at a rate.
  double addressBurst = 30, addressPerMinute = 30;
  // Sign-in attempts on one e-mail, whatever the address.
  double accountBurst = 5, accountPerMinute = 2;
  // Where reset links point ("https://city.example:3000"); empty: the server's own address.
  std::string publicUrl;
  MailSettings mail;
  // Password hashes waiting for or running on the worker; a request beyond them answers
  // auth/too-many-requests rather than queue without end.
  int maxPendingHashes = 16;
  // Also handed every reset link (the tests read them here). Without a mail server the log gets
  // it for the operator; with one, it goes out by e-mail and never into the log.
  std::function<void(const std::string& email, const std::string& link)> resetLinkSink;
};

struct AuthAnswer {
  int status = 200;
  std::string body;  // JSON
};

class AccountService {
 public:
  using Reply = std::function<void(AuthAnswer)>;
  // Runs `work` away from the service's thread, then `then` back on it. `work` touches nothing
  // of the service.
  using Offload = std::function<void(std::function<void()> work, std::function<void()> then)>;

  AccountService(AccountSettings settings, ServerStore& store, TokenSigner signer,
                 const Clock& clock);

  // Where password hashing runs; without one it runs at once on the caller's thread.
  void setOffload(Offload offload) { offload_ = std::move(offload); }

  // `action` is the path after /api/auth/ ("register", "login", "refresh", "logout",
  // "update-profile", "reset-request", "reset-complete"); `address` the client's address. The
  // answer goes to `reply` on the service's thread: at once, or after the offloaded hashing.
  void handle(std::string_view action, std::string_view body, std::string_view address,
              Reply reply);
  // The answer, when it comes at once (no offload): the tests' form.
  AuthAnswer handleNow(std::string_view action, std::string_view body, std::string_view address);
  // Hashes handed to the offload that have not come back.
  int pendingHashes() const { return pendingHashes_; }

  // The claims of a valid identity token of an account that still exists and is not disabled.
  TokenCheck verify(std::string_view idToken, IdentityClaims* claims) const;

  // The base of reset links when no public address is configured.
  void setServerUrl(std::string url) { serverUrl_ = std::move(url); }

 private:
  struct Bucket {
    double tokens = 0, lastMs = 0;
  };
  bool allow(std::unordered_map<std::string, Bucket>& buckets, const std::string& key, double burst,
             double perMinute);
  AuthAnswer issueSession(const std::string& uid, const std::string& email,
                          const std::string& name);
  // Runs `work` through the offload and `then` after it, counting it as pending meanwhile; false
  // (and nothing runs) when too many are pending.
  bool hashAway(std::function<void()> work, std::function<void()> then);
  void registerAccount(std::string_view body, Reply reply);
  void login(std::string_view body, Reply reply);
  AuthAnswer refresh(std::string_view body);
  AuthAnswer logout(std::string_view body);
  AuthAnswer updateProfile(std::string_view body);
  AuthAnswer requestReset(std::string_view body);
  void completeReset(std::string_view body, Reply reply);
  int64_t now() const;

  AccountSettings settings_;
  ServerStore& store_;
  TokenSigner signer_;
  const Clock& clock_;
  std::string serverUrl_;
  std::string dummyHash_;  // checked for unknown e-mails so they take as long as known ones
  std::unique_ptr<MailQueue> mail_;  // reset e-mails, when a mail server is configured
  std::unordered_map<std::string, Bucket> byAddress_, byAccount_;
  Offload offload_;
  int pendingHashes_ = 0;
};

}  // namespace tw::server
