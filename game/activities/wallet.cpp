/*
 * Turns server answers into the cash on display and tracks the requests still waiting for one.
 * request sends a message and files its callback under the request id; onSynced or expire later
 * removes that entry and calls the callback with the verdict. Requesting never touches cash_,
 * which changes only through setFromAccount, onSynced and reset.
 */
#include "game/activities/wallet.h"

#include <algorithm>
#include <cstdio>
#include <vector>

#include "common/format.h"
#include "game/net/protocol.h"

namespace tw::activities {

std::string cashDigits(int64_t cash) {
  return fmt::ptBr(std::max<int64_t>(cash, 0));
}

std::string cashLabel(int64_t cash) {
  return "R$ " + cashDigits(cash);
}

std::string creditText(int64_t amount) {
  return "+ R$ " + fmt::ptBr(amount) + " creditados!";
}

RequestIds::RequestIds(uint64_t seed) {
  // Sixteen hex digits and the terminator. Zero padding keeps the prefix length fixed: seed 0x1234
  // gives 0000000000001234-1 as its first id.
  char text[17];
  std::snprintf(text, sizeof text, "%016llx", static_cast<unsigned long long>(seed));
  prefix_ = text;
}

std::string RequestIds::next() {
  return prefix_ + "-" + std::to_string(++count_);
}

void Wallet::setFromAccount(int64_t cash) {
  cash_ = cash;
  // A new session: the versions of the one before (or of a restarted server) mean nothing now.
  version_ = 0;
}

bool Wallet::onSynced(const net::WalletSynced& w, bool quiet) {
  std::function<void(bool)> done;
  if (w.requestId) {
    // The request is settled even when the answer's version is too old to change the cash. Its
    // entry goes before the callback runs, so the callback may start a new payment for the same
    // reason.
    if (auto it = pending_.find(*w.requestId); it != pending_.end()) {
      done = std::move(it->second.done);
      pending_.erase(it);
    }
  }
  const bool taken = w.version >= version_;
  if (taken) {
    const int64_t before = getCash();
    // Read before cash_ is assigned; otherwise a first report would count as a rise from 0 and
    // toast the whole balance.
    const bool wasKnown = known();
    cash_ = w.cash;
    version_ = w.version;
    if (wasKnown && w.cash > before && !quiet && hooks.toast)
      hooks.toast(creditText(w.cash - before));
  }
  if (done) done(!w.error.has_value());
  return taken;
}

bool Wallet::request(int64_t change, std::string_view reason, std::function<void(bool)> done) {
  if (!hooks.send) return false;
  net::WalletUpdate u;
  u.cashChange = static_cast<double>(change);
  u.reason = std::string(reason);
  u.requestId = ids_.next();
  if (!hooks.send(net::buildWalletUpdate(u))) return false;
  // Filed only after a successful send, so a failed one leaves nothing pending to block a retry.
  pending_[*u.requestId] = Pending{std::string(reason), nowMs_, std::move(done)};
  return true;
}

bool Wallet::addCash(int64_t amount, std::string_view reason) {
  return request(amount, reason, {});
}

bool Wallet::deductCash(int64_t amount, std::string_view reason,
                        std::function<void(bool paid)> done) {
  // A negative amount would become a credit once negated. Credits share pending_, so one waiting
  // under the same reason also blocks the payment.
  if (amount < 0 || getCash() < amount || isPending(reason)) return false;
  return request(-amount, reason, std::move(done));
}

bool Wallet::isPending(std::string_view reason) const {
  return std::any_of(pending_.begin(), pending_.end(),
                     [&](const auto& p) { return p.second.reason == reason; });
}

void Wallet::expire(double nowMs) {
  nowMs_ = nowMs;
  // Callbacks run after the loop because one may start a request and change pending_ during the
  // walk. A request sent at 1000 survives 10999 and is given up at 11000.
  std::vector<std::function<void(bool)>> givenUp;
  for (auto it = pending_.begin(); it != pending_.end();) {
    if (nowMs - it->second.sentAtMs < kRequestTimeoutMs) {
      ++it;
      continue;
    }
    if (it->second.done) givenUp.push_back(std::move(it->second.done));
    it = pending_.erase(it);
  }
  for (auto& done : givenUp) done(false);
}

void Wallet::reset() {
  cash_.reset();
  version_ = 0;
  pending_.clear();
}

}  // namespace tw::activities
