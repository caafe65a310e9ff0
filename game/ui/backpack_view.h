// The wallet and the backpack on screen: the HUD's cash and backpack button, the backpack panel
// (`inventory-modal`) with its tabs and cards, and the backpack's own toast (`inv-toast`).
#pragma once

namespace tw::activities {
class InventorySystem;
class Wallet;
}  // namespace tw::activities

namespace tw::game {

// `player-cash-val` and `hud-btn-inventory` with its badge, from `top` down on the left; a click
// on the button opens the panel. Returns the bottom of what it drew.
float drawWalletHud(const activities::Wallet& wallet, activities::InventorySystem& backpack,
                    float top);
// The panel while it is open: a click on the backdrop closes it, the buttons send requests.
void drawBackpackPanel(activities::InventorySystem& backpack, double nowMs);
// `inv-toast`, bottom right, while it shows.
void drawBackpackToast(const activities::InventorySystem& backpack, double nowMs);

}  // namespace tw::game
