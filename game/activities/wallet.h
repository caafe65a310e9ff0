// The wallet as the game shows it: the cash the city server reports, never a figure of the
// client's own. A payment or a credit is a request with an id of its own; the cash moves when the
// server's answer (`wallet_synced`) says so, and an answer older than the cash shown is ignored.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>

namespace tw::net {
struct WalletSynced;
}

namespace tw::activities {

// The cash in pt-BR grouping ("50.000"); the display never shows an amount below zero.
std::string cashDigits(int64_t cash);
// The HUD's figure: "R$ 50.000".
std::string cashLabel(int64_t cash);
// The toast of a credit: "+ R$ 1.500 creditados!".
std::string creditText(int64_t amount);

// Ids for the requests of one run of the game. The server keeps the answer of every id it saw
// (a replay gets the first answer), so the ids of two runs must never meet: each run draws a
// random prefix and counts from there.
class RequestIds {
 public:
  explicit RequestIds(uint64_t seed);
  std::string next();

 private:
  std::string prefix_;
  uint64_t count_ = 0;
};

struct WalletHooks {
  // Sends a message to the city server; false when there is no connection (nothing went out).
  std::function<bool(const std::string& text)> send;
  // A success toast of the HUD.
  std::function<void(const std::string& text)> toast;
};

class Wallet {
 public:
  // A request the server has not answered by then is given up (the caller hears "not paid").
  static constexpr double kRequestTimeoutMs = 10000;

  explicit Wallet(RequestIds& ids) : ids_(ids) {}

  WalletHooks hooks;

  // The cash as the server last said; 0 until it has.
  int64_t getCash() const { return cash_.value_or(0); }
  bool known() const { return cash_.has_value(); }

  // The account's cash from `account_data`: the start of a session, whatever came before.
  void setFromAccount(int64_t cash);
  // `wallet_synced`: taken unless its version is older than the cash shown. A rise shows the
  // credit toast unless `quiet` (a sale, whose own toast says it). Settles the request it
  // answers. Returns whether it was taken.
  bool onSynced(const net::WalletSynced& w, bool quiet = false);

  // Asks the server for a credit (`wallet_update` {amount, reason}); the server decides what is
  // paid, and the credit toast shows when its answer raises the cash. False when not sent.
  bool addCash(int64_t amount, std::string_view reason = "credit");
  // Asks the server to take a payment. False, with nothing sent, when the cash shown is less
  // than the amount, when a payment for the same reason is still waiting for its answer, or
  // without a connection. `done` hears the server's verdict (false on a refusal or time-out).
  bool deductCash(int64_t amount, std::string_view reason = "debit",
                  std::function<void(bool paid)> done = {});
  // A request for this reason waits for its answer.
  bool isPending(std::string_view reason) const;

  // Gives up requests older than kRequestTimeoutMs.
  void expire(double nowMs);
  // The player left the city: nothing is known any more.
  void reset();

  void setNow(double nowMs) { nowMs_ = nowMs; }

 private:
  struct Pending {
    std::string reason;
    double sentAtMs;
    std::function<void(bool)> done;
  };
  bool request(int64_t change, std::string_view reason, std::function<void(bool)> done);

  RequestIds& ids_;
  std::optional<int64_t> cash_;
  int64_t version_ = 0;
  double nowMs_ = 0;
  std::map<std::string, Pending, std::less<>> pending_;  // by request id
};

}  // namespace tw::activities
