/*
 * Checks the sale rules, the ammunition aliases and selected table values against literal numbers,
 * so a change to the table or to a limit has to be repeated here.
 */
#include "game/activities/item_table.h"

#include <gtest/gtest.h>

namespace tw::activities {
namespace {

TEST(ItemTable, SaleQuantityPerKind) {
  struct Case {
    std::string_view id;
    int held, sold;
  };
  // Covers a stack above the limit of 12, one below it, an empty one, and the kinds that sell
  // singly.
  for (const Case& c :
       {Case{"ammo_pistol", 40, 12}, Case{"ammo_pistol", 5, 5}, Case{"ammo_rifle", 120, 12},
        Case{"molotov", 3, 1}, Case{"fish_carpa", 4, 1}, Case{"cooked_fish", 2, 1},
        Case{"ammo_pistol", 0, 0}}) {
    const ItemKind* k = findItem(c.id);
    // ASSERT rather than EXPECT, because the next line dereferences the pointer.
    ASSERT_NE(k, nullptr) << c.id;
    EXPECT_EQ(saleQuantity(*k, c.held), c.sold) << c.id << " x" << c.held;
  }
}

TEST(ItemTable, CookedFishPriceIsTheFloorOfOneAndAHalf) {
  // An odd price shows the rounding: 41 * 3 is 123, halved to 61.
  EXPECT_EQ(cookedFishPrice(41), 61);
  EXPECT_EQ(cookedFishPrice(40), 60);
  EXPECT_EQ(cookedFishPrice(0), 0);
}

TEST(ItemTable, AmmunitionTypesMapToTheirItems) {
  EXPECT_EQ(ammoItemId("rifle"), "ammo_rifle");
  EXPECT_EQ(ammoItemId("ammo_rifle"), "ammo_rifle");
  EXPECT_EQ(ammoItemId("pistol"), "ammo_pistol");
  EXPECT_EQ(ammoItemId("molotov"), "molotov");
  EXPECT_EQ(ammoItemId("fish_bagre"), "fish_bagre");
}

TEST(ItemTable, StarterAmmunitionAsTheWalletStartsIt) {
  int starters = 0;
  for (const ItemKind& k : itemTable()) {
    if (k.starterQuantity > 0) {
      // Counted from the table itself, so a fourth starter row fails the total below even if its
      // category is right.
      ++starters;
      EXPECT_EQ(k.category, "ammo") << k.id;
    }
  }
  EXPECT_EQ(starters, 3);
  EXPECT_EQ(findItem("ammo_pistol")->starterQuantity, 48);
  EXPECT_EQ(findItem("ammo_rifle")->price, 30);
  EXPECT_EQ(findItem("nothing"), nullptr);
}

}  // namespace
}  // namespace tw::activities
