/*
 * Plays both sides of the backpack's conversation with the server. The fixture catches what the
 * system sends in `sent`, keeps a second Backpack as the server's store, and answerLast runs the
 * last request on it with the shared rules and feeds both replies back. A test therefore loads a
 * backpack, clicks, checks that nothing moved, answers, and then looks at contents, cash and
 * toast. `joined`, `connected` and the fake clock stand for the outside conditions, and a test
 * that changes them midway has to put them back if later steps depend on them.
 */
#include "game/activities/inventory_system.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "common/clock.h"
#include "game/activities/item_table.h"
#include "game/activities/wallet.h"

namespace tw::activities {
namespace {

using nlohmann::json;

// A negative weight means the table's own. An id the table does not know gets just its id and
// quantity, with the record's defaults for the rest.
net::ItemRecord rec(std::string_view id, int quantity, double weight = -1) {
  const ItemKind* k = findItem(id);
  net::ItemRecord r;
  r.id = std::string(id);
  r.quantity = quantity;
  if (k) {
    r.name = k->name;
    r.icon = k->icon;
    r.category = k->category;
    r.rarity = k->rarity;
    r.price = k->price;
    r.weight = k->weight;
    r.heal = k->heal;
    r.desc = k->desc;
  }
  if (weight >= 0) r.weight = weight;
  return r;
}

// The backpack as the server would store it after the shared rules ran.
std::vector<net::ItemRecord> records(const Backpack& b) {
  std::vector<net::ItemRecord> out;
  for (const BackpackEntry& e : b.entries()) {
    net::ItemRecord r = rec(e.id, e.quantity, e.weight);
    // rec filled in the table's price, but an entry keeps its own: a cooked fish made from a catch
    // of 41 is worth 61, not the table's 60.
    r.price = e.price;
    out.push_back(r);
  }
  return out;
}

// Reduces records to id and quantity in slot order, so a failed comparison shows what moved and
// duplicates stay visible.
std::vector<std::pair<std::string, int>> contents(const std::vector<net::ItemRecord>& items) {
  std::vector<std::pair<std::string, int>> out;
  for (const net::ItemRecord& r : items) out.emplace_back(r.id, r.quantity);
  return out;
}

// The mirror under test and the server's backpack start equal through load and may then drift
// apart: a test can edit `server` alone to act as another window. Cash and version follow the same
// split.
class InventoryTest : public ::testing::Test {
 protected:
  void SetUp() override {
    wallet.hooks.toast = [this](const std::string& t) { hudToasts.push_back(t); };
    inv.hooks.send = [this](const std::string& text) {
      // Nothing is recorded without a connection, so `sent` holds just what really went out.
      if (!connected) return false;
      sent.push_back(json::parse(text));
      return true;
    };
    inv.hooks.isJoined = [this] { return joined; };
    inv.hooks.heal = [this](int hp) { healed += hp; };
    load({rec("ammo_pistol", 48), rec("ammo_rifle", 120), rec("molotov", 3)}, 50000);
  }

  // Goes through the account data, as a new session does, which also clears waiting requests and
  // sets the mirror's version to 0. The toast is not cleared by it.
  void load(const std::vector<net::ItemRecord>& items, int64_t cash) {
    net::AccountData a;
    a.name = "Ana";
    a.cash = cash;
    a.inventory = items;
    inv.onAccountData(json::parse(net::buildAccountData(a)));
    server = Backpack();
    for (const net::ItemRecord& r : items) {
      // Pushed directly, so that full backpacks made of one repeated id keep their 24 entries
      // instead of stacking.
      server.entries().push_back(BackpackEntry{r.id, r.quantity, r.price, r.weight});
    }
    serverCash = cash;
  }

  // The server's answer to the last request sent: the shared rules on its own backpack.
  void answerLast(std::optional<std::string> error = std::nullopt) {
    // Answers whatever is at the back of `sent`. To answer an earlier request, a test first erases
    // the later ones.
    const json& m = sent.back();
    const std::string id = m["itemId"], action = m["action"];
    BackpackChange c;
    // A forced error skips the rules, so the server's backpack stays as it was; without one, a
    // refusal by the rules becomes the error sent.
    if (!error) {
      c = action == "sell" ? server.sell(id) : action == "cook" ? server.cook(id) : server.eat(id);
      if (!c.ok()) error = std::string(refusalCode(c.refusal));
    }
    if (!error) {
      serverCash += c.reward;
      // The version grows with a granted change only. A refusal repeats the current one, which the
      // mirror accepts because it is not lower.
      ++version;
    }
    const std::string requestId = m["requestId"];
    // The wallet's message goes first, while the request is still pending. After
    // `inventory_synced` the id would be forgotten and the payment would no longer be recognised
    // as the sale's.
    inv.onMessage(json::parse(net::buildWalletSynced({serverCash, version, requestId, error})));
    net::InventorySynced s;
    s.inventory = records(server);
    s.version = version;
    s.requestId = requestId;
    s.error = error;
    s.heal = c.heal;
    inv.onMessage(json::parse(net::buildInventorySynced(s)));
  }

  // The order of these members matters: clock, ids and wallet are handed by reference to those
  // below them and must be built first.
  FakeClock clock{1000};
  RequestIds ids{7};
  Wallet wallet{ids};
  InventorySystem inv{wallet, clock, ids};
  Backpack server;
  int64_t serverCash = 0, version = 0;
  bool connected = true, joined = true;
  int healed = 0;
  std::vector<json> sent;
  std::vector<std::string> hudToasts;
};

// ---- the mirror's own changes ----

TEST_F(InventoryTest, LocalChangesFollowTheBackpackRules) {
  std::vector<net::ItemRecord> full;
  // 24 entries, 23 of them tilapia and one ammo_pistol. Tilapia could stack if the slot limit did
  // not come first, and molotov would need a slot of its own.
  for (int i = 0; i < kBackpackSlots; ++i) full.push_back(rec("fish_tilapia", 1));
  full[0].id = "ammo_pistol";
  const struct Case {
    const char* what;
    std::vector<net::ItemRecord> start;
    std::function<bool(InventorySystem&)> change;
    bool result;
    std::vector<std::pair<std::string, int>> after;  // empty: unchanged
    const char* toast;
  } cases[] = {
      {"a fish of a kind held stacks",
       {rec("fish_tilapia", 1, 0.5)},
       [](InventorySystem& i) { return i.addItem(rec("fish_tilapia", 2, 0.8)); },
       true,
       {{"fish_tilapia", 3}},
       ""},
      {"a unique item takes its own slot",
       {rec("fish_tilapia", 1)},
       [](InventorySystem& i) { return i.addItem(rec("fish_tilapia", 1), true); },
       true,
       {{"fish_tilapia", 1}, {"fish_tilapia", 1}},
       ""},
      {"24 entries refuse even an item that could stack",
       full,
       [](InventorySystem& i) { return i.addItem(rec("fish_tilapia", 1)); },
       false,
       {},
       "⚠️ Mochila cheia! Venda ou descarte itens."},
      {"rifle rounds join ammo_rifle",
       {rec("ammo_rifle", 120)},
       [](InventorySystem& i) {
         i.addAmmo("rifle", 30);
         return true;
       },
       true,
       {{"ammo_rifle", 150}},
       ""},
      {"pistol rounds start a new entry",
       {},
       [](InventorySystem& i) {
         i.addAmmo("pistol", 10);
         // An item id works as a weapon type too, so this finds what "pistol" stored.
         return i.getAmmo("ammo_pistol") == 10;
       },
       true,
       {{"ammo_pistol", 10}},
       ""},
      {"a new kind of ammunition does not fit in 24 entries",
       full,
       [](InventorySystem& i) {
         i.addAmmo("molotov", 1);
         // addAmmo returns nothing, so the case reads the count back: true here means the rounds
         // were refused.
         return i.getAmmo("molotov") == 0;
       },
       true,
       {},
       "⚠️ Mochila cheia! Não foi possível guardar a munição."},
      {"the last molotovs used remove the entry",
       {rec("molotov", 3), rec("ammo_pistol", 48)},
       [](InventorySystem& i) { return i.consumeAmmo("molotov", 3); },
       true,
       {{"ammo_pistol", 48}},
       ""},
      {"more rounds than held are refused",
       {rec("ammo_pistol", 48)},
       [](InventorySystem& i) { return i.consumeAmmo("pistol", 49); },
       false,
       {},
       ""},
      {"removing a kind not held is refused",
       {rec("ammo_pistol", 48)},
       [](InventorySystem& i) { return i.removeItem("fish_carpa"); },
       false,
       {},
       ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    load(c.start, 50000);
    // Drops the message of the case before, so the count below belongs to this change alone.
    sent.clear();
    const auto before = contents(inv.getItems());
    EXPECT_EQ(c.change(inv), c.result);
    // An empty `after` stands for no change, and also for no message sent, so a case that ends
    // with an empty backpack cannot be written in this table.
    EXPECT_EQ(contents(inv.getItems()), c.after.empty() ? before : c.after);
    const bool changed = !c.after.empty();
    // Every change is told to the server, which answers with what it stores.
    ASSERT_EQ(sent.size(), changed ? 1u : 0u);
    if (changed) {
      EXPECT_EQ(sent[0]["type"], "inventory_sync");
    }
    EXPECT_EQ(inv.toast() ? inv.toast()->text : "", c.toast);
    // Loading does not clear the toast, so leaving the city does it; otherwise a refusal's text
    // would carry over into the next case.
    inv.onLeaveCity();
  }
}

// ---- requests and the server's answers ----

TEST_F(InventoryTest, ASaleShowsTheServersBackpackAndCashWithItsToast) {
  ASSERT_TRUE(inv.sellItem("ammo_pistol"));
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(sent[0]["type"], "inventory_action");
  EXPECT_EQ(sent[0]["action"], "sell");
  EXPECT_EQ(sent[0]["itemId"], "ammo_pistol");
  // Nothing moves before the answer.
  EXPECT_EQ(inv.getAmmo("pistol"), 48);
  EXPECT_EQ(wallet.getCash(), 50000);
  answerLast();
  // One sale of pistol rounds takes 12: 48 - 12 = 36, paid at 15 each, so 180.
  EXPECT_EQ(inv.getAmmo("pistol"), 36);
  EXPECT_EQ(wallet.getCash(), 50000 + 12 * 15);
  ASSERT_TRUE(inv.toast());
  EXPECT_EQ(inv.toast()->text, "💰 Vendido: Munição 9mm (12x) por +$180!");
  EXPECT_EQ(inv.toast()->rgb, 0x4ade80u);
  EXPECT_TRUE(hudToasts.empty());  // the sale's toast says it, not the credit toast
  // One molotov of three at a time.
  ASSERT_TRUE(inv.sellItem("molotov"));
  answerLast();
  EXPECT_EQ(inv.toast()->text, "💰 Vendido: Coquetel Molotov (1x) por +$45!");
  EXPECT_EQ(inv.getAmmo("molotov"), 2);
}

TEST_F(InventoryTest, ASecondClickWhileTheRequestWaitsSendsNothing) {
  ASSERT_TRUE(inv.sellItem("ammo_pistol"));
  EXPECT_TRUE(inv.isBusy(BackpackAction::Sell, "ammo_pistol"));
  EXPECT_FALSE(inv.sellItem("ammo_pistol"));
  EXPECT_FALSE(inv.sellItem("ammo_pistol"));
  EXPECT_EQ(sent.size(), 1u);
  // Another button is free.
  EXPECT_FALSE(inv.isBusy(BackpackAction::Sell, "ammo_rifle"));
  // The waiting request is keyed by action and item, so the rifle's sale goes out beside the
  // pistol's.
  EXPECT_TRUE(inv.sellItem("ammo_rifle"));
  EXPECT_EQ(sent.size(), 2u);
  answerLast();  // the rifle's answer
  EXPECT_TRUE(inv.isBusy(BackpackAction::Sell, "ammo_pistol"));
  // Removes the rifle's request so that the pistol's is last and gets answered. The answers thus
  // arrive in the reverse order of the clicks, and each must free its own button.
  sent.erase(sent.end() - 1);
  answerLast();  // the pistol's
  EXPECT_FALSE(inv.isBusy(BackpackAction::Sell, "ammo_pistol"));
  EXPECT_EQ(inv.getAmmo("pistol"), 36);
  // 180 for the pistol rounds and 12 × 30 = 360 for the rifle's make 50540.
  EXPECT_EQ(wallet.getCash(), 50000 + 12 * 15 + 12 * 30);
  EXPECT_TRUE(inv.sellItem("ammo_pistol"));
}

TEST_F(InventoryTest, AnUnansweredRequestFreesItsButtonAfterTheTimeOut) {
  ASSERT_TRUE(inv.sellItem("ammo_pistol"));
  // One millisecond short of the limit the button is still busy; the next one reaches it, as the
  // timeout counts from exactly 10000 ms.
  clock.advance(InventorySystem::kRequestTimeoutMs - 1);
  inv.update({});
  EXPECT_TRUE(inv.isBusy(BackpackAction::Sell, "ammo_pistol"));
  clock.advance(1);
  inv.update({});
  EXPECT_FALSE(inv.isBusy(BackpackAction::Sell, "ammo_pistol"));
  // No units have to be given back, since the mirror does not move while a request waits.
  EXPECT_EQ(inv.getAmmo("pistol"), 48);
}

TEST_F(InventoryTest, RequestsTheBackpackShownCannotMakeAreNotSent) {
  load({rec("ammo_pistol", 48), rec("fish_carpa", 1), rec("cooked_fish", 1)}, 50000);
  const struct {
    const char* what;
    std::function<bool()> click;
  } cases[] = {
      {"selling a kind not held", [&] { return inv.sellItem("fish_salmao"); }},
      {"cooking what is not a fish", [&] { return inv.cookFish("ammo_pistol"); }},
      {"eating what does not heal", [&] { return inv.useItem("fish_carpa"); }},
      {"while not joined",
       [&] {
         // Set back before returning, or the next case would stop at the joined check and never
         // reach the failing send.
         joined = false;
         const bool r = inv.sellItem("fish_carpa");
         joined = true;
         return r;
       }},
      {"without a connection",
       [&] {
         connected = false;
         const bool r = inv.sellItem("fish_carpa");
         connected = true;
         return r;
       }},
  };
  for (const auto& c : cases) EXPECT_FALSE(c.click()) << c.what;
  EXPECT_TRUE(sent.empty());
  // The case without a connection passed the rules and failed in send itself, so this shows that a
  // failed send leaves nothing pending.
  EXPECT_FALSE(inv.isBusy(BackpackAction::Sell, "fish_carpa"));
}

TEST_F(InventoryTest, CookingAndEatingShowTheirToastsAndTheMealHeals) {
  net::ItemRecord carpa = rec("fish_carpa", 2);
  // A price other than the table's shows that the cooked fish is priced from this catch: 41
  // becomes 61.
  carpa.price = 41;
  load({carpa}, 50000);
  ASSERT_TRUE(inv.cookFish("fish_carpa"));
  answerLast();
  EXPECT_EQ(contents(inv.getItems()),
            (std::vector<std::pair<std::string, int>>{{"fish_carpa", 1}, {"cooked_fish", 1}}));
  EXPECT_EQ(inv.getItems()[1].price, 61);
  EXPECT_EQ(inv.toast()->text, "🔥 Peixe frito na brasa! Restaura 45 HP ao comer.");
  EXPECT_EQ(inv.toast()->rgb, 0xf59e0bu);
  ASSERT_TRUE(inv.useItem("cooked_fish"));
  answerLast();
  EXPECT_EQ(healed, 45);
  EXPECT_EQ(inv.toast()->text, "❤️ Peixe Grelhado Delicioso consumido: +45 HP!");
  EXPECT_EQ(inv.toast()->rgb, 0x38bdf8u);
  // The one cooked fish was eaten, so its entry is gone rather than left at 0.
  EXPECT_EQ(contents(inv.getItems()),
            (std::vector<std::pair<std::string, int>>{{"fish_carpa", 1}}));
}

TEST_F(InventoryTest, ARefusalShowsTheServersBackpackAndOnlyAFullOneSaysSo) {
  load({rec("fish_carpa", 2)}, 50000);
  ASSERT_TRUE(inv.cookFish("fish_carpa"));
  // The mirror still shows two fish, so the click goes out and the refusal comes from the server.
  // Its empty backpack is taken over without a toast.
  server.entries().clear();  // sold from another window meanwhile
  answerLast();
  EXPECT_TRUE(inv.getItems().empty());
  EXPECT_FALSE(inv.toast());
  EXPECT_FALSE(inv.isBusy(BackpackAction::Cook, "fish_carpa"));
  load({rec("fish_carpa", 2)}, 50000);
  ASSERT_TRUE(inv.cookFish("fish_carpa"));
  // The code must equal refusalCode of kFull, the one refusal that gets a toast when the answer
  // arrives.
  answerLast("backpack-full");
  EXPECT_EQ(inv.toast()->text, "⚠️ Mochila cheia! Venda ou descarte itens.");
  EXPECT_EQ(wallet.getCash(), 50000);
}

TEST_F(InventoryTest, AnswersOlderThanTheBackpackShownAreIgnored) {
  net::InventorySynced s;
  s.inventory = {rec("fish_robalo", 1)};
  // Neither message here carries a request id: they are plain updates, judged by version alone. 4
  // is above the starting 0 and is taken, 3 is then below 4 and dropped.
  s.version = 4;
  inv.onMessage(json::parse(net::buildInventorySynced(s)));
  EXPECT_EQ(contents(inv.getItems()),
            (std::vector<std::pair<std::string, int>>{{"fish_robalo", 1}}));
  s.inventory = {rec("fish_espada", 1)};
  s.version = 3;
  inv.onMessage(json::parse(net::buildInventorySynced(s)));
  EXPECT_EQ(contents(inv.getItems()),
            (std::vector<std::pair<std::string, int>>{{"fish_robalo", 1}}));
  // The account data of a new session is taken whatever came before.
  load({rec("fish_espada", 1)}, 100);
  // Shown although version 4 came before, because account data is taken without a version check.
  EXPECT_EQ(contents(inv.getItems()),
            (std::vector<std::pair<std::string, int>>{{"fish_espada", 1}}));
  EXPECT_EQ(wallet.getCash(), 100);
}

TEST_F(InventoryTest, AccountDataWithoutAWalletLeavesTheCashUnknown) {
  // SetUp already gave the wallet 50000, and account data without cash leaves the wallet alone, so
  // it has to be reset first.
  inv.onLeaveCity();
  net::AccountData a;
  a.name = "visitante";
  inv.onAccountData(json::parse(net::buildAccountData(a)));
  EXPECT_FALSE(wallet.known());
  EXPECT_TRUE(inv.getItems().empty());
}

// ---- the panel ----

TEST_F(InventoryTest, TabsBadgeValueAndSubtitleDescribeTheBackpack) {
  load({rec("ammo_pistol", 48), rec("fish_carpa", 2), rec("cooked_fish", 1)}, 0);
  // The badge counts units, 48 + 2 + 1 = 51, while the subtitle counts the 3 entries. The value is
  // 720 + 110 + 60 = 890.
  EXPECT_EQ(inv.badgeCount(), 51);
  EXPECT_EQ(inv.totalValue(), 48 * 15 + 2 * 55 + 60);
  EXPECT_EQ(inv.subtitle(), "TIDEWELL STORAGE • 3 / 24 SLOTS");
  const struct {
    BackpackTab tab;
    std::vector<std::string> ids;
  } cases[] = {
      {BackpackTab::All, {"ammo_pistol", "fish_carpa", "cooked_fish"}},
      {BackpackTab::Ammo, {"ammo_pistol"}},
      {BackpackTab::Fish, {"fish_carpa"}},
      {BackpackTab::Valuable, {}},
      {BackpackTab::Consumable, {"cooked_fish"}},
  };
  for (const auto& c : cases) {
    inv.setTab(c.tab);
    std::vector<std::string> ids;
    for (const net::ItemRecord* r : inv.visibleItems()) ids.push_back(r->id);
    EXPECT_EQ(ids, c.ids) << static_cast<int>(c.tab);
  }
  EXPECT_EQ(rarityColor("legendary"), 0xfacc15u);
  EXPECT_EQ(rarityColor("epic"), 0xc084fcu);
  // A rarity with no colour of its own falls back to the grey of common.
  EXPECT_EQ(rarityColor("mystery"), 0x94a3b8u);
}

TEST_F(InventoryTest, TheIKeyTogglesThePanelOnceJoinedAndItHoldsTheScreen) {
  InputEvent i;
  i.keycode = InventorySystem::kKeyI;
  joined = false;
  EXPECT_FALSE(inv.onInput(i));
  EXPECT_FALSE(inv.isPanelOpen());
  joined = true;
  EXPECT_TRUE(inv.onInput(i));
  EXPECT_TRUE(inv.isPanelOpen());
  // A held key reports repeats; they are not consumed and the panel stays open. The fresh press
  // after it closes the panel.
  i.repeat = true;
  EXPECT_FALSE(inv.onInput(i));
  i.repeat = false;
  EXPECT_TRUE(inv.onInput(i));
  EXPECT_FALSE(inv.isPanelOpen());
  inv.open();
  inv.closePanel();
  EXPECT_FALSE(inv.isOpen());
}

TEST_F(InventoryTest, TheBackpackToastFadesAfterItsLastMessage) {
  load({rec("fish_carpa", 1)}, 0);
  inv.cookFish("ammo_pistol");  // nothing: not held
  // There is room, so the rounds are stored without a message. The toast must still be empty here
  // for the times below to start at the refusal.
  inv.addAmmo("molotov", 1);
  ASSERT_TRUE(inv.toast() == std::nullopt);
  std::vector<net::ItemRecord> full(kBackpackSlots, rec("fish_carpa", 1));
  load(full, 0);
  inv.addItem(rec("fish_carpa", 1));
  // The fake clock has not moved since the refusal, so this is the moment its toast appeared.
  const double shown = clock.nowMs();
  EXPECT_EQ(inv.toastOpacity(shown), 1);
  // At an age of 2600 ms, 200 of the 400 ms of fading are left: 0.5.
  EXPECT_EQ(inv.toastOpacity(shown + InventorySystem::kToastFadeMs - 200), 0.5);
  EXPECT_EQ(inv.toastOpacity(shown + InventorySystem::kToastFadeMs), 0);
  clock.advance(1000);
  inv.addItem(rec("fish_carpa", 1));  // a new message starts the time again
  // The second toast appeared 1000 ms later, so it is 1800 ms old here, below the 2400 ms at which
  // fading starts.
  EXPECT_EQ(inv.toastOpacity(shown + InventorySystem::kToastFadeMs), 1);
}

}  // namespace
}  // namespace tw::activities
