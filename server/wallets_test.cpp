/*
 * Runs Wallets against a ServerStore on disk and a fake clock, with requests made for a single
 * user. The fixture gives a test its own database file, and reopen() rebuilds the store and the
 * Wallets on top of it to show what outlives a restart. sell() and pay() send one request and
 * unwrap the answer, which a test can compare with a fresh load() to check both the reply and the
 * stored wallet. Request ids carry the main rule: repeating an id returns the first answer and
 * changes nothing.
 */
#include "server/wallets.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>

#include "common/clock.h"
#include "server/store.h"

namespace tw::server {
namespace {

class WalletsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Process id plus test name keeps parallel test processes apart; the folder is still emptied
    // first, since a process id can come round again.
    dir_ = std::filesystem::temp_directory_path() /
           ("tw_wallets_test_" + std::to_string(::getpid()) + "_" +
            ::testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::remove_all(dir_);
    std::filesystem::create_directories(dir_);
    reopen();
  }
  void TearDown() override {
    wallets_.reset();
    store_.reset();
    std::filesystem::remove_all(dir_);
  }
  // Wallets is built on *store_, so it goes first, and the old store is closed before the same
  // file is opened again. The clock is kept, so time does not jump back.
  void reopen() {
    wallets_.reset();
    store_.reset();
    store_ = ServerStore::open((dir_ / "city.sqlite3").string());
    ASSERT_TRUE(store_);
    wallets_ = std::make_unique<Wallets>(*store_, clock_);
  }
  Wallets::Answer sell(const std::string& item, const std::string& requestId) {
    auto a = wallets_->inventoryRequest("user:ana", {"sell", item, requestId});
    EXPECT_TRUE(a);
    return a.value_or(Wallets::Answer{});
  }
  // Takes a positive amount and sends it negated: pay(10, "a") asks for a change of -10. `claimed`
  // is the balance the client says it has.
  Wallets::Answer pay(double amount, const std::string& requestId, double claimed = 0) {
    auto a = wallets_->walletRequest("user:ana", {-amount, claimed, "debit", requestId});
    EXPECT_TRUE(a);
    return a.value_or(Wallets::Answer{});
  }

  std::filesystem::path dir_;
  FakeClock clock_;
  std::unique_ptr<ServerStore> store_;
  std::unique_ptr<Wallets> wallets_;
};

TEST_F(WalletsTest, NewAccountsStartWithTheStartingCashAndStarterAmmunition) {
  const auto w = wallets_->load("user:ana");
  ASSERT_TRUE(w);
  EXPECT_EQ(w->cash, kStartingCash);
  EXPECT_EQ(w->backpack.quantityOf("ammo_pistol"), 48);
  EXPECT_EQ(w->backpack.quantityOf("molotov"), 3);
}

TEST_F(WalletsTest, AReplayedSaleReturnsTheFirstAnswerAndPaysOnce) {
  const Wallets::Answer first = sell("ammo_pistol", "r-1");
  EXPECT_FALSE(first.replayed);
  // One sale takes 12 rounds and adds 12 * 15 = 180; a second one under a new id brings the total
  // to 24 * 15 = 360.
  EXPECT_EQ(first.wallet.cash, kStartingCash + 12 * 15);
  ASSERT_TRUE(first.inventory);
  const Wallets::Answer again = sell("ammo_pistol", "r-1");
  EXPECT_TRUE(again.replayed);
  EXPECT_EQ(again.wallet.cash, first.wallet.cash);
  EXPECT_EQ(again.wallet.version, first.wallet.version);
  const auto w = wallets_->load("user:ana");
  EXPECT_EQ(w->cash, kStartingCash + 12 * 15);
  EXPECT_EQ(w->backpack.quantityOf("ammo_pistol"), 48 - 12);
  // A new request id is a new sale.
  EXPECT_EQ(sell("ammo_pistol", "r-2").wallet.cash, kStartingCash + 24 * 15);
}

TEST_F(WalletsTest, PaymentsNeverTakeTheWalletBelowZero) {
  const Wallets::Answer big = pay(kStartingCash + 1, "p-1");
  EXPECT_EQ(big.wallet.error, "insufficient-funds");
  EXPECT_EQ(big.wallet.cash, kStartingCash);
  // The exact balance is the boundary: it is accepted and leaves 0, while one more was refused
  // whole.
  const Wallets::Answer all = pay(kStartingCash, "p-2");
  EXPECT_FALSE(all.wallet.error);
  EXPECT_EQ(all.wallet.cash, 0);
  EXPECT_EQ(pay(1, "p-3").wallet.error, "insufficient-funds");
  EXPECT_EQ(wallets_->load("user:ana")->cash, 0);
}

TEST_F(WalletsTest, ClaimsOfCashChangeNothing) {
  struct Case {
    double change, claimed;
  };
  for (const Case& c : {Case{1000000, 1050000}, Case{0, 999999}, Case{5, 50005}}) {
    const auto a = wallets_->walletRequest("user:ana", {c.change, c.claimed, "credit", "c"});
    ASSERT_TRUE(a);
    EXPECT_EQ(a->wallet.cash, kStartingCash);
    EXPECT_EQ(a->wallet.error, "not-allowed");
  }
  // A payment without a request id cannot be told apart from its replay, so it is not taken.
  const auto noId = wallets_->walletRequest("user:ana", {-10, std::nullopt, "debit", std::nullopt});
  ASSERT_TRUE(noId);
  EXPECT_EQ(noId->wallet.cash, kStartingCash);
}

TEST_F(WalletsTest, VersionsRiseWithEachChangeAndSurviveAReopen) {
  const int64_t v0 = wallets_->load("user:ana")->version;
  const int64_t v1 = pay(10, "a").wallet.version;
  const int64_t v2 = sell("molotov", "b").wallet.version;
  EXPECT_LT(v0, v1);
  EXPECT_LT(v1, v2);
  reopen();
  const auto w = wallets_->load("user:ana");
  EXPECT_EQ(w->version, v2);
  // 10 paid and one molotov sold for 45, so 35 above the start.
  EXPECT_EQ(w->cash, kStartingCash - 10 + 45);
  EXPECT_EQ(w->backpack.quantityOf("molotov"), 2);
  // The replay is still known after the reopen.
  EXPECT_TRUE(sell("molotov", "b").replayed);
}

// The ids must differ throughout (m0 to m2, then m3 to m5), because a repeated id would be a
// replay and sell nothing. The last load finds 0 since the clock has not moved on after the
// refill.
TEST_F(WalletsTest, UsedUpStarterAmmunitionComesBackOncePerPeriod) {
  for (int i = 0; i < 3; ++i) sell("molotov", "m" + std::to_string(i));
  EXPECT_EQ(wallets_->load("user:ana")->backpack.quantityOf("molotov"), 0);
  clock_.advance(kStarterPeriodMs);
  EXPECT_EQ(wallets_->load("user:ana")->backpack.quantityOf("molotov"), 3);
  for (int i = 3; i < 6; ++i) sell("molotov", "m" + std::to_string(i));
  EXPECT_EQ(wallets_->load("user:ana")->backpack.quantityOf("molotov"), 0);
}

}  // namespace
}  // namespace tw::server
