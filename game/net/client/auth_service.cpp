/*
 * Turns account calls into POSTs to the service and keeps one session alive from the answers. A
 * good answer to a registration, sign-in or refresh goes from readSession to adopt, which stores
 * it, plans the next refresh and tells the listeners if the account changed. Callers who want a
 * token during a refresh wait in tokenWaiters_ until finishRefresh or signOutLocally empties it.
 * Both adopt and signOutLocally raise generation_, which is how a refresh answer learns that the
 * session it was sent for is gone.
 */
#include "game/net/client/auth_service.h"

#include <algorithm>
#include <nlohmann/json.hpp>

#include "common/clock.h"
#include "common/log.h"
#include "common/timer_queue.h"
#include "common/utf8.h"

namespace tw::net {

namespace {

using Json = nlohmann::json;

// Counted in code points, so an accented letter that takes two bytes in UTF-8 counts once.
constexpr size_t kMinPasswordCodePoints = 6;
// After a refresh that could not reach the service, the next try.
constexpr double kRefreshRetryMs = 30 * 1000;

struct CodeText {
  std::string_view code, text;
};

// A code missing here is no error: getErrorMessage then falls back to the message that came with
// it. The test compares these texts word for word.
constexpr CodeText kErrorTexts[] = {
    {"auth/invalid-email", "O formato do e-mail inserido é inválido."},
    {"auth/user-disabled", "Esta conta de jogador foi desativada."},
    {"auth/user-not-found", "Nenhum jogador encontrado com este e-mail."},
    {"auth/wrong-password", "E-mail ou senha incorretos."},
    {"auth/invalid-credential", "E-mail ou senha incorretos."},
    {"auth/email-already-in-use", "Este e-mail já está cadastrado em outra conta."},
    {"auth/weak-password", "A senha é muito fraca. Escolha pelo menos 6 caracteres."},
    {"auth/operation-not-allowed",
     "O login por e-mail/senha ainda não foi ativado no servidor de contas."},
    {"auth/too-many-requests",
     "Muitas tentativas malsucedidas. Aguarde alguns instantes e tente novamente."},
    {"auth/network-request-failed", "Falha na conexão com a internet. Verifique sua rede."},
};

// Strips only these four ASCII blanks, and only at the ends. A text made of blanks becomes empty,
// which the callers' empty checks rely on.
std::string trim(std::string_view s) {
  const auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; };
  while (!s.empty() && blank(s.front())) s.remove_prefix(1);
  while (!s.empty() && blank(s.back())) s.remove_suffix(1);
  return std::string(s);
}

// The empty code makes getErrorMessage show the message as it is, without searching the table.
AuthResult formError(std::string message) {
  return {std::nullopt, AuthFailure{"", std::move(message)}};
}

std::string text(const Json& j, const char* key) {
  const auto it = j.find(key);
  return it != j.end() && it->is_string() ? it->get<std::string>() : std::string();
}

}  // namespace

std::string getErrorMessage(const AuthFailure& error) {
  if (error.code.empty()) {
    return error.message.empty() ? "Ocorreu um erro inesperado. Tente novamente." : error.message;
  }
  // A known code wins over its message: {"auth/invalid-email", "x"} gives the table's text and "x"
  // is not shown.
  for (const CodeText& e : kErrorTexts) {
    if (e.code == error.code) return std::string(e.text);
  }
  return error.message.empty() ? "Erro ao autenticar." : error.message;
}

// With no store given, one in memory takes its place, so the other methods use keptSession_
// without a null check. http_ may stay null; request deals with that.
AuthService::AuthService(AuthServiceDeps deps)
    : clock_(deps.clock),
      timers_(deps.timers),
      http_(std::move(deps.http)),
      keptSession_(deps.keptSession ? std::move(deps.keptSession)
                                    : std::make_unique<MemorySecretStore>()),
      serviceUrl_(std::move(deps.serviceUrl)) {}

AuthService::~AuthService() {
  *alive_ = false;
  // The timer's callback holds a bare `this` and does not look at alive_, so it has to be
  // cancelled here.
  if (refreshTimer_) timers_.clear(refreshTimer_);
}

void AuthService::request(std::string_view action, std::string body,
                          std::function<void(HttpAnswer)> done) {
  // Here done runs before request returns, so callers must have their own state ready first, as
  // refreshNow does with refreshing_.
  if (!http_) {
    done({});
    return;
  }
  const std::string url =
      (serviceUrl_ ? serviceUrl_() : std::string()) + "/api/auth/" + std::string(action);
  http_->post(url, std::move(body),
              [alive = std::weak_ptr<bool>(alive_), done = std::move(done)](HttpAnswer a) {
                // An answer that comes after the service is gone is dropped. The flag is tested
                // besides the lock because it turns false at the start of the destructor, while
                // alive_ still exists.
                const auto live = alive.lock();
                if (live && *live) done(std::move(a));
              });
}

// With a null session only the user is read, and missing fields come out empty. With one, both
// tokens and the uid are required; on failure *session may already be partly filled, so callers
// look at the result's user first.
AuthResult AuthService::readSession(const HttpAnswer& answer, Session* session) {
  if (answer.status == 0) return {std::nullopt, AuthFailure{"auth/network-request-failed", ""}};
  // The `false` turns parse exceptions off: text that is not JSON becomes a discarded value, for
  // which is_object() is false.
  const Json j = Json::parse(answer.body, nullptr, false);
  if (answer.status != 200) {
    // An error answer without a usable body, such as a 502 with an HTML page, ends up as
    // auth/internal-error, which refreshNow treats as temporary.
    const Json error = j.is_object() ? j.value("error", Json::object()) : Json::object();
    if (!error.is_object()) return {std::nullopt, AuthFailure{"auth/internal-error", ""}};
    const std::string code = text(error, "code");
    return {std::nullopt,
            AuthFailure{code.empty() ? "auth/internal-error" : code, text(error, "message")}};
  }
  if (!j.is_object()) return {std::nullopt, AuthFailure{"auth/internal-error", ""}};
  AuthUser user{text(j, "uid"), text(j, "email"), text(j, "displayName")};
  if (session) {
    const auto expires = j.find("expiresIn");
    const double seconds = expires != j.end() && expires->is_number() ? expires->get<double>() : 0;
    session->user = user;
    session->idToken = text(j, "idToken");
    session->refreshToken = text(j, "refreshToken");
    session->expiresAtMs = seconds * 1000;  // relative until adopted
    if (session->idToken.empty() || session->refreshToken.empty() || user.uid.empty()) {
      return {std::nullopt, AuthFailure{"auth/internal-error", ""}};
    }
  }
  return {std::move(user), std::nullopt};
}

void AuthService::start() {
  if (started_) return;
  started_ = true;
  const std::optional<std::string> kept = keptSession_->load();
  if (!kept) {
    known_ = true;
    notify();
    return;
  }
  // A remembered session: its refresh token brings back the account.
  remember_ = true;
  // Only the refresh token is known yet; the rest comes with the refresh answer. user_ stays empty
  // and known_ false meanwhile, so listeners hear the outcome and not a passing "nobody".
  session_ = Session{{}, "", *kept, 0};
  refreshNow();
}

void AuthService::registerAccount(std::string_view email, std::string_view password,
                                  std::string_view nickname, Done done) {
  const std::string cleanEmail = trim(email);
  std::string name = trim(nickname);
  if (name.empty()) name = std::string(kDefaultNickname);
  if (cleanEmail.empty()) return done(formError("Por favor, informe seu e-mail."));
  // The password is measured and sent untrimmed, unlike the e-mail and the nickname.
  if (utf8::length(password) < kMinPasswordCodePoints) {
    return done(formError("A senha deve ter no mínimo 6 caracteres."));
  }
  const Json body{{"email", cleanEmail}, {"password", password}, {"nickname", name}};
  request("register", body.dump(), [this, done = std::move(done)](HttpAnswer a) {
    Session s;
    AuthResult r = readSession(a, &s);
    // adopt comes before done, so getCurrentUser already gives the new account when the caller's
    // callback runs.
    if (r.user) adopt(std::move(s));
    done(std::move(r));
  });
}

void AuthService::login(std::string_view email, std::string_view password, bool remember,
                        Done done) {
  const std::string cleanEmail = trim(email);
  if (cleanEmail.empty()) return done(formError("Por favor, informe seu e-mail."));
  // The minimum length is checked only for new accounts; here the service judges the password.
  if (password.empty()) return done(formError("Por favor, informe sua senha."));
  // Kept across restarts, or for this run only.
  remember_ = remember;
  if (!remember_) keptSession_->clear();
  const Json body{{"email", cleanEmail}, {"password", password}};
  request("login", body.dump(), [this, done = std::move(done)](HttpAnswer a) {
    Session s;
    AuthResult r = readSession(a, &s);
    if (r.user) adopt(std::move(s));
    done(std::move(r));
  });
}

void AuthService::logout(std::function<void()> done) {
  // Copied first, because signOutLocally drops the session that holds it.
  const std::string refreshToken = session_ ? session_->refreshToken : std::string();
  signOutLocally();
  if (!refreshToken.empty()) {
    // The service forgets the session too; the player is out whatever it answers.
    request("logout", Json{{"refreshToken", refreshToken}}.dump(), [](HttpAnswer a) {
      if (a.status != 200) {
        log::warn("AuthService.logout error: " + std::to_string(a.status));
      }
    });
  }
  if (done) done();
}

void AuthService::resetPassword(std::string_view email, Done done) {
  const std::string cleanEmail = trim(email);
  if (cleanEmail.empty()) return done(formError("Informe o e-mail para recuperação de senha."));
  request("reset-request", Json{{"email", cleanEmail}}.dump(),
          [done = std::move(done)](HttpAnswer a) {
            // No session is passed, so a 200 answer counts as success without any tokens.
            AuthResult r = readSession(a, nullptr);
            done(r.error ? AuthResult{std::nullopt, r.error} : AuthResult{});
          });
}

std::function<void()> AuthService::onAuthStateChanged(StateCallback callback) {
  const uint64_t id = nextListener_++;
  listeners_[id] = callback;
  // Before the first state is known nothing is called here; the callback then waits for notify.
  if (known_) callback(user_);
  return [this, id, alive = std::weak_ptr<bool>(alive_)] {
    const auto live = alive.lock();
    if (live && *live) listeners_.erase(id);
  };
}

void AuthService::getIdToken(bool forceRefresh,
                             std::function<void(std::optional<std::string>)> done) {
  if (!session_) return done(std::nullopt);
  // Freshness ends at the planned refresh, not at the token's own end. While a kept session is
  // being resumed refreshAtMs_ is empty, so nothing counts as fresh.
  const bool fresh = refreshAtMs_ && clock_.nowMs() < *refreshAtMs_;
  if (!forceRefresh && fresh && !refreshing_) return done(session_->idToken);
  // Queued before the refresh starts: without a transport the answer comes inside refreshNow, and
  // a waiter added later would miss it.
  tokenWaiters_.push_back(std::move(done));
  if (!refreshing_) refreshNow();
}

void AuthService::adopt(Session session) {
  const double now = clock_.nowMs();
  const double lifetime = session.expiresAtMs;
  // readSession left a duration here; it becomes a Clock time. At now = 10,000 a lifetime of
  // 3,600,000 gives 3,610,000, so a session must pass through adopt only once.
  session.expiresAtMs = now + lifetime;
  // Compared before user_ is replaced. A refresh that brings the same account back leaves the
  // listeners alone.
  const bool changed = !user_ || !(*user_ == session.user);
  ++generation_;
  if (remember_) {
    // Runs at refreshes too, since each brings a new refresh token and the stored one is spent. If
    // saving fails, the session still goes on in memory.
    if (!keptSession_->save(session.refreshToken)) {
      log::warn("[AuthService] setPersistence warning: a sessão vale só até fechar o jogo");
    }
  } else {
    keptSession_->clear();
  }
  user_ = session.user;
  session_ = std::move(session);
  // A life of 3600 s gives min(300, 720) = 300 s of margin; one of 100 s gives min(300, 20) = 20
  // s. The fifth applies below 1500 s.
  const double margin = std::min(kRefreshMarginMs, lifetime / 5);
  refreshAtMs_ = session_->expiresAtMs - margin;
  planRefresh();
  known_ = true;
  if (changed) notify();
}

void AuthService::signOutLocally() {
  ++generation_;
  keptSession_->clear();
  if (refreshTimer_) timers_.clear(refreshTimer_);
  refreshTimer_ = 0;
  refreshAtMs_.reset();
  session_.reset();
  // The second half covers a kept session that is refused at start: user_ was already empty, yet
  // listeners still need their first report.
  const bool changed = user_.has_value() || !known_;
  user_.reset();
  known_ = true;
  // Whoever waited for a token gets none.
  auto waiters = std::move(tokenWaiters_);
  tokenWaiters_.clear();
  refreshing_ = false;
  // The list was moved out and the state settled beforehand, so a waiter may call getIdToken again
  // without disturbing this loop.
  for (auto& w : waiters) w(std::nullopt);
  if (changed) notify();
}

// Keeps at most one timer, with 0 meaning none. A time already past gives a delay of 0.
void AuthService::planRefresh() {
  if (refreshTimer_) timers_.clear(refreshTimer_);
  refreshTimer_ = 0;
  if (!refreshAtMs_) return;
  const double delay = std::max(0.0, *refreshAtMs_ - clock_.nowMs());
  refreshTimer_ = timers_.setTimeout(
      [this] {
        // The timer has fired, so its id is forgotten before anything could try to clear it.
        refreshTimer_ = 0;
        if (!refreshing_ && session_) refreshNow();
      },
      delay);
}

void AuthService::refreshNow() {
  if (!session_ || refreshing_) return;
  refreshing_ = true;
  const uint64_t generation = generation_;
  request("refresh", Json{{"refreshToken", session_->refreshToken}}.dump(),
          [this, generation](HttpAnswer a) {
            if (generation != generation_) return;  // signed out or in anew meanwhile
            Session s;
            const AuthResult r = readSession(a, &s);
            if (r.user) {
              // Lowered before adopt, whose listeners may ask for a token and need to be able to
              // start a refresh.
              refreshing_ = false;
              adopt(std::move(s));
              return finishRefresh(true);
            }
            const std::string& code = r.error->code;
            log::warn("[AuthService] Falha ao renovar a sessão: " + code);
            if (code == "auth/network-request-failed" || code == "auth/too-many-requests" ||
                code == "auth/internal-error") {
              // The service is out of reach for now: keep the session and try again later.
              refreshing_ = false;
              // A session without a user exists only while a kept one is being resumed.
              if (!user_) {
                // A remembered session that could not be resumed: none for now, kept on disk.
                session_.reset();
                known_ = true;
                notify();
                return finishRefresh(false);
              }
              // Until the retry the held token counts as fresh, so plain getIdToken calls receive
              // it without a request; a forced one still tries at once.
              refreshAtMs_ = clock_.nowMs() + kRefreshRetryMs;
              planRefresh();
              return finishRefresh(false);
            }
            // The service refused the session (revoked, expired, account disabled).
            signOutLocally();
          });
}

void AuthService::finishRefresh(bool) {
  auto waiters = std::move(tokenWaiters_);
  tokenWaiters_.clear();
  // Read from the session as it stands now: the new token after a success, the old one after a
  // failed renewal, none after a failed resume.
  const std::optional<std::string> token =
      session_ && !session_->idToken.empty() ? std::optional(session_->idToken) : std::nullopt;
  for (auto& w : waiters) w(token);
}

void AuthService::notify() {
  // Walks a copy, so a callback may add or remove listeners, itself included, without breaking the
  // loop.
  auto listeners = listeners_;
  for (auto& [id, callback] : listeners) callback(user_);
}

}  // namespace tw::net
