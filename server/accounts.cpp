/*
 * Answers account requests: an action name and a JSON body go in, an HTTP status and a JSON text
 * come out through a reply callback. handle() charges the caller's address and then picks the
 * action. Actions that hash a password are split by hashAway() into a slow part that uses only its
 * own copies and a closing part that returns to the store and replies, possibly after handle() has
 * returned. A session is a signed id token plus a refresh token that works once. Refresh tokens
 * and reset codes reach the store only as hashes, with an expiry.
 */
#include "server/accounts.h"

#include <sodium.h>

#include <algorithm>
#include <array>
#include <memory>
#include <nlohmann/json.hpp>

#include "common/clock.h"
#include "common/log.h"
#include "common/utf8.h"
#include "game/net/protocol.h"
#include "server/store.h"

namespace tw::server {

namespace {

using nlohmann::json;

constexpr size_t kMaxEmailBytes = 254;
// The minimum counts characters and the maximum counts bytes: six accented letters pass although
// they take twelve bytes.
constexpr size_t kMinPasswordCodePoints = 6;
constexpr size_t kMaxPasswordBytes = 256;
// Compared with the number of buckets in a map: while a map holds more than 4096, allow() sweeps
// it before the lookup.
constexpr double kSweepEvery = 4096;  // bucket lookups between sweeps of idle buckets

// One refusal: a stable code for the program, the HTTP status and the text for the player. The
// views point at string literals, which live as long as the program.
struct ErrorText {
  std::string_view code;
  int status;
  std::string_view message;
};

constexpr ErrorText kInvalidEmail{"auth/invalid-email", 400,
                                  "O formato do e-mail inserido é inválido."};
constexpr ErrorText kUserDisabled{"auth/user-disabled", 403,
                                  "Esta conta de jogador foi desativada."};
constexpr ErrorText kInvalidCredential{"auth/invalid-credential", 401,
                                       "E-mail ou senha incorretos."};
constexpr ErrorText kEmailInUse{"auth/email-already-in-use", 409,
                                "Este e-mail já está cadastrado em outra conta."};
constexpr ErrorText kWeakPassword{"auth/weak-password", 400,
                                  "A senha é muito fraca. Escolha pelo menos 6 caracteres."};
constexpr ErrorText kTooMany{
    "auth/too-many-requests", 429,
    "Muitas tentativas malsucedidas. Aguarde alguns instantes e tente novamente."};
constexpr ErrorText kInvalidToken{"auth/invalid-refresh-token", 401,
                                  "Sua sessão expirou. Entre novamente."};
// Has the same text as kInvalidToken but its own code, so a client can tell which of the two
// tokens was refused.
constexpr ErrorText kInvalidIdToken{"auth/invalid-id-token", 401,
                                    "Sua sessão expirou. Entre novamente."};
constexpr ErrorText kInvalidResetCode{"auth/invalid-action-code", 400,
                                      "O link de redefinição é inválido ou já foi usado."};
constexpr ErrorText kBadRequest{"auth/invalid-argument", 400, "Pedido inválido."};
constexpr ErrorText kInternal{"auth/internal-error", 500, "Erro ao autenticar."};
constexpr ErrorText kNotFound{"auth/operation-not-allowed", 404, "Operação desconhecida."};

// Gives {"error":{"code":...,"message":...}} with the status of the entry.
AuthAnswer fail(const ErrorText& e) {
  return {e.status, json{{"error", {{"code", e.code}, {"message", e.message}}}}.dump()};
}

AuthAnswer ok(const json& body) {
  return {200, body.dump()};
}

// Random bytes as URL-safe base64 without padding, so the text can stand in a link unescaped. 32
// bytes give 43 characters. `bytes` must not exceed the 64 of the buffer.
std::string randomToken(size_t bytes = 32) {
  std::array<unsigned char, 64> buf{};
  randombytes_buf(buf.data(), bytes);
  std::string out(sodium_base64_encoded_len(bytes, sodium_base64_VARIANT_URLSAFE_NO_PADDING), '\0');
  sodium_bin2base64(out.data(), out.size(), buf.data(), bytes,
                    sodium_base64_VARIANT_URLSAFE_NO_PADDING);
  // The encoded length includes the closing NUL, which is dropped here: 44 becomes 43.
  out.resize(out.size() - 1);
  sodium_memzero(buf.data(), buf.size());
  return out;
}

// Secrets are stored by this hash only.
std::string secretHash(std::string_view secret) {
  // Unkeyed and without salt, so the same secret gives the same 64 hex digits each time. That is
  // what lets takeSecret() find an entry by its hash.
  std::array<unsigned char, 32> h{};
  crypto_generichash(h.data(), h.size(), reinterpret_cast<const unsigned char*>(secret.data()),
                     secret.size(), nullptr, 0);
  std::string hex(h.size() * 2 + 1, '\0');
  sodium_bin2hex(hex.data(), hex.size(), h.data(), h.size());
  // sodium_bin2hex writes a closing NUL, which must not stay part of the text.
  hex.pop_back();
  return hex;
}

// 16 random bytes as 32 hex digits. Nothing here looks for an existing equal id.
std::string newUid() {
  std::array<unsigned char, 16> id{};
  randombytes_buf(id.data(), id.size());
  std::string hex(id.size() * 2 + 1, '\0');
  sodium_bin2hex(hex.data(), hex.size(), id.data(), id.size());
  hex.pop_back();
  return hex;
}

// The result holds the salt and the cost settings beside the hash, so passwordMatches() needs
// nothing else. Hashing is slow and takes much memory by design, which is why callers go through
// hashAway().
std::optional<std::string> hashPassword(std::string_view password) {
  std::string out(crypto_pwhash_STRBYTES, '\0');
  if (crypto_pwhash_str(out.data(), password.data(), password.size(),
                        crypto_pwhash_OPSLIMIT_INTERACTIVE,
                        crypto_pwhash_MEMLIMIT_INTERACTIVE) != 0) {
    return std::nullopt;  // out of memory
  }
  // The buffer has a fixed size and is filled up with NULs after the text. Without the cut they
  // would be stored and compared as part of the hash.
  out.resize(std::char_traits<char>::length(out.c_str()));
  return out;
}

// Reads salt and cost from the hash and repeats the work, so it is as slow as hashPassword().
bool passwordMatches(const std::string& hash, std::string_view password) {
  return crypto_pwhash_str_verify(hash.c_str(), password.data(), password.size()) == 0;
}

std::string trim(std::string_view s) {
  const auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; };
  while (!s.empty() && blank(s.front())) s.remove_prefix(1);
  while (!s.empty() && blank(s.back())) s.remove_suffix(1);
  return std::string(s);
}

// The e-mail trimmed and in lower case, when it has the shape of one.
std::optional<std::string> normalEmail(std::string_view raw) {
  std::string e = trim(raw);
  for (char& c : e) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  const size_t at = e.find('@');
  // Exactly one "@" is accepted, and not in first place.
  if (e.empty() || e.size() > kMaxEmailBytes || at == std::string::npos || at == 0 ||
      e.find('@', at + 1) != std::string::npos) {
    return std::nullopt;
  }
  const std::string_view domain = std::string_view(e).substr(at + 1);
  const size_t dot = domain.find('.');
  if (dot == std::string_view::npos || dot == 0 || domain.back() == '.') return std::nullopt;
  // Unsigned matters here: as signed values, bytes from 0x80 up would be negative and fail the
  // first comparison. This way non-ASCII letters pass, while spaces and control characters inside
  // the address do not.
  for (unsigned char c : e) {
    if (c <= ' ' || c == 0x7f || c == '<' || c == '>' || c == '"' || c == ',') return std::nullopt;
  }
  return e;
}

// The body as an object, or nullopt.
std::optional<json> parseBody(std::string_view body) {
  // With exceptions turned off, broken JSON yields a discarded value, which is not an object.
  // Arrays and bare values are turned away by the same test.
  json j = json::parse(body, nullptr, false);
  if (!j.is_object()) return std::nullopt;
  return j;
}

// A missing field and one of another type both read as empty, so callers need only one check. `j`
// must be an object, as parseBody() guarantees.
std::string textField(const json& j, const char* key) {
  auto it = j.find(key);
  return it != j.end() && it->is_string() ? it->get<std::string>() : std::string();
}

// A name with nothing left after cleaning becomes the default, so an account never gets an empty
// one from here.
std::string displayNameOf(std::string_view nickname) {
  std::string name = net::cleanName(nickname);
  return name.empty() ? std::string(net::kDefaultName) : name;
}

}  // namespace

AccountService::AccountService(AccountSettings settings, ServerStore& store, TokenSigner signer,
                               const Clock& clock)
    : settings_(std::move(settings)), store_(store), signer_(std::move(signer)), clock_(clock) {
  // Has to run before the first use of libsodium, which is the next line. A positive result means
  // it was already initialised, so only a negative one is a failure.
  if (sodium_init() < 0) log::error("[Contas] libsodium não pôde ser iniciada");
  // The hash of a random text that is kept nowhere. login() checks against it when the e-mail has
  // no account.
  dummyHash_ = hashPassword(randomToken(16)).value_or("");
  MailSettings& mail = settings_.mail;
  if (mail.host.empty()) {
    log::warn(
        "[Contas] Envio de e-mail não configurado: os links de redefinição de senha vão para "
        "este log");
  } else {
    // `mail` refers to the service's own settings, so the default sender is in place before the
    // queue is built from them.
    if (mail.from.empty()) mail.from = "nao-responda@" + mail.host;
    log::info("[Contas] Links de redefinição de senha enviados por e-mail via " + mail.host + ":" +
              std::to_string(mail.port) +
              (mail.user.empty() ? std::string() : " (usuário " + mail.user + ")"));
    mail_ = std::make_unique<MailQueue>(mail);
  }
}

int64_t AccountService::now() const {
  return clock_.epochMs();
}

// A token bucket per key: it holds at most `burst` tokens, refills at `perMinute` and pays one
// token per allowed call. False means the caller has to wait.
bool AccountService::allow(std::unordered_map<std::string, Bucket>& buckets, const std::string& key,
                           double burst, double perMinute) {
  const double t = static_cast<double>(now());
  // The sweep runs before the lookup, so the entry used below cannot be erased from under it.
  if (buckets.size() > kSweepEvery) {
    // Forget buckets that have filled up again: they hold nothing a new one would not.
    std::erase_if(buckets, [&](const auto& kv) {
      return kv.second.tokens + (t - kv.second.lastMs) / 60000.0 * perMinute >= burst;
    });
  }
  // A new key starts with a full bucket, while a known key keeps its own state.
  auto [it, fresh] = buckets.try_emplace(key, Bucket{burst, t});
  Bucket& b = it->second;
  // Refills by the time passed, capped at `burst`. At 2 per minute an empty bucket holds 30000 /
  // 60000 * 2 = 1 token after 30 seconds and lets one call through.
  b.tokens = std::min(burst, b.tokens + (t - b.lastMs) / 60000.0 * perMinute);
  b.lastMs = t;
  // A refused call costs nothing, and the fraction already gathered is kept.
  if (b.tokens < 1) return false;
  b.tokens -= 1;
  return true;
}

void AccountService::handle(std::string_view action, std::string_view body,
                            std::string_view address, Reply reply) {
  // Charged before the action is looked at, so unknown actions and broken bodies use up the
  // address's allowance too.
  if (!allow(byAddress_, std::string(address), settings_.addressBurst,
             settings_.addressPerMinute)) {
    return reply(fail(kTooMany));
  }
  // Register, login and reset-complete receive the reply itself because they may answer later. The
  // others return their answer and are done here.
  if (action == "register") return registerAccount(body, std::move(reply));
  if (action == "login") return login(body, std::move(reply));
  if (action == "refresh") return reply(refresh(body));
  if (action == "logout") return reply(logout(body));
  if (action == "update-profile") return reply(updateProfile(body));
  if (action == "reset-request") return reply(requestReset(body));
  if (action == "reset-complete") return completeReset(body, std::move(reply));
  reply(fail(kNotFound));
}

AuthAnswer AccountService::handleNow(std::string_view action, std::string_view body,
                                     std::string_view address) {
  // The callback writes to a local variable, so the reply must come before handle() returns. For
  // the actions that hash, this holds only while no offload is set. The 500 stands if nothing
  // replied.
  AuthAnswer answer{500, ""};
  handle(action, body, address, [&answer](AuthAnswer a) { answer = std::move(a); });
  return answer;
}

// Runs `work`, then `then`. Without an offload both run here before it returns. With one, false
// means that too many hashes are pending and neither will run, so the caller must send the reply.
bool AccountService::hashAway(std::function<void()> work, std::function<void()> then) {
  if (!offload_) {
    work();
    then();
    return true;
  }
  if (pendingHashes_ >= settings_.maxPendingHashes) return false;
  ++pendingHashes_;
  // `work` is handed over to run elsewhere and so must not touch the service. `then` frees the
  // slot before it goes on.
  offload_(std::move(work), [this, then = std::move(then)] {
    --pendingHashes_;
    then();
  });
  return true;
}

// Stores the hash of a new refresh token and signs an id token. The client gets the refresh token
// in clear this one time, since the store cannot give it back.
AuthAnswer AccountService::issueSession(const std::string& uid, const std::string& email,
                                        const std::string& name) {
  const int64_t t = now();
  const std::string refreshToken = randomToken();
  // Stored before anything is sent, so a client never receives a refresh token the store does not
  // know.
  if (!store_.addSecret("refresh", secretHash(refreshToken), uid, t + settings_.refreshLifetimeMs,
                        t)) {
    return fail(kInternal);
  }
  const IdentityClaims claims{uid, email, name, t, t + settings_.tokenLifetimeMs};
  return ok({{"uid", uid},
             {"email", email},
             {"displayName", name},
             {"idToken", signer_.sign(claims)},
             {"refreshToken", refreshToken},
             {"expiresIn", settings_.tokenLifetimeMs / 1000}});
}

// The cheap checks come first, so a bad address, a weak password or a taken e-mail costs no hash.
void AccountService::registerAccount(std::string_view body, Reply reply) {
  const auto j = parseBody(body);
  if (!j) return reply(fail(kBadRequest));
  const auto email = normalEmail(textField(*j, "email"));
  if (!email) return reply(fail(kInvalidEmail));
  std::string password = textField(*j, "password");
  if (utf8::length(password) < kMinPasswordCodePoints || password.size() > kMaxPasswordBytes) {
    return reply(fail(kWeakPassword));
  }
  if (store_.userByEmail(*email)) return reply(fail(kEmailInUse));
  // Shared by the two halves: `work` writes the result and `then` reads it. An empty value means
  // that hashing failed.
  auto hash = std::make_shared<std::optional<std::string>>();
  auto work = [hash, password = std::move(password)] { *hash = hashPassword(password); };
  // `reply` is copied and not moved, because the last line still needs it when hashAway()
  // declines.
  auto then = [this, hash, email = *email, name = displayNameOf(textField(*j, "nickname")), reply] {
    if (!*hash) return reply(fail(kInternal));
    ServerStore::User u{newUid(), email, **hash, name, false};
    // The e-mail may have been taken while the hash was made: the store says so.
    switch (store_.createUser(u, now())) {
      case ServerStore::CreateResult::kCreated:
        break;
      case ServerStore::CreateResult::kDuplicateEmail:
        return reply(fail(kEmailInUse));
      case ServerStore::CreateResult::kFailed:
        return reply(fail(kInternal));
    }
    log::info("[Contas] Conta criada: " + u.displayName + " (" + u.uid + ")");
    reply(issueSession(u.uid, u.email, u.displayName));
  };
  if (!hashAway(std::move(work), std::move(then))) reply(fail(kTooMany));
}

// Checks the password against the account read at the start, then reads the account again before a
// session is given.
void AccountService::login(std::string_view body, Reply reply) {
  const auto j = parseBody(body);
  if (!j) return reply(fail(kBadRequest));
  const auto email = normalEmail(textField(*j, "email"));
  if (!email) return reply(fail(kInvalidEmail));
  // Counted per normalised e-mail on top of the limit per address, so guesses at one account from
  // many addresses share one bucket. It is charged before the lookup, so unknown e-mails are
  // limited in the same way.
  if (!allow(byAccount_, *email, settings_.accountBurst, settings_.accountPerMinute)) {
    return reply(fail(kTooMany));
  }
  std::optional<ServerStore::User> u = store_.userByEmail(*email);
  // An unknown e-mail costs the same check as a known one and answers the same.
  auto matches = std::make_shared<bool>(false);
  // Copies the hash out of `u`, and so must stay above `then`, which moves `u` away.
  auto work = [matches, hash = u ? u->passwordHash : dummyHash_,
               password = textField(*j, "password")] {
    *matches = passwordMatches(hash, password);
  };
  auto then = [this, matches, u = std::move(u), reply] {
    if (!*matches || !u) return reply(fail(kInvalidCredential));
    // The account as it stands now: a reset or a ban may have landed while the hash was checked.
    const std::optional<ServerStore::User> current = store_.userById(u->uid);
    // Each hash carries its own random salt, so a reset during the check shows up here even if the
    // same password was chosen again.
    if (!current || current->passwordHash != u->passwordHash) {
      return reply(fail(kInvalidCredential));
    }
    // Told only to someone who gave the right password. A wrong one gets the ordinary refusal,
    // even for a disabled account.
    if (current->disabled) return reply(fail(kUserDisabled));
    reply(issueSession(current->uid, current->email, current->displayName));
  };
  if (!hashAway(std::move(work), std::move(then))) reply(fail(kTooMany));
}

// Trades a refresh token for a new session. The old token is gone from the store afterwards, so
// sending it a second time gives kInvalidToken.
AuthAnswer AccountService::refresh(std::string_view body) {
  const auto j = parseBody(body);
  if (!j) return fail(kBadRequest);
  const std::string token = textField(*j, "refreshToken");
  if (token.empty()) return fail(kInvalidToken);
  // Taking the token spends it: the answer carries the next one.
  const auto uid = store_.takeSecret("refresh", secretHash(token), now());
  if (!uid) return fail(kInvalidToken);
  // Name, e-mail and the disabled flag are read afresh, so the new id token carries the account as
  // it is now.
  const auto u = store_.userById(*uid);
  if (!u) return fail(kInvalidToken);
  if (u->disabled) return fail(kUserDisabled);
  return issueSession(u->uid, u->email, u->displayName);
}

AuthAnswer AccountService::logout(std::string_view body) {
  const auto j = parseBody(body);
  if (!j) return fail(kBadRequest);
  const std::string token = textField(*j, "refreshToken");
  // A missing or unknown token still answers ok, so logging out twice is harmless.
  if (!token.empty()) {
    const auto uid = store_.takeSecret("refresh", secretHash(token), now());
    auto everywhere = j->find("everywhere");
    // Ending all sessions needs a token that was still good and a real JSON true. The text "true"
    // or the number 1 ends just this one.
    if (uid && everywhere != j->end() && everywhere->is_boolean() && everywhere->get<bool>()) {
      store_.dropSecrets("refresh", *uid);
    }
  }
  return ok({{"ok", true}});
}

// Changes the display name of the account named by a valid id token. It signs a new id token,
// since the name is part of the claims, but issues no refresh token.
AuthAnswer AccountService::updateProfile(std::string_view body) {
  const auto j = parseBody(body);
  if (!j) return fail(kBadRequest);
  IdentityClaims claims;
  if (verify(textField(*j, "idToken"), &claims) != TokenCheck::kValid) {
    return fail(kInvalidIdToken);
  }
  const std::string name = displayNameOf(textField(*j, "displayName"));
  // Saved before the token is signed, so a token never shows a name that was not stored.
  if (!store_.setDisplayName(claims.uid, name)) return fail(kInternal);
  const int64_t t = now();
  return ok({{"uid", claims.uid},
             {"email", claims.email},
             {"displayName", name},
             {"idToken",
              signer_.sign({claims.uid, claims.email, name, t, t + settings_.tokenLifetimeMs})},
             {"expiresIn", settings_.tokenLifetimeMs / 1000}});
}

AuthAnswer AccountService::requestReset(std::string_view body) {
  const auto j = parseBody(body);
  if (!j) return fail(kBadRequest);
  const auto email = normalEmail(textField(*j, "email"));
  if (!email) return fail(kInvalidEmail);
  // The same answer whether or not the e-mail has an account.
  const json sent{{"sent", true}};
  const auto u = store_.userByEmail(*email);
  // A disabled account gets no link, and the answer does not show it.
  if (!u || u->disabled) return ok(sent);
  const std::string code = randomToken();
  const int64_t t = now();
  if (!store_.addSecret("reset", secretHash(code), u->uid, t + settings_.resetLifetimeMs, t)) {
    return fail(kInternal);
  }
  // A configured public address wins over the server's own.
  const std::string base = settings_.publicUrl.empty() ? serverUrl_ : settings_.publicUrl;
  const std::string link = base + "/reset-password?code=" + code;
  if (mail_) {
    // The link opens the account: it goes to the mailbox only, never into the log.
    mail_->post({*email, "Tidewell Dudu: redefinição de senha",
                 "Olá!\n\nRecebemos um pedido para redefinir a senha da sua conta em Tidewell "
                 "Dudu.\nPara escolher uma nova senha, abra o link abaixo (vale por " +
                     std::to_string(settings_.resetLifetimeMs / 60000) + " minutos):\n\n" + link +
                     "\n\nSe não foi você, ignore este e-mail: sua senha continua a mesma.\n"});
  } else {
    log::warn("[Contas] Link de redefinição de senha para " + *email +
              " (entregue pelo operador; e-mail não enviado): " + link);
  }
  // Called with the same link whichever way it was delivered.
  if (settings_.resetLinkSink) settings_.resetLinkSink(*email, link);
  return ok(sent);
}

// Every check that can be made without the code comes before the code is taken, so a weak password
// does not use up the link.
void AccountService::completeReset(std::string_view body, Reply reply) {
  const auto j = parseBody(body);
  if (!j) return reply(fail(kBadRequest));
  std::string password = textField(*j, "password");
  if (utf8::length(password) < kMinPasswordCodePoints || password.size() > kMaxPasswordBytes) {
    return reply(fail(kWeakPassword));
  }
  const std::string code = textField(*j, "code");
  if (code.empty()) return reply(fail(kInvalidResetCode));
  // hashAway() would refuse for the same reason, but only after the code had been spent, and the
  // player would need a new link.
  if (offload_ && pendingHashes_ >= settings_.maxPendingHashes) return reply(fail(kTooMany));
  // The link is spent before the hash is made: a second use of it, even while the first is being
  // hashed, finds nothing.
  const auto uid = store_.takeSecret("reset", secretHash(code), now());
  if (!uid) return reply(fail(kInvalidResetCode));
  auto hash = std::make_shared<std::optional<std::string>>();
  auto work = [hash, password = std::move(password)] { *hash = hashPassword(password); };
  auto then = [this, hash, uid = *uid, reply] {
    // The sessions and links are dropped only after the new hash is stored. If hashing or storing
    // fails, the old password and sessions stay as they were.
    if (!*hash || !store_.setPasswordHash(uid, **hash)) return reply(fail(kInternal));
    // A new password ends every kept session and every other pending link.
    store_.dropSecrets("refresh", uid);
    store_.dropSecrets("reset", uid);
    log::info("[Contas] Senha redefinida para a conta " + uid);
    reply(ok({{"ok", true}}));
  };
  if (!hashAway(std::move(work), std::move(then))) reply(fail(kTooMany));
}

// The signer judges the token first, then the store is asked, so a disabled account is refused
// even while its token has not expired. `claims` may be null and is written only when the result
// is kValid.
TokenCheck AccountService::verify(std::string_view idToken, IdentityClaims* claims) const {
  IdentityClaims c;
  const TokenCheck check = signer_.verify(idToken, now(), &c);
  if (check != TokenCheck::kValid) return check;
  const auto u = store_.userById(c.uid);
  // A deleted and a disabled account give the same result, so the caller cannot tell them apart.
  if (!u || u->disabled) return TokenCheck::kUnknownAccount;
  if (claims) *claims = std::move(c);
  return TokenCheck::kValid;
}

}  // namespace tw::server
