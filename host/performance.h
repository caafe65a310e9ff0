// Process performance settings: priorities, the 1 ms timer, keeping the display awake, the
// renderer switch list handed to the environment, and the status record the game reads.
#pragma once

#include <optional>
#include <string>
#include <string_view>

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

// The set-up step's settings, in order: above-normal priority, 1 ms timer, keep awake (call on the
// UI thread), then the detached child-process priority thread (passes at 1.5 s and 5 s).
void applyPerformanceSettings();

// {"high_priority_enabled","high_precision_timer","execution_state_active","is_fullscreen"}.
std::string performanceStatusJson(bool isFullscreen);

}  // namespace tw::host
