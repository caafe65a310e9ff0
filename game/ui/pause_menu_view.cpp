/*
 * Draws the pause menu with Dear ImGui and reports presses to the model, changing no setting
 * itself. drawPauseMenu dims the city with a full-screen window, then centres a card whose middle
 * is the main or the graphics panel, as the model says at that moment. Setting rows turn the
 * model's values into badges and send a PauseMenuButton back when clicked, while the Steam row
 * talks to its own interface. A change made by the model shows when the menu is next drawn.
 */
#include "game/ui/pause_menu_view.h"

#include <imgui.h>

#include <cfloat>
#include <string>
#include <string_view>

#include "game/ui/pause_menu_badges.h"
#include "game/ui/theme.h"

namespace tw::game {

namespace {

constexpr float kCardWidth = 460;
constexpr float kRowHeight = 44;

// Off leaves the switch to share the final return with values outside the enum. With no default
// case, compilers can warn when a new state is not handled.
ImU32 badgeColour(BadgeState state) {
  switch (state) {
    case BadgeState::On:
      return ui::color::kGreen;
    case BadgeState::Warn:
      return ui::color::kAmber;
    case BadgeState::Off:
      break;
  }
  return ui::color::kRed;
}

// "Label##element-id": the widget's identity is its element id.
std::string label(std::string_view text, std::string_view id) {
  // ImGui hides the part after ## but hashes the whole string, so buttons with the same text and
  // different ids stay apart.
  return ui::emojiText(text) + "##" + std::string(id);
}

bool wideButton(std::string_view text, std::string_view id) {
  return ImGui::Button(label(text, id).c_str(), {ImGui::GetContentRegionAvail().x, kRowHeight});
}

// A setting row: the setting's name on the left, its status badge on the right.
bool settingRow(std::string_view text, std::string_view id, const Badge& badge) {
  // Puts the name at the left edge, vertically centred; popped at once so that other buttons keep
  // their own alignment.
  ImGui::PushStyleVar(ImGuiStyleVar_ButtonTextAlign, {0.0f, 0.5f});
  const bool clicked = wideButton(text, id);
  ImGui::PopStyleVar();

  std::string badgeText =
      badge.icon.empty() ? badge.text : std::string(badge.icon) + " " + badge.text;
  badgeText = ui::emojiText(badgeText);
  // Pushed before measuring, as the box is sized from this font's text width.
  ImGui::PushFont(ui::font(ui::Font::Mono));
  const ImVec2 textSize = ImGui::CalcTextSize(badgeText.c_str());
  // Still the button's rectangle, because no other widget has been added since.
  const ImVec2 itemMin = ImGui::GetItemRectMin();
  const ImVec2 itemMax = ImGui::GetItemRectMax();
  const ImVec2 pad{8, 3};
  // Built from the right, 10 in from the button's edge, and centred in height. For a row from y
  // 100 to 144 and text 14 high, max.y is 129 + 3 = 132 and min.y 112, which leaves 12 above and
  // below.
  const ImVec2 max{itemMax.x - 10, (itemMin.y + itemMax.y + textSize.y) * 0.5f + pad.y};
  const ImVec2 min{max.x - textSize.x - 2 * pad.x, max.y - textSize.y - 2 * pad.y};
  const ImU32 colour = badgeColour(badge.state);
  ImDrawList* draw = ImGui::GetWindowDrawList();
  // The badge goes on the draw list and is not a widget, so a click on it still presses the row's
  // button.
  draw->AddRectFilled(min, max, (colour & ~IM_COL32_A_MASK) | IM_COL32(0, 0, 0, 50), 6);
  draw->AddRect(min, max, colour, 6);
  draw->AddText({min.x + pad.x, min.y + pad.y}, colour, badgeText.c_str());
  ImGui::PopFont();
  return clicked;
}

void title(std::string_view text) {
  ImGui::PushFont(ui::font(ui::Font::Title));
  ImGui::PushStyleColor(ImGuiCol_Text, ui::color::kCyan);
  ImGui::TextUnformatted(ui::emojiText(text).c_str());
  ImGui::PopStyleColor();
  ImGui::PopFont();
}

// The Steam row: the player's Steam name as its badge, what it does written under it.
void steamRow(SteamMenuEntry& steam) {
  // With an empty icon the badge shows the name alone, without a leading space.
  if (settingRow("🎮 Steam", "btn-esc-steam", {steam.steamBadge(), BadgeState::On, ""})) {
    steam.pressSteamButton();
  }
  ImGui::PushFont(ui::font(ui::Font::Mono));
  ImGui::PushStyleColor(ImGuiCol_Text, ui::color::kMuted);
  // Passed through "%s" so that a percent sign in the description is not read as a format.
  ImGui::TextWrapped("%s", ui::emojiText(steam.steamDescription()).c_str());  // esc-steam-desc
  ImGui::PopStyleColor();
  ImGui::PopFont();
  ImGui::Spacing();
}

void mainPanel(PauseMenuModel& menu, SteamMenuEntry* steam) {
  if (settingRow("Áudio", "btn-esc-audio", audioBadge(menu.isMuted()))) {
    menu.pressPauseMenuButton(PauseMenuButton::Audio);
  }
  if (wideButton("⚙️ Gráficos", "btn-esc-open-graphics")) {
    menu.pressPauseMenuButton(PauseMenuButton::OpenGraphics);
  }
  // `steam` may be null, so it is tested before the call.
  if (steam && steam->isSteamButtonShown()) steamRow(*steam);
  if (wideButton("Sair da Conta", "btn-esc-logout")) {
    menu.pressPauseMenuButton(PauseMenuButton::Logout);
  }
  if (wideButton("Sair do Jogo", "btn-esc-quit")) menu.pressPauseMenuButton(PauseMenuButton::Quit);
}

void graphicsPanel(PauseMenuModel& menu, bool windowFullscreen) {
  if (ImGui::SmallButton(label("◀ Voltar", "btn-esc-back-graphics").c_str())) {
    menu.pressPauseMenuButton(PauseMenuButton::BackGraphics);
  }
  ImGui::Spacing();
  struct Row {
    std::string_view text;
    std::string_view id;
    Badge badge;
    PauseMenuButton button;
  };
  // The values are read once, before the first row is drawn. Each badge owns its text, and its
  // icon points at a string literal, so the array can hold them.
  const Row rows[] = {
      {"Escala de Renderização", "btn-esc-renderscale", renderScaleBadge(menu.currentRenderScale()),
       PauseMenuButton::RenderScale},
      {"Limite de FPS", "btn-esc-fps", fpsBadge(menu.targetFps()), PauseMenuButton::FpsLimit},
      {"Contador de FPS", "btn-esc-show-fps", showFpsBadge(menu.showFpsCounter()),
       PauseMenuButton::ShowFps},
      {"Minimapa Radar", "btn-esc-minimap", minimapBadge(menu.showMinimap()),
       PauseMenuButton::Minimap},
      {"Sombras", "btn-esc-shadows", shadowsBadge(menu.shadowsEnabled()), PauseMenuButton::Shadows},
      {"Tela Cheia", "btn-esc-fullscreen", fullscreenBadge(windowFullscreen),
       PauseMenuButton::Fullscreen},
  };
  for (const Row& row : rows) {
    if (settingRow(row.text, row.id, row.badge)) menu.pressPauseMenuButton(row.button);
  }
}

void card(PauseMenuModel& menu, bool windowFullscreen, SteamMenuEntry* steam) {
  title(menu.isEscGraphicsPanelOpen() ? "GRÁFICOS" : "MENU");
  // The offset counts from the window's left edge: with a card 460 wide and padding of 18, the 28
  // wide button runs from 414 to 442.
  ImGui::SameLine(ImGui::GetContentRegionMax().x - 28);
  if (ImGui::Button("X##btn-esc-close-x", {28, 28})) {
    menu.pressPauseMenuButton(PauseMenuButton::CloseX);
  }
  ImGui::Separator();
  ImGui::Spacing();
  if (menu.isEscGraphicsPanelOpen()) {
    ImGui::PushID("esc-panel-graphics");
    graphicsPanel(menu, windowFullscreen);
    ImGui::PopID();
  } else {
    ImGui::PushID("esc-panel-main");
    mainPanel(menu, steam);
    ImGui::PopID();
  }
  ImGui::Spacing();
  ImGui::Separator();
  ImGui::Spacing();
  // Asked again because a press in the panel above may have switched panels; the footer then
  // belongs to the new one.
  if (menu.isEscGraphicsPanelOpen()) {
    if (wideButton("Voltar", "btn-esc-back-graphics-footer")) {
      menu.pressPauseMenuButton(PauseMenuButton::BackGraphicsFooter);
    }
  } else if (wideButton("Continuar", "btn-esc-resume")) {
    menu.pressPauseMenuButton(PauseMenuButton::Resume);
  }
}

}  // namespace

void drawPauseMenu(PauseMenuModel& menu, bool windowFullscreen, SteamMenuEntry* steam) {
  if (!menu.isPauseMenuOpen()) return;
  const ImGuiViewport* viewport = ImGui::GetMainViewport();
  constexpr ImGuiWindowFlags kFixed =
      ImGuiWindowFlags_NoDecoration | ImGuiWindowFlags_NoMove | ImGuiWindowFlags_NoSavedSettings;

  // The backdrop dims the city; a click on it (not on the card) closes the menu.
  ImGui::SetNextWindowPos(viewport->Pos);
  ImGui::SetNextWindowSize(viewport->Size);
  // A higher alpha would hide more of the city; 170 of 255 leaves it visible.
  ImGui::PushStyleColor(ImGuiCol_WindowBg, IM_COL32(3, 6, 12, 170));
  ImGui::PushStyleVar(ImGuiStyleVar_WindowBorderSize, 0);
  ImGui::Begin("esc-pause-backdrop", nullptr,
               kFixed | ImGuiWindowFlags_NoNav | ImGuiWindowFlags_NoBringToFrontOnFocus);
  ImGui::PopStyleVar();
  ImGui::PopStyleColor();
  // Must be asked between Begin and End, as it is about the current window. It is false where the
  // card lies over the backdrop, so clicks on the card do not count.
  const bool backdropClicked =
      ImGui::IsWindowHovered() && ImGui::IsMouseClicked(ImGuiMouseButton_Left);
  ImGui::End();

  ImGui::SetNextWindowPos(
      {viewport->Pos.x + viewport->Size.x * 0.5f, viewport->Pos.y + viewport->Size.y * 0.45f},
      ImGuiCond_Always, {0.5f, 0.5f});
  ImGui::SetNextWindowSizeConstraints({kCardWidth, 0}, {kCardWidth, FLT_MAX});
  ImGui::PushStyleColor(ImGuiCol_WindowBg, ui::color::kPanel);
  ImGui::PushStyleVar(ImGuiStyleVar_WindowRounding, 10);
  ImGui::PushStyleVar(ImGuiStyleVar_WindowPadding, {18, 16});
  ImGui::Begin("esc-pause-modal", nullptr, kFixed | ImGuiWindowFlags_AlwaysAutoResize);
  // The window styles stay pushed until after End, so the card's contents are drawn with them in
  // force.
  card(menu, windowFullscreen, steam);
  ImGui::End();
  ImGui::PopStyleVar(2);
  ImGui::PopStyleColor();

  // Reported after both windows have ended, so the model can close the menu in answer without
  // cutting a window short.
  if (backdropClicked) menu.pressPauseMenuButton(PauseMenuButton::Backdrop);
}

}  // namespace tw::game
