/*
 * Draws the HUD's overlay panels with ImGui, anew on each call and from the values passed in. The
 * FPS meter and the two badges are small auto-sized windows pinned to the main viewport, the
 * badges sharing one helper that centres them. Toasts bypass windows and are painted straight onto
 * the foreground draw list, with their stacking worked out by hand. Colours are packed 32-bit
 * values whose alpha is scaled just before drawing, which is how toasts fade.
 */
#include "game/ui/hud_view.h"

#include <imgui.h>

#include <cfloat>
#include <string>

#include "game/ui/hud_refresh.h"
#include "game/ui/theme.h"
#include "game/ui/toasts.h"
#include "game/ui/vehicle_hud.h"

namespace tw::game {

namespace {

// Input stays enabled in this shared set because the FPS meter needs hovering for its tooltip; the
// badges add `NoInputs` themselves so that clicks pass through them.
constexpr ImGuiWindowFlags kOverlayFlags =
    ImGuiWindowFlags_NoDecoration | ImGuiWindowFlags_NoMove | ImGuiWindowFlags_NoSavedSettings |
    ImGuiWindowFlags_NoFocusOnAppearing | ImGuiWindowFlags_NoNav |
    ImGuiWindowFlags_AlwaysAutoResize;

ImU32 toastAccent(ToastType type) {
  // Without a default label, compilers can warn when a new toast type is not handled. Info leaves
  // the switch and takes the cyan below.
  switch (type) {
    case ToastType::Success:
      return ui::color::kGreen;
    case ToastType::Warning:
      return ui::color::kAmber;
    case ToastType::Error:
      return ui::color::kRed;
    case ToastType::Info:
      break;
  }
  return ui::color::kCyan;
}

// Scales the colour's own alpha and leaves its other channels alone: alpha 255 at 0.85 gives
// 216.75, cut to 216. The opacity must stay within 0 to 1, because a result above 255 no longer
// fits the alpha byte.
ImU32 withOpacity(ImU32 colour, double opacity) {
  const auto alpha = static_cast<ImU32>(((colour >> IM_COL32_A_SHIFT) & 0xFF) * opacity);
  return (colour & ~IM_COL32_A_MASK) | (alpha << IM_COL32_A_SHIFT);
}

// A centred text badge on the HUD's own layer.
void drawBadge(const char* id, const std::string& text, float y, ImU32 fill, ImU32 edge) {
  const ImGuiViewport* viewport = ImGui::GetMainViewport();
  // The pivot of 0.5 puts the window's middle on the given x, so the badge stays centred whatever
  // its text width; `y` is its top edge.
  ImGui::SetNextWindowPos({viewport->Pos.x + viewport->Size.x / 2, y}, ImGuiCond_Always, {0.5f, 0});
  // ImGui reads these window styles in `Begin`, so they are pushed before it. The pop counts at
  // the end must match the pushes, or the style leaks into later windows.
  ImGui::PushStyleColor(ImGuiCol_WindowBg, fill);
  ImGui::PushStyleColor(ImGuiCol_Border, edge);
  ImGui::PushStyleVar(ImGuiStyleVar_WindowBorderSize, 1.5f);
  ImGui::PushStyleVar(ImGuiStyleVar_WindowPadding, {14, 7});
  ImGui::Begin(id, nullptr, kOverlayFlags | ImGuiWindowFlags_NoInputs);
  ImGui::PushFont(ui::font(ui::Font::Body));
  const std::string shown = ui::emojiText(text);
  ImGui::TextUnformatted(shown.c_str());
  ImGui::PopFont();
  ImGui::End();
  ImGui::PopStyleVar(2);
  ImGui::PopStyleColor(2);
}

ImU32 toImColour(const BadgeColour& c) {
  // Alpha arrives as a fraction while the other channels are already bytes. Adding 0.5 rounds it:
  // 0.85 gives 217.25, cut to 217.
  return IM_COL32(c.r, c.g, c.b, static_cast<int>(c.a * 255 + 0.5));
}

}  // namespace

void drawFpsMeter(int fps, std::string_view tooltip) {
  const ImGuiViewport* viewport = ImGui::GetMainViewport();
  // The pivot {1, 0} anchors the top right corner, so the meter grows to the left as its text gets
  // longer.
  ImGui::SetNextWindowPos({viewport->Pos.x + viewport->Size.x - 12, viewport->Pos.y + 12},
                          ImGuiCond_Always, {1, 0});
  ImGui::SetNextWindowBgAlpha(0.7f);
  ImGui::Begin("hud-fps-meter", nullptr, kOverlayFlags);
  // `hud-fps-val` with the meter's class as its colour and dot.
  const FpsMeterClass cls = fpsMeterClass(fps);
  const ImU32 colour = cls.cls == "fps-good"   ? ui::color::kGreen
                       : cls.cls == "fps-warn" ? ui::color::kAmber
                                               : ui::color::kRed;
  ImGui::PushFont(ui::font(ui::Font::Mono));
  const std::string text = ui::emojiText(std::string(cls.dot) + " " + std::to_string(fps) + " FPS");
  ImGui::PushStyleColor(ImGuiCol_Text, colour);
  ImGui::TextUnformatted(text.c_str());
  ImGui::PopStyleColor();
  ImGui::PopFont();
  // The hover test refers to the current window, so it has to come before `End`.
  if (ImGui::IsWindowHovered() && !tooltip.empty()) {
    ImGui::BeginTooltip();
    ImGui::PushFont(ui::font(ui::Font::Mono));
    // A string view need not end in a null character, so the end pointer is passed along.
    ImGui::TextUnformatted(tooltip.data(), tooltip.data() + tooltip.size());
    ImGui::PopFont();
    ImGui::EndTooltip();
  }
  ImGui::End();
}

void drawToasts(ToastList& toasts) {
  const auto live = toasts.current();
  if (live.empty()) return;
  // Toasts float above every panel, the pause menu included.
  ImDrawList* draw = ImGui::GetForegroundDrawList();
  ImFont* font = ui::font(ui::Font::Body);
  // The font is dereferenced right below, so a null one has to be replaced by ImGui's current font
  // first.
  if (!font) font = ImGui::GetFont();
  const float size = font->FontSize;
  const ImGuiViewport* viewport = ImGui::GetMainViewport();
  const float maxTextWidth = 520;
  const float padX = 16;
  const float padY = 9;
  const float gap = 8;

  // The newest toast sits at the bottom; older ones stack above it in arrival order.
  float bottom = viewport->Pos.y + viewport->Size.y - 48;
  for (auto it = live.rbegin(); it != live.rend(); ++it) {
    const std::string text = ui::emojiText(it->message);
    // The wrap width must match the one given to `AddText` below, or wrapped text would not fit
    // its box.
    const ImVec2 textSize = font->CalcTextSizeA(size, FLT_MAX, maxTextWidth, text.c_str());
    const float width = textSize.x + 2 * padX;
    const float height = textSize.y + 2 * padY;
    const ImVec2 min{viewport->Pos.x + (viewport->Size.x - width) * 0.5f, bottom - height};
    const ImVec2 max{min.x + width, bottom};
    const ImU32 accent = toastAccent(it->type);
    draw->AddRectFilled(min, max, withOpacity(ui::color::kPanel, it->opacity), 8);
    draw->AddRect(min, max, withOpacity(accent, it->opacity * 0.8), 8, 0, 1.5f);
    draw->AddRectFilled(min, {min.x + 4, max.y}, withOpacity(accent, it->opacity), 8,
                        ImDrawFlags_RoundCornersLeft);
    draw->AddText(font, size, {min.x + padX, min.y + padY},
                  withOpacity(ui::color::kText, it->opacity), text.c_str(), nullptr, maxTextWidth);
    // The next older toast ends 8 px above this one. In a viewport 720 px high starting at 0, text
    // 18 px high gives a box from 636 to 672, and the next box ends at 628.
    bottom = min.y - gap;
  }
}

void drawVehiclePrompt(const std::string& text) {
  if (text.empty()) return;
  const ImGuiViewport* viewport = ImGui::GetMainViewport();
  drawBadge("hud-vehicle-prompt", text, viewport->Pos.y + viewport->Size.y - 150,
            withOpacity(ui::color::kPanel, 0.85), ui::color::kCyan);
}

void drawModeBadge(const ModeBadge& badge) {
  if (badge.text.empty()) return;
  const ImGuiViewport* viewport = ImGui::GetMainViewport();
  // The badge's own colours are optional, and each falls back separately to the panel's default.
  drawBadge("hud-mode-badge", badge.text, viewport->Pos.y + 12,
            badge.background ? toImColour(*badge.background) : withOpacity(ui::color::kPanel, 0.85),
            badge.border ? toImColour(*badge.border) : ui::color::kMuted);
}

}  // namespace tw::game
