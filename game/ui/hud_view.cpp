#include "game/ui/hud_view.h"

#include <imgui.h>

#include <cfloat>
#include <string>

#include "game/ui/theme.h"
#include "game/ui/toasts.h"

namespace tw::game {

namespace {

constexpr ImGuiWindowFlags kOverlayFlags =
    ImGuiWindowFlags_NoDecoration | ImGuiWindowFlags_NoMove | ImGuiWindowFlags_NoSavedSettings |
    ImGuiWindowFlags_NoFocusOnAppearing | ImGuiWindowFlags_NoNav |
    ImGuiWindowFlags_AlwaysAutoResize;

ImU32 toastAccent(ToastType type) {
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

ImU32 withOpacity(ImU32 colour, double opacity) {
  const auto alpha = static_cast<ImU32>(((colour >> IM_COL32_A_SHIFT) & 0xFF) * opacity);
  return (colour & ~IM_COL32_A_MASK) | (alpha << IM_COL32_A_SHIFT);
}

}  // namespace

void drawFpsMeter(int fps, std::string_view tooltip) {
  const ImGuiViewport* viewport = ImGui::GetMainViewport();
  ImGui::SetNextWindowPos({viewport->Pos.x + viewport->Size.x - 12, viewport->Pos.y + 12},
                          ImGuiCond_Always, {1, 0});
  ImGui::SetNextWindowBgAlpha(0.7f);
  ImGui::Begin("hud-fps-meter", nullptr, kOverlayFlags);
  ImGui::PushFont(ui::font(ui::Font::Mono));
  const std::string text = std::to_string(fps) + " FPS";
  ImGui::TextUnformatted(text.c_str());
  ImGui::PopFont();
  if (ImGui::IsWindowHovered() && !tooltip.empty()) {
    ImGui::BeginTooltip();
    ImGui::PushFont(ui::font(ui::Font::Mono));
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
    bottom = min.y - gap;
  }
}

}  // namespace tw::game
