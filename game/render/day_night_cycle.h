// The city's 24-hour clock, shared by every player: the server sets it (welcome and `time_sync`),
// the client runs it on between messages, and the HUD shows it once per game minute.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace tw::render {

class DayNightCycle {
 public:
  static constexpr double kDawn = 6.0, kNoon = 12.0, kDusk = 18.0, kNight = 22.0;
  // A sync without a setter moves the clock only when it is further off than this, in hours.
  static constexpr double kSyncTolerance = 0.2;

  double time() const { return time_; }
  double timeScale() const { return timeScale_; }  // game hours per real second
  bool isPaused = false;

  // Advances the clock by dt (s) × timeScale, wrapping at 24, unless paused.
  void update(double dt);
  // Sets the hour, wrapped into [0, 24).
  void setTime(double hours);
  void setTimeScale(double scale) { timeScale_ = scale; }
  // Jumps to the next preset: dawn before 5.5 or from 21.0, noon before 11.0, dusk before 17.0,
  // else night. Returns the new time.
  double cyclePreset();
  // A server sync: taken when it names a setter or is more than kSyncTolerance hours off (the
  // shorter way round the dial). Returns whether the clock moved.
  bool applySync(double timeOfDay, std::optional<double> timeScale, bool hasSetter);

  // "HH:MM" from floor(time × 60) minutes.
  std::string timeFormatted() const { return formatTime(time_); }
  std::string_view periodName() const { return periodNameAt(time_); }
  std::string_view icon() const { return iconAt(time_); }

  static std::string formatTime(double hours);
  static std::string_view periodNameAt(double hours);
  static std::string_view iconAt(double hours);

 private:
  double time_ = 14.0;
  double timeScale_ = 0.02;  // one game hour = 50 s; a day = 20 min
};

}  // namespace tw::render
