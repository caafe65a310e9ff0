/*
 * Drives a NetworkClient through whole connections with a fake clock, timer queue, random source
 * and socket, so delays and message order are exact and no network is touched. The Fixture plays
 * both the server and the passing of time: its helpers raise a socket event or advance the clock,
 * then drain the main-thread queue, while the client's callbacks collect statuses, notices and
 * messages for the checks. A test has to call connect() before it raises socket events, because
 * those belong to the latest attempt the fake transport recorded.
 */
#include "game/net/client/network_client.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "common/clock.h"
#include "common/rng.h"
#include "common/task_queue.h"
#include "common/timer_queue.h"
#include "tests/fake_socket_transport.h"
#include "tests/test_log.h"

namespace tw::net {
namespace {

using Json = nlohmann::json;

// The client is built from the clock, queues, random source and transport, so those members are
// declared, and therefore constructed, before it. The callbacks are set in the constructor body,
// when the vectors they fill exist as well.
struct Fixture {
  Fixture() {
    client.onStatus = [this](std::string_view s) { statuses.emplace_back(s); };
    client.onMessage = [this](const Json& m) { received.push_back(m); };
    client.onNotice = [this](const std::string& t, NoticeKind) { notices.push_back(t); };
  }
  // The events of the newest attempt, so after a reconnection this is the new socket and no longer
  // the first. At least one attempt must have reached the transport, as back() on an empty vector
  // is undefined.
  SocketEvents& socket() { return transport.events.back(); }
  void open() {
    // The drain runs what the event left for the main thread; a check made before it could still
    // see the old state.
    socket().onOpen();
    queue.drain();
  }
  void close() {
    socket().onClose();
    queue.drain();
  }
  void serverSends(const Json& m) {
    socket().onMessage(m.dump());
    queue.drain();
  }
  void wait(double ms) {
    // The order matters: the clock has to move before a timer can fall due, and the drain comes
    // last to run whatever the timers posted.
    clock.advance(ms);
    timers.runDue();
    queue.drain();
  }
  Json lastSent() const { return Json::parse(transport.sent.back()); }

  test::LogCapture log;
  FakeClock clock{0, 1'700'000'000'000};
  TimerQueue timers{clock};
  MainThreadQueue queue;
  FakeRng rng{{0.5}};  // half the jitter: 200 ms
  test::FakeSocketTransport::State transport;
  std::string url = "ws://127.0.0.1:3000";
  NetworkClient client{{clock, timers, queue, rng,
                        std::make_unique<test::FakeSocketTransport>(transport),
                        [this] { return url; }}};
  std::vector<std::string> statuses, notices;
  std::vector<Json> received;
};

TEST(NetworkClient, ConnectsAndIntroducesThePlayer) {
  Fixture f;
  f.client.connect("Ana", "#123456");
  ASSERT_EQ(f.transport.urls, std::vector<std::string>{"ws://127.0.0.1:3000"});
  EXPECT_EQ(f.log.texts().front(), "[NetworkClient] Conectando WebSocket em: ws://127.0.0.1:3000");
  // Asking for a socket is not yet a connection: connected() turns true only with the open event.
  EXPECT_FALSE(f.client.connected());
  f.open();
  EXPECT_TRUE(f.client.connected());
  EXPECT_EQ(f.statuses, std::vector<std::string>{"connected"});
  const Json profile = f.lastSent();
  EXPECT_EQ(profile["type"], "profile");
  EXPECT_EQ(profile["name"], "Ana");
  EXPECT_EQ(profile["color"], "#123456");
  // Without an account both keys are still in the message, as null. Reading an absent key of a
  // const Json through [] would be undefined.
  EXPECT_TRUE(profile["uid"].is_null());
  EXPECT_TRUE(profile["idToken"].is_null());
}

// A signed-in player's profile carries the account token; it waits for it, and every reopening
// asks for a fresh one.
TEST(NetworkClient, TheProfileWaitsForAFreshTokenAtEveryOpening) {
  Fixture f;
  std::vector<bool> asked;
  std::function<void(std::optional<std::string>)> pending;
  f.client.connect("Ana", "#123456", "u1", "ana@example.com",
                   [&](bool reconnect, std::function<void(std::optional<std::string>)> done) {
                     asked.push_back(reconnect);
                     pending = std::move(done);
                   });
  f.open();
  // The open event sends nothing by itself here, since the profile waits until the token callback
  // is called.
  EXPECT_TRUE(f.transport.sent.empty());
  pending("token-1");
  ASSERT_EQ(f.transport.sent.size(), 1u);
  EXPECT_EQ(f.lastSent()["idToken"], "token-1");
  EXPECT_EQ(f.lastSent()["uid"], "u1");
  f.close();
  f.wait(3200);
  f.open();
  pending("token-2");
  EXPECT_EQ(f.lastSent()["idToken"], "token-2");
  // The flag handed to the token source is false on the first opening and true on the one after a
  // loss.
  EXPECT_EQ(asked, (std::vector<bool>{false, true}));
  // A token that arrives after its socket closed is not sent on the next one.
  f.close();
  f.wait(3200);
  auto late = pending;
  f.open();
  const size_t before = f.transport.sent.size();
  f.close();
  late("token-late");
  EXPECT_EQ(f.transport.sent.size(), before);
}

TEST(NetworkClient, SendsNothingWhileClosed) {
  Fixture f;
  f.client.sendChat("oi");
  f.client.connect();
  f.client.sendChat("ainda não");
  // Both chats are dropped, not queued: after the opening only the profile and the later chat are
  // counted.
  EXPECT_TRUE(f.transport.sent.empty());
  f.open();
  f.client.sendChat("  olá  ");
  // Nothing is left of this text once it is trimmed, so no message goes out and the count stays at
  // two.
  f.client.sendChat("   ");
  ASSERT_EQ(f.transport.sent.size(), 2u);  // the profile and one chat
  EXPECT_EQ(f.lastSent()["text"], "olá");
  f.close();
  f.client.sendHorn(true, 1, 2);
  EXPECT_EQ(f.transport.sent.size(), 2u);
}

// After a loss the client tries again 3 s (plus jitter) later, and again after every failure,
// with the same identity, until it gets through.
TEST(NetworkClient, ReconnectsEveryThreeSecondsUntilItGetsThrough) {
  Fixture f;
  f.client.connect("Ana", "#123456");
  f.open();
  f.close();
  EXPECT_EQ(f.statuses.back(), "disconnected");
  EXPECT_FALSE(f.client.connected());
  // The retry is due at 3000 + 200 = 3200 ms, so 1 ms earlier there must still be a single
  // attempt.
  f.wait(3199);
  EXPECT_EQ(f.transport.urls.size(), 1u);
  f.wait(1);
  ASSERT_EQ(f.transport.urls.size(), 2u);
  // The server is still down: the attempt fails and the next follows as late again.
  f.close();
  f.wait(3199);
  EXPECT_EQ(f.transport.urls.size(), 2u);
  f.wait(1);
  ASSERT_EQ(f.transport.urls.size(), 3u);
  f.open();
  // The name comes from the first connect() call; nothing hands it over again.
  EXPECT_EQ(f.lastSent()["name"], "Ana");
}

TEST(NetworkClient, EveryAttemptIsPrecededByTheLocalPlayCheck) {
  Fixture f;
  std::vector<size_t> opensSeen;
  // Records how many sockets had been opened when the hook ran: 0 before the first attempt and 1
  // before the second, so the hook comes ahead of the opening both times.
  f.client.beforeConnect = [&] { opensSeen.push_back(f.transport.urls.size()); };
  f.client.connect();
  f.close();
  f.wait(3200);
  EXPECT_EQ(opensSeen, (std::vector<size_t>{0, 1}));
}

TEST(NetworkClient, NoReconnectionAfterDisconnectOrARefusal) {
  struct Case {
    const char* what;
    std::function<void(Fixture&)> end;
  };
  const Case cases[] = {
      {"disconnect", [](Fixture& f) { f.client.disconnect(); }},
      {"auth_error",
       [](Fixture& f) {
         f.serverSends({{"type", "auth_error"}, {"reason", "token"}, {"message", "Expirado"}});
       }},
      {"admin_kicked",
       [](Fixture& f) {
         f.serverSends({{"type", "admin_kicked"}, {"reason", "spam"}});
       }},
  };
  for (const Case& c : cases) {
    Fixture f;
    f.client.connect();
    f.open();
    c.end(f);
    // After an ordinary loss this close would lead to an attempt at 3200 ms. The 10 s that follow
    // are far past that, so a single URL means none was scheduled.
    f.close();
    f.wait(10'000);
    EXPECT_EQ(f.transport.urls.size(), 1u) << c.what;
    EXPECT_FALSE(f.client.reconnectWanted()) << c.what;
  }
}

TEST(NetworkClient, RefusalsAreToldToThePlayer) {
  Fixture f;
  f.client.connect();
  f.open();
  f.serverSends({{"type", "auth_error"}, {"reason", "token"}, {"message", "Expirado"}});
  f.serverSends({{"type", "admin_kicked"}, {"reason", "spam"}});
  ASSERT_EQ(f.notices.size(), 2u);
  EXPECT_EQ(f.notices[0], "⚠️ Expirado");
  EXPECT_EQ(f.notices[1], "⛔ Você foi expulso por um administrador. Motivo: spam.");
  EXPECT_EQ(f.log.texts(log::Level::Warn).back(),
            "[NetworkClient] Login recusado pelo servidor: token");
  // An empty reason is shown as a dash. With an end time a further sentence is added, of which
  // only the fixed opening words are checked.
  EXPECT_EQ(kickedText({"", std::nullopt}), "Você foi expulso por um administrador. Motivo: -.");
  EXPECT_NE(kickedText({"x", 1'700'000'000'000}).find(" Você poderá voltar em "),
            std::string::npos);
}

TEST(NetworkClient, MessagesReachTheGameWithTheServerClock) {
  Fixture f;
  f.client.connect();
  f.open();
  f.serverSends({{"type", "welcome"}, {"playerId", 12}, {"serverTime", 1'700'000'005'000}});
  // The numeric id 12 is kept as text.
  EXPECT_EQ(f.client.myId(), "12");
  // The server's 1'700'000'005'000 minus the local 1'700'000'000'000 gives 5000 ms, which is then
  // added to the running local clock.
  EXPECT_EQ(f.client.serverTimeOffset(), 5000);
  EXPECT_EQ(f.client.getServerTime(), 1'700'000'005'000);
  f.clock.advance(100);
  EXPECT_EQ(f.client.getServerTime(), 1'700'000'005'100);
  ASSERT_EQ(f.received.size(), 1u);
  EXPECT_EQ(f.received[0]["type"], "welcome");
  // A frame that is not a message is logged and dropped.
  f.socket().onMessage("{not json");
  f.queue.drain();
  EXPECT_EQ(f.received.size(), 1u);
  EXPECT_EQ(f.log.texts(log::Level::Warn).back().rfind("Error parsing WS message:", 0), 0u);
}

TEST(NetworkClient, EventsOfAReplacedSocketAreIgnored) {
  Fixture f;
  f.client.connect();
  // A copy of the callbacks, so that they can still be raised after disconnect().
  SocketEvents old = f.socket();
  f.client.disconnect();
  old.onOpen();
  old.onMessage(Json{{"type", "welcome"}, {"playerId", "1"}}.dump());
  f.queue.drain();
  EXPECT_FALSE(f.client.connected());
  EXPECT_TRUE(f.received.empty());
  EXPECT_TRUE(f.transport.sent.empty());
}

// The position sender waits for the account data of every connection.
TEST(NetworkClient, PositionsGoOutOnlyAfterTheAccountData) {
  Fixture f;
  PlayerUpdate state;
  // Started once, before any connection, and not again after the loss further down.
  f.client.startSyncLoop([&] { return std::optional(state); });
  f.client.connect();
  f.open();
  const size_t afterProfile = f.transport.sent.size();
  f.wait(500);
  EXPECT_EQ(f.transport.sent.size(), afterProfile);
  f.serverSends({{"type", "account_data"}});
  f.wait(50);
  EXPECT_EQ(f.lastSent()["type"], "update");
  // Lost and back: nothing until the new account data.
  f.close();
  f.wait(3200);
  f.open();
  const size_t afterSecondProfile = f.transport.sent.size();
  // Moving 50 units is far beyond the sender's 0.35 threshold, so the silence that follows comes
  // from the missing account data and not from a lack of change.
  state.x += 50;
  f.wait(500);
  EXPECT_EQ(f.transport.sent.size(), afterSecondProfile);
  f.serverSends({{"type", "account_data"}});
  f.wait(50);
  EXPECT_EQ(f.lastSent()["x"], 50);
}

TEST(NetworkClient, AnAddressThatCannotBeUsedIsLoggedAndLeftAlone) {
  Fixture f;
  f.url = "";
  f.client.connect();
  EXPECT_TRUE(f.transport.urls.empty());
  // No retry is wanted either, so the client does not keep trying an empty address.
  EXPECT_FALSE(f.client.reconnectWanted());
  EXPECT_EQ(f.log.texts(log::Level::Error).back(), "Failed to create WebSocket: vazio");
}

}  // namespace
}  // namespace tw::net
