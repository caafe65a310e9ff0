/*
 * Keeps the last known full-screen state and changes it through asynchronous host commands, with
 * the window's own switch as the second choice. Construction sends the status query at once, and
 * its answer later fills in the state and logs one line. A change goes to the host first; a
 * missing bridge or a failed answer leads to the window helpers, which report Failed when they
 * cannot act either. The state is written only after a step has succeeded, so a failed change
 * reports the previous value.
 */
#include "game/app/desktop_performance_service.h"

#include <string>

#include "common/host_bridge.h"
#include "common/json_util.h"
#include "common/log.h"

namespace tw::game {

namespace {

// SDL's numbering: keys without a character carry the scancode bit; Alt is either Alt key.
constexpr int kSdlScancodeBit = 1 << 30;
constexpr int kKeyF11 = kSdlScancodeBit | 68;
constexpr int kKeyReturn = '\r';
constexpr int kKeyKeypadEnter = kSdlScancodeBit | 88;
constexpr uint16_t kAltModifiers = 0x0300;

// Enter alone is left to the game; it counts only with an Alt bit set, while F11 counts with or
// without modifiers.
bool isFullscreenHotkey(const InputEvent& event) {
  const bool enter = event.keycode == kKeyReturn || event.keycode == kKeyKeypadEnter;
  return event.keycode == kKeyF11 || (enter && (event.modifiers & kAltModifiers) != 0);
}

// "Ativo" with every setting the host was granted; else each one as the system left it.
std::string performanceLine(const json::Json& status, bool isFullscreen) {
  // A field the host did not send reads as false, so a host that reports only is_fullscreen gets
  // "Parcial" rather than an unproven "Ativo".
  const bool timer = json::getOr(status, "high_precision_timer", false);
  const bool priority = json::getOr(status, "high_priority_enabled", false);
  const bool awake = json::getOr(status, "execution_state_active", false);
  return std::string("[DesktopPerf] Modo Alto Desempenho ") +
         (timer && priority && awake ? "Ativo" : "Parcial") +
         " (Timer: " + (timer ? "1ms" : "padrão") +
         ", Prioridade: " + (priority ? "Alta" : "Normal") +
         ", KeepAwake: " + (awake ? "Ativo" : "Inativo") +
         ", Fullscreen: " + (isFullscreen ? "true" : "false") + ")";
}

std::string boolText(bool value) {
  return value ? "true" : "false";
}

// The boolean a full-screen command resolved with; nullopt when the host sent something else.
std::optional<bool> resolvedBool(const host::CommandResult& result) {
  // Valid JSON of another type is refused too: "{}" parses but is not a boolean, so the caller
  // treats it like a failed command.
  const auto value = json::parse(result.valueJson);
  if (!value || !value->is_boolean()) return std::nullopt;
  return value->get<bool>();
}

}  // namespace

DesktopPerformanceService::DesktopPerformanceService(host::HostBridge* bridge,
                                                     WindowFullscreen* window)
    : bridge_(bridge), window_(window) {
  init();
}

void DesktopPerformanceService::init() {
  if (!bridge_) return;
  // The callback holds a raw this, so it tests the weak pointer before touching any member; alive_
  // expires when the service is destroyed.
  bridge_->invoke(
      "get_performance_status", json::Json::object(),
      [this, alive = std::weak_ptr(alive_)](const host::CommandResult& result) {
        if (alive.expired()) return;
        if (!result.ok) {
          log::warn("[DesktopPerf] Falha ao obter status de performance: " + result.error);
          return;
        }
        const auto status = json::parse(result.valueJson).value_or(json::Json());
        isFullscreen_ = json::getOr(status, "is_fullscreen", false);
        log::info(performanceLine(status, isFullscreen_));
      });
}

bool DesktopPerformanceService::onKeyDown(const InputEvent& event) {
  if (event.kind != InputEvent::Kind::KeyDown || !isFullscreenHotkey(event)) return false;
  // Holding the key sends repeated presses; without this test full screen would flip on each of
  // them.
  if (!event.repeat) toggleFullscreen();
  return true;
}

void DesktopPerformanceService::toggleFullscreen(Done done) {
  // Without a bridge the change is made at once and done runs before this method returns. With
  // one, done runs when the answer is handled, and not at all if the service is gone by then.
  if (!bridge_) {
    const Outcome outcome = toggleWindowFullscreen();
    if (done) done(outcome);
    return;
  }
  bridge_->invoke(
      "toggle_game_fullscreen", json::Json::object(),
      [this, done, alive = std::weak_ptr(alive_)](const host::CommandResult& result) {
        if (alive.expired()) return;
        // The host's answer carries the resulting state, which is taken as it is instead of
        // inverting isFullscreen_, since that could be out of date.
        const auto state = result.ok ? resolvedBool(result) : std::nullopt;
        Outcome outcome;
        if (state) {
          isFullscreen_ = *state;
          log::info("[DesktopPerf] Tela cheia nativa: " + boolText(*state));
          outcome = {*state, Route::Host};
        } else {
          log::warn("[DesktopPerf] Falha ao alternar tela cheia nativa: " +
                    (result.ok ? "resposta inválida " + result.valueJson : result.error));
          outcome = toggleWindowFullscreen();
        }
        if (done) done(outcome);
      });
}

void DesktopPerformanceService::setFullscreen(bool enabled, Done done) {
  if (!bridge_) {
    const Outcome outcome = setWindowFullscreen(enabled);
    if (done) done(outcome);
    return;
  }
  json::Json args = {{"fullscreen", enabled}};
  bridge_->invoke(
      "set_game_fullscreen", args,
      [this, enabled, done, alive = std::weak_ptr(alive_)](const host::CommandResult& result) {
        if (alive.expired()) return;
        Outcome outcome;
        // Unlike the toggle, success needs no value from the host: the requested state is the new
        // one.
        if (result.ok) {
          isFullscreen_ = enabled;
          outcome = {enabled, Route::Host};
        } else {
          log::warn("[DesktopPerf] Falha ao definir tela cheia nativa: " + result.error);
          outcome = setWindowFullscreen(enabled);
        }
        if (done) done(outcome);
      });
}

DesktopPerformanceService::Outcome DesktopPerformanceService::toggleWindowFullscreen() {
  // The window's own state comes first because it may differ from the last one recorded here.
  const bool current = window_ ? window_->isFullscreen() : isFullscreen_;
  return setWindowFullscreen(!current);
}

DesktopPerformanceService::Outcome DesktopPerformanceService::setWindowFullscreen(bool enabled) {
  if (!window_) return {isFullscreen_, Route::Failed};
  // A window already in the requested state is not asked again and still counts as a success
  // through Route::Window.
  if (window_->isFullscreen() != enabled && !window_->setFullscreen(enabled)) {
    return {isFullscreen_, Route::Failed};
  }
  isFullscreen_ = enabled;
  return {enabled, Route::Window};
}

}  // namespace tw::game
