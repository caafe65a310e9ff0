/*
 * Advances the day cycle by each frame's time and overrides it with the server's clock, from the
 * welcome or a later sync, with a toast when another player set the hour.
 */
#include "game/ui/day_clock.h"

#include <nlohmann/json.hpp>

#include "game/net/protocol.h"
#include "game/render/day_night_cycle.h"
#include "game/ui/toasts.h"

namespace tw::game {

void DayClock::update(const FrameStep& step) {
  cycle_.update(step.dt);
}

std::vector<std::string> DayClock::messageTypes() const {
  return {std::string(net::type::kTimeSync)};
}

void DayClock::onMessage(const nlohmann::json& message) {
  const std::optional<net::TimeSync> sync = net::parseTimeSync(message);
  if (!sync) return;
  const bool hasSetter = sync->setterId.has_value();
  // Passed as empty when the message has no scale, so the cycle can tell that apart from a scale
  // that was sent.
  const std::optional<double> scale =
      message.contains("timeScale") ? std::optional(sync->timeScale) : std::nullopt;
  if (!cycle_.applySync(sync->timeOfDay, scale, hasSetter)) return;
  const std::string own = ownId ? ownId() : std::string();
  // With ownId unset, own is empty, so any setter with a non-empty id counts as someone else.
  if (hasSetter && *sync->setterId != own) {
    const std::string name = sync->setterName.value_or("Outro piloto");
    toasts_.show("🕒 " + (name.empty() ? std::string("Outro piloto") : name) +
                 " ajustou o horário para " + cycle_.timeFormatted() + " (" +
                 std::string(cycle_.periodName()) + ")");
  }
}

void DayClock::onWelcome(const nlohmann::json& welcome) {
  if (!welcome.is_object()) return;
  const auto time = welcome.find("timeOfDay");
  // Without a numeric time the scale is not applied either.
  if (time == welcome.end() || !time->is_number()) return;
  cycle_.setTime(time->get<double>());
  const auto scale = welcome.find("timeScale");
  if (scale != welcome.end() && scale->is_number()) cycle_.setTimeScale(scale->get<double>());
}

}  // namespace tw::game
