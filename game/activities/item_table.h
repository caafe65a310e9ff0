// The item table shared by the game and the city server: every kind of thing the backpack holds,
// its display fields and its sale price, the starter ammunition, and the rules that price a sale
// and a cooked fish. The server pays from this table; the client shows the same numbers.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace tw::activities {

inline constexpr int kBackpackSlots = 24;
inline constexpr int kAmmoSellLimit = 12;  // rounds sold at once
inline constexpr int kCookedFishHeal = 45;
inline constexpr std::string_view kCookedFishId = "cooked_fish";

struct ItemKind {
  std::string_view id, name, icon, category, rarity;
  double weight = 1.0;
  int64_t price = 50;  // sale price of one unit (a fish's own catch may carry a higher one)
  int heal = 0;
  std::string_view desc;
  int starterQuantity = 0;  // > 0: part of the starter ammunition, in this amount
};

std::span<const ItemKind> itemTable();
// nullptr for an id the table does not know.
const ItemKind* findItem(std::string_view id);

// "rifle" / "ammo_rifle" → ammo_rifle, "pistol" / "ammo_pistol" → ammo_pistol, "molotov" →
// molotov; any other type is taken as an item id.
std::string_view ammoItemId(std::string_view type);

// How many units one sale takes from a stack of `held`: up to 12 rounds of ammunition, one
// molotov, one of anything else.
int saleQuantity(const ItemKind& kind, int held);
// The price of a cooked fish made from a fish of `fishPrice`.
int64_t cookedFishPrice(int64_t fishPrice);

}  // namespace tw::activities
