/*
 * Keeps each account's cash and backpack by running every change as a function on its purse inside
 * a store transaction. load, walletRequest and inventoryRequest each build a request key, hand
 * store_.apply a function that edits the purse, and get back the purse with a result text. That
 * text is JSON holding the cash, version, error and heal at the time of the request, and answerOf
 * turns it into the client's answer, so a replay repeats the first outcome. The backpack is stored
 * as JSON text, which encode writes and decode reads.
 */
#include "server/wallets.h"

#include <cmath>
#include <nlohmann/json.hpp>

#include "common/clock.h"
#include "common/log.h"
#include "server/store.h"

namespace tw::server {

namespace {

using nlohmann::json;

constexpr double kMaxPayment = 1e12;

// Goes along with every store call as the starting purse, so an account's first request needs no
// separate creation step.
ServerStore::Purse freshPurse(int64_t nowMs) {
  activities::Backpack b;
  b.addMissingStarterAmmo();
  return {kStartingCash, kStartingBank, 0, Wallets::encode(b), nowMs};
}

// The ledger's record of a request: whether it changed anything, why not, and the cash and
// version it left.
std::string resultText(const ServerStore::Purse& p, std::optional<std::string_view> error,
                       int heal = 0) {
  json j{{"cash", p.cash}, {"version", p.version}};
  if (error) j["error"] = *error;
  // Left out when zero; inventoryRequest reads a missing heal as 0.
  if (heal > 0) j["heal"] = heal;
  return j.dump();
}

Wallets::Answer answerOf(const ServerStore::Applied& a, const std::string& requestId) {
  Wallets::Answer out;
  out.replayed = a.replayed;
  // Parsing without exceptions: unreadable text yields a value that is not an object, and the
  // purse's own figures are used instead.
  const json r = json::parse(a.result, nullptr, false);
  out.wallet.cash = r.is_object() ? r.value("cash", a.purse.cash) : a.purse.cash;
  out.wallet.version = r.is_object() ? r.value("version", a.purse.version) : a.purse.version;
  out.wallet.requestId = requestId;
  if (r.is_object() && r.contains("error") && r["error"].is_string()) {
    out.wallet.error = r["error"].get<std::string>();
  }
  return out;
}

}  // namespace

int64_t Wallets::now() const {
  return clock_.epochMs();
}

std::string Wallets::encode(const activities::Backpack& b) {
  json list = json::array();
  for (const activities::BackpackEntry& e : b.entries()) {
    list.push_back(
        {{"id", e.id}, {"quantity", e.quantity}, {"price", e.price}, {"weight", e.weight}});
  }
  return list.dump();
}

// Text that isn't a JSON array gives an empty backpack and a log line rather than a failure.
// Within an array, entries without an id or with a quantity of zero or less are dropped one by
// one, and the rest are kept.
activities::Backpack Wallets::decode(std::string_view text) {
  activities::Backpack b;
  const json list = json::parse(text, nullptr, false);
  if (!list.is_array()) {
    log::error("[Carteira] Mochila ilegível no banco; tratada como vazia");
    return b;
  }
  for (const json& e : list) {
    if (!e.is_object()) continue;
    activities::BackpackEntry entry{e.value("id", std::string()), e.value("quantity", 0),
                                    e.value("price", int64_t{0}), e.value("weight", 1.0)};
    if (!entry.id.empty() && entry.quantity > 0) b.entries().push_back(std::move(entry));
  }
  return b;
}

std::vector<net::ItemRecord> Wallets::records(const activities::Backpack& b) {
  std::vector<net::ItemRecord> out;
  for (const activities::BackpackEntry& e : b.entries()) {
    net::ItemRecord r;
    activities::fillItemRecord(r, e);
    out.push_back(std::move(r));
  }
  return out;
}

std::optional<Wallets::State> Wallets::load(std::string_view accountKey) {
  const int64_t t = now();
  // A period after the last hand-out (the account's creation counts as one); the ledger row per
  // period also keeps two loads from both handing it out.
  const std::string requestId = "starter-ammo:" + std::to_string(t / kStarterPeriodMs);
  const auto applied =
      store_.apply(accountKey, requestId, freshPurse(t), t, [&](ServerStore::Purse& p) {
        activities::Backpack b = decode(p.backpack);
        // The time check comes first, so the backpack is topped up only when a full period has
        // passed. When no starter round is missing, starterMs stays put and the period isn't used
        // up. Edits go to the decoded copy, so refusing leaves the purse as it was.
        if (t - p.starterMs < kStarterPeriodMs || !b.addMissingStarterAmmo()) {
          return ServerStore::Outcome{resultText(p, "nothing"), false};
        }
        p.backpack = encode(b);
        p.starterMs = t;
        return ServerStore::Outcome{resultText(p, std::nullopt), true};
      });
  if (!applied) return std::nullopt;
  // Read from the purse, not the result text, so a repeated load shows the account as it stands
  // now.
  return State{applied->purse.cash, applied->purse.bank, applied->purse.version,
               decode(applied->purse.backpack)};
}

std::optional<Wallets::Answer> Wallets::walletRequest(std::string_view accountKey,
                                                      const net::WalletUpdate& u) {
  const int64_t t = now();
  // A NaN fails the first comparison and counts as no payment. The upper bound keeps the
  // conversion to int64_t below within range.
  const bool payment = u.cashChange < 0 && -u.cashChange <= kMaxPayment;
  if (!payment || !u.requestId || u.requestId->empty()) {
    // Nothing to do but tell the client what it has.
    const auto p = store_.purse(accountKey, freshPurse(t), t);
    if (!p) return std::nullopt;
    Answer a;
    // A valid payment without a usable id is told apart from a credit, a zero change or an amount
    // over the limit.
    a.wallet = {p->cash, p->version, u.requestId,
                std::string(payment ? "missing-request-id" : "not-allowed")};
    return a;
  }
  // Rounded up, so a fraction is never paid for with nothing: -0.25 costs 1 and -10.5 costs 11.
  const auto amount = static_cast<int64_t>(std::ceil(-u.cashChange));
  // The prefix keeps payment ids apart from backpack ids, so the same client id in both doesn't
  // read as a replay.
  const auto applied = store_.apply(
      accountKey, "wallet:" + *u.requestId, freshPurse(t), t, [&](ServerStore::Purse& p) {
        if (p.cash < amount)
          return ServerStore::Outcome{resultText(p, "insufficient-funds"), false};
        p.cash -= amount;
        ++p.version;  // the result names the version the store writes
        const std::string r = resultText(p, std::nullopt);
        // Taken back because the store does the raising: at version 7 the result says 8, while the
        // purse is returned with 7.
        --p.version;
        return ServerStore::Outcome{r, true};
      });
  if (!applied) return std::nullopt;
  return answerOf(*applied, *u.requestId);
}

std::optional<Wallets::Answer> Wallets::inventoryRequest(std::string_view accountKey,
                                                         const net::InventoryAction& a) {
  const int64_t t = now();
  const auto applied = store_.apply(
      accountKey, "inventory:" + a.requestId, freshPurse(t), t, [&](ServerStore::Purse& p) {
        activities::Backpack b = decode(p.backpack);
        activities::BackpackChange c;
        if (a.action == "sell") {
          c = b.sell(a.itemId);
        } else if (a.action == "cook") {
          c = b.cook(a.itemId);
        } else if (a.action == "use") {
          c = b.eat(a.itemId);
        } else {
          return ServerStore::Outcome{resultText(p, "unknown-action"), false};
        }
        // A refusal returns before the purse is touched; the backpack changed so far is only a
        // decoded copy.
        if (!c.ok()) return ServerStore::Outcome{resultText(p, refusalCode(c.refusal)), false};
        p.cash += c.reward;
        p.backpack = encode(b);
        ++p.version;
        const std::string r = resultText(p, std::nullopt, c.heal);
        --p.version;
        return ServerStore::Outcome{r, true};
      });
  if (!applied) return std::nullopt;
  Answer out = answerOf(*applied, a.requestId);
  // The inventory comes from the purse as it stands after the call, while the wallet part comes
  // from the recorded result. On a replay the two can therefore carry different versions.
  net::InventorySynced inv;
  inv.inventory = records(decode(applied->purse.backpack));
  inv.version = applied->purse.version;
  inv.requestId = a.requestId;
  inv.error = out.wallet.error;
  // Heal is taken from the recorded result, since the purse doesn't hold it; a refused request
  // gives 0.
  const json r = json::parse(applied->result, nullptr, false);
  if (r.is_object()) inv.heal = r.value("heal", 0);
  out.inventory = std::move(inv);
  return out;
}

}  // namespace tw::server
