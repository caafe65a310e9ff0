/*
 * Keeps the game's copy of the backpack and turns clicks into server requests. A local change or a
 * request first runs on a temporary Backpack; a local change is then copied back and sent, while a
 * request leaves the mirror alone and waits in pending_ under its request id. The server's answer
 * replaces the mirror whole, frees the button and picks the toast. version_ keeps an older answer
 * from overwriting a newer backpack, and a new session or leaving the city sets it back to 0.
 */
#include "game/activities/inventory_system.h"

#include <algorithm>
#include <array>
#include <nlohmann/json.hpp>

#include "common/clock.h"
#include "game/activities/item_table.h"
#include "game/activities/wallet.h"

namespace tw::activities {

namespace {

constexpr uint32_t kGreen = 0x4ade80, kAmber = 0xf59e0b, kSky = 0x38bdf8, kRed = 0xef4444;
constexpr std::string_view kFullText = "⚠️ Mochila cheia! Venda ou descarte itens.";
constexpr std::string_view kFullAmmoText =
    "⚠️ Mochila cheia! Não foi possível guardar a munição.";

// The category strings are compared with those of the item records in visibleItems, so they must
// match the item table's spelling; the labels are display text.
constexpr std::array kTabs{
    BackpackTabInfo{BackpackTab::All, "", "TUDO"},
    BackpackTabInfo{BackpackTab::Ammo, "ammo", "MUNIÇÃO"},
    BackpackTabInfo{BackpackTab::Fish, "fish", "PEIXES"},
    BackpackTabInfo{BackpackTab::Valuable, "valuable", "VALIOSOS"},
    BackpackTabInfo{BackpackTab::Consumable, "consumable", "COMIDAS"},
};

// A record without a category counts as valuable, so it still shows up under a tab other than All.
std::string_view categoryOf(const net::ItemRecord& r) {
  return r.category.empty() ? std::string_view("valuable") : std::string_view(r.category);
}

// The request id's key of a button: one request per action and item at a time.
bool samePending(BackpackAction a, std::string_view id, BackpackAction pa, std::string_view pid) {
  return a == pa && id == pid;
}

// Starts from the record shown before, so that fields the item table cannot fill, such as the name
// of an unknown kind, survive a trip through Backpack.
net::ItemRecord recordOf(const BackpackEntry& e, const net::ItemRecord* before) {
  net::ItemRecord r = before ? *before : net::ItemRecord{};
  fillItemRecord(r, e);
  return r;
}

}  // namespace

std::span<const BackpackTabInfo> backpackTabs() {
  return kTabs;
}

uint32_t rarityColor(std::string_view rarity) {
  if (rarity == "rare") return 0x38bdf8;
  if (rarity == "epic") return 0xc084fc;
  if (rarity == "legendary") return 0xfacc15;
  return 0x94a3b8;
}

std::string_view actionName(BackpackAction a) {
  switch (a) {
    case BackpackAction::Sell:
      return "sell";
    case BackpackAction::Cook:
      return "cook";
    case BackpackAction::Use:
      return "use";
  }
  return "";
}

// ---- the mirror ----

const net::ItemRecord* InventorySystem::find(std::string_view id) const {
  // The first match wins: when unique items share an id, the later entries are not seen here. The
  // pointer is good until items_ next changes.
  const auto it = std::find_if(items_.begin(), items_.end(),
                               [&](const net::ItemRecord& r) { return r.id == id; });
  return it == items_.end() ? nullptr : &*it;
}

// Entries are pushed directly rather than through add, which would merge unique items of one id
// and refuse kinds the table does not know.
Backpack InventorySystem::asBackpack() const {
  Backpack b;
  for (const net::ItemRecord& r : items_) {
    b.entries().push_back(BackpackEntry{r.id, r.quantity, r.price, r.weight});
  }
  return b;
}

// The new list is built aside because find still reads the old items_ for each entry; clearing
// items_ first would lose the fields recordOf carries over.
void InventorySystem::adopt(const Backpack& b) {
  std::vector<net::ItemRecord> next;
  for (const BackpackEntry& e : b.entries()) next.push_back(recordOf(e, find(e.id)));
  items_ = std::move(next);
}

void InventorySystem::changedLocally() {
  syncWithServer();
  if (hooks.onAmmoChanged) hooks.onAmmoChanged();
}

// The slot check comes first, so a full backpack refuses even an item that could stack. A quantity
// below 1 is stored as 1.
bool InventorySystem::addItem(const net::ItemRecord& item, bool unique) {
  if (static_cast<int>(items_.size()) >= kBackpackSlots) {
    showToast(std::string(kFullText), kRed);
    return false;
  }
  Backpack b = asBackpack();
  const BackpackEntry e{item.id, std::max(1, item.quantity), item.price, item.weight};
  if (unique || !findItem(item.id)) {
    // Kinds the table does not know, and unique items, take a slot of their own.
    items_.push_back(item);
    items_.back().quantity = e.quantity;
  } else {
    // The rules worked on a copy, so a refusal here leaves the mirror untouched and sends nothing.
    if (b.add(e) != BackpackRefusal::kNone) return false;
    adopt(b);
  }
  changedLocally();
  return true;
}

bool InventorySystem::removeItem(std::string_view id, int quantity) {
  Backpack b = asBackpack();
  if (!b.remove(id, quantity)) return false;
  adopt(b);
  changedLocally();
  return true;
}

int InventorySystem::getAmmo(std::string_view type) const {
  const net::ItemRecord* r = find(ammoItemId(type));
  return r ? r->quantity : 0;
}

// getAmmo and the check look at the first entry of the id, the same one remove takes from. Asking
// for more than it holds takes nothing: 49 of 48 rounds returns false.
bool InventorySystem::consumeAmmo(std::string_view type, int count) {
  if (count < 1 || getAmmo(type) < count) return false;
  return removeItem(ammoItemId(type), count);
}

// Unlike addItem, this lets a kind already held grow when all 24 slots are taken, since it needs
// no new slot. Only a new entry can be refused, with the ammunition toast.
void InventorySystem::addAmmo(std::string_view type, int count) {
  if (count <= 0) return;
  const std::string id(ammoItemId(type));
  Backpack b = asBackpack();
  if (b.quantityOf(id) > 0) {
    for (BackpackEntry& e : b.entries()) {
      if (e.id == id) {
        e.quantity += count;
        break;
      }
    }
  } else if (static_cast<int>(b.entries().size()) >= kBackpackSlots) {
    showToast(std::string(kFullAmmoText), kRed);
    return;
  } else {
    const ItemKind* k = findItem(id);
    b.entries().push_back(BackpackEntry{id, count, k ? k->price : 50, 0.2});
  }
  adopt(b);
  changedLocally();
}

// ---- requests ----

bool InventorySystem::canSend() const {
  // An unset isJoined hook counts as joined; an unset send hook means nothing can be sent.
  return hooks.send && (!hooks.isJoined || hooks.isJoined());
}

bool InventorySystem::isBusy(BackpackAction a, std::string_view id) const {
  return std::any_of(pending_.begin(), pending_.end(), [&](const auto& p) {
    return samePending(a, id, p.second.action, p.second.itemId);
  });
}

// Runs the action on a copy of the mirror first. A click the rules refuse is never sent, and the
// result is kept as `expected` for the toast of the answer.
bool InventorySystem::request(BackpackAction action, std::string_view id) {
  if (isBusy(action, id) || !canSend()) return false;
  const net::ItemRecord* item = find(id);
  if (!item) return false;
  Backpack b = asBackpack();
  BackpackChange expected;
  switch (action) {
    case BackpackAction::Sell:
      expected = b.sell(id);
      break;
    case BackpackAction::Cook:
      expected = b.cook(id);
      break;
    case BackpackAction::Use:
      expected = b.eat(id);
      break;
  }
  if (!expected.ok()) {
    if (expected.refusal == BackpackRefusal::kFull) showToast(std::string(kFullText), kRed);
    return false;
  }
  net::InventoryAction a{std::string(actionName(action)), std::string(id), ids_.next()};
  // The request is recorded only once it went out; otherwise a failed send would leave the button
  // busy until the timeout.
  if (!hooks.send(net::buildInventoryAction(a))) return false;
  pending_[a.requestId] = Pending{action, a.itemId, clock_.nowMs(), expected, item->name};
  return true;
}

void InventorySystem::syncWithServer() {
  if (!canSend()) return;
  // This id is not put in pending_, so the answer updates the mirror without a toast.
  hooks.send(net::buildInventorySync(items_, ids_.next()));
}

// ---- the server's answers ----

std::vector<std::string> InventorySystem::messageTypes() const {
  return {std::string(net::type::kWalletSynced), std::string(net::type::kInventorySynced)};
}

void InventorySystem::onMessage(const nlohmann::json& message) {
  const std::string_view type = net::messageType(message);
  if (type == net::type::kWalletSynced) {
    const std::optional<net::WalletSynced> w = net::parseWalletSynced(message);
    if (!w) return;
    // A sale's payment is told by the sale's own toast.
    const bool ours = w->requestId && pending_.contains(*w->requestId);
    wallet_.onSynced(*w, ours);
  } else if (type == net::type::kInventorySynced) {
    if (const std::optional<net::InventorySynced> s = net::parseInventorySynced(message)) {
      onInventorySynced(*s);
    }
  }
}

// The pending entry is taken out before the version check, so even an answer too old to show frees
// its button. An equal version is accepted, which lets a refusal that changed nothing through.
void InventorySystem::onInventorySynced(const net::InventorySynced& s) {
  std::optional<Pending> answered;
  if (s.requestId) {
    if (auto it = pending_.find(*s.requestId); it != pending_.end()) {
      answered = std::move(it->second);
      pending_.erase(it);
    }
  }
  if (s.version < version_) return;  // an answer older than the backpack shown
  // Must be read before items_ is replaced below, as the units sold are the difference between the
  // two.
  const int heldBefore = answered ? [&] {
    const net::ItemRecord* r = find(answered->itemId);
    return r ? r->quantity : 0;
  }()
                                  : 0;
  items_ = s.inventory;
  version_ = s.version;
  if (hooks.onAmmoChanged) hooks.onAmmoChanged();
  if (!answered) return;
  if (s.error) {
    if (*s.error == refusalCode(BackpackRefusal::kFull)) showToast(std::string(kFullText), kRed);
    return;
  }
  const net::ItemRecord* after = find(answered->itemId);
  const int taken = heldBefore - (after ? after->quantity : 0);
  switch (answered->action) {
    case BackpackAction::Sell: {
      // With 48 rounds before and 36 after, 12 were sold. If an earlier message already brought
      // the lower count, the difference is 0 and the expected quantity is told instead.
      const int sold = taken > 0 ? taken : answered->expected.quantity;
      showToast("💰 Vendido: " + answered->name + " (" + std::to_string(sold) + "x) por +$" +
                    std::to_string(answered->expected.reward) + "!",
                kGreen);
      break;
    }
    case BackpackAction::Cook:
      showToast("🔥 Peixe frito na brasa! Restaura 45 HP ao comer.", kAmber);
      break;
    case BackpackAction::Use: {
      const int hp = s.heal > 0 ? s.heal : answered->expected.heal;
      if (hooks.heal) hooks.heal(hp);
      showToast("❤️ " + answered->name + " consumido: +" + std::to_string(hp) + " HP!", kSky);
      break;
    }
  }
}

void InventorySystem::onAccountData(const nlohmann::json& message) {
  const std::optional<net::AccountData> a = net::parseAccountData(message);
  if (!a) return;
  // A new session: what waited on the last one has its answer in this account data.
  pending_.clear();
  // Back to 0 so that the new session's first answer is not dropped for having a lower version
  // than the last one's.
  version_ = 0;
  if (a->cash) wallet_.setFromAccount(*a->cash);
  if (a->inventory) {
    items_ = *a->inventory;
    if (hooks.onAmmoChanged) hooks.onAmmoChanged();
  }
}

void InventorySystem::loadFromAccount(const nlohmann::json& data) {
  nlohmann::json m{{"type", net::type::kInventorySynced}};
  // Wraps either form as an `inventory_synced` message so the same parser reads both. Data it
  // rejects leaves the mirror as it was; version_ and pending_ are not touched.
  m["inventory"] = data.is_object() && data.contains("inventory") ? data["inventory"] : data;
  if (const std::optional<net::InventorySynced> s = net::parseInventorySynced(m)) {
    items_ = s->inventory;
    if (hooks.onAmmoChanged) hooks.onAmmoChanged();
  }
}

void InventorySystem::update(const FrameStep& step) {
  (void)step;
  const double now = clock_.nowMs();
  // A request sent at 1000 ms still waits at 10999 and is dropped at 11000. An answer after that
  // still updates the backpack, but shows no toast and heals nothing.
  std::erase_if(pending_,
                [&](const auto& p) { return now - p.second.sentAtMs >= kRequestTimeoutMs; });
  wallet_.expire(now);
}

// ---- the panel ----

void InventorySystem::open() {
  if (hooks.isJoined && !hooks.isJoined()) return;
  isOpen_ = true;
}

bool InventorySystem::onInput(const InputEvent& event) {
  // Key repeats are ignored, or holding the key would flip the panel open and shut.
  if (event.kind != InputEvent::Kind::KeyDown || event.repeat) return false;
  if (event.keycode != kKeyI && event.keycode != 'I') return false;
  if (hooks.isJoined && !hooks.isJoined()) return false;
  toggle();
  return true;
}

// The chosen tab is the one piece of panel state that stays for the next visit.
void InventorySystem::onLeaveCity() {
  isOpen_ = false;
  items_.clear();
  pending_.clear();
  version_ = 0;
  toast_.reset();
  wallet_.reset();
}

// The pointers lead into items_, so they must not be kept past the next change of the backpack.
std::vector<const net::ItemRecord*> InventorySystem::visibleItems() const {
  std::string_view category;
  for (const BackpackTabInfo& t : kTabs) {
    if (t.tab == activeTab_) category = t.category;
  }
  std::vector<const net::ItemRecord*> out;
  for (const net::ItemRecord& r : items_) {
    if (category.empty() || categoryOf(r) == category) out.push_back(&r);
  }
  return out;
}

int InventorySystem::badgeCount() const {
  int n = 0;
  for (const net::ItemRecord& r : items_) n += r.quantity;
  return n;
}

int64_t InventorySystem::totalValue() const {
  int64_t sum = 0;
  for (const net::ItemRecord& r : items_) sum += r.price * r.quantity;
  return sum;
}

std::string InventorySystem::subtitle() const {
  return "TIDEWELL STORAGE • " + std::to_string(items_.size()) + " / " +
         std::to_string(kBackpackSlots) + " SLOTS";
}

// Replaces the toast on show and starts its time again.
void InventorySystem::showToast(std::string text, uint32_t rgb) {
  toast_ = BackpackToast{std::move(text), rgb, clock_.nowMs()};
}

double InventorySystem::toastOpacity(double nowMs) const {
  if (!toast_) return 0;
  const double age = nowMs - toast_->shownAtMs;
  if (age >= kToastFadeMs) return 0;
  // Full strength up to 2800 - 400 = 2400 ms, then a straight fall: at 2600 ms it is 200 / 400 =
  // 0.5.
  if (age <= kToastFadeMs - kToastFadeOutMs) return 1;
  return (kToastFadeMs - age) / kToastFadeOutMs;
}

}  // namespace tw::activities
