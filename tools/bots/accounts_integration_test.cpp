// Accounts, the wallet and the backpack against the real city server on a loopback port: the
// HTTP account service, tokens presented in profile, and money requests over the socket.
#include <gtest/gtest.h>
#include <unistd.h>

#include <condition_variable>
#include <deque>
#include <filesystem>
#include <future>
#include <mutex>

#include "common/clock.h"
#include "common/log.h"
#include "game/net/protocol.h"
#include "server/embedded_server.h"
#include "server/net_server.h"
#include "tools/bots/test_client.h"

namespace tw::bots {
namespace {

using namespace std::chrono_literals;
using nlohmann::json;

// Matches the lifetime of an identity token, which the service reports as expiresIn 3600
// (seconds). Advancing the fake clock by this much takes a token issued just before to its expiry
// without any real waiting.
constexpr int64_t kHourMs = 60 * 60 * 1000;

// The process id keeps test runs that overlap apart, and remove_all clears what an earlier process
// with the same id left behind. Calling it again with the same name in one process deletes the
// first folder, so each server needs a name of its own.
std::string freshDataDir(const std::string& name) {
  const auto dir = std::filesystem::temp_directory_path() /
                   ("tw_accounts_it_" + name + "_" + std::to_string(::getpid()));
  std::filesystem::remove_all(dir);
  return dir.string();
}

// Reset links as the server hands them out, by e-mail.
struct Mailbox {
  // Guards links: the sink in config() is called by the server, possibly on another thread, while
  // a test reads the list.
  std::mutex mutex;
  std::vector<std::pair<std::string, std::string>> links;
  // Searches from the newest link back, so after several requests for one address the latest code
  // is returned. The address must be given in lower case, the form in which the server hands it to
  // the sink.
  std::optional<std::string> codeFor(const std::string& email) {
    std::lock_guard lock(mutex);
    for (auto it = links.rbegin(); it != links.rend(); ++it) {
      // Takes everything after "code=" (five characters), so the code has to be the last part of
      // the link: a link ending in "code=abc" gives "abc".
      if (it->first == email) return it->second.substr(it->second.find("code=") + 5);
    }
    return std::nullopt;
  }
  size_t count() {
    std::lock_guard lock(mutex);
    return links.size();
  }
};

// One server for the suite (each start loads the whole city); a test that needs other settings
// starts its own.
class AccountsIntegration : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    // The clock and the mailbox must exist before the server starts, because config() hands the
    // server the clock's pointer and a sink that writes through mail_.
    clock_ = new FakeClock();
    mail_ = new Mailbox();
    server_ = new server::EmbeddedServer();
    dataDir_ = freshDataDir("main");
    ASSERT_TRUE(server_->start(config(dataDir_)));
  }
  static void TearDownTestSuite() {
    // The server goes first: it holds a raw pointer to the clock and a sink that uses the mailbox,
    // so neither may be deleted while it still runs.
    delete server_;
    delete mail_;
    delete clock_;
    server_ = nullptr;
  }
  // A test's sink captures its fixture object, which is destroyed after the test while the shared
  // server lives on and may still log. Without this reset the next line would be written into a
  // dead object.
  void TearDown() override { log::setSink(nullptr); }
  static server::ServerConfig config(const std::string& dir) {
    server::ServerConfig c;
    // Port 0 lets the system pick a free port. It can change with a restart, so the helpers ask
    // server_->port() for each request instead of remembering it.
    c.port = 0;
    c.dataDir = dir;
    c.accountClock = clock_;
    // All tests call from the same loopback address, so the allowance per address is set far above
    // what they use together. The test of that limit lowers it for a server of its own.
    c.accounts.addressBurst = 1000;
    c.accounts.resetLinkSink = [](const std::string& email, const std::string& link) {
      std::lock_guard lock(mail_->mutex);
      mail_->links.emplace_back(email, link);
    };
    return c;
  }
  // Starts the same server object on the same data folder, so whatever a test finds afterwards has
  // been through storage. Open sockets do not carry over; clients have to connect again.
  static bool restart() {
    server_->stop();
    return server_->start(config(dataDir_));
  }
  HttpReply post(const std::string& action, const json& body) {
    return postJson(server_->port(), "/api/auth/" + action, body);
  }
  // Accounts outlive a test because the server is shared, so each test registers an address that
  // no other uses. A failed registration is only reported here, and the caller goes on with the
  // error body.
  json registered(const std::string& email, const std::string& password = "segredo1",
                  const std::string& nickname = "Ana") {
    const HttpReply r =
        post("register", {{"email", email}, {"password", password}, {"nickname", nickname}});
    EXPECT_EQ(r.status, 200) << r.body.dump();
    return r.body;
  }
  // Gives an empty string when the answer carries no error, so an unexpected success shows up as a
  // mismatch against the expected code.
  static std::string code(const HttpReply& r) {
    return r.body.is_object() && r.body.contains("error") ? r.body["error"].value("code", "")
                                                          : std::string();
  }
  // Opens a session with the identity token; the first answer that settles it.
  std::optional<json> joinWith(TestClient& c, const std::optional<std::string>& idToken,
                               const std::optional<std::string>& uid) {
    if (!c.connect(server_->port())) return std::nullopt;
    net::Profile p;
    // The name and the e-mail are deliberately not those of the account, so a test that sees the
    // registered name knows it came from the server's records and not from the profile.
    p.name = "Qualquer";
    p.uid = uid;
    p.email = "outra@example.com";
    p.idToken = idToken;
    c.send(net::buildProfile(p));
    // Waits for both outcomes, so a refusal comes back at once instead of as a timeout. An empty
    // result means that the connection failed or that neither message arrived in time.
    return c.waitForAny({net::type::kAccountData, net::type::kAuthError}, 3000ms);
  }

  // The quantity of an item in an account_data or inventory answer (0 when absent).
  static int64_t held(const json& answer, const std::string& itemId) {
    for (const json& item : answer.value("inventory", json::array())) {
      if (item.value("id", "") == itemId) return item.value("quantity", int64_t{0});
    }
    return 0;
  }

  // Static, because the fixture object is made anew for each test while the server and what it
  // points to stay for the whole suite.
  static FakeClock* clock_;
  static Mailbox* mail_;
  static std::string dataDir_;
  static server::EmbeddedServer* server_;
  // Guards lines_, which the log sink fills from whichever thread writes a line.
  std::mutex linesMutex_;
  std::vector<std::string> lines_;  // the log, while a test captures it
};
FakeClock* AccountsIntegration::clock_ = nullptr;
Mailbox* AccountsIntegration::mail_ = nullptr;
std::string AccountsIntegration::dataDir_;
server::EmbeddedServer* AccountsIntegration::server_ = nullptr;

TEST_F(AccountsIntegration, RegisterSignInAndTheCredentialErrors) {
  // Set before the first request, so that the registration, the sign-ins and the refused attempts
  // are all covered by the search for passwords at the end.
  log::setSink([this](log::Level, std::string_view line) {
    std::lock_guard lock(linesMutex_);
    lines_.emplace_back(line);
  });
  const json ana = registered("Ana@Example.com", "segredo-da-ana");
  EXPECT_EQ(ana["email"], "ana@example.com");
  EXPECT_EQ(ana["displayName"], "Ana");
  EXPECT_FALSE(ana["idToken"].get<std::string>().empty());
  EXPECT_EQ(ana["expiresIn"], 3600);

  const HttpReply good =
      post("login", {{"email", "ana@example.com"}, {"password", "segredo-da-ana"}});
  EXPECT_EQ(good.status, 200);
  EXPECT_EQ(good.body["uid"], ana["uid"]);
  // A wrong password and an unknown e-mail cannot be told apart.
  const HttpReply wrong = post("login", {{"email", "ana@example.com"}, {"password", "nao-e-essa"}});
  const HttpReply unknown = post("login", {{"email", "ninguem@example.com"}, {"password", "x"}});
  EXPECT_EQ(code(wrong), "auth/invalid-credential");
  EXPECT_EQ(wrong.status, unknown.status);
  EXPECT_EQ(wrong.body, unknown.body);

  struct Case {
    json body;
    std::string code;
  };
  for (const Case& c :
       {Case{{{"email", "bia@example.com"}, {"password", "12345"}}, "auth/weak-password"},
        Case{{{"email", " ANA@example.com "}, {"password", "outra-senha"}},
             "auth/email-already-in-use"},
        Case{{{"email", "sem-arroba"}, {"password", "segredo1"}}, "auth/invalid-email"}}) {
    EXPECT_EQ(code(post("register", c.body)), c.code) << c.body.dump();
  }
  // The server is still running and may log during the loop, so the list is locked while it is
  // read.
  std::lock_guard lock(linesMutex_);
  for (const std::string& line : lines_) {
    EXPECT_EQ(line.find("segredo-da-ana"), std::string::npos) << line;
    EXPECT_EQ(line.find("nao-e-essa"), std::string::npos) << line;
  }
}

TEST_F(AccountsIntegration, RepeatedSignInsOnOneAccountAreSlowedDown) {
  registered("cris@example.com");
  std::vector<std::string> codes;
  for (int i = 0; i < 6; ++i) {
    codes.push_back(code(post("login", {{"email", "cris@example.com"}, {"password", "errada"}})));
  }
  // Attempts 0 to 4 have their password checked and fail; the sixth, index 5, is turned away
  // before the password counts.
  EXPECT_EQ(codes[4], "auth/invalid-credential");
  EXPECT_EQ(codes[5], "auth/too-many-requests");
  // Even the right password waits its turn; after a while it gets through.
  EXPECT_EQ(code(post("login", {{"email", "cris@example.com"}, {"password", "segredo1"}})),
            "auth/too-many-requests");
  // One minute on the fake clock is enough to allow another attempt. The clock is shared and never
  // set back, so later tests must measure from their own registration and not from a fixed time.
  clock_->advance(60 * 1000);
  EXPECT_EQ(post("login", {{"email", "cris@example.com"}, {"password", "segredo1"}}).status, 200);
}

TEST_F(AccountsIntegration, OneAddressIsSlowedDownAcrossAccounts) {
  server::ServerConfig c = config(freshDataDir("address"));
  // Three different addresses use up the allowance below, so the limit per account cannot be what
  // answers.
  c.accounts.addressBurst = 3;
  server::EmbeddedServer strict;
  ASSERT_TRUE(strict.start(c));
  // Hides the fixture's post(), which would reach the shared server with its allowance of 1000.
  auto post = [&](const std::string& action, const json& body) {
    return postJson(strict.port(), "/api/auth/" + action, body);
  };
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(code(post("login", {{"email", "x" + std::to_string(i) + "@example.com"},
                                  {"password", "errada"}})),
              "auth/invalid-credential");
  }
  // The fourth request is of another kind and for another address, yet it is refused: sign-ins and
  // reset requests draw on the same allowance.
  EXPECT_EQ(code(post("reset-request", {{"email", "y@example.com"}})), "auth/too-many-requests");
}

TEST_F(AccountsIntegration, TokensExpireAndRefreshTokensAreSpentOnUse) {
  const json ana = registered("dani@example.com");
  // Exactly the lifetime and not a millisecond more: a token counts as expired from the moment its
  // hour is full.
  clock_->advance(kHourMs);
  {
    TestClient c;
    const auto answer =
        joinWith(c, ana["idToken"].get<std::string>(), ana["uid"].get<std::string>());
    ASSERT_TRUE(answer);
    EXPECT_EQ((*answer)["type"], "auth_error");
    EXPECT_EQ((*answer)["reason"], "token-expired");
    EXPECT_TRUE(c.closedWithin(2000ms));
  }
  // The refresh token outlives the identity token, so it still works after the hour that ended the
  // other.
  const HttpReply renewed = post("refresh", {{"refreshToken", ana["refreshToken"]}});
  ASSERT_EQ(renewed.status, 200);
  EXPECT_NE(renewed.body["refreshToken"], ana["refreshToken"]);
  // The spent refresh token is no good a second time.
  EXPECT_EQ(code(post("refresh", {{"refreshToken", ana["refreshToken"]}})),
            "auth/invalid-refresh-token");
  TestClient c;
  const auto answer =
      joinWith(c, renewed.body["idToken"].get<std::string>(), ana["uid"].get<std::string>());
  ASSERT_TRUE(answer);
  EXPECT_EQ((*answer)["type"], "account_data");
  EXPECT_EQ((*answer)["cash"], 50000);
  // Signing out revokes the refresh token.
  EXPECT_EQ(post("logout", {{"refreshToken", renewed.body["refreshToken"]}}).status, 200);
  EXPECT_EQ(code(post("refresh", {{"refreshToken", renewed.body["refreshToken"]}})),
            "auth/invalid-refresh-token");
}

TEST_F(AccountsIntegration, ForgedTokensAndClaimedAccountsAreRefusedAndGuestsStillPlay) {
  const json ana = registered("eva@example.com");
  std::string forged = ana["idToken"];
  // Flips the lowest bit of the second-last character before the first dot, as "abc.def" would
  // become "acc.def". Length and dot stay, so the token still reads as one and fails on its
  // signature, not as "invalid-token".
  forged[forged.find('.') - 2] ^= 1;
  struct Case {
    std::optional<std::string> token, uid;
    std::string reason;
  };
  // A uid without a token is a claim to an account and is refused. A malformed token is refused
  // even without a uid; it does not turn the player into a guest. Only a profile with neither gets
  // in as one.
  for (const Case& c : {Case{forged, ana["uid"].get<std::string>(), "invalid-signature"},
                        Case{std::nullopt, ana["uid"].get<std::string>(), "missing-token"},
                        Case{"abc.def", std::nullopt, "invalid-token"}}) {
    TestClient client;
    const auto answer = joinWith(client, c.token, c.uid);
    ASSERT_TRUE(answer);
    EXPECT_EQ((*answer)["type"], "auth_error");
    EXPECT_EQ((*answer)["reason"], c.reason);
    EXPECT_FALSE((*answer)["message"].get<std::string>().empty());
  }
  TestClient guest;
  const auto answer = joinWith(guest, std::nullopt, std::nullopt);
  ASSERT_TRUE(answer);
  EXPECT_EQ((*answer)["type"], "account_data");
  // A guest's wallet is the server's too, held in memory under the name.
  EXPECT_EQ((*answer)["cash"], 50000);
}

TEST_F(AccountsIntegration, AResetLinkWorksOnce) {
  registered("fabi@example.com", "senha-antiga");
  // The mailbox is shared by the suite, so the test compares with the count so far instead of with
  // zero.
  const size_t before = mail_->count();
  EXPECT_EQ(post("reset-request", {{"email", "ninguem@example.com"}}).body["sent"], true);
  // The answer for an unknown address is the same as for a known one; only the mailbox shows that
  // no link was made.
  EXPECT_EQ(mail_->count(), before);
  EXPECT_EQ(post("reset-request", {{"email", "Fabi@example.com"}}).body["sent"], true);
  // Read without waiting, which relies on the server calling the sink before it answers the
  // request. Asked for as "Fabi@", the link is filed under the lower-case address.
  const auto resetCode = mail_->codeFor("fabi@example.com");
  ASSERT_TRUE(resetCode);
  EXPECT_EQ(post("reset-complete", {{"code", *resetCode}, {"password", "senha-nova"}}).status, 200);
  EXPECT_EQ(code(post("reset-complete", {{"code", *resetCode}, {"password", "outra-nova"}})),
            "auth/invalid-action-code");
  EXPECT_EQ(code(post("login", {{"email", "fabi@example.com"}, {"password", "senha-antiga"}})),
            "auth/invalid-credential");
  EXPECT_EQ(post("login", {{"email", "fabi@example.com"}, {"password", "senha-nova"}}).status, 200);
}

TEST_F(AccountsIntegration, SalesPayOnceClaimsChangeNothingAndBothSurviveARestart) {
  const json gabi = registered("gabi@example.com", "segredo1", "Gabi");
  // Hugo is registered only so that the uid in the profile below belongs to a real account other
  // than Gabi's.
  const json other = registered("hugo@example.com", "segredo1", "Hugo");
  TestClient c;
  // The session is Gabi's, whatever uid the profile names.
  const auto account =
      joinWith(c, gabi["idToken"].get<std::string>(), other["uid"].get<std::string>());
  ASSERT_TRUE(account);
  ASSERT_EQ((*account)["type"], "account_data");
  EXPECT_EQ((*account)["name"], "Gabi");
  EXPECT_EQ((*account)["cash"], 50000);
  EXPECT_EQ((*account)["inventory"].size(), 3u);

  // Built once and sent three times, the last after the restart. The request id "venda-1" is what
  // lets the server recognise a repeat.
  const std::string sale = net::buildInventoryAction({"sell", "ammo_pistol", "venda-1"});
  c.send(sale);
  const auto first = c.waitFor(net::type::kWalletSynced);
  ASSERT_TRUE(first);
  // One sale takes 12 rounds at 15 each: 50000 + 180 = 50180, the balance that the rest of the
  // test expects.
  EXPECT_EQ((*first)["cash"], 50000 + 12 * 15);
  EXPECT_EQ((*first)["requestId"], "venda-1");
  c.send(sale);  // a double click, or a resend after a lost answer
  const auto replay = c.waitFor(net::type::kWalletSynced);
  ASSERT_TRUE(replay);
  EXPECT_EQ((*replay)["cash"], (*first)["cash"]);
  // An unchanged version shows that the replay was answered without another change to the wallet.
  EXPECT_EQ((*replay)["version"], (*first)["version"]);

  net::WalletUpdate claim;
  claim.cashChange = 1000000;
  // The claim adds up, 50180 + 1000000 = 1050180, so it cannot be refused for bad arithmetic; the
  // server answers with its own balance all the same.
  claim.newCash = 1050180;
  claim.reason = "credit";
  claim.requestId = "mint";
  c.send(net::buildWalletUpdate(claim));
  const auto claimed = c.waitFor(net::type::kWalletSynced);
  ASSERT_TRUE(claimed);
  EXPECT_EQ((*claimed)["cash"], 50180);
  c.send(net::buildInventorySync(
      {{"fish_espada", "x", "x", "fish", "legendary", "", 30, 480, 0, 99}}, "sync-1"));
  const auto stored = c.waitFor(net::type::kInventorySynced);
  ASSERT_TRUE(stored);
  for (const json& item : (*stored)["inventory"]) EXPECT_NE(item["id"], "fish_espada");
  // Trying to sell the fish checks the server's own books, beyond what its answer to the sync
  // listed.
  c.send(net::buildInventoryAction({"sell", "fish_espada", "venda-2"}));
  const auto refused = c.waitFor(net::type::kWalletSynced);
  ASSERT_TRUE(refused);
  EXPECT_EQ((*refused)["error"], "not-held");
  EXPECT_EQ((*refused)["cash"], 50180);

  ASSERT_TRUE(restart());
  const HttpReply login = post("login", {{"email", "gabi@example.com"}, {"password", "segredo1"}});
  ASSERT_EQ(login.status, 200);
  TestClient again;
  const auto after = joinWith(again, login.body["idToken"].get<std::string>(), std::nullopt);
  ASSERT_TRUE(after);
  ASSERT_EQ((*after)["type"], "account_data");
  EXPECT_EQ((*after)["cash"], 50180);
  bool pistol = false;
  for (const json& item : (*after)["inventory"]) {
    // 36 rounds are left after one sale of 12; a replay that was carried out would have left 24.
    // The flag also stays false when the item is missing.
    if (item["id"] == "ammo_pistol") pistol = item["quantity"] == 36;
  }
  EXPECT_TRUE(pistol);
  // A token issued before the restart is still good: the signing key is kept.
  TestClient old;
  const auto oldToken = joinWith(old, gabi["idToken"].get<std::string>(), std::nullopt);
  ASSERT_TRUE(oldToken);
  EXPECT_EQ((*oldToken)["type"], "account_data");
  // And the sale is still known by its request id.
  again.send(sale);
  // The request id was first used on another connection and before the restart, so it must have
  // been stored with the account. A second sale would give 50360.
  const auto late = again.waitFor(net::type::kWalletSynced);
  ASSERT_TRUE(late);
  EXPECT_EQ((*late)["cash"], 50180);
}

// The password hashing jobs the server hands out, held until the test runs them.
struct HeldHashes {
  std::mutex mutex;
  std::condition_variable cv;
  std::deque<std::function<void()>> jobs;
  // Only queues the job and returns, so the server's thread that hands it over is not held up. The
  // hashing happens when the test calls runNext().
  void take(std::function<void()> job) {
    std::lock_guard lock(mutex);
    jobs.push_back(std::move(job));
    cv.notify_all();
  }
  // Waits for a job and runs it on the calling thread; false when none came.
  bool runNext() {
    std::function<void()> job;
    {
      std::unique_lock lock(mutex);
      if (!cv.wait_for(lock, 5s, [this] { return !jobs.empty(); })) return false;
      job = std::move(jobs.front());
      jobs.pop_front();
    }
    // Run after the lock is released, so that the server can hand over further jobs through take()
    // while this one works.
    job();
    return true;
  }
  // Leaves the job in the queue: it tells that a check has been handed out without letting it
  // finish.
  bool waitForOne() {
    std::unique_lock lock(mutex);
    return cv.wait_for(lock, 5s, [this] { return !jobs.empty(); });
  }
};

TEST_F(AccountsIntegration, TheCityKeepsPlayingWhileAPasswordIsBeingChecked) {
  // Declared before the server, so it is destroyed after it; the runner below keeps a reference to
  // it.
  HeldHashes held;
  server::ServerConfig c = config(freshDataDir("hashing"));
  c.hashRunner = [&held](std::function<void()> job) { held.take(std::move(job)); };
  server::EmbeddedServer city;
  ASSERT_TRUE(city.start(c));
  auto post = [&](const std::string& action, const json& body) {
    // postJson blocks until the answer, and the answer needs a job that this thread has to run, so
    // the request goes out on a thread of its own. The action and the body are copied because they
    // must outlive this call.
    return std::async(std::launch::async, [&city, action, body] {
      return postJson(city.port(), "/api/auth/" + action, body);
    });
  };
  auto created = post("register", {{"email", "ivo@example.com"}, {"password", "segredo1"}});
  // Registering hashes the password too, so its job has to be run before the account exists.
  ASSERT_TRUE(held.runNext());
  ASSERT_EQ(created.get().status, 200);

  auto signIn = post("login", {{"email", "ivo@example.com"}, {"password", "segredo1"}});
  // Makes sure that the sign-in has reached its password check before the player joins; otherwise
  // the chat could simply be over before the check began.
  ASSERT_TRUE(held.waitForOne());
  // The check is held on the worker; a player in the city still chats and hears back.
  TestClient player;
  ASSERT_TRUE(player.connect(city.port()));
  ASSERT_FALSE(player.join("Rui").empty());
  player.send(net::buildChat("alguém aí?"));
  const auto echo = player.waitFor(net::type::kChat);
  ASSERT_TRUE(echo);
  EXPECT_EQ((*echo)["text"], "alguém aí?");
  // The sign-in is still unanswered after the echo came back, which proves that the two
  // overlapped.
  EXPECT_EQ(signIn.wait_for(0s), std::future_status::timeout);
  ASSERT_TRUE(held.runNext());
  const HttpReply answer = signIn.get();
  EXPECT_EQ(answer.status, 200);
  EXPECT_FALSE(answer.body.value("idToken", "").empty());
}

TEST_F(AccountsIntegration, AReconnectWithAFreshTokenFindsTheSameAccountAndPurse) {
  const json ivo = registered("joao@example.com", "segredo1", "Joao");
  int64_t cash = 0;
  {
    TestClient c;
    const auto first =
        joinWith(c, ivo["idToken"].get<std::string>(), ivo["uid"].get<std::string>());
    ASSERT_TRUE(first);
    ASSERT_EQ((*first)["type"], "account_data");
    c.send(net::buildInventoryAction({"sell", "ammo_pistol", "antes-da-queda"}));
    const auto sold = c.waitFor(net::type::kWalletSynced);
    ASSERT_TRUE(sold);
    cash = (*sold)["cash"];
    // The sale must have moved the balance away from the starting amount, or a newly made account
    // could pass for the old one at the end.
    ASSERT_NE(cash, (*first)["cash"]);
  }
  // The first token has run out by the time the player comes back; the kept session gets a
  // fresh one, which opens the same account.
  clock_->advance(kHourMs + 1);
  const HttpReply renewed = post("refresh", {{"refreshToken", ivo["refreshToken"]}});
  ASSERT_EQ(renewed.status, 200);
  EXPECT_EQ(renewed.body["uid"], ivo["uid"]);
  TestClient stale;
  const auto refused =
      joinWith(stale, ivo["idToken"].get<std::string>(), ivo["uid"].get<std::string>());
  ASSERT_TRUE(refused);
  EXPECT_EQ((*refused)["type"], "auth_error");
  TestClient c;
  const auto again =
      joinWith(c, renewed.body["idToken"].get<std::string>(), ivo["uid"].get<std::string>());
  ASSERT_TRUE(again);
  ASSERT_EQ((*again)["type"], "account_data");
  EXPECT_EQ((*again)["name"], "Joao");
  EXPECT_EQ((*again)["cash"], cash);
}

TEST_F(AccountsIntegration, AClientKilledMidRequestLosesNothingAndItsReplayPaysOnce) {
  const json kim = registered("kim@example.com", "segredo1", "Kim");
  const std::string token = kim["idToken"];
  int64_t cash0 = 0, ammo0 = 0;
  {
    // Held by pointer so that the socket can be closed at a chosen point, right after the sale is
    // sent.
    auto c = std::make_unique<TestClient>();
    const auto account = joinWith(*c, token, std::nullopt);
    ASSERT_TRUE(account);
    ASSERT_EQ((*account)["type"], "account_data");
    cash0 = (*account)["cash"];
    ammo0 = held(*account, "ammo_pistol");
    // A sale takes 12 rounds, so the account needs at least that many for the sums below to hold.
    ASSERT_GE(ammo0, 12);
    c->send(net::buildInventoryAction({"sell", "ammo_pistol", "venda-na-queda"}));
    c.reset();  // the socket is dropped without waiting for the answer
  }
  TestClient back;
  const auto after = joinWith(back, token, std::nullopt);
  ASSERT_TRUE(after);
  ASSERT_EQ((*after)["type"], "account_data");
  // Either the sale happened whole or not at all.
  const bool sold = (*after)["cash"] != cash0;
  // Whether the server read the request before the socket closed is a matter of timing, so both
  // outcomes pass. The money and the rounds must tell the same story: 180 more with 12 fewer, or
  // neither changed.
  EXPECT_EQ((*after)["cash"], sold ? cash0 + 12 * 15 : cash0);
  EXPECT_EQ(held(*after, "ammo_pistol"), sold ? ammo0 - 12 : ammo0);
  // The client resends what it never saw answered: one sale in all.
  back.send(net::buildInventoryAction({"sell", "ammo_pistol", "venda-na-queda"}));
  const auto replay = back.waitFor(net::type::kWalletSynced);
  ASSERT_TRUE(replay);
  EXPECT_EQ((*replay)["requestId"], "venda-na-queda");
  // The same total is expected on both paths: the resend either carries out the lost sale or
  // repeats the answer of the one already made.
  EXPECT_EQ((*replay)["cash"], cash0 + 12 * 15);
  back.send(net::buildInventoryAction({"sell", "ammo_pistol", "venda-na-queda"}));
  const auto twice = back.waitFor(net::type::kWalletSynced);
  ASSERT_TRUE(twice);
  EXPECT_EQ((*twice)["cash"], cash0 + 12 * 15);
  EXPECT_EQ((*twice)["version"], (*replay)["version"]);
  // The wallet answers above were checked for money only; a new session brings the inventory,
  // which must be short of one batch and not two.
  TestClient check;
  const auto last = joinWith(check, token, std::nullopt);
  ASSERT_TRUE(last);
  EXPECT_EQ(held(*last, "ammo_pistol"), ammo0 - 12);
}

TEST_F(AccountsIntegration, UnknownActionsAreNotFound) {
  const HttpReply r = postJson(server_->port(), "/api/auth/nada", json::object());
  EXPECT_EQ(r.status, 404);
}

}  // namespace
}  // namespace tw::bots
