// The day's clock as a system of the frame loop: it runs the cycle on every frame and takes the
// city server's time (the welcome's `timeOfDay` and `timeScale`, and `time_sync`), telling the
// player when someone else set the hour.
#pragma once

#include <functional>
#include <nlohmann/json_fwd.hpp>
#include <string>
#include <vector>

#include "common/game_system.h"

namespace tw::render {
class DayNightCycle;
}

namespace tw::game {

class ToastList;

class DayClock final : public GameSystem {
 public:
  DayClock(render::DayNightCycle& cycle, ToastList& toasts) : cycle_(cycle), toasts_(toasts) {}

  std::function<std::string()> ownId;

  void update(const FrameStep& step) override;
  std::vector<std::string> messageTypes() const override;
  void onMessage(const nlohmann::json& message) override;
  // The welcome's clock (the welcome itself belongs to the remote players).
  void onWelcome(const nlohmann::json& welcome);

 private:
  render::DayNightCycle& cycle_;
  ToastList& toasts_;
};

}  // namespace tw::game
