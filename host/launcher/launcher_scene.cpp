#include "host/launcher/launcher_scene.h"

#include <SDL.h>
#include <imgui.h>
#include <imgui_impl_sdl.h>
#include <imgui_impl_sdlrenderer.h>

#include <nlohmann/json.hpp>
#include <string>

#include "common/host_bridge.h"
#include "common/kv_store.h"
#include "common/log.h"
#include "game/ui/theme.h"
#include "host/launcher/play_action.h"

namespace tw::host {
namespace {

using ui::Font;
namespace color = ui::color;

constexpr const char* kVersion = "v1.0.203";
constexpr float kTitleBarHeight = 40;
constexpr float kTitleButtonWidth = 46;
constexpr int kTitleButtons = 2;
constexpr ImU32 kTitleBar = IM_COL32(7, 10, 18, 255);
constexpr ImU32 kHover = IM_COL32(255, 255, 255, 24);

// The title bar drags the window, except over its buttons.
SDL_HitTestResult titleBarHitTest(SDL_Window* window, const SDL_Point* point, void*) {
  int width = 0;
  SDL_GetWindowSize(window, &width, nullptr);
  const bool inBar = point->y < kTitleBarHeight;
  const bool onButtons = point->x >= width - kTitleButtons * kTitleButtonWidth;
  return inBar && !onButtons ? SDL_HITTEST_DRAGGABLE : SDL_HITTEST_NORMAL;
}

void text(Font font, ImU32 colour, const std::string& label) {
  ImGui::PushFont(ui::font(font));
  ImGui::PushStyleColor(ImGuiCol_Text, colour);
  ImGui::TextUnformatted(ui::emojiText(label).c_str());
  ImGui::PopStyleColor();
  ImGui::PopFont();
}

ImVec2 measure(Font font, const std::string& label) {
  ImGui::PushFont(ui::font(font));
  const ImVec2 size = ImGui::CalcTextSize(ui::emojiText(label).c_str());
  ImGui::PopFont();
  return size;
}

void centredText(Font font, ImU32 colour, const std::string& label) {
  ImGui::SetCursorPosX((ImGui::GetWindowWidth() - measure(font, label).x) / 2);
  text(font, colour, label);
}

// A flat title-bar button; `glyph` draws its icon inside the given rectangle.
bool titleButton(const char* id, ImU32 hover,
                 const std::function<void(ImDrawList&, ImVec2)>& glyph) {
  const ImVec2 at = ImGui::GetCursorScreenPos();
  const bool pressed = ImGui::InvisibleButton(id, {kTitleButtonWidth, kTitleBarHeight});
  ImDrawList& draw = *ImGui::GetWindowDrawList();
  if (ImGui::IsItemHovered()) {
    draw.AddRectFilled(at, {at.x + kTitleButtonWidth, at.y + kTitleBarHeight}, hover);
  }
  glyph(draw, {at.x + kTitleButtonWidth / 2, at.y + kTitleBarHeight / 2});
  return pressed;
}

void logRejection(const char* command, const CommandResult& result) {
  if (!result.ok) log::warn(std::string("[Launcher] ") + command + " falhou: " + result.error);
}

}  // namespace

LauncherScene::LauncherScene(const HostContext& ctx, std::function<void()> enterGame)
    : ctx_(ctx), enterGame_(std::move(enterGame)), settings_(loadLaunchSettings(*ctx.store)) {
  SDL_SetWindowHitTest(ctx_.window, titleBarHitTest, nullptr);
}

// The game window is decorated and dragged by its own title bar.
LauncherScene::~LauncherScene() {
  SDL_SetWindowHitTest(ctx_.window, nullptr, nullptr);
}

void LauncherScene::onEvent(const SDL_Event&) {}

void LauncherScene::onDisplayFrame(double) {
  ImGui_ImplSDLRenderer_NewFrame();
  ImGui_ImplSDL2_NewFrame();
  ImGui::NewFrame();

  const ImGuiViewport& viewport = *ImGui::GetMainViewport();
  ImGui::SetNextWindowPos(viewport.Pos);
  ImGui::SetNextWindowSize(viewport.Size);
  ImGui::PushStyleVar(ImGuiStyleVar_WindowPadding, {0, 0});
  ImGui::PushStyleVar(ImGuiStyleVar_WindowRounding, 0);
  ImGui::PushStyleVar(ImGuiStyleVar_WindowBorderSize, 0);
  ImGui::PushStyleColor(ImGuiCol_WindowBg, color::kPanel | IM_COL32_A_MASK);
  ImGui::Begin("launcher", nullptr,
               ImGuiWindowFlags_NoDecoration | ImGuiWindowFlags_NoMove |
                   ImGuiWindowFlags_NoSavedSettings | ImGuiWindowFlags_NoBringToFrontOnFocus);
  drawTitleBar();
  drawHome();
  ImGui::End();
  ImGui::PopStyleColor();
  ImGui::PopStyleVar(3);

  ImGui::Render();
  SDL_SetRenderDrawColor(ctx_.renderer, 0, 0, 0, 255);
  SDL_RenderClear(ctx_.renderer);
  ImGui_ImplSDLRenderer_RenderDrawData(ImGui::GetDrawData());
  SDL_RenderPresent(ctx_.renderer);
}

void LauncherScene::drawTitleBar() {
  ImDrawList& draw = *ImGui::GetWindowDrawList();
  const ImVec2 origin = ImGui::GetWindowPos();
  const float width = ImGui::GetWindowWidth();
  draw.AddRectFilled(origin, {origin.x + width, origin.y + kTitleBarHeight}, kTitleBar);
  draw.AddLine({origin.x, origin.y + kTitleBarHeight - 1},
               {origin.x + width, origin.y + kTitleBarHeight - 1}, color::kCyan & 0x60FFFFFF);

  ImGui::SetCursorPos({16, (kTitleBarHeight - measure(Font::Title, "T").y) / 2});
  text(Font::Title, color::kCyan, "Tidewell Dudu");
  ImGui::SameLine(0, 12);
  ImGui::SetCursorPosY((kTitleBarHeight - measure(Font::Mono, kVersion).y) / 2);
  text(Font::Mono, color::kMuted, kVersion);

  ImGui::SetCursorPos({width - kTitleButtons * kTitleButtonWidth, 0});
  if (titleButton("##minimize", kHover, [](ImDrawList& d, ImVec2 c) {
        d.AddLine({c.x - 6, c.y}, {c.x + 6, c.y}, color::kText, 1.5f);
      })) {
    ctx_.bridge->invoke("minimize_launcher", nlohmann::json::object(),
                        [](const CommandResult& r) { logRejection("minimize_launcher", r); });
  }
  ImGui::SameLine(0, 0);
  if (titleButton("##close", color::kRed, [](ImDrawList& d, ImVec2 c) {
        d.AddLine({c.x - 6, c.y - 6}, {c.x + 6, c.y + 6}, color::kText, 1.5f);
        d.AddLine({c.x - 6, c.y + 6}, {c.x + 6, c.y - 6}, color::kText, 1.5f);
      })) {
    ctx_.bridge->invoke("close_launcher", nlohmann::json::object(),
                        [](const CommandResult& r) { logRejection("close_launcher", r); });
  }
}

void LauncherScene::drawHome() {
  ImGui::SetCursorPosY(kTitleBarHeight + 110);
  centredText(Font::TitleLarge, color::kText, "TIDEWELL DUDU");
  if (playing_) {
    ImGui::Dummy({0, 6});
    centredText(Font::Body, color::kMuted, "Conectando ao núcleo da cidade...");
  }

  const ImVec2 button{280, 64};
  ImGui::SetCursorPos({(ImGui::GetWindowWidth() - button.x) / 2, kTitleBarHeight + 250});
  ImGui::PushFont(ui::font(Font::Title));
  ImGui::PushStyleColor(ImGuiCol_Button, color::kCyan);
  ImGui::PushStyleColor(ImGuiCol_ButtonHovered, IM_COL32(102, 246, 255, 255));
  ImGui::PushStyleColor(ImGuiCol_ButtonActive, IM_COL32(0, 200, 214, 255));
  ImGui::PushStyleColor(ImGuiCol_Text, IM_COL32(6, 10, 18, 255));
  ImGui::PushStyleVar(ImGuiStyleVar_FrameRounding, 6);
  ImGui::BeginDisabled(playing_);
  if (ImGui::Button(playing_ ? "INICIANDO..." : "JOGAR", button)) play();
  ImGui::EndDisabled();
  ImGui::PopStyleVar();
  ImGui::PopStyleColor(4);
  ImGui::PopFont();

  ImGui::SetCursorPos({(ImGui::GetWindowWidth() - button.x) / 2, kTitleBarHeight + 330});
  ImGui::PushFont(ui::font(Font::Body));
  if (ImGui::Checkbox(ui::emojiText("Tela cheia ao jogar").c_str(), &settings_.fullscreen)) {
    saveLaunchSettings(*ctx_.store, settings_);
  }
  ImGui::PopFont();
}

void LauncherScene::play() {
  playing_ = true;
  startPlay(*ctx_.bridge, settings_, enterGame_);
}

}  // namespace tw::host
