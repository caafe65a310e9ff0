/*
 * Turns game-wide key events into actions through one constant table. onInput looks up the
 * keycode, deals with a release first, stops a press while isJoined says no, then switches on the
 * action. Local effects and toasts work offline; the send hooks run only while connected.
 */
#include "game/app/global_keys.h"

#include <iterator>

#include "game/actors/player_controller.h"
#include "game/render/day_night_cycle.h"
#include "game/ui/hud_refresh.h"
#include "game/ui/toasts.h"

namespace tw::game {

namespace {

using render::CameraKey;

// A Camera row must carry a camera key, since onInput dereferences it; the other rows hold
// nullopt. Two keycodes may share one action, as Minus and KeypadMinus do.
constexpr GlobalKeyBinding kBindings[] = {
    {keycode::H, GlobalKey::Horn, std::nullopt},
    {keycode::N, GlobalKey::NextTimePreset, std::nullopt},
    // F6 is the shadows' only key; police duty keeps its own key and its chat commands.
    {keycode::F6, GlobalKey::Shadows, std::nullopt},
    {keycode::BracketLeft, GlobalKey::Camera, CameraKey::BracketLeft},
    {keycode::PageDown, GlobalKey::Camera, CameraKey::PageDown},
    {keycode::Minus, GlobalKey::Camera, CameraKey::Minus},
    {keycode::KeypadMinus, GlobalKey::Camera, CameraKey::Minus},
    {keycode::BracketRight, GlobalKey::Camera, CameraKey::BracketRight},
    {keycode::PageUp, GlobalKey::Camera, CameraKey::PageUp},
    {keycode::Plus, GlobalKey::Camera, CameraKey::Plus},
    {keycode::KeypadPlus, GlobalKey::Camera, CameraKey::Plus},
    {keycode::Equals, GlobalKey::Camera, CameraKey::Equal},
    {keycode::V, GlobalKey::Camera, CameraKey::V},
    {keycode::R, GlobalKey::Camera, CameraKey::R},
};

}  // namespace

std::span<const GlobalKeyBinding> globalKeyBindings() {
  return kBindings;
}

const GlobalKeyBinding* findGlobalKey(int keycode) {
  for (const GlobalKeyBinding& b : kBindings) {
    if (b.keycode == keycode) return &b;
  }
  return nullptr;
}

bool GlobalKeys::onInput(const InputEvent& event) {
  const GlobalKeyBinding* binding = findGlobalKey(event.keycode);
  if (!binding) return false;
  // Releases come before the joined check, so a horn still stops after the player has left. They
  // return false, as an unbound key does.
  if (event.kind == InputEvent::Kind::KeyUp) {
    // A horn let go stops wherever the player is now.
    if (binding->action == GlobalKey::Horn) releaseHorn();
    return false;
  }
  if (hooks.isJoined && !hooks.isJoined()) return false;
  switch (binding->action) {
    case GlobalKey::Horn:
      // Auto-repeat would flip the siren back and forth while H is held.
      if (!event.repeat) hornOrSiren();
      break;
    case GlobalKey::NextTimePreset:
      nextTimePreset();
      break;
    case GlobalKey::Shadows:
      toggleShadows();
      break;
    case GlobalKey::Camera:
      if (hooks.cameraKey) {
        if (auto toast = hooks.cameraKey(*binding->camera, event.repeat)) toasts_.show(*toast);
      }
      break;
  }
  return true;
}

void GlobalKeys::hornOrSiren() {
  if (player_.mode() != actors::PlayerMode::Vehicle) return;
  const std::string& type = player_.vehicleType;
  if (isEmergencyVehicle(type)) {
    // The hook's answer decides the state; without a hook the flag just flips. It is stored first,
    // so the server and the toast get the new state.
    isSirenActive_ = hooks.toggleSiren ? hooks.toggleSiren(type) : !isSirenActive_;
    if (connected() && hooks.sendSiren) hooks.sendSiren(isSirenActive_, player_.x, player_.y);
    const std::string label(sirenLabel(type));
    toasts_.show(isSirenActive_ ? label + " Ligada! [H]" : label + " Desligada [H]");
    return;
  }
  if (hooks.startHorn) hooks.startHorn();
  if (connected() && hooks.sendHorn) hooks.sendHorn(true, player_.x, player_.y);
}

// Does not look at the player mode: the player may have left the vehicle with H still held.
void GlobalKeys::releaseHorn() {
  if (hooks.stopHorn) hooks.stopHorn();
  if (connected() && hooks.sendHorn) hooks.sendHorn(false, player_.x, player_.y);
}

void GlobalKeys::nextTimePreset() {
  // The clock moves first, so the toast reads the new time: from 14 it steps to 18 and shows
  // 18:00.
  const double hours = cycle_.cyclePreset();
  toasts_.show("Horário: " + cycle_.timeFormatted() + " (" + std::string(cycle_.periodName()) +
               ")");
  if (connected() && hooks.sendSetTimeOfDay) hooks.sendSetTimeOfDay(hours);
}

void GlobalKeys::toggleShadows() {
  if (!hooks.toggleShadows) return;
  const std::optional<bool> on = hooks.toggleShadows();
  // No value means nothing was flipped, so no toast claims a change.
  if (!on) return;
  toasts_.show(*on ? "☀️ Sombras 3D Ativadas [F6]" : "🌑 Sombras 3D Desativadas [F6]");
}

}  // namespace tw::game
