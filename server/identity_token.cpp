/*
 * Signs the claims of a signed-in player into a text token, checks such tokens, and keeps the
 * signing key in a file. loadOrCreate() yields the signer: it reads an existing key file, or
 * writes a new one first. sign() turns claims into JSON, encodes that and signs the encoded text;
 * verify() walks back the same way, with the signature check ahead of the JSON parser. Both only
 * read the key pair, which is fixed once a signer is built.
 */
#include "server/identity_token.h"

#include <sodium.h>

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <vector>
#ifndef _WIN32
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

#include "common/log.h"

namespace tw::server {

namespace {

constexpr size_t kMaxTokenBytes = 4096;

std::string toBase64Url(const unsigned char* data, size_t n) {
  std::string out(sodium_base64_encoded_len(n, sodium_base64_VARIANT_URLSAFE_NO_PADDING), '\0');
  sodium_bin2base64(out.data(), out.size(), data, n, sodium_base64_VARIANT_URLSAFE_NO_PADDING);
  out.resize(out.size() - 1);  // the terminating zero
  return out;
}

// The whole text must decode: `end` shows where libsodium stopped, and a stop before the last
// character gives nullopt. Decoding never yields more bytes than characters (4 give 3), so a
// buffer of the text's size is enough.
std::optional<std::vector<unsigned char>> fromBase64Url(std::string_view text) {
  std::vector<unsigned char> out(text.size());
  size_t len = 0;
  const char* end = nullptr;
  if (sodium_base642bin(out.data(), out.size(), text.data(), text.size(), nullptr, &len, &end,
                        sodium_base64_VARIANT_URLSAFE_NO_PADDING) != 0 ||
      end != text.data() + text.size()) {
    return std::nullopt;
  }
  out.resize(len);
  return out;
}

void ensureSodium() {
  // sodium_init() returns 1 when libsodium is already set up, so calling this for every new signer
  // is fine; only a negative result is a failure.
  if (sodium_init() < 0) log::error("[Contas] libsodium não pôde ser iniciada");
}

}  // namespace

TokenSigner TokenSigner::generate() {
  ensureSodium();
  TokenSigner t;
  crypto_sign_keypair(t.public_.data(), t.secret_.data());
  return t;
}

TokenSigner TokenSigner::fromSecretKey(const std::array<unsigned char, kSecretKeyBytes>& secret) {
  ensureSodium();
  TokenSigner t;
  t.secret_ = secret;
  crypto_sign_ed25519_sk_to_pk(t.public_.data(), t.secret_.data());
  return t;
}

namespace {

// Creates the file readable and writable by its owner only, and never over an existing one.
bool writeNewPrivateFile(const std::string& path, const unsigned char* data, size_t n) {
#ifndef _WIN32
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
  if (fd < 0) return false;
  // fchmod() sets the mode whatever the umask took from the one given to open(), a short write
  // counts as a failure, and fsync() has the key on disk before a token is signed with it.
  const bool ok = ::fchmod(fd, 0600) == 0 && ::write(fd, data, n) == static_cast<ssize_t>(n) &&
                  ::fsync(fd) == 0;
  ::close(fd);
  return ok;
#else
  namespace fs = std::filesystem;
  std::error_code ec;
  if (fs::exists(path, ec)) return false;
  { std::ofstream create(path, std::ios::binary); }
  fs::permissions(path, fs::perms::owner_read | fs::perms::owner_write, fs::perm_options::replace,
                  ec);
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(n));
  return !ec && static_cast<bool>(out);
#endif
}

}  // namespace

std::optional<TokenSigner> TokenSigner::loadOrCreate(const std::string& path) {
  static_assert(kSecretKeyBytes == crypto_sign_SECRETKEYBYTES);
  static_assert(kPublicKeyBytes == crypto_sign_PUBLICKEYBYTES);
  std::error_code ec;
  if (std::filesystem::exists(path, ec)) {
    std::array<unsigned char, kSecretKeyBytes> secret{};
    std::ifstream in(path, std::ios::binary);
    in.read(reinterpret_cast<char*>(secret.data()), static_cast<std::streamsize>(secret.size()));
    // A file under 64 bytes fails the read and a longer one still has a byte to peek at, so only
    // exactly 64 bytes pass.
    if (!in || in.peek() != std::char_traits<char>::eof()) {
      log::error("[Contas] A chave de assinatura " + path + " está corrompida");
      return std::nullopt;
    }
    TokenSigner t = fromSecretKey(secret);
    sodium_memzero(secret.data(), secret.size());
    return t;
  }
  TokenSigner t = generate();
  // The key is written before the signer is handed out, since tokens signed with an unsaved key
  // would fail after a restart.
  if (!writeNewPrivateFile(path, t.secret_.data(), t.secret_.size())) {
    log::error("[Contas] Não foi possível gravar a chave de assinatura " + path);
    return std::nullopt;
  }
  log::info("[Contas] Nova chave de assinatura criada em " + path);
  return t;
}

std::string TokenSigner::sign(const IdentityClaims& c) const {
  // Both times travel in milliseconds, the unit verify() compares with nowMs. dump() throws when a
  // text is not valid UTF-8.
  const std::string payload = nlohmann::json{
      {"uid", c.uid},
      {"email", c.email},
      {"name", c.name},
      {"iat", c.issuedMs},
      {"exp", c.expiresMs}}.dump();
  std::string token =
      toBase64Url(reinterpret_cast<const unsigned char*>(payload.data()), payload.size());
  std::array<unsigned char, crypto_sign_BYTES> sig{};
  // The signature covers the encoded claims exactly as they travel.
  crypto_sign_detached(sig.data(), nullptr, reinterpret_cast<const unsigned char*>(token.data()),
                       token.size(), secret_.data());
  token += '.';
  token += toBase64Url(sig.data(), sig.size());
  return token;
}

TokenCheck TokenSigner::verify(std::string_view token, int64_t nowMs,
                               IdentityClaims* claims) const {
  if (token.size() > kMaxTokenBytes) return TokenCheck::kMalformed;
  const size_t dot = token.find('.');
  if (dot == std::string_view::npos || token.find('.', dot + 1) != std::string_view::npos) {
    return TokenCheck::kMalformed;
  }
  const std::string_view body = token.substr(0, dot);
  const auto sig = fromBase64Url(token.substr(dot + 1));
  if (!sig) return TokenCheck::kMalformed;
  // The length comes first, as libsodium reads a full 64 bytes of signature. A signature that
  // decodes to another length is reported as bad, one that does not decode as malformed.
  if (sig->size() != crypto_sign_BYTES ||
      crypto_sign_verify_detached(sig->data(), reinterpret_cast<const unsigned char*>(body.data()),
                                  body.size(), public_.data()) != 0) {
    return TokenCheck::kBadSignature;
  }
  const auto payload = fromBase64Url(body);
  if (!payload) return TokenCheck::kMalformed;
  // With exceptions turned off, broken JSON gives a discarded value, which is no object.
  const auto j = nlohmann::json::parse(payload->begin(), payload->end(), nullptr, false);
  if (!j.is_object()) return TokenCheck::kMalformed;
  // Filled apart from *claims, so the caller's object changes only when the answer is kValid.
  IdentityClaims c;
  try {
    c.uid = j.at("uid").get<std::string>();
    c.email = j.at("email").get<std::string>();
    c.name = j.at("name").get<std::string>();
    c.issuedMs = j.at("iat").get<int64_t>();
    c.expiresMs = j.at("exp").get<int64_t>();
  } catch (const nlohmann::json::exception&) {
    return TokenCheck::kMalformed;
  }
  if (c.uid.empty()) return TokenCheck::kMalformed;
  // The expiry moment itself is already too late: with exp 5000, a nowMs of 4999 passes and 5000
  // does not.
  if (nowMs >= c.expiresMs) return TokenCheck::kExpired;
  if (claims) *claims = std::move(c);
  return TokenCheck::kValid;
}

std::string_view tokenCheckReason(TokenCheck c) {
  switch (c) {
    case TokenCheck::kValid:
      return "ok";
    case TokenCheck::kMalformed:
      return "invalid-token";
    case TokenCheck::kBadSignature:
      return "invalid-signature";
    case TokenCheck::kExpired:
      return "token-expired";
    case TokenCheck::kUnknownAccount:
      return "account-unavailable";
  }
  return "invalid-token";
}

}  // namespace tw::server
