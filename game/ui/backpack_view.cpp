/*
 * Draws the cash box with its backpack button, the backpack panel and the fading toast in ImGui,
 * building them afresh from Wallet and InventorySystem on each call. Nothing is kept here between
 * frames: the open flag, active tab, pending requests and toast are read from InventorySystem, and
 * clicks go back to it as calls. Text goes either through text(), a widget that moves the cursor,
 * or through centred(), which only paints into a draw list, so whoever paints must reserve the
 * space separately. Each style, font, ID and window pushed must be popped before its function
 * returns.
 */
#include "game/ui/backpack_view.h"

#include <imgui.h>

#include <algorithm>
#include <cctype>
#include <cfloat>
#include <cstdio>
#include <string>

#include "game/activities/inventory_system.h"
#include "game/activities/item_table.h"
#include "game/activities/wallet.h"
#include "game/ui/theme.h"

namespace tw::game {

namespace {

using activities::BackpackAction;
using activities::InventorySystem;

// Positions are set by code on every frame, so the windows can't be dragged and ImGui must not
// save their places in its ini file.
constexpr ImGuiWindowFlags kFixed =
    ImGuiWindowFlags_NoDecoration | ImGuiWindowFlags_NoMove | ImGuiWindowFlags_NoSavedSettings;
// Eight cards and the seven gaps between them make a row of 8 * 114 + 7 * 8 = 968.
constexpr int kColumns = 8;
// kGap is also pushed as the panel's ItemSpacing; the two must agree or the rows no longer match
// the computed grid width.
constexpr float kCardWidth = 114, kCardHeight = 150, kGap = 8;

// `c` is 0xRRGGBB and alpha runs from 0 to 1, unclamped. The cast truncates, so 0.85 becomes 216.
ImU32 rgb(uint32_t c, float alpha = 1) {
  return IM_COL32((c >> 16) & 0xFF, (c >> 8) & 0xFF, c & 0xFF, static_cast<int>(alpha * 255));
}

// Scales the alpha the colour already has instead of replacing it: 128 at opacity 0.5 becomes 64,
// so a translucent colour stays translucent while it fades.
ImU32 withOpacity(ImU32 colour, double opacity) {
  const auto alpha = static_cast<ImU32>(((colour >> IM_COL32_A_SHIFT) & 0xFF) * opacity);
  return (colour & ~IM_COL32_A_MASK) | (alpha << IM_COL32_A_SHIFT);
}

// The string is drawn unformatted, so a percent sign in an item name is printed as it stands.
void text(ui::Font f, ImU32 colour, const std::string& s) {
  ImGui::PushFont(ui::font(f));
  ImGui::PushStyleColor(ImGuiCol_Text, colour);
  const std::string shown = ui::emojiText(s);
  ImGui::TextUnformatted(shown.c_str());
  ImGui::PopStyleColor();
  ImGui::PopFont();
}

// Text centred in [x, x + width) at y, in the draw list (not a widget).
void centred(ImDrawList* draw, ui::Font f, float size, float x, float width, float y, ImU32 colour,
             const std::string& s) {
  ImFont* font = ui::font(f);
  const std::string shown = ui::emojiText(s);
  // Measured at the `size` given, not the font's own, since the card icon is drawn at 32 whatever
  // its font's size. FLT_MAX and 0 mean no width limit and no wrapping.
  const ImVec2 extent = font->CalcTextSizeA(size, FLT_MAX, 0, shown.c_str());
  // Long names are cut with an ellipsis; the tooltip shows them whole.
  std::string cut = shown;
  // The 8 leaves a margin of 4 on either side once the text is centred.
  if (extent.x > width - 8) {
    while (!cut.empty() &&
           font->CalcTextSizeA(size, FLT_MAX, 0, (cut + "…").c_str()).x > width - 8) {
      // Cuts must fall between UTF-8 characters. The loop goes on while the last byte is a
      // continuation byte (10xxxxxx), so it stops at a lead byte or at plain ASCII.
      do cut.pop_back();
      while (!cut.empty() && (static_cast<unsigned char>(cut.back()) & 0xC0) == 0x80);
      // A lead byte that has lost its continuation bytes goes too: "é" is C3 A9, the loop takes A9
      // and this line takes C3.
      if (!cut.empty() && (static_cast<unsigned char>(cut.back()) & 0x80)) cut.pop_back();
    }
    // When not even one character fits, `cut` is empty here and the ellipsis stands alone.
    cut += "…";
  }
  // Measured again because a shortened text needs its own width to be centred.
  const float w = font->CalcTextSizeA(size, FLT_MAX, 0, cut.c_str()).x;
  draw->AddText(font, size, {x + (width - w) / 2, y}, colour, cut.c_str());
}

// The backpack icon of the HUD button, drawn in the button's square.
void drawBackpackIcon(ImDrawList* draw, ImVec2 min, float size, ImU32 colour) {
  // The shapes are laid out on a 16 by 16 grid and scaled by `u`; the HUD passes a size of 28,
  // which gives 1.75 pixels a unit.
  const float u = size / 16;
  const auto p = [&](float x, float y) { return ImVec2{min.x + x * u, min.y + y * u}; };
  draw->AddRect(p(6, 1.5f), p(10, 4), colour, 1.5f * u, 0, 1.2f * u);                // handle
  // Later shapes cover earlier ones: the body starts at 3.5 and hides the lower edge of the
  // handle, which reaches down to 4.
  draw->AddRectFilled(p(3, 3.5f), p(13, 14.5f), colour, 2.5f * u);                   // body
  draw->AddRectFilled(p(3.8f, 4.3f), p(12.2f, 8), rgb(0x0b0f1a, 0.55f), 2 * u);      // flap
  draw->AddRectFilled(p(5.5f, 9.5f), p(10.5f, 13), rgb(0x0b0f1a, 0.35f), 1.5f * u);  // pocket
  draw->AddRectFilled(p(7.4f, 7), p(8.6f, 9), rgb(0xfacc15), 0.5f * u);              // buckle
}

// Returns true in the frame the button is pressed and sends nothing itself. A disabled button
// can't be pressed, so the caller may send on true without asking isBusy() or canSend() again.
bool actionButton(InventorySystem& backpack, BackpackAction action, const std::string& id,
                  const char* label, ImU32 colour, float width) {
  const bool busy = backpack.isBusy(action, id);
  const bool usable = !busy && backpack.canSend();
  ImGui::PushStyleColor(ImGuiCol_Button, withOpacity(colour, 0.22));
  ImGui::PushStyleColor(ImGuiCol_ButtonHovered, withOpacity(colour, 0.4));
  ImGui::PushStyleColor(ImGuiCol_ButtonActive, withOpacity(colour, 0.55));
  ImGui::PushStyleColor(ImGuiCol_Text, colour);
  ImGui::PushStyleVar(ImGuiStyleVar_FramePadding, {2, 2});
  if (!usable) ImGui::BeginDisabled();
  const std::string shown = busy ? std::string("...") : ui::emojiText(label);
  // ImGui hides what follows "##" but hashes the whole string as the widget's ID, so cards with
  // the same label stay apart by action and item id. The visible part counts as well, so the busy
  // "..." button is a different widget from the one that was pressed.
  const std::string widget = shown + "##" + std::string(activities::actionName(action)) + id;
  const bool pressed = ImGui::Button(widget.c_str(), {width, 0});
  if (!usable) ImGui::EndDisabled();
  ImGui::PopStyleVar();
  ImGui::PopStyleColor(4);
  return pressed;
}

// The card is a child window. Its texts are painted at fixed offsets from its corner, and only the
// buttons at the bottom are widgets.
void drawCard(InventorySystem& backpack, const net::ItemRecord& item, int index) {
  // The child windows share one name, so the index is what tells the cards apart.
  ImGui::PushID(index);
  const ImU32 rarity = rgb(activities::rarityColor(item.rarity));
  ImGui::PushStyleColor(ImGuiCol_ChildBg, rgb(0x111827, 0.95f));
  ImGui::PushStyleColor(ImGuiCol_Border, withOpacity(rarity, 0.7));
  ImGui::PushStyleVar(ImGuiStyleVar_ChildRounding, 8);
  ImGui::PushStyleVar(ImGuiStyleVar_ChildBorderSize, 1.5f);
  ImGui::PushStyleVar(ImGuiStyleVar_WindowPadding, {6, 6});
  ImGui::BeginChild("inventory-card", {kCardWidth, kCardHeight}, true,
                    ImGuiWindowFlags_NoScrollbar);
  ImDrawList* draw = ImGui::GetWindowDrawList();
  // Draw lists work in screen coordinates, so each offset below is added to the child's screen
  // position.
  const ImVec2 o = ImGui::GetWindowPos();
  if (item.quantity > 1) {
    const std::string q = "x" + std::to_string(item.quantity);
    ImFont* mono = ui::font(ui::Font::Mono);
    // The quantity is right-aligned, so its width is needed to end it 7 pixels from the card's
    // edge.
    const float w = mono->CalcTextSizeA(mono->FontSize, FLT_MAX, 0, q.c_str()).x;
    draw->AddText(mono, mono->FontSize, {o.x + kCardWidth - w - 7, o.y + 5}, rgb(0xe6eef5),
                  q.c_str());
  }
  centred(draw, ui::Font::BodyLarge, 32, o.x, kCardWidth, o.y + 8, IM_COL32_WHITE,
          item.icon.empty() ? "📦" : item.icon);
  centred(draw, ui::Font::Body, ui::font(ui::Font::Body)->FontSize, o.x, kCardWidth, o.y + 43,
          rgb(0xe6eef5), item.name);
  std::string rarityName = item.rarity.empty() ? "common" : item.rarity;
  // The lambda takes unsigned char because toupper() is undefined for the negative values that
  // bytes of accented letters have where char is signed.
  std::transform(rarityName.begin(), rarityName.end(), rarityName.begin(),
                 [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
  centred(draw, ui::Font::Pixel, ui::font(ui::Font::Pixel)->FontSize, o.x, kCardWidth, o.y + 64,
          rarity, rarityName);
  // 64 bytes are enough: %g gives at most 13 characters and a long long at most 20. %g also drops
  // trailing zeros, so 1.50 shows as "1.5kg".
  char figures[64];
  std::snprintf(figures, sizeof figures, "%gkg  $%lld", item.weight,
                static_cast<long long>(item.price));
  centred(draw, ui::Font::Mono, ui::font(ui::Font::Mono)->FontSize, o.x, kCardWidth, o.y + 78,
          rgb(0x8a9aa8), figures);
  // The name whole, as the card's tooltip.
  if (ImGui::IsWindowHovered(ImGuiHoveredFlags_AllowWhenBlockedByActiveItem)) {
    // The flag in the test above keeps the tooltip up while the mouse is held down on one of the
    // card's buttons.
    ImGui::BeginTooltip();
    text(ui::Font::Body, rgb(0xe6eef5), item.name);
    if (!item.desc.empty()) text(ui::Font::Mono, rgb(0x8a9aa8), item.desc);
    ImGui::EndTooltip();
  }
  // The 12 is the card's window padding of 6 on both sides.
  const float width = kCardWidth - 12;
  // Two rows of buttons at the bottom (an empty one above "VENDER" when there is no other).
  const float buttonHeight = ui::font(ui::Font::Body)->FontSize + 4;
  ImGui::PushStyleVar(ImGuiStyleVar_ItemSpacing, {4, 4});
  // The painted texts have not moved the cursor, so the rows are placed by counting up from the
  // bottom: padding 6, two buttons and the spacing of 4 between them. With a body font of 16 a
  // button is 20 high and the first row starts at 150 - 6 - 40 - 4 = 100.
  ImGui::SetCursorPosY(kCardHeight - 6 - 2 * buttonHeight - 4);
  ImGui::PushFont(ui::font(ui::Font::Body));
  // The category is tested before `heal`, so a fish that also heals offers cooking and not eating.
  if (item.category == "fish") {
    if (actionButton(backpack, BackpackAction::Cook, item.id, "🍳 FRITAR", rgb(0xf59e0b), width)) {
      backpack.cookFish(item.id);
    }
  } else if (item.heal > 0) {
    if (actionButton(backpack, BackpackAction::Use, item.id, "❤️ COMER", rgb(0xf87171),
                     width)) {
      backpack.useItem(item.id);
    }
  } else {
    // Takes the height of the absent button, so the sell button sits on the second row of each
    // card.
    ImGui::Dummy({width, buttonHeight});
  }
  if (actionButton(backpack, BackpackAction::Sell, item.id, "💰 VENDER", rgb(0x4ade80), width)) {
    backpack.sellItem(item.id);
  }
  ImGui::PopFont();
  ImGui::PopStyleVar();
  ImGui::EndChild();
  ImGui::PopStyleVar(3);
  ImGui::PopStyleColor(2);
  ImGui::PopID();
}

// `number` counts from 1 and is padded to two digits, as in "#07".
void drawEmptySlot(int number) {
  const ImVec2 min = ImGui::GetCursorScreenPos();
  const ImVec2 max{min.x + kCardWidth, min.y + kCardHeight};
  ImDrawList* draw = ImGui::GetWindowDrawList();
  draw->AddRectFilled(min, max, rgb(0x0f172a, 0.55f), 8);
  draw->AddRect(min, max, rgb(0x334155, 0.8f), 8, 0, 1);
  char label[16];  // room for any int
  std::snprintf(label, sizeof label, "#%02d", number);
  centred(draw, ui::Font::Mono, ui::font(ui::Font::Mono)->FontSize, min.x, kCardWidth,
          min.y + kCardHeight / 2 - 8, rgb(0x64748b), label);
  // Painting does not advance the layout; the Dummy takes a card's space so that empty slots and
  // cards line up in the same rows.
  ImGui::Dummy({kCardWidth, kCardHeight});
}

void drawTabs(InventorySystem& backpack) {
  ImGui::PushFont(ui::font(ui::Font::Body));
  ImGui::PushStyleVar(ImGuiStyleVar_FramePadding, {14, 5});
  for (const activities::BackpackTabInfo& t : activities::backpackTabs()) {
    // Read before the button, so the colours pushed belong to the state at that moment and a
    // clicked tab is highlighted from the next frame on.
    const bool active = backpack.activeTab() == t.tab;
    ImGui::PushStyleColor(ImGuiCol_Button, active ? rgb(0x00f0ff, 0.9f) : rgb(0x1e293b));
    ImGui::PushStyleColor(ImGuiCol_ButtonHovered, active ? rgb(0x00f0ff) : rgb(0x334155));
    ImGui::PushStyleColor(ImGuiCol_Text, active ? rgb(0x0b0f1a) : rgb(0xe6eef5));
    const std::string label(t.label);
    if (ImGui::Button(label.c_str())) backpack.setTab(t.tab);
    ImGui::PopStyleColor(3);
    ImGui::SameLine();
  }
  // Ends the row that the last SameLine() left open; without it the grid would start beside the
  // tabs.
  ImGui::NewLine();
  ImGui::PopStyleVar();
  ImGui::PopFont();
}

}  // namespace

// Both `top` and the result count from the viewport's top edge, so the result can be used to place
// something below.
float drawWalletHud(const activities::Wallet& wallet, InventorySystem& backpack, float top) {
  const ImGuiViewport* viewport = ImGui::GetMainViewport();
  ImGui::SetNextWindowPos({viewport->Pos.x + 12, viewport->Pos.y + top});
  ImGui::PushStyleColor(ImGuiCol_WindowBg, rgb(0x0b0f1a, 0.85f));
  ImGui::PushStyleColor(ImGuiCol_Border, rgb(0x4ade80, 0.6f));
  ImGui::PushStyleVar(ImGuiStyleVar_WindowBorderSize, 1.5f);
  ImGui::PushStyleVar(ImGuiStyleVar_WindowRounding, 8);
  ImGui::PushStyleVar(ImGuiStyleVar_WindowPadding, {12, 6});
  ImGui::Begin("hud-wallet", nullptr,
               kFixed | ImGuiWindowFlags_AlwaysAutoResize | ImGuiWindowFlags_NoFocusOnAppearing |
                   ImGuiWindowFlags_NoNav);
  // `player-cash-val`: the server's figure; a dash until it has told one.
  ImGui::AlignTextToFramePadding();
  text(ui::Font::BodyLarge, rgb(0x4ade80), "R$");
  ImGui::SameLine();
  text(ui::Font::BodyLarge, rgb(0xe6eef5),
       wallet.known() ? activities::cashDigits(wallet.getCash()) : "—");
  ImGui::SameLine(0, 14);
  // `hud-btn-inventory` with `hud-inv-badge`.
  const float size = 34;
  // Taken before the button is added, since that moves the cursor. The invisible button gives the
  // click and the hover; its looks are painted at this spot.
  const ImVec2 at = ImGui::GetCursorScreenPos();
  const bool pressed = ImGui::InvisibleButton("hud-btn-inventory", {size, size});
  const bool hovered = ImGui::IsItemHovered();
  ImDrawList* draw = ImGui::GetWindowDrawList();
  draw->AddRectFilled(at, {at.x + size, at.y + size}, hovered ? rgb(0x334155) : rgb(0x1e293b), 6);
  drawBackpackIcon(draw, {at.x + 3, at.y + 3}, size - 6, rgb(0xf59e0b));
  if (const int count = backpack.badgeCount(); count > 0) {
    const std::string n = count > 999 ? "999+" : std::to_string(count);
    ImFont* mono = ui::font(ui::Font::Mono);
    const float fs = mono->FontSize * 0.8f;
    // The badge is 16 high with a corner radius of 8, so the minimum width of 16 makes a single
    // digit a full circle.
    const float w = std::max(16.f, mono->CalcTextSizeA(fs, FLT_MAX, 0, n.c_str()).x + 8);
    // Anchored on its right edge, 5 pixels beyond the button's corner, so longer counts grow to
    // the left.
    const ImVec2 bmin{at.x + size - w + 5, at.y - 5};
    // Over the window's padding, which the content's clipping leaves out.
    const ImVec2 wmin = ImGui::GetWindowPos(), wsize = ImGui::GetWindowSize();
    // PushClipRect() replaces the current rectangle unless told to intersect, which is how this
    // one can be larger than the content area.
    draw->PushClipRect(wmin, {wmin.x + wsize.x, wmin.y + wsize.y});
    draw->AddRectFilled(bmin, {bmin.x + w, bmin.y + 16}, rgb(0xff0055), 8);
    draw->AddText(mono, fs, {bmin.x + 4, bmin.y + 2}, IM_COL32_WHITE, n.c_str());
    draw->PopClipRect();
  }
  if (hovered) {
    ImGui::BeginTooltip();
    text(ui::Font::Body, rgb(0xe6eef5), "Abrir Mochila / Inventário [I]");
    ImGui::EndTooltip();
  }
  if (pressed) backpack.toggle();
  // Has to be read before End(), while this window is still the current one.
  const float bottom = ImGui::GetWindowPos().y + ImGui::GetWindowSize().y - viewport->Pos.y;
  ImGui::End();
  ImGui::PopStyleVar(3);
  ImGui::PopStyleColor(2);
  return bottom;
}

void drawBackpackPanel(InventorySystem& backpack, double nowMs) {
  (void)nowMs;
  if (!backpack.isOpen()) return;
  const ImGuiViewport* viewport = ImGui::GetMainViewport();

  // The backdrop dims the city; a click on it (not on the panel) closes the backpack.
  ImGui::SetNextWindowPos(viewport->Pos);
  ImGui::SetNextWindowSize(viewport->Size);
  ImGui::PushStyleColor(ImGuiCol_WindowBg, IM_COL32(3, 6, 12, 160));
  ImGui::PushStyleVar(ImGuiStyleVar_WindowBorderSize, 0);
  // The backdrop must stay behind the panel: without NoBringToFrontOnFocus a click on it would
  // raise it over "inventory-modal".
  ImGui::Begin("inventory-backdrop", nullptr,
               kFixed | ImGuiWindowFlags_NoNav | ImGuiWindowFlags_NoBringToFrontOnFocus);
  ImGui::PopStyleVar();
  ImGui::PopStyleColor();
  // IsWindowHovered() asks about the current window, so the test belongs between Begin() and
  // End(). It is false where the panel covers the backdrop.
  const bool backdropClicked =
      ImGui::IsWindowHovered() && ImGui::IsMouseClicked(ImGuiMouseButton_Left);
  ImGui::End();

  const float gridWidth = kColumns * kCardWidth + (kColumns - 1) * kGap;
  ImGui::SetNextWindowPos(
      {viewport->Pos.x + viewport->Size.x * 0.5f, viewport->Pos.y + viewport->Size.y * 0.5f},
      ImGuiCond_Always, {0.5f, 0.5f});
  ImGui::PushStyleColor(ImGuiCol_WindowBg, ui::color::kPanel);
  ImGui::PushStyleColor(ImGuiCol_Border, rgb(0x00f0ff, 0.5f));
  ImGui::PushStyleVar(ImGuiStyleVar_WindowRounding, 12);
  ImGui::PushStyleVar(ImGuiStyleVar_WindowBorderSize, 1.5f);
  ImGui::PushStyleVar(ImGuiStyleVar_WindowPadding, {18, 14});
  ImGui::PushStyleVar(ImGuiStyleVar_ItemSpacing, {kGap, kGap});
  ImGui::Begin("inventory-modal", nullptr, kFixed | ImGuiWindowFlags_AlwaysAutoResize);

  text(ui::Font::Title, ui::color::kCyan, "MOCHILA & INVENTÁRIO");
  text(ui::Font::Mono, ui::color::kMuted, backpack.subtitle());
  drawTabs(backpack);

  // The grid scrolls when the window is too low for it.
  const float rows = 3;
  // Three rows need 3 * 150 + 2 * 8 + 4 = 470. The 230 is kept for the rest of the panel, so a
  // viewport 600 high leaves 370 and the grid scrolls.
  const float gridHeight =
      std::min(rows * kCardHeight + (rows - 1) * kGap + 4, viewport->Size.y - 230);
  ImGui::BeginChild("inventory-grid", {gridWidth + 4, gridHeight}, false);
  const auto items = backpack.visibleItems();
  // The All tab skips this message because it shows numbered empty slots instead.
  if (items.empty() && backpack.activeTab() != activities::BackpackTab::All) {
    ImGui::Dummy({gridWidth, gridHeight / 2 - 30});
    ImDrawList* draw = ImGui::GetWindowDrawList();
    const ImVec2 at = ImGui::GetCursorScreenPos();
    centred(draw, ui::Font::Body, ui::font(ui::Font::Body)->FontSize, at.x, gridWidth, at.y,
            ui::color::kText, "NENHUM ITEM NESTA CATEGORIA");
    centred(draw, ui::Font::Mono, ui::font(ui::Font::Mono)->FontSize, at.x, gridWidth, at.y + 26,
            ui::color::kMuted, "PESQUE OU EXPLORE A CIDADE!");
  } else {
    // The All tab is filled up to kBackpackSlots and grows past it when there are more items, so
    // none is hidden. The other tabs have no empty slots.
    const int slots =
        backpack.activeTab() == activities::BackpackTab::All
            ? std::max<int>(activities::kBackpackSlots, static_cast<int>(items.size()))
            : static_cast<int>(items.size());
    for (int i = 0; i < slots; ++i) {
      // Slots 0, 8, 16 and so on start a new row.
      if (i % kColumns != 0) ImGui::SameLine();
      if (i < static_cast<int>(items.size())) {
        drawCard(backpack, *items[static_cast<size_t>(i)], i);
      } else {
        drawEmptySlot(i + 1);
      }
    }
  }
  ImGui::EndChild();

  ImGui::Separator();
  text(ui::Font::Mono, ui::color::kMuted, "⌨️ [I] FECHAR • [X] PESCAR");
  const std::string total = "VALOR TOTAL: $" + std::to_string(backpack.totalValue());
  // CalcTextSize() measures with the current font, so the font that text() will use has to be
  // pushed for it.
  ImGui::PushFont(ui::font(ui::Font::Body));
  const float w = ImGui::CalcTextSize(total.c_str()).x;
  ImGui::PopFont();
  ImGui::SameLine(ImGui::GetWindowContentRegionMax().x - w);
  text(ui::Font::Body, rgb(0x4ade80), total);

  ImGui::End();
  ImGui::PopStyleVar(4);
  ImGui::PopStyleColor(2);
  // Closing waits until both windows are ended and the styles popped, so the frame with the click
  // is still drawn whole.
  if (backdropClicked) backpack.close();
}

// Painted in the foreground list, above the windows, and takes no clicks. The bottom right corner
// is fixed, so longer texts grow up and to the left.
void drawBackpackToast(const InventorySystem& backpack, double nowMs) {
  const double opacity = backpack.toastOpacity(nowMs);
  if (opacity <= 0 || !backpack.toast()) return;
  const activities::BackpackToast& t = *backpack.toast();
  ImDrawList* draw = ImGui::GetForegroundDrawList();
  ImFont* font = ui::font(ui::Font::Body);
  const float size = font->FontSize;
  const std::string shown = ui::emojiText(t.text);
  // The wrap width of 420 must match the one given to AddText() below, or the box won't fit the
  // lines.
  const ImVec2 extent = font->CalcTextSizeA(size, FLT_MAX, 420, shown.c_str());
  const ImGuiViewport* viewport = ImGui::GetMainViewport();
  const ImVec2 max{viewport->Pos.x + viewport->Size.x - 20,
                   viewport->Pos.y + viewport->Size.y - 24};
  // Padding of 16 at each side and 10 above and below, which is where the text starts.
  const ImVec2 min{max.x - extent.x - 32, max.y - extent.y - 20};
  draw->AddRectFilled(min, max, withOpacity(ui::color::kPanel, opacity), 8);
  draw->AddRect(min, max, rgb(t.rgb, static_cast<float>(opacity)), 8, 0, 2);
  draw->AddText(font, size, {min.x + 16, min.y + 10}, withOpacity(rgb(t.rgb), opacity),
                shown.c_str(), nullptr, 420);
}

}  // namespace tw::game
