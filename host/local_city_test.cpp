// Local play end to end: the city server embedded on a loopback port, and game network clients
// over real WebSockets that join it, see each other move, and sell from the backpack.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <nlohmann/json.hpp>
#include <thread>

#include "common/clock.h"
#include "common/rng.h"
#include "common/task_queue.h"
#include "common/timer_queue.h"
#include "game/activities/inventory_system.h"
#include "game/activities/wallet.h"
#include "game/net/client/network_client.h"
#include "game/net/client/remote_players.h"
#include "server/embedded_server.h"
#include "tests/test_log.h"

namespace tw::host {
namespace {

// One game's network side: its client, its remote player table and its main-thread queues.
struct Game {
  explicit Game(int port)
      : client({clock, timers, queue, rng, net::makeBeastTransport(),
                [port] { return "ws://127.0.0.1:" + std::to_string(port); }}) {
    remotes.hooks().ownId = [this] { return client.myId(); };
    client.onMessage = [this](const nlohmann::json& m) {
      const std::string type = m.value("type", "");
      for (const std::string& owned : remotes.messageTypes()) {
        if (owned == type) remotes.onMessage(m);
      }
    };
    client.onStatus = [this](std::string_view s) {
      if (s == "disconnected") remotes.clear();
    };
  }
  void pump() {
    queue.drain();
    timers.runDue();
  }

  SteadyClock clock;
  TimerQueue timers{clock};
  MainThreadQueue queue;
  SystemRng rng;
  net::NetworkClient client;
  net::RemotePlayers remotes{nullptr, clock};
  net::PlayerUpdate state;
};

// Pumps both games until `done` or 10 s.
bool pumpUntil(Game& a, Game& b, const std::function<bool()>& done) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (std::chrono::steady_clock::now() < deadline) {
    a.pump();
    b.pump();
    if (done()) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  return false;
}

TEST(LocalCity, TwoClientsJoinTheEmbeddedServerAndSeeEachOtherMove) {
  test::LogCapture quiet;
  const std::filesystem::path dataDir =
      std::filesystem::temp_directory_path() /
      ("tw_local_city_" + std::to_string(std::hash<std::thread::id>{}(std::this_thread::get_id())));
  std::filesystem::remove_all(dataDir);
  server::EmbeddedServer server;
  ASSERT_TRUE(server.start(0, "127.0.0.1", dataDir.string()));
  const int port = server.port();

  Game a(port), b(port);
  a.state.x = 10, a.state.y = 20;
  b.state.x = -10, b.state.y = 5;
  a.client.startSyncLoop([&] { return std::optional(a.state); });
  b.client.startSyncLoop([&] { return std::optional(b.state); });
  a.client.connect("Ana", "#ff8800");
  b.client.connect("Bia", "#00ff88");
  ASSERT_TRUE(pumpUntil(a, b, [&] {
    return a.client.accountDataReady() && b.client.accountDataReady() &&
           a.remotes.find(b.client.myId()) && b.remotes.find(a.client.myId());
  })) << "both joined and each knows the other";
  EXPECT_NE(a.client.myId(), b.client.myId());
  EXPECT_EQ(b.remotes.find(a.client.myId())->nickname, "Ana");

  // Ana walks east; Bia's record of her follows.
  a.state.x = 40;
  a.state.speed = 60;
  ASSERT_TRUE(pumpUntil(a, b, [&] {
    const net::RemotePlayer* ana = b.remotes.find(a.client.myId());
    return ana && ana->targetX == 40;
  }));
  EXPECT_EQ(b.remotes.find(a.client.myId())->targetY, 20);

  // Bia leaves: Ana's table lets her go.
  const std::string bia = b.client.myId();
  b.client.disconnect();
  ASSERT_TRUE(pumpUntil(a, b, [&] { return !a.remotes.find(bia); }));
  a.client.disconnect();
  server.stop();
  std::filesystem::remove_all(dataDir);
}

// A guest's backpack and cash are the server's: a sale shows the server's answer, a click while
// it waits sends nothing, and the guest finds the same cash after joining again.
TEST(LocalCity, AGuestSellsFromTheBackpackAndKeepsTheCashAfterAReconnect) {
  test::LogCapture quiet;
  const std::filesystem::path dataDir =
      std::filesystem::temp_directory_path() /
      ("tw_local_sale_" + std::to_string(std::hash<std::thread::id>{}(std::this_thread::get_id())));
  std::filesystem::remove_all(dataDir);
  server::EmbeddedServer server;
  ASSERT_TRUE(server.start(0, "127.0.0.1", dataDir.string()));
  Game a(server.port()), idle(server.port());
  activities::RequestIds ids(0x5eed);
  activities::Wallet wallet(ids);
  activities::InventorySystem backpack(wallet, a.clock, ids);
  const auto send = [&](const std::string& text) {
    if (!a.client.connected()) return false;
    a.client.sendRaw(text);
    return true;
  };
  wallet.hooks.send = send;
  backpack.hooks.send = send;
  bool fresh = false;
  a.client.onMessage = [&](const nlohmann::json& m) {
    const std::string type = m.value("type", "");
    if (type == "account_data") {
      backpack.onAccountData(m);
      fresh = true;
    }
    for (const std::string& owned : backpack.messageTypes()) {
      if (owned == type) backpack.onMessage(m);
    }
  };
  a.client.connect("Caio", "#ff8800");
  idle.client.connect("Olho", "#00ff88");
  ASSERT_TRUE(pumpUntil(a, idle, [&] {
    return fresh && idle.client.accountDataReady() && idle.remotes.find(a.client.myId());
  }));
  EXPECT_EQ(wallet.getCash(), 50000);
  EXPECT_EQ(backpack.getAmmo("pistol"), 48);

  EXPECT_TRUE(backpack.sellItem("ammo_pistol"));
  EXPECT_FALSE(backpack.sellItem("ammo_pistol"));  // the double click
  ASSERT_TRUE(pumpUntil(
      a, idle, [&] { return !backpack.isBusy(activities::BackpackAction::Sell, "ammo_pistol"); }));
  EXPECT_EQ(wallet.getCash(), 50000 + 12 * 15);
  EXPECT_EQ(backpack.getAmmo("pistol"), 36);
  ASSERT_TRUE(backpack.toast());
  EXPECT_EQ(backpack.toast()->text, "💰 Vendido: Munição 9mm (12x) por +$180!");

  // Joining again once the server has let the first session go (another player sees it leave).
  const std::string caio = a.client.myId();
  a.client.disconnect();
  ASSERT_TRUE(pumpUntil(a, idle, [&] { return !idle.remotes.find(caio); }));
  fresh = false;
  a.client.connect("Caio", "#ff8800");
  ASSERT_TRUE(pumpUntil(a, idle, [&] { return fresh; }));
  EXPECT_EQ(wallet.getCash(), 50000 + 12 * 15);
  EXPECT_EQ(backpack.getAmmo("pistol"), 36);
  a.client.disconnect();
  idle.client.disconnect();
  server.stop();
  std::filesystem::remove_all(dataDir);
}

}  // namespace
}  // namespace tw::host
