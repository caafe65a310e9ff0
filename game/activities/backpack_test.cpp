/*
 * Checks the backpack's rules on a bare Backpack, with no server or panel around it. Each test
 * builds its own backpack, so nothing is shared between them. Contents go in through add where the
 * rules should apply, and straight into entries() where add would merge them.
 */
#include "game/activities/backpack.h"

#include <gtest/gtest.h>

namespace tw::activities {
namespace {

BackpackEntry fish(std::string id, int64_t price, int quantity = 1) {
  return BackpackEntry{std::move(id), quantity, price, 1.0};
}

TEST(Backpack, SalesTakeTheTablesQuantityAndPayTheEntrysPrice) {
  struct Case {
    BackpackEntry held;
    int sold;
    int64_t reward;
    int left;
  };
  // One sale takes at most the table's amount for the kind: 12 of 40 rounds pay 12 × 15 = 180 and
  // leave 28, while a stack of 5 is sold whole for 75.
  for (const Case& c :
       {Case{{"ammo_pistol", 40, 15, 0.1}, 12, 180, 28},
        Case{{"ammo_pistol", 5, 15, 0.1}, 5, 75, 0}, Case{{"molotov", 3, 45, 0.5}, 1, 45, 2},
        Case{fish("fish_salmao", 157, 2), 1, 157, 1}}) {
    Backpack b;
    ASSERT_EQ(b.add(c.held), BackpackRefusal::kNone);
    const BackpackChange s = b.sell(c.held.id);
    EXPECT_TRUE(s.ok());
    EXPECT_EQ(s.quantity, c.sold) << c.held.id;
    EXPECT_EQ(s.reward, c.reward) << c.held.id;
    EXPECT_EQ(b.quantityOf(c.held.id), c.left) << c.held.id;
  }
}

TEST(Backpack, RefusesWhatItCannotDo) {
  Backpack b;
  ASSERT_EQ(b.add(fish("fish_carpa", 55)), BackpackRefusal::kNone);
  EXPECT_EQ(b.sell("fish_bagre").refusal, BackpackRefusal::kNotHeld);
  EXPECT_EQ(b.sell("gold_bar").refusal, BackpackRefusal::kUnknownItem);
  EXPECT_EQ(b.add(fish("gold_bar", 1)), BackpackRefusal::kUnknownItem);
  EXPECT_EQ(b.eat("fish_carpa").refusal, BackpackRefusal::kNotFood);
  EXPECT_EQ(b.cook("ammo_pistol").refusal, BackpackRefusal::kNotFish);
  EXPECT_EQ(b.quantityOf("fish_carpa"), 1);
}

TEST(Backpack, FullBackpackRefusesEvenWhatWouldStack) {
  Backpack b;
  // Pushed directly, since add would stack these equal ids into one entry and never reach 24.
  for (int i = 0; i < kBackpackSlots; ++i) b.entries().push_back(fish("fish_tilapia", 35));
  EXPECT_EQ(b.add(fish("fish_tilapia", 35)), BackpackRefusal::kFull);
  EXPECT_EQ(b.entries().size(), 24u);
}

TEST(Backpack, CookedFishStacksAtTheFirstPriceAndEatingTakesOne) {
  Backpack b;
  ASSERT_EQ(b.add(fish("fish_robalo", 41, 2)), BackpackRefusal::kNone);
  ASSERT_EQ(b.add(fish("fish_salmao", 200)), BackpackRefusal::kNone);
  EXPECT_TRUE(b.cook("fish_robalo").ok());
  EXPECT_TRUE(b.cook("fish_salmao").ok());
  EXPECT_EQ(b.quantityOf("cooked_fish"), 2);
  EXPECT_EQ(b.quantityOf("fish_salmao"), 0);
  // The first cooking appended this entry, so it is last. Its price of 61 comes from the robalo of
  // 41; the salmon of 200 adds a unit and leaves the price alone.
  const auto& cooked = b.entries().back();
  EXPECT_EQ(cooked.id, "cooked_fish");
  EXPECT_EQ(cooked.price, 61);
  const BackpackChange meal = b.eat("cooked_fish");
  EXPECT_EQ(meal.heal, 45);
  EXPECT_EQ(b.quantityOf("cooked_fish"), 1);
}

TEST(Backpack, StarterAmmunitionFillsOnlyWhatIsMissing) {
  Backpack b;
  ASSERT_EQ(b.add({"ammo_pistol", 2, 15, 0.1}), BackpackRefusal::kNone);
  EXPECT_TRUE(b.addMissingStarterAmmo());
  // Two rounds count as present and are not topped up to the starter amount.
  EXPECT_EQ(b.quantityOf("ammo_pistol"), 2);
  EXPECT_EQ(b.quantityOf("ammo_rifle"), 120);
  EXPECT_EQ(b.quantityOf("molotov"), 3);
  EXPECT_FALSE(b.addMissingStarterAmmo());
}

}  // namespace
}  // namespace tw::activities
