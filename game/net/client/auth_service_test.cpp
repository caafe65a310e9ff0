/*
 * Drives AuthService by hand, without a network or real waiting. Its requests pile up in FakeHttp,
 * where a test reads them and answers them in order, while Fixture::wait moves a fake clock and
 * runs the timers that fall due. Fixture also records what a listener hears, with "-" for no
 * account. The KeptSession tests use real files in a temporary directory and build a second
 * Fixture on the same path to play the next run of the program.
 */
#include "game/net/client/auth_service.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <nlohmann/json.hpp>

#include "common/clock.h"
#include "common/timer_queue.h"
#include "tests/test_log.h"

namespace tw::net {
namespace {

using Json = nlohmann::json;

// Requests as the service would get them; the test answers each by hand.
struct FakeHttp {
  struct Request {
    std::string url;
    Json body;
    std::function<void(HttpAnswer)> done;
  };
  std::vector<Request> requests;

  // AuthService owns its transport, so this one only refers to the FakeHttp, which stays with the
  // test for inspection.
  class Transport final : public HttpTransport {
   public:
    explicit Transport(FakeHttp& http) : http_(http) {}
    void post(const std::string& url, std::string body,
              std::function<void(HttpAnswer)> done) override {
      // Parsed at once so that tests compare fields instead of text; a body that is not JSON
      // throws here.
      http_.requests.push_back({url, Json::parse(body), std::move(done)});
    }

   private:
    FakeHttp& http_;
  };

  // Answers the oldest request not answered yet.
  void answer(int status, const Json& body) {
    // Fails the test instead of reading past the end when no request is waiting.
    ASSERT_LT(answered, requests.size());
    requests[answered++].done({status, body.dump()});
  }
  // Index of the next request to answer. Answered ones stay in the list, so tests can still count
  // and read them.
  size_t answered = 0;
};

// A complete good answer. `n` marks both tokens, so session("2") carries id-2 and rt-2 and shows
// which answer a token came from; the uid stays the same, so a refresh is no change of account.
Json session(const std::string& n, int expiresIn = 3600) {
  return {{"uid", "u1"},          {"email", "ana@example.com"}, {"displayName", "Ana"},
          {"idToken", "id-" + n}, {"refreshToken", "rt-" + n},  {"expiresIn", expiresIn}};
}

// The message differs from every text in the table, so a test that sees a table text knows the
// code was used.
Json failure(const std::string& code) {
  return {{"error", {{"code", code}, {"message", "texto do servidor"}}}};
}

// Member order matters: clock, timers and http are built before auth, which refers to them, and
// destroyed after it, so its destructor can still clear the refresh timer.
struct Fixture {
  explicit Fixture(std::unique_ptr<SecretStore> kept = nullptr)
      : auth({clock, timers, std::make_unique<FakeHttp::Transport>(http), std::move(kept),
              [] { return std::string("http://127.0.0.1:3000"); }}) {
    // Registered before start() or any sign-in, so the first state is recorded as well.
    auth.onAuthStateChanged(
        [this](const std::optional<AuthUser>& u) { states.push_back(u ? u->uid : "-"); });
  }
  // The clock moves first, because runDue runs only what is due at the clock's present time.
  void wait(double ms) {
    clock.advance(ms);
    timers.runDue();
  }
  // The login callback runs inside http.answer, so result is filled on return. Since the oldest
  // open request is the one answered, nothing else may be pending when this is called.
  AuthResult signIn(bool remember = true, int expiresIn = 3600) {
    AuthResult result;
    auth.login("ana@example.com", "segredo1", remember, [&](AuthResult r) { result = r; });
    http.answer(200, session("1", expiresIn));
    return result;
  }

  test::LogCapture log;
  FakeClock clock{0, 1'700'000'000'000};
  TimerQueue timers{clock};
  FakeHttp http;
  AuthService auth;
  std::vector<std::string> states;
};

TEST(AuthErrorMessages, TheTableAndItsFallbacks) {
  struct Case {
    AuthFailure error;
    std::string text;
  };
  // The texts are written out again rather than taken from the service's table, so an accidental
  // change there fails here.
  const Case cases[] = {
      {{"auth/invalid-email", "x"}, "O formato do e-mail inserido é inválido."},
      {{"auth/user-disabled", ""}, "Esta conta de jogador foi desativada."},
      {{"auth/user-not-found", ""}, "Nenhum jogador encontrado com este e-mail."},
      {{"auth/wrong-password", ""}, "E-mail ou senha incorretos."},
      {{"auth/invalid-credential", "x"}, "E-mail ou senha incorretos."},
      {{"auth/email-already-in-use", ""}, "Este e-mail já está cadastrado em outra conta."},
      {{"auth/weak-password", ""}, "A senha é muito fraca. Escolha pelo menos 6 caracteres."},
      {{"auth/operation-not-allowed", ""},
       "O login por e-mail/senha ainda não foi ativado no servidor de contas."},
      {{"auth/too-many-requests", ""},
       "Muitas tentativas malsucedidas. Aguarde alguns instantes e tente novamente."},
      {{"auth/network-request-failed", ""}, "Falha na conexão com a internet. Verifique sua rede."},
      // Any other code: its own message, else the general one.
      {{"auth/invalid-action-code", "O link expirou."}, "O link expirou."},
      {{"auth/internal-error", ""}, "Erro ao autenticar."},
      // No code: the form's own message, else the unexpected one.
      {{"", "Por favor, informe sua senha."}, "Por favor, informe sua senha."},
      {{"", ""}, "Ocorreu um erro inesperado. Tente novamente."},
  };
  for (const Case& c : cases) EXPECT_EQ(getErrorMessage(c.error), c.text) << c.error.code;
}

TEST(AuthService, TheFormsChecksFailBeforeAnythingIsSent) {
  Fixture f;
  std::vector<std::string> texts;
  const auto keep = [&](AuthResult r) {
    ASSERT_TRUE(r.error);
    EXPECT_TRUE(r.error->code.empty());
    texts.push_back(getErrorMessage(*r.error));
  };
  f.auth.registerAccount("  ", "segredo1", "Ana", keep);
  // These letters take ten bytes in UTF-8, so a check that counted bytes would let the password
  // through.
  f.auth.registerAccount("ana@example.com", "ááááá", "Ana", keep);  // five code points
  f.auth.login("", "segredo1", true, keep);
  f.auth.login("ana@example.com", "", true, keep);
  f.auth.resetPassword(" ", keep);
  // The list also proves that each of the five calls ran its callback exactly once, and in order.
  EXPECT_EQ(texts, (std::vector<std::string>{
                       "Por favor, informe seu e-mail.", "A senha deve ter no mínimo 6 caracteres.",
                       "Por favor, informe seu e-mail.", "Por favor, informe sua senha.",
                       "Informe o e-mail para recuperação de senha."}));
  EXPECT_TRUE(f.http.requests.empty());
}

TEST(AuthService, RegisterTrimsAndNamesTheDefaultPlayer) {
  Fixture f;
  AuthResult result;
  f.auth.registerAccount(" ana@example.com ", "segredo1", "   ", [&](AuthResult r) { result = r; });
  ASSERT_EQ(f.http.requests.size(), 1u);
  EXPECT_EQ(f.http.requests[0].url, "http://127.0.0.1:3000/api/auth/register");
  EXPECT_EQ(f.http.requests[0].body["email"], "ana@example.com");
  EXPECT_EQ(f.http.requests[0].body["nickname"], "DerozIdavi");
  // The text shown comes from the code in the body; readSession only asks whether the status is
  // 200 or 0.
  f.http.answer(409, failure("auth/email-already-in-use"));
  ASSERT_TRUE(result.error);
  EXPECT_EQ(getErrorMessage(*result.error), "Este e-mail já está cadastrado em outra conta.");
  EXPECT_FALSE(f.auth.getCurrentUser());
}

TEST(AuthService, TheTokenIsRefreshedAheadOfItsEnd) {
  struct Case {
    int expiresIn;
    double refreshAfterMs;  // five minutes ahead, or a fifth of a short life
  };
  // Each case gets its own Fixture, so the clock and the request count start afresh.
  for (const Case c : {Case{3600, 3300 * 1000.0}, Case{100, 80 * 1000.0}}) {
    Fixture f;
    ASSERT_TRUE(f.signIn(true, c.expiresIn).user);
    // Stops one millisecond short, so this wait and the wait(1) below pin the refresh to its exact
    // moment. The single request so far is the login.
    f.wait(c.refreshAfterMs - 1);
    EXPECT_EQ(f.http.requests.size(), 1u) << c.expiresIn;
    std::optional<std::string> token;
    f.auth.getIdToken(false, [&](std::optional<std::string> t) { token = t; });
    EXPECT_EQ(token, "id-1");  // still fresh: no request
    f.wait(1);
    ASSERT_EQ(f.http.requests.size(), 2u) << c.expiresIn;
    EXPECT_EQ(f.http.requests[1].url, "http://127.0.0.1:3000/api/auth/refresh");
    EXPECT_EQ(f.http.requests[1].body["refreshToken"], "rt-1");
    f.http.answer(200, session("2", c.expiresIn));
    f.auth.getIdToken(false, [&](std::optional<std::string> t) { token = t; });
    EXPECT_EQ(token, "id-2");
    // The next refresh follows the new token's life.
    f.wait(c.refreshAfterMs);
    // Counted from the second answer: reusing the first token's times would put this refresh
    // elsewhere.
    EXPECT_EQ(f.http.requests.size(), 3u);
    EXPECT_EQ(f.http.requests[2].body["refreshToken"], "rt-2");
  }
}

TEST(AuthService, AReconnectionGetsAFreshTokenAndRequestsMeanwhileShareIt) {
  Fixture f;
  ASSERT_TRUE(f.signIn().user);
  std::vector<std::optional<std::string>> tokens;
  const auto keep = [&](std::optional<std::string> t) { tokens.push_back(t); };
  f.auth.getIdToken(true, keep);
  f.auth.getIdToken(true, keep);  // the refresh token is good once: one refresh for both
  ASSERT_EQ(f.http.requests.size(), 2u);
  // Nobody gets the old id-1 in the meantime; both callers wait for the one answer.
  EXPECT_TRUE(tokens.empty());
  f.http.answer(200, session("2"));
  EXPECT_EQ(tokens, (std::vector<std::optional<std::string>>{"id-2", "id-2"}));
  EXPECT_EQ(f.http.requests.size(), 2u);
}

TEST(AuthService, ARefusedRefreshSignsOutAndAnUnreachableOneKeepsTheSession) {
  Fixture f;
  ASSERT_TRUE(f.signIn().user);
  std::optional<std::string> token = "unset";
  f.auth.getIdToken(true, [&](std::optional<std::string> t) { token = t; });
  // Status 0 becomes auth/network-request-failed, one of the codes that keep the session. The body
  // is not looked at.
  f.http.answer(0, Json());  // no network
  EXPECT_EQ(token, "id-1");  // the held one; the server decides
  EXPECT_TRUE(f.auth.getCurrentUser());
  // Exactly the retry delay; the three requests are the login, the failed refresh and this new
  // try.
  f.wait(30 * 1000);  // tried again later
  ASSERT_EQ(f.http.requests.size(), 3u);
  // This code is not among the temporary ones, so the service signs out instead of planning
  // another try.
  f.http.answer(401, failure("auth/invalid-refresh-token"));
  EXPECT_FALSE(f.auth.getCurrentUser());
  // The failed refresh left no entry: listeners hear of the sign-in and of the refusal, nothing in
  // between.
  EXPECT_EQ(f.states, (std::vector<std::string>{"u1", "-"}));
  f.auth.getIdToken(false, [&](std::optional<std::string> t) { token = t; });
  // token still held id-1 from before, so finding it empty shows that the callback ran and gave
  // none.
  EXPECT_FALSE(token);
}

class KeptSession : public ::testing::Test {
 protected:
  void SetUp() override {
    // The process id and the test's name keep tests that run at the same time out of each other's
    // files.
    dir_ = std::filesystem::temp_directory_path() /
           ("tw_auth_test_" + std::to_string(::getpid()) + "_" +
            ::testing::UnitTest::GetInstance()->current_test_info()->name());
    // Clears what an interrupted run with the same process id may have left.
    std::filesystem::remove_all(dir_);
    std::filesystem::create_directories(dir_);
  }
  void TearDown() override { std::filesystem::remove_all(dir_); }
  std::string path() const { return (dir_ / "session.secret").string(); }
  std::filesystem::path dir_;
};

TEST_F(KeptSession, RememberKeepsTheSessionInAPrivateFileAcrossRestarts) {
  {
    // The block ends this first run without a logout, so the file outlives its Fixture.
    Fixture f(std::make_unique<FileSecretStore>(path()));
    ASSERT_TRUE(f.signIn(true).user);
    struct stat st {};
    ASSERT_EQ(::stat(path().c_str(), &st), 0);
    // The mask drops the file type bits from st_mode; what remains must be read and write for the
    // owner alone.
    EXPECT_EQ(st.st_mode & 0777, 0600);
  }
  // The next run: the kept refresh token brings the account back, reported once.
  Fixture next(std::make_unique<FileSecretStore>(path()));
  // Building the service reports nothing; the kept session is only read by start().
  EXPECT_TRUE(next.states.empty());
  next.auth.start();
  ASSERT_EQ(next.http.requests.size(), 1u);
  EXPECT_EQ(next.http.requests[0].body["refreshToken"], "rt-1");
  next.http.answer(200, session("2"));
  EXPECT_EQ(next.states, std::vector<std::string>{"u1"});
  // The spent token is replaced by the new one on disk.
  EXPECT_EQ(FileSecretStore(path()).load(), "rt-2");
  // Signing out forgets it.
  next.auth.logout();
  // The file is already empty of a session although the logout request has not been answered:
  // signing out here does not wait for the service.
  EXPECT_FALSE(FileSecretStore(path()).load());
  EXPECT_EQ(next.http.requests.back().body["refreshToken"], "rt-2");
}

TEST_F(KeptSession, WithoutRememberNothingIsKeptAndAnOldSessionIsDropped) {
  // Stands for a session remembered by an earlier run.
  ASSERT_TRUE(FileSecretStore(path()).save("rt-antigo"));
  Fixture f(std::make_unique<FileSecretStore>(path()));
  ASSERT_TRUE(f.signIn(false).user);
  EXPECT_FALSE(FileSecretStore(path()).load());
  // The file itself must be gone, which load() returning nothing would not prove.
  EXPECT_FALSE(std::filesystem::exists(path()));
  Fixture next(std::make_unique<FileSecretStore>(path()));
  next.auth.start();
  // With nothing kept, start() has nothing to resume and reports "nobody" at once, without a
  // request.
  EXPECT_TRUE(next.http.requests.empty());
  EXPECT_EQ(next.states, std::vector<std::string>{"-"});
}

}  // namespace
}  // namespace tw::net
