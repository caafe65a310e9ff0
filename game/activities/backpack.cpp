/*
 * Applies the backpack's rules: adding, removing, selling, cooking and eating stacks of items, one
 * stack per id. Each action checks everything first and returns a refusal before touching the
 * entries, so a refused action changes nothing. Item facts come from the item table, while price
 * and weight are also kept on each stack.
 */
#include "game/activities/backpack.h"

#include <algorithm>

namespace tw::activities {

namespace {

BackpackChange refused(BackpackRefusal r) {
  BackpackChange c;
  c.refusal = r;
  return c;
}

BackpackChange took(int quantity, int heal = 0) {
  BackpackChange c;
  c.quantity = quantity;
  c.heal = heal;
  return c;
}

}  // namespace

std::string_view refusalCode(BackpackRefusal r) {
  switch (r) {
    case BackpackRefusal::kNone:
      return "ok";
    case BackpackRefusal::kUnknownItem:
      return "unknown-item";
    case BackpackRefusal::kNotHeld:
      return "not-held";
    case BackpackRefusal::kFull:
      return "backpack-full";
    case BackpackRefusal::kNotFish:
      return "not-fish";
    case BackpackRefusal::kNotFood:
      return "not-food";
  }
  // Reached only by a value outside the enumerators.
  return "?";
}

std::optional<BackpackEntry> entryOf(std::string_view id, int quantity) {
  const ItemKind* k = findItem(id);
  if (!k || quantity < 1) return std::nullopt;
  return BackpackEntry{std::string(id), quantity, k->price, k->weight};
}

// The pointer must not be used after entries_ gains or loses an element; callers read what they
// need before calling remove.
BackpackEntry* Backpack::find(std::string_view id) {
  auto it = std::find_if(entries_.begin(), entries_.end(),
                         [&](const BackpackEntry& e) { return e.id == id; });
  return it == entries_.end() ? nullptr : &*it;
}

int Backpack::quantityOf(std::string_view id) const {
  for (const BackpackEntry& e : entries_) {
    if (e.id == id) return e.quantity;
  }
  return 0;
}

BackpackRefusal Backpack::add(const BackpackEntry& e) {
  if (!findItem(e.id) || e.quantity < 1) return BackpackRefusal::kUnknownItem;
  if (static_cast<int>(entries_.size()) >= kBackpackSlots) return BackpackRefusal::kFull;
  if (BackpackEntry* held = find(e.id)) {
    held->quantity += e.quantity;
    // A merged stack keeps the greater weight and the price it already had; the incoming price is
    // dropped.
    held->weight = std::max(held->weight, e.weight);
  } else {
    entries_.push_back(e);
  }
  return BackpackRefusal::kNone;
}

// Asking for more than is held takes the whole stack and still returns true: removing 5 from a
// stack of 3 erases it. Callers that need an exact count must check first.
bool Backpack::remove(std::string_view id, int quantity) {
  auto it = std::find_if(entries_.begin(), entries_.end(),
                         [&](const BackpackEntry& e) { return e.id == id; });
  if (it == entries_.end() || quantity < 1) return false;
  if (it->quantity <= quantity) {
    entries_.erase(it);
  } else {
    it->quantity -= quantity;
  }
  return true;
}

bool Backpack::addMissingStarterAmmo() {
  bool added = false;
  for (const ItemKind& k : itemTable()) {
    // Any remaining amount counts as held, so a partly used stack is not topped up.
    if (k.starterQuantity <= 0 || find(k.id)) continue;
    if (add(BackpackEntry{std::string(k.id), k.starterQuantity, k.price, k.weight}) ==
        BackpackRefusal::kNone) {
      added = true;
    }
  }
  return added;
}

BackpackChange Backpack::sell(std::string_view id) {
  const ItemKind* kind = findItem(id);
  if (!kind) return refused(BackpackRefusal::kUnknownItem);
  BackpackEntry* held = find(id);
  if (!held) return refused(BackpackRefusal::kNotHeld);
  BackpackChange c;
  c.quantity = saleQuantity(*kind, held->quantity);
  // Paid at the price stored on the stack, not the table's, and worked out before remove can erase
  // the entry.
  c.reward = held->price * c.quantity;
  remove(id, c.quantity);
  return c;
}

BackpackChange Backpack::cook(std::string_view id) {
  const ItemKind* kind = findItem(id);
  if (!kind) return refused(BackpackRefusal::kUnknownItem);
  if (kind->category != "fish") return refused(BackpackRefusal::kNotFish);
  BackpackEntry* held = find(id);
  if (!held) return refused(BackpackRefusal::kNotHeld);
  const ItemKind& cooked = *findItem(kCookedFishId);
  // Built while held is still valid, since the meal's price derives from the fish's own price.
  BackpackEntry meal{std::string(kCookedFishId), 1, cookedFishPrice(held->price), cooked.weight};
  // The fish's slot frees up when it was the last one, so a full backpack can still cook it.
  const int slotsAfter = static_cast<int>(entries_.size()) - (held->quantity == 1 ? 1 : 0);
  // A new slot is needed only when no cooked stack exists. In a full backpack, a stack of two fish
  // keeps its slot after cooking one, so the meal is refused; a single fish makes room.
  if (!find(kCookedFishId) && slotsAfter >= kBackpackSlots) return refused(BackpackRefusal::kFull);
  remove(id, 1);
  // Looked up again after remove, which may have erased an entry and shifted the others.
  if (BackpackEntry* stack = find(kCookedFishId)) {
    stack->quantity += 1;  // keeps the price of the first
  } else {
    entries_.push_back(meal);
  }
  return took(1);
}

BackpackChange Backpack::eat(std::string_view id) {
  const ItemKind* kind = findItem(id);
  if (!kind) return refused(BackpackRefusal::kUnknownItem);
  // Food is whatever has a positive heal value, whatever its category.
  if (kind->heal <= 0) return refused(BackpackRefusal::kNotFood);
  if (!find(id)) return refused(BackpackRefusal::kNotHeld);
  remove(id, 1);
  return took(1, kind->heal);
}

void fillItemRecord(net::ItemRecord& r, const BackpackEntry& e) {
  r.id = e.id;
  r.quantity = e.quantity;
  r.price = e.price;
  r.weight = e.weight;
  // For an id the table lacks, the descriptive fields of r keep their earlier contents; only the
  // four fields above are set.
  if (const ItemKind* k = findItem(e.id)) {
    r.name = k->name;
    r.icon = k->icon;
    r.category = k->category;
    r.rarity = k->rarity;
    r.heal = k->heal;
    r.desc = k->desc;
  }
}

}  // namespace tw::activities
