// The backpack as the game shows it: a mirror of the 24 slots the city server keeps. Selling,
// cooking and eating are requests (`inventory_action`) with an id of their own; the backpack and
// the cash change when the server answers (`inventory_synced`, `wallet_synced`), and a second
// click on a button whose request still waits sends nothing. It also holds the state of the
// backpack panel (open, tab) and of its own toast; the panel draws itself from it.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <nlohmann/json_fwd.hpp>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "common/game_system.h"
#include "game/activities/backpack.h"
#include "game/net/protocol.h"

namespace tw {
class Clock;
}

namespace tw::activities {

class RequestIds;
class Wallet;

enum class BackpackTab { All, Ammo, Fish, Valuable, Consumable };

struct BackpackTabInfo {
  BackpackTab tab;
  std::string_view category;  // empty for All
  std::string_view label;
};
// The panel's tabs in their order.
std::span<const BackpackTabInfo> backpackTabs();
// A rarity's colour as 0xRRGGBB (common's for an unknown rarity).
uint32_t rarityColor(std::string_view rarity);

// What a button asks of the server.
enum class BackpackAction { Sell, Cook, Use };
std::string_view actionName(BackpackAction a);  // "sell", "cook", "use"

// The backpack's own toast: one message at a time, in its colour (0xRRGGBB).
struct BackpackToast {
  std::string text;
  uint32_t rgb = 0;
  double shownAtMs = 0;
};

struct InventoryHooks {
  // Sends a message to the city server; false when there is no connection (nothing went out).
  std::function<bool(const std::string& text)> send;
  std::function<bool()> isJoined;
  // A meal the server granted: the player's health gains `hp` (up to its maximum).
  std::function<void(int hp)> heal;
  // The weapon wheel's ammunition figures follow the backpack.
  std::function<void()> onAmmoChanged;
};

class InventorySystem final : public GameSystem {
 public:
  static constexpr double kRequestTimeoutMs = 10000;
  static constexpr double kToastFadeMs = 2800;
  static constexpr double kToastFadeOutMs = 400;
  static constexpr int kKeyI = 'i';

  InventorySystem(Wallet& wallet, const Clock& clock, RequestIds& ids)
      : wallet_(wallet), clock_(clock), ids_(ids) {}

  InventoryHooks hooks;

  const std::vector<net::ItemRecord>& getItems() const { return items_; }
  // Local changes of the mirror, by the backpack's rules (stacking, the 24-slot limit), told to
  // the server (`inventory_sync`), whose stored backpack comes back and is shown.
  bool addItem(const net::ItemRecord& item, bool unique = false);
  bool removeItem(std::string_view id, int quantity = 1);
  // Ammunition by weapon type ("rifle", "pistol", "molotov" or an item id).
  int getAmmo(std::string_view type) const;
  bool consumeAmmo(std::string_view type, int count = 1);
  void addAmmo(std::string_view type, int count);

  // The buttons: a request to the server. False, with nothing sent, while the same button's
  // request waits, without a connection, or when the backpack shown has nothing to do it with.
  bool sellItem(std::string_view id) { return request(BackpackAction::Sell, id); }
  bool cookFish(std::string_view id) { return request(BackpackAction::Cook, id); }
  bool useItem(std::string_view id) { return request(BackpackAction::Use, id); }
  // The button's request waits for its answer.
  bool isBusy(BackpackAction a, std::string_view id) const;
  bool canSend() const;

  // The stored backpack of `account_data` (a list, or a record with an `inventory` list).
  void loadFromAccount(const nlohmann::json& data);
  // Asks the server for the stored backpack.
  void syncWithServer();

  // The panel.
  bool isOpen() const { return isOpen_; }
  void open();
  void close() { isOpen_ = false; }
  void toggle() { isOpen_ ? close() : open(); }
  BackpackTab activeTab() const { return activeTab_; }
  void setTab(BackpackTab t) { activeTab_ = t; }
  // The entries of the active tab, in the backpack's order.
  std::vector<const net::ItemRecord*> visibleItems() const;
  // The HUD badge: all units together (hidden at 0).
  int badgeCount() const;
  // "VALOR TOTAL": the sum of price × quantity.
  int64_t totalValue() const;
  // "TIDEWELL STORAGE • 3 / 24 SLOTS"
  std::string subtitle() const;
  const std::optional<BackpackToast>& toast() const { return toast_; }
  // 1 while shown, falling to 0 over the last kToastFadeOutMs; 0 when gone.
  double toastOpacity(double nowMs) const;

  // GameSystem: the server's answers, the I key, the panel's place in the UI gate.
  std::vector<std::string> messageTypes() const override;
  void onMessage(const nlohmann::json& message) override;
  // `account_data`, which the game hands over (another system owns its type).
  void onAccountData(const nlohmann::json& message);
  void update(const FrameStep& step) override;
  bool onInput(const InputEvent& event) override;
  bool isPanelOpen() const override { return isOpen_; }
  void closePanel() override { close(); }
  void onLeaveCity() override;

 private:
  struct Pending {
    BackpackAction action;
    std::string itemId;
    double sentAtMs;
    BackpackChange expected;  // what the rules give on the backpack shown when it was sent
    std::string name;
  };
  bool request(BackpackAction action, std::string_view id);
  void onInventorySynced(const net::InventorySynced& s);
  void showToast(std::string text, uint32_t rgb);
  // The mirror through the shared rules and back.
  Backpack asBackpack() const;
  void adopt(const Backpack& b);
  void changedLocally();
  const net::ItemRecord* find(std::string_view id) const;

  Wallet& wallet_;
  const Clock& clock_;
  RequestIds& ids_;
  std::vector<net::ItemRecord> items_;
  int64_t version_ = 0;
  std::map<std::string, Pending, std::less<>> pending_;  // by request id
  bool isOpen_ = false;
  BackpackTab activeTab_ = BackpackTab::All;
  std::optional<BackpackToast> toast_;
};

}  // namespace tw::activities
