#include "game/app/desktop_performance_service.h"

#include <string>

#include "common/host_bridge.h"
#include "common/json_util.h"
#include "common/log.h"

namespace tw::game {

namespace {

std::string boolText(bool value) {
  return value ? "true" : "false";
}

// The boolean a full-screen command resolved with; nullopt when the host sent something else.
std::optional<bool> resolvedBool(const host::CommandResult& result) {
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
        log::info(
            "[DesktopPerf] Modo Alto Desempenho Ativo (Timer: 1ms, Prioridade: Alta, "
            "KeepAwake: Ativo, Fullscreen: " +
            boolText(isFullscreen_) + ")");
      });
}

void DesktopPerformanceService::toggleFullscreen(Done done) {
  if (!bridge_) {
    const Outcome outcome = toggleWindowFullscreen();
    if (done) done(outcome);
    return;
  }
  bridge_->invoke(
      "toggle_game_fullscreen", json::Json::object(),
      [this, done, alive = std::weak_ptr(alive_)](const host::CommandResult& result) {
        if (alive.expired()) return;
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
  const bool current = window_ ? window_->isFullscreen() : isFullscreen_;
  return setWindowFullscreen(!current);
}

DesktopPerformanceService::Outcome DesktopPerformanceService::setWindowFullscreen(bool enabled) {
  if (!window_) return {isFullscreen_, Route::Failed};
  if (window_->isFullscreen() != enabled && !window_->setFullscreen(enabled)) {
    return {isFullscreen_, Route::Failed};
  }
  isFullscreen_ = enabled;
  return {enabled, Route::Window};
}

}  // namespace tw::game
