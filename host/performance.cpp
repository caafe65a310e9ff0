#include "host/performance.h"

#include <chrono>
#include <nlohmann/json.hpp>
#include <thread>

#include "host/platform/platform.h"

namespace tw::host {

std::string appendSwitchList(std::optional<std::string_view> current, std::string_view list) {
  if (!current || current->empty()) return std::string(list);
  std::string value(*current);
  value += ' ';
  value += list;
  return value;
}

bool exportSwitchList() {
  const auto current = platform::getEnv(kSwitchListVariable);
  const auto value = appendSwitchList(
      current ? std::optional<std::string_view>(*current) : std::nullopt, kSwitchList);
  return platform::setEnv(kSwitchListVariable, value);
}

void applyPerformanceSettings() {
  platform::setProcessPriority(platform::Priority::AboveNormal);
  platform::requestHighResolutionTimer();
  platform::keepAwake();
  std::thread([] {
    using namespace std::chrono_literals;
    std::this_thread::sleep_for(1500ms);
    platform::raiseChildProcessPriority();
    std::this_thread::sleep_for(3500ms);
    platform::raiseChildProcessPriority();
  }).detach();
}

std::string performanceStatusJson(bool isFullscreen) {
  // The first three report settings applied unconditionally at start-up.
  nlohmann::ordered_json record;
  record["high_priority_enabled"] = true;
  record["high_precision_timer"] = true;
  record["execution_state_active"] = true;
  record["is_fullscreen"] = isFullscreen;
  return record.dump();
}

}  // namespace tw::host
