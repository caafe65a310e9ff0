// The backpack's contents and the rules that change them: stacking, the 24-slot limit, selling,
// cooking and eating. Plain state with no side effects, so the city server applies the same
// rules inside its transactions and the game shows what they give.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "game/activities/item_table.h"
#include "game/net/protocol.h"

namespace tw::activities {

struct BackpackEntry {
  std::string id;
  int quantity = 1;
  int64_t price = 0;  // of one unit: a fish keeps the price of its catch
  double weight = 1.0;
  bool operator==(const BackpackEntry&) const = default;
};

enum class BackpackRefusal { kNone, kUnknownItem, kNotHeld, kFull, kNotFish, kNotFood };

// What a sale, a cooking or a meal did.
struct BackpackChange {
  BackpackRefusal refusal = BackpackRefusal::kNone;
  int quantity = 0;    // units taken
  int64_t reward = 0;  // cash a sale earns
  int heal = 0;        // HP a meal restores
  bool ok() const { return refusal == BackpackRefusal::kNone; }
};

// A short code for a refusal ("unknown-item", "not-held", "backpack-full", ...).
std::string_view refusalCode(BackpackRefusal r);

class Backpack {
 public:
  const std::vector<BackpackEntry>& entries() const { return entries_; }
  std::vector<BackpackEntry>& entries() { return entries_; }
  int quantityOf(std::string_view id) const;

  // Stacks onto an entry of the same id (keeping the larger weight), else appends one; refused
  // when 24 entries exist, even when it could have stacked.
  BackpackRefusal add(const BackpackEntry& e);
  // Takes `quantity` from the first entry of the id (removing it when it holds no more).
  bool remove(std::string_view id, int quantity);
  // Adds each starter round that is missing in its starter amount; whether any was added.
  bool addMissingStarterAmmo();

  BackpackChange sell(std::string_view id);
  // One fish becomes one cooked fish (which stacks, keeping the price of the first).
  BackpackChange cook(std::string_view id);
  // One unit of an item that heals is eaten.
  BackpackChange eat(std::string_view id);

 private:
  BackpackEntry* find(std::string_view id);
  std::vector<BackpackEntry> entries_;
};

// An entry of a known kind with the table's price and weight.
std::optional<BackpackEntry> entryOf(std::string_view id, int quantity);

// The record of an entry as the game and the server exchange it: the entry's own figures and
// the item table's name, icon, category, rarity, healing and description. Fields of `r` the
// table has nothing for are left as they are.
void fillItemRecord(net::ItemRecord& r, const BackpackEntry& e);

}  // namespace tw::activities
