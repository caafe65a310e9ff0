// The account service: players create an account with e-mail and password, sign in, keep their
// session with a refresh token, sign out, set their display name and reset a forgotten password.
// It answers the JSON bodies of the /api/auth/ requests (the network layer carries them) with the
// same `auth/...` error codes the game translates for the player, and checks the identity tokens
// that players present when they join the city.
//
// Passwords are kept as argon2id hashes and never logged. Identity tokens are signed and last an
// hour; refresh tokens and reset links are random, kept only as hashes, and used once.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>

#include "server/identity_token.h"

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
  // Also handed every reset link (the tests read them here); the log gets it in any case while
  // no mail server is configured.
  std::function<void(const std::string& email, const std::string& link)> resetLinkSink;
};

struct AuthAnswer {
  int status = 200;
  std::string body;  // JSON
};

class AccountService {
 public:
  AccountService(AccountSettings settings, ServerStore& store, TokenSigner signer,
                 const Clock& clock);

  // `action` is the path after /api/auth/ ("register", "login", "refresh", "logout",
  // "update-profile", "reset-request", "reset-complete"); `address` the client's address.
  AuthAnswer handle(std::string_view action, std::string_view body, std::string_view address);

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
  AuthAnswer registerAccount(std::string_view body);
  AuthAnswer login(std::string_view body);
  AuthAnswer refresh(std::string_view body);
  AuthAnswer logout(std::string_view body);
  AuthAnswer updateProfile(std::string_view body);
  AuthAnswer requestReset(std::string_view body);
  AuthAnswer completeReset(std::string_view body);
  int64_t now() const;

  AccountSettings settings_;
  ServerStore& store_;
  TokenSigner signer_;
  const Clock& clock_;
  std::string serverUrl_;
  std::string dummyHash_;  // checked for unknown e-mails so they take as long as known ones
  std::unordered_map<std::string, Bucket> byAddress_, byAccount_;
};

}  // namespace tw::server
