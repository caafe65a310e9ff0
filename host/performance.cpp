/*
 * Passes performance requests to the platform layer, records which were granted, and prepares the
 * renderer's switch variable. applyPerformanceSettings works through the PerformanceRequests
 * interface, so a substitute can stand in for SystemPerformanceRequests.
 */
#include "host/performance.h"

#include <chrono>
#include <nlohmann/json.hpp>
#include <thread>

namespace tw::host {

// Switches already in the variable are kept and come first: "--a" with list "--b" gives "--a --b".
// An empty value counts as missing, which avoids a leading space.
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

bool SystemPerformanceRequests::setProcessPriority(platform::Priority priority) {
  return platform::setProcessPriority(priority);
}

bool SystemPerformanceRequests::requestHighResolutionTimer() {
  return platform::requestHighResolutionTimer();
}

bool SystemPerformanceRequests::keepAwake() {
  return platform::keepAwake();
}

void SystemPerformanceRequests::raiseChildProcessPriority() {
  platform::raiseChildProcessPriority();
}

PerformanceGrants applyPerformanceSettings(std::shared_ptr<PerformanceRequests> requests) {
  PerformanceGrants grants;
  grants.highPriority = requests->setProcessPriority(platform::Priority::AboveNormal);
  grants.highPrecisionTimer = requests->requestHighResolutionTimer();
  grants.keepAwake = requests->keepAwake();
  // The move leaves the parameter empty, so every direct request has to come before this line. The
  // thread then owns its share, and the caller may drop its own.
  std::thread([requests = std::move(requests)] {
    using namespace std::chrono_literals;
    std::this_thread::sleep_for(1500ms);
    requests->raiseChildProcessPriority();
    // Counted from the first pass: 1500 ms + 3500 ms puts the second at about 5 s, reaching
    // children that started in between.
    std::this_thread::sleep_for(3500ms);
    requests->raiseChildProcessPriority();
  }).detach();
  return grants;
}

std::string performanceStatusJson(const PerformanceGrants& grants, bool isFullscreen) {
  nlohmann::ordered_json record;
  record["high_priority_enabled"] = grants.highPriority;
  record["high_precision_timer"] = grants.highPrecisionTimer;
  record["execution_state_active"] = grants.keepAwake;
  record["is_fullscreen"] = isFullscreen;
  return record.dump();
}

}  // namespace tw::host
