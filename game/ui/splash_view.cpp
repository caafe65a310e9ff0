/*
 * Paints the state of a PreloadSplash over the whole main viewport and changes nothing in it. The
 * opacity is pushed as ImGui's global alpha, so the background, the texts and the bar fade
 * together. Must be called inside an ImGui frame, with the theme's fonts set up for the intended
 * look.
 */
#include "game/ui/splash_view.h"

#include <imgui.h>

#include <string>

#include "game/ui/preload_splash.h"
#include "game/ui/theme.h"

namespace tw::game {

namespace {

// The width is measured after the font is pushed and the emoji are mapped, since both change it;
// measuring the raw text would put the line off centre.
void centredText(ui::Font font, const std::string& text, ImU32 colour) {
  ImGui::PushFont(ui::font(font));
  const std::string shown = ui::emojiText(text);
  const float width = ImGui::CalcTextSize(shown.c_str()).x;
  ImGui::SetCursorPosX((ImGui::GetWindowWidth() - width) * 0.5f);
  ImGui::PushStyleColor(ImGuiCol_Text, colour);
  ImGui::TextUnformatted(shown.c_str());
  ImGui::PopStyleColor();
  ImGui::PopFont();
}

void progressBar(float fraction) {
  const float width = 420;
  const float height = 8;
  ImGui::SetCursorPosX((ImGui::GetWindowWidth() - width) * 0.5f);
  const ImVec2 p = ImGui::GetCursorScreenPos();
  ImDrawList* draw = ImGui::GetWindowDrawList();
  // Draw-list calls take colours as given, so GetColorU32() is needed to apply the pushed alpha;
  // otherwise the bar would stay solid during the fade.
  draw->AddRectFilled(p, {p.x + width, p.y + height}, ImGui::GetColorU32(ImU32{0xFF2A1E16}), 4);
  // A fraction of 0.4 fills 168 of the 420 pixels.
  draw->AddRectFilled(p, {p.x + width * fraction, p.y + height},
                      ImGui::GetColorU32(ImU32{ui::color::kCyan}), 4);
  // Draw-list shapes take no layout space; this reserves it so the next text lands below the bar.
  ImGui::Dummy({width, height});
}

}  // namespace

void drawPreloadSplash(const PreloadSplash& splash) {
  if (splash.phase() == PreloadSplash::Phase::Removed) return;
  const ImGuiViewport* viewport = ImGui::GetMainViewport();
  ImGui::SetNextWindowPos(viewport->Pos);
  ImGui::SetNextWindowSize(viewport->Size);
  ImGui::PushStyleVar(ImGuiStyleVar_Alpha, static_cast<float>(splash.opacity()));
  ImGui::PushStyleVar(ImGuiStyleVar_WindowBorderSize, 0);
  ImGui::PushStyleColor(ImGuiCol_WindowBg, ImU32{0xFF120B07});
  ImGui::Begin("splash-screen", nullptr,
               ImGuiWindowFlags_NoDecoration | ImGuiWindowFlags_NoMove |
                   ImGuiWindowFlags_NoSavedSettings | ImGuiWindowFlags_NoBringToFrontOnFocus);
  // Starts 110 pixels above the middle, so the block of title, bar and texts straddles the centre.
  ImGui::SetCursorPosY(viewport->Size.y * 0.5f - 110);
  centredText(ui::Font::TitleLarge, "TIDEWELL DUDU", ui::color::kCyan);
  ImGui::Dummy({0, 24});
  centredText(ui::Font::Title, splash.percentText(), ui::color::kText);
  ImGui::Dummy({0, 6});
  progressBar(static_cast<float>(splash.barFraction()));
  ImGui::Dummy({0, 10});
  centredText(ui::Font::BodyLarge, splash.statusText(), ui::color::kText);
  centredText(ui::Font::Body, splash.detailsText(), ui::color::kMuted);
  ImGui::End();
  ImGui::PopStyleColor();
  // Pops both style variables, the alpha and the border size.
  ImGui::PopStyleVar(2);
}

}  // namespace tw::game
