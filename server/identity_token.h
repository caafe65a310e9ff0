// Identity tokens: who a signed-in player is (user id, e-mail, name) and for how long, signed
// with the server's Ed25519 key. The text is base64url(claims as JSON) "." base64url(signature),
// so a token is checked with the public key alone and carries no secret.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace tw::server {

struct IdentityClaims {
  std::string uid, email, name;
  int64_t issuedMs = 0, expiresMs = 0;
  bool operator==(const IdentityClaims&) const = default;
};

// kUnknownAccount: well signed, but the account is gone or disabled.
enum class TokenCheck { kValid, kMalformed, kBadSignature, kExpired, kUnknownAccount };

class TokenSigner {
 public:
  static constexpr size_t kSecretKeyBytes = 64;
  static constexpr size_t kPublicKeyBytes = 32;

  // A signer with a new random key pair.
  static TokenSigner generate();
  // The key pair from its 64-byte secret key (which holds the public half).
  static TokenSigner fromSecretKey(const std::array<unsigned char, kSecretKeyBytes>& secret);
  // Reads the secret key from `path`, or creates the file (mode 0600) with a new one when it
  // does not exist. nullopt, logged, when the file cannot be read or written, or is not a key.
  static std::optional<TokenSigner> loadOrCreate(const std::string& path);

  std::string sign(const IdentityClaims& claims) const;
  // The claims of a token this key signed that has not expired at nowMs.
  TokenCheck verify(std::string_view token, int64_t nowMs, IdentityClaims* claims = nullptr) const;

  const std::array<unsigned char, kSecretKeyBytes>& secretKey() const { return secret_; }

 private:
  std::array<unsigned char, kSecretKeyBytes> secret_{};
  std::array<unsigned char, kPublicKeyBytes> public_{};
};

// The reason code auth_error carries for a failed check.
std::string_view tokenCheckReason(TokenCheck c);

}  // namespace tw::server
