/*
 * Puts the radar and the vehicle gauge on screen in two stages. In `update`, a panel repaints its
 * CPU image when that is due and uploads it to a texture held by `HudImage`. In `draw`, the last
 * uploaded texture is shown with its labels as live text on top, so drawing works on frames
 * without a repaint. Both panels share `drawInstrument`, which draws nothing until a texture
 * exists.
 */
#include "game/ui/instrument_panels.h"

#include <SDL.h>
#include <imgui.h>

#include "game/actors/player_controller.h"
#include "game/net/client/remote_players.h"
#include "game/render/ground_renderer.h"
#include "game/ui/theme.h"

namespace tw::game {

namespace {

constexpr ImGuiWindowFlags kPanelFlags =
    ImGuiWindowFlags_NoDecoration | ImGuiWindowFlags_NoMove | ImGuiWindowFlags_NoSavedSettings |
    ImGuiWindowFlags_NoFocusOnAppearing | ImGuiWindowFlags_NoNav | ImGuiWindowFlags_NoInputs |
    ImGuiWindowFlags_NoBackground;

// The image at `origin` (top-left, screen px) with its labels over it.
void drawInstrument(const char* id, const HudImage& image,
                    const std::vector<render::HudLabel>& labels, ImVec2 origin) {
  if (!image.texture()) return;
  const ImVec2 size{float(image.width()), float(image.height())};
  ImGui::SetNextWindowPos(origin);
  ImGui::SetNextWindowSize(size);
  // Zero padding and border keep the window's clip area as large as the image.
  ImGui::PushStyleVar(ImGuiStyleVar_WindowPadding, {0, 0});
  ImGui::PushStyleVar(ImGuiStyleVar_WindowBorderSize, 0);
  ImGui::Begin(id, nullptr, kPanelFlags);
  ImDrawList* draw = ImGui::GetWindowDrawList();
  draw->AddImage(image.texture(), origin, {origin.x + size.x, origin.y + size.y});
  for (const render::HudLabel& label : labels) {
    ImFont* font = ui::font(label.bold ? ui::Font::Title : ui::Font::Pixel);
    if (!font) font = ImGui::GetFont();
    const std::string text = ui::emojiText(label.text);
    const float px = float(label.size);
    const ImVec2 extent = font->CalcTextSizeA(px, FLT_MAX, 0, text.c_str());
    // `label.x` is the text's left edge when `anchorLeft` is set and its middle otherwise;
    // `label.y` is the middle either way. With the origin at 100, x 50 and a text 20 px wide,
    // drawing starts at 150 or at 140.
    const float x = origin.x + float(label.x) - (label.anchorLeft ? 0 : extent.x / 2);
    const float y = origin.y + float(label.y) - extent.y / 2;
    if (label.bold) {
      // A dark edge keeps the compass readable over bright ground.
      draw->AddText(font, px, {x + 1, y + 1}, IM_COL32(0, 0, 0, 200), text.c_str());
    }
    draw->AddText(font, px, {x, y}, label.colour, text.c_str());
  }
  ImGui::End();
  ImGui::PopStyleVar(2);
}

}  // namespace

HudImage::~HudImage() {
  // SDL frees a renderer's textures along with it, so this object has to be destroyed before its
  // renderer.
  if (texture_) SDL_DestroyTexture(texture_);
}

void HudImage::upload(const models::Slice& image) {
  if (!renderer_) return;
  // The texture is reused while the size holds and rebuilt when it changes. If creation fails,
  // `texture_` stays null, so the next upload tries again.
  if (!texture_ || width_ != image.width || height_ != image.height) {
    if (texture_) SDL_DestroyTexture(texture_);
    texture_ = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_RGBA32, SDL_TEXTUREACCESS_STREAMING,
                                 image.width, image.height);
    if (!texture_) return;
    SDL_SetTextureBlendMode(texture_, SDL_BLENDMODE_BLEND);
    SDL_SetTextureScaleMode(texture_, SDL_ScaleModeNearest);
    width_ = image.width;
    height_ = image.height;
  }
  // The last argument is the row length in bytes, at 4 bytes per RGBA pixel: a 160 px wide image
  // has rows of 640. The pixels must be tightly packed.
  SDL_UpdateTexture(texture_, nullptr, image.pixels.data(), image.width * 4);
}

void RadarPanel::follow(
    const actors::PlayerController& player, const world::WorldMap& world,
    const std::map<std::string, net::RemotePlayer, std::less<>>& remotePlayers) {
  // Only addresses are stored, so the player, world and map must outlive the radar's use of them.
  radar_.inputs.player = &player;
  radar_.inputs.world = &world;
  radar_.inputs.remotePlayers = &remotePlayers;
}

void RadarPanel::update(const FrameStep& step) {
  // The answer is kept for `draw`, so both stages agree within a frame. An unset `shown` keeps the
  // radar hidden, while for the gauge an unset one means no extra condition.
  drawn_ = deps_.shown && deps_.shown();
  if (!drawn_ || !radar_.due(step.nowMs)) return;
  if (deps_.ground) {
    radar_.inputs.terrain = &deps_.ground->thumbs();
    radar_.inputs.terrainOriginX = deps_.ground->terrainOriginX();
    radar_.inputs.terrainOriginY = deps_.ground->terrainOriginY();
  }
  // The inputs above must be set before this call, and the upload must follow it to show the new
  // image.
  radar_.render(deps_.viewAngle ? deps_.viewAngle() : 0, step.nowMs);
  image_.upload(radar_.image());
}

void RadarPanel::draw(float top) const {
  if (!drawn_) return;
  const ImGuiViewport* viewport = ImGui::GetMainViewport();
  drawInstrument(
      "minimap-wrapper", image_, radar_.labels(),
      {viewport->Pos.x + viewport->Size.x - render::radar::kSize - 12, viewport->Pos.y + top});
}

void GaugePanel::update(const FrameStep& step) {
  // Uploads only when the gauge reports a change, and does not ask `shown_`, so the gauge keeps up
  // while hidden.
  if (gauge_.update(player_, step.nowMs)) image_.upload(gauge_.image());
}

void GaugePanel::draw() const {
  if (!showing()) return;
  const ImGuiViewport* viewport = ImGui::GetMainViewport();
  const models::Slice& image = gauge_.image();
  drawInstrument("hud-speedometer-container", image_, gauge_.labels(),
                 {viewport->Pos.x + viewport->Size.x - image.width - 16,
                  viewport->Pos.y + viewport->Size.y - image.height - 16});
}

float GaugePanel::bottomSpace() const {
  // The 16 is the same bottom margin `draw` uses: an image 120 px high takes 136 px.
  return showing() ? float(gauge_.image().height + 16) : 0.f;
}

}  // namespace tw::game
