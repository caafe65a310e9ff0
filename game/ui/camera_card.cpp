/*
 * Draws a fixed window of camera controls and passes each change straight to the render::Camera.
 * The card keeps no state: label, highlight and sliders are read from the camera on each call.
 */
#include "game/ui/camera_card.h"

#include <imgui.h>

#include "game/render/camera.h"

namespace tw::game {

namespace {

bool pitchButton(const char* label, bool active) {
  // `active` doesn't change during the call, so push and pop stay paired.
  if (active)
    ImGui::PushStyleColor(ImGuiCol_Button, ImGui::GetStyleColorVec4(ImGuiCol_ButtonActive));
  const bool pressed = ImGui::Button(label);
  if (active) ImGui::PopStyleColor();
  return pressed;
}

}  // namespace

float drawCameraCard(render::Camera& camera) {
  const ImGuiViewport* viewport = ImGui::GetMainViewport();
  ImGui::SetNextWindowPos(ImVec2(viewport->WorkPos.x + 12, viewport->WorkPos.y + 12),
                          ImGuiCond_Always);
  ImGui::SetNextWindowBgAlpha(0.85f);
  constexpr ImGuiWindowFlags kFlags = ImGuiWindowFlags_NoDecoration |
                                      ImGuiWindowFlags_AlwaysAutoResize |
                                      ImGuiWindowFlags_NoSavedSettings | ImGuiWindowFlags_NoMove;
  // ImGui wants End() even when Begin() returns false. The 12 is the card's top margin, with
  // nothing drawn below it.
  if (!ImGui::Begin("camera-card", nullptr, kFlags)) {
    ImGui::End();
    return 12;
  }
  const bool topDown = camera.pitchDeg() >= render::kTopDownPitch;
  ImGui::TextUnformatted(topDown ? "90° (2D Top-Down)" : "52° (2.5D)");
  if (pitchButton("52° 2.5D", !topDown)) camera.setPitch(render::kAngledPitch);
  ImGui::SameLine();
  if (pitchButton("90° 2D", topDown)) camera.setPitch(render::kTopDownPitch);

  float pitch = static_cast<float>(camera.pitchDeg());
  ImGui::SetNextItemWidth(180);
  if (ImGui::SliderFloat("##pitch", &pitch, 52.f, 90.f, "%.0f°")) {
    // The slider only picks one of two pitches, parting at 71, the middle of 52 and 90: 70 gives
    // kAngledPitch, 71 gives kTopDownPitch.
    camera.setPitch(pitch < 71.f ? render::kAngledPitch : render::kTopDownPitch);
  }
  int yaw = static_cast<int>(camera.viewAngle());
  ImGui::SetNextItemWidth(180);
  if (ImGui::SliderInt("##yaw", &yaw, 0, 360, "%d°")) {
    camera.setViewAngle(yaw);
  }
  if (ImGui::Button("-45°")) camera.rotateCameraStep(-1);
  ImGui::SameLine();
  if (ImGui::Button("+45°")) camera.rotateCameraStep(1);
  ImGui::SameLine();
  if (ImGui::Button("Restaurar")) camera.resetCamera();
  const float bottom = ImGui::GetWindowPos().y + ImGui::GetWindowSize().y - viewport->Pos.y;
  ImGui::End();
  return bottom;
}

}  // namespace tw::game
