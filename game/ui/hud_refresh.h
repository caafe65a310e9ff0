// What the HUD's small always-there texts say, headless: the controls hint by vehicle type, the
// clock (rewritten once per game minute), the FPS meter's class, the siren labels of the
// emergency vehicles. Each keeps the last text it produced so the view rewrites nothing that did
// not change.
#pragma once

#include <string>
#include <string_view>

namespace tw::render {
class DayNightCycle;
}

namespace tw::game {

// The hint under the speedometer for a vehicle type ("any other" included).
std::string_view controlsHintFor(std::string_view vehicleType);

// police-car, police-cruiser, police-transport-van, ambulance, fire-truck and any "police-" type.
bool isEmergencyVehicle(std::string_view vehicleType);
// "🚓 Sirene Policial" and the rest; "🚨 Sirene Policial" for another emergency type.
std::string_view sirenLabel(std::string_view vehicleType);

struct FpsMeterClass {
  std::string_view cls;  // fps-good, fps-warn, fps-bad
  std::string_view dot;  // 🟢 🟡 🔴
  bool operator==(const FpsMeterClass&) const = default;
};
FpsMeterClass fpsMeterClass(double fps);

// The controls hint as the HUD shows it: empty on foot; the text changes only when the vehicle
// type does.
class ControlsHint {
 public:
  // Returns whether the text changed.
  bool update(bool inVehicle, std::string_view vehicleType);
  const std::string& text() const { return text_; }

 private:
  std::string text_;
};

// The clock panel: time, period and icon, refreshed only when the formatted time changed.
class ClockDisplay {
 public:
  // Returns whether the texts were rewritten (once per game minute).
  bool update(const render::DayNightCycle& cycle);
  const std::string& time() const { return time_; }
  const std::string& period() const { return period_; }
  const std::string& icon() const { return icon_; }
  // Counts the icon redraws (the icon changes a few times a day).
  int iconChanges() const { return iconChanges_; }

 private:
  std::string time_, period_, icon_;
  int iconChanges_ = 0;
};

}  // namespace tw::game
