// Process performance settings: priorities, the 1 ms timer, keeping the display awake, the
// renderer switch list handed to the environment, and the status record the game reads.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "host/platform/platform.h"

namespace tw::host {

inline constexpr const char* kSwitchListVariable = "WEBVIEW2_ADDITIONAL_BROWSER_ARGUMENTS";
inline constexpr std::string_view kSwitchList =
    "--enable-gpu-rasterization --enable-zero-copy --ignore-gpu-blocklist "
    "--disable-background-timer-throttling --force-high-performance-gpu "
    "--js-flags=--max-old-space-size=4096";

// The list alone when `current` is missing or empty, else current + " " + list.
std::string appendSwitchList(std::optional<std::string_view> current, std::string_view list);
// Applies appendSwitchList to the process environment; false when the variable cannot be set.
bool exportSwitchList();

// What the set-up step asks of the system. Each request is best effort and answers whether the
// system granted it; a refusal is never an error.
class PerformanceRequests {
 public:
  virtual ~PerformanceRequests() = default;
  virtual bool setProcessPriority(platform::Priority priority) = 0;
  virtual bool requestHighResolutionTimer() = 0;
  // Call on the UI thread: the request belongs to the calling thread on some systems.
  virtual bool keepAwake() = 0;
  // One pass over the direct child processes.
  virtual void raiseChildProcessPriority() = 0;
};

// The requests through the platform layer.
class SystemPerformanceRequests : public PerformanceRequests {
 public:
  bool setProcessPriority(platform::Priority priority) override;
  bool requestHighResolutionTimer() override;
  bool keepAwake() override;
  void raiseChildProcessPriority() override;
};

// What the system granted in the set-up step; all false until it ran.
struct PerformanceGrants {
  bool highPriority = false;
  bool highPrecisionTimer = false;
  bool keepAwake = false;
  bool operator==(const PerformanceGrants&) const = default;
};

// The set-up step's settings, in order: above-normal priority, 1 ms timer, keep awake (call on the
// UI thread), then the detached child-process priority thread (passes at 1.5 s and 5 s), which
// keeps the requests alive while it runs.
PerformanceGrants applyPerformanceSettings(std::shared_ptr<PerformanceRequests> requests);

// {"high_priority_enabled","high_precision_timer","execution_state_active","is_fullscreen"}: the
// first three say what the system granted, the last whether the window is in full screen now.
std::string performanceStatusJson(const PerformanceGrants& grants, bool isFullscreen);

}  // namespace tw::host
