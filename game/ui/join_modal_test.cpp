/*
 * Drives the join modal without a window, calling its methods as the drawn buttons would and
 * checking texts, alerts, stored keys and joins. The fixture wires the modal to a real auth
 * service whose HTTP transport queues requests, so a test decides when an answer arrives by
 * calling the queued `done`. Time stands still until a test advances the fake clock, which then
 * runs the timers that have come due. Joins come out of the modal's hook as strings in a list.
 */
#include "game/ui/join_modal.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "common/clock.h"
#include "common/kv_store.h"
#include "common/timer_queue.h"
#include "tests/test_log.h"

namespace tw::game {
namespace {

using Json = nlohmann::json;

// Sends nothing: a request stays in flight until the test calls its `done`, which is how the busy
// states can be looked at.
struct FakeHttp final : net::HttpTransport {
  struct Request {
    std::string url;
    Json body;
    std::function<void(net::HttpAnswer)> done;
  };
  explicit FakeHttp(std::vector<Request>& requests) : requests_(requests) {}
  void post(const std::string& url, std::string body,
            std::function<void(net::HttpAnswer)> done) override {
    // Json::parse throws on a body that is not JSON, so a malformed request fails the test here.
    requests_.push_back({url, Json::parse(body), std::move(done)});
  }
  // A reference, because the auth service takes ownership of the transport while the tests still
  // need to reach the requests.
  std::vector<Request>& requests_;
};

Json session() {
  return {{"uid", "u1"},     {"email", "ana@example.com"}, {"displayName", ""},
          {"idToken", "id"}, {"refreshToken", "rt"},       {"expiresIn", 3600}};
}

struct Fixture {
  Fixture() {
    // Flattens a join to one comparable string, e.g. "u1 ana #00f0ff", with "guest" in place of
    // the uid when there is no user.
    modal.hooks.join = [this](const std::optional<net::AuthUser>& u, const std::string& nick,
                              const std::string& color) {
      joins.push_back((u ? u->uid : "guest") + " " + nick + " " + color);
    };
    modal.hooks.isJoined = [] { return false; };
  }
  // The clock moves first, so that timers falling due within `ms` are found by runDue().
  void wait(double ms) {
    clock.advance(ms);
    timers.runDue();
  }
  test::LogCapture log;
  // Members are built from top to bottom and destroyed in reverse, so clock, timers, store and
  // requests must stay above the auth service and the modal that refer to them.
  FakeClock clock{0, 1'700'000'000'000};
  TimerQueue timers{clock};
  MemoryKeyValueStore store;
  std::vector<FakeHttp::Request> requests;
  net::AuthService auth{{clock, timers, std::make_unique<FakeHttp>(requests), nullptr,
                         [] { return std::string("http://x"); }}};
  JoinModal modal{store, auth, timers};
  std::vector<std::string> joins;
};

TEST(JoinModal, ABusySignInSendsNothingNewAndSignsInOnce) {
  Fixture f;
  f.modal.loginEmail = "ana@example.com";
  f.modal.loginPassword = "segredo1";
  f.modal.remember = false;
  f.store.set(kEmailKey, "antigo@example.com");
  f.modal.submitLogin();
  f.modal.submitLogin();  // a double click
  // ASSERT, not EXPECT: going on with an empty list would index past its end below.
  ASSERT_EQ(f.requests.size(), 1u);
  EXPECT_TRUE(f.modal.loginBusy());
  EXPECT_EQ(f.modal.loginButtonText(), "CONECTANDO...");
  // Not remembering: the flag is "0" and the stored e-mail goes.
  EXPECT_EQ(f.store.get(kRememberKey), "0");
  EXPECT_FALSE(f.store.get(kEmailKey));
  f.requests[0].done({200, session().dump()});
  EXPECT_FALSE(f.modal.loginBusy());
  EXPECT_EQ(f.modal.loginButtonText(), "ENTRAR NA CIDADE");
  // No display name: the e-mail's local part.
  EXPECT_EQ(f.joins, std::vector<std::string>{"u1 ana #00f0ff"});
}

TEST(JoinModal, FailuresShowTheTranslatedTextAndFreeTheButton) {
  Fixture f;
  f.modal.showTab(JoinModal::Tab::Register);
  f.modal.registerEmail = "ana@example.com";
  f.modal.registerPassword = "segredo1";
  f.modal.submitRegister();
  EXPECT_EQ(f.modal.registerButtonText(), "CRIANDO CONTA...");
  f.modal.submitRegister();
  ASSERT_EQ(f.requests.size(), 1u);
  // Dumps as {"error":{"code":"auth/email-already-in-use"}}; the user sees the Portuguese text for
  // that code.
  f.requests[0].done({409, Json{{"error", {{"code", "auth/email-already-in-use"}}}}.dump()});
  ASSERT_TRUE(f.modal.alert());
  EXPECT_TRUE(f.modal.alert()->error);
  EXPECT_EQ(f.modal.alert()->text, "Este e-mail já está cadastrado em outra conta.");
  EXPECT_EQ(f.modal.registerButtonText(), "CRIAR CONTA E JOGAR");
  EXPECT_TRUE(f.joins.empty());
  // Choosing a tab hides the alert.
  f.modal.showTab(JoinModal::Tab::Login);
  EXPECT_FALSE(f.modal.alert());
}

TEST(JoinModal, TheSavedSessionJoinsOnceWithinItsBusyTime) {
  Fixture f;
  // Signs in on the service itself, not through the modal's form, to give the modal a session to
  // offer.
  f.auth.login("ana@example.com", "segredo1", true, [](net::AuthResult) {});
  f.requests[0].done({200, session().dump()});
  EXPECT_TRUE(f.modal.showsQuickJoin());
  EXPECT_EQ(f.modal.quickUserEmail(), "ana@example.com");
  f.modal.quickJoin();
  // Tests the edge of the 1500 ms: at 1499 the second press is ignored, and 1 ms later the button
  // is free, so that press did not restart the wait.
  f.wait(1499);
  f.modal.quickJoin();  // pressed twice within 1.5 s
  EXPECT_EQ(f.joins.size(), 1u);
  EXPECT_EQ(f.modal.quickJoinButtonText(), "CONECTANDO...");
  f.wait(1);
  EXPECT_EQ(f.modal.quickJoinButtonText(), "► ENTRAR NA CIDADE");
}

// Signed out from inside the city (where account changes are not the modal's business): shown
// again, it offers the sign-in tab, not the saved session of the account that left.
TEST(JoinModal, AfterALogoutTheSignInTabShows) {
  Fixture f;
  bool joined = false;
  // Captures the local by reference, so flipping `joined` changes what the modal is told from then
  // on.
  f.modal.hooks.isJoined = [&] { return joined; };
  f.auth.login("ana@example.com", "segredo1", true, [](net::AuthResult) {});
  f.requests[0].done({200, session().dump()});
  ASSERT_TRUE(f.modal.showsQuickJoin());
  joined = true;
  f.modal.visible = false;
  f.auth.logout();
  joined = false;
  f.modal.show();
  EXPECT_TRUE(f.modal.visible);
  EXPECT_FALSE(f.modal.showsQuickJoin());
  EXPECT_EQ(f.modal.tab(), JoinModal::Tab::Login);
}

TEST(JoinModal, ForgotPasswordAsksForTheEmailFirst) {
  Fixture f;
  f.modal.forgotPassword();
  ASSERT_TRUE(f.modal.alert());
  EXPECT_EQ(f.modal.alert()->text,
            "Preencha seu e-mail no campo acima e clique novamente em \"Esqueceu a senha?\".");
  // A request to the view, which moves the keyboard focus there and clears the flag.
  EXPECT_TRUE(f.modal.focusLoginEmail);
  EXPECT_TRUE(f.requests.empty());
  f.modal.loginEmail = "ana@example.com";
  f.modal.forgotPassword();
  ASSERT_EQ(f.requests.size(), 1u);
  f.requests[0].done({200, R"({"sent":true})"});
  EXPECT_FALSE(f.modal.alert()->error);
  EXPECT_EQ(f.modal.alert()->text,
            "Link de redefinição enviado com sucesso para ana@example.com! Verifique sua caixa de "
            "entrada.");
}

TEST(JoinModal, TheStoredChoicesComeBack) {
  MemoryKeyValueStore store;
  store.set(kEmailKey, "bia@example.com");
  store.set(kAvatarColorKey, "#a855f7");
  FakeClock clock;
  TimerQueue timers{clock};
  net::AuthService auth{{clock, timers, nullptr, nullptr, {}}};
  JoinModal modal{store, auth, timers};
  // The remember key was not written, and a missing one counts as yes.
  EXPECT_TRUE(modal.remember);
  EXPECT_EQ(modal.loginEmail, "bia@example.com");
  EXPECT_EQ(modal.selectedColor(), "#a855f7");
  modal.chooseColor("#ffb700");
  EXPECT_EQ(store.get(kAvatarColorKey), "#ffb700");
  // A second modal is built because the choices are read at construction. With the flag at "0",
  // the e-mail stored above must not reach the field.
  store.set(kRememberKey, "0");
  JoinModal forgetful{store, auth, timers};
  EXPECT_FALSE(forgetful.remember);
  EXPECT_TRUE(forgetful.loginEmail.empty());
}

}  // namespace
}  // namespace tw::game
