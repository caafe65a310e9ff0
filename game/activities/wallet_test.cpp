#include "game/activities/wallet.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <set>

#include "game/net/protocol.h"

namespace tw::activities {
namespace {

using nlohmann::json;

TEST(CashText, GroupsThousandsTheBrazilianWayAndNeverShowsAMinus) {
  const struct {
    int64_t cash;
    const char* digits;
  } cases[] = {
      {0, "0"},          {7, "7"},          {999, "999"},           {1000, "1.000"},
      {50000, "50.000"}, {50180, "50.180"}, {1234567, "1.234.567"}, {1000000000, "1.000.000.000"},
      {-5, "0"},         {-1500000, "0"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(cashDigits(c.cash), c.digits) << c.cash;
    EXPECT_EQ(cashLabel(c.cash), std::string("R$ ") + c.digits) << c.cash;
  }
  EXPECT_EQ(creditText(1500), "+ R$ 1.500 creditados!");
}

TEST(RequestIds, TwoRunsNeverShareAnId) {
  // The server answers a known id with its first answer: a second run that counted from the
  // same start would have its first sale answered with an old one.
  RequestIds first(0x1234), second(0xabcd);
  std::set<std::string> seen;
  for (int i = 0; i < 50; ++i) {
    EXPECT_TRUE(seen.insert(first.next()).second);
    EXPECT_TRUE(seen.insert(second.next()).second);
  }
  EXPECT_LE(first.next().size(), 64u);  // the protocol's bound on request ids
}

class WalletTest : public ::testing::Test {
 protected:
  void SetUp() override {
    wallet.hooks.send = [this](const std::string& text) {
      if (!connected) return false;
      sent.push_back(json::parse(text));
      return true;
    };
    wallet.hooks.toast = [this](const std::string& text) { toasts.push_back(text); };
    wallet.setFromAccount(50000);
  }
  net::WalletSynced answer(int64_t cash, int64_t version, std::optional<std::string> id = {},
                           std::optional<std::string> error = {}) {
    return net::WalletSynced{cash, version, std::move(id), std::move(error)};
  }

  RequestIds ids{42};
  Wallet wallet{ids};
  bool connected = true;
  std::vector<json> sent;
  std::vector<std::string> toasts;
};

TEST_F(WalletTest, AnswersOlderThanTheCashShownAreIgnored) {
  EXPECT_TRUE(wallet.onSynced(answer(48000, 5)));
  EXPECT_FALSE(wallet.onSynced(answer(50000, 4)));
  EXPECT_EQ(wallet.getCash(), 48000);
  EXPECT_TRUE(wallet.onSynced(answer(48000, 5)));  // the same version again: the same state
  // The account data of a new session starts the versions again (a restarted server's guest).
  wallet.setFromAccount(30000);
  EXPECT_TRUE(wallet.onSynced(answer(31000, 1)));
  EXPECT_EQ(wallet.getCash(), 31000);
}

TEST_F(WalletTest, ARiseShowsTheCreditToastUnlessItsOwnerSaysItAndAFallShowsNone) {
  wallet.onSynced(answer(51500, 1));
  wallet.onSynced(answer(51000, 2));
  wallet.onSynced(answer(51180, 3), /*quiet=*/true);
  EXPECT_EQ(toasts, std::vector<std::string>{"+ R$ 1.500 creditados!"});
  EXPECT_EQ(wallet.getCash(), 51180);
}

TEST_F(WalletTest, APaymentIsARequestAndTheCashMovesOnlyWithTheAnswer) {
  std::vector<bool> verdicts;
  ASSERT_TRUE(wallet.deductCash(800, "fuel", [&](bool paid) { verdicts.push_back(paid); }));
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(sent[0]["type"], "wallet_update");
  EXPECT_EQ(sent[0]["cashChange"], -800);
  EXPECT_FALSE(sent[0].contains("newCash"));
  EXPECT_EQ(sent[0]["reason"], "fuel");
  EXPECT_EQ(wallet.getCash(), 50000);
  // The double click: the same payment waits, so nothing new goes out.
  EXPECT_TRUE(wallet.isPending("fuel"));
  EXPECT_FALSE(wallet.deductCash(800, "fuel"));
  EXPECT_EQ(sent.size(), 1u);
  wallet.onSynced(answer(49200, 1, sent[0]["requestId"].get<std::string>()));
  EXPECT_EQ(wallet.getCash(), 49200);
  EXPECT_FALSE(wallet.isPending("fuel"));
  EXPECT_EQ(verdicts, std::vector<bool>{true});
  EXPECT_TRUE(toasts.empty());
}

TEST_F(WalletTest, RefusalsAndTimeOutsTellTheCallerNotPaid) {
  std::vector<bool> verdicts;
  const auto record = [&](bool paid) { verdicts.push_back(paid); };
  EXPECT_FALSE(wallet.deductCash(50001, "debit", record));  // more than the cash shown
  EXPECT_TRUE(sent.empty());
  connected = false;
  EXPECT_FALSE(wallet.deductCash(10, "debit", record));
  EXPECT_FALSE(wallet.isPending("debit"));
  connected = true;
  ASSERT_TRUE(wallet.deductCash(100, "debit", record));
  wallet.onSynced(
      answer(50000, 0, sent.back()["requestId"].get<std::string>(), "insufficient-funds"));
  wallet.setNow(1000);
  ASSERT_TRUE(wallet.deductCash(100, "debit", record));
  wallet.expire(1000 + Wallet::kRequestTimeoutMs - 1);
  EXPECT_TRUE(wallet.isPending("debit"));
  wallet.expire(1000 + Wallet::kRequestTimeoutMs);
  EXPECT_FALSE(wallet.isPending("debit"));
  EXPECT_EQ(verdicts, (std::vector<bool>{false, false}));
  EXPECT_EQ(wallet.getCash(), 50000);
}

TEST_F(WalletTest, ACreditIsOnlyAskedFor) {
  ASSERT_TRUE(wallet.addCash(250, "sanitation_collection"));
  EXPECT_EQ(sent.back()["cashChange"], 250);
  EXPECT_EQ(wallet.getCash(), 50000);
  // The server pays nothing a client claims: its answer is the stored cash, and no toast shows.
  wallet.onSynced(answer(50000, 0, sent.back()["requestId"].get<std::string>(), "not-allowed"));
  EXPECT_EQ(wallet.getCash(), 50000);
  EXPECT_TRUE(toasts.empty());
}

}  // namespace
}  // namespace tw::activities
