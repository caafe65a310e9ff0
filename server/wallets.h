// The wallet and backpack of each signed-in account, as the server keeps them: cash, bank and the
// 24-slot backpack. Every request is one store transaction keyed by the client's request id, so a
// replay answers what the first one did and pays nothing twice. Amounts a client names are never
// taken as facts: sales pay the item table's price, and the client can only spend what it has.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "game/activities/backpack.h"
#include "game/net/protocol.h"

namespace tw {
class Clock;
}

namespace tw::server {

class ServerStore;

inline constexpr int64_t kStartingCash = 50000;
inline constexpr int64_t kStartingBank = 1250;
// Starter ammunition that was used up comes back at most once in this period.
inline constexpr int64_t kStarterPeriodMs = int64_t{24} * 60 * 60 * 1000;

class Wallets {
 public:
  Wallets(ServerStore& store, const Clock& clock) : store_(store), clock_(clock) {}

  struct State {
    int64_t cash = 0, bank = 0, version = 0;
    activities::Backpack backpack;
  };
  // The account's state, created on its first load (starting cash, bank and the starter
  // ammunition); a starter round used up is handed out again once per period.
  std::optional<State> load(std::string_view accountKey);

  // What the requester is told.
  struct Answer {
    net::WalletSynced wallet;
    std::optional<net::InventorySynced> inventory;  // after a backpack request
    bool replayed = false;
  };
  // wallet_update: only a payment (cashChange below zero, with a request id) changes anything;
  // credits and claimed totals are answered with the stored cash.
  std::optional<Answer> walletRequest(std::string_view accountKey, const net::WalletUpdate& u);
  // inventory_action: sell, cook or eat one item of the stored backpack.
  std::optional<Answer> inventoryRequest(std::string_view accountKey,
                                         const net::InventoryAction& a);

  static std::vector<net::ItemRecord> records(const activities::Backpack& b);
  static std::string encode(const activities::Backpack& b);
  static activities::Backpack decode(std::string_view text);

 private:
  int64_t now() const;
  ServerStore& store_;
  const Clock& clock_;
};

}  // namespace tw::server
