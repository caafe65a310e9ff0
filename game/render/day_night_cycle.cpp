/*
 * Keeps an hour of the day that advances with real time, can be set or corrected by a sync, and is
 * turned into a label, period name and icon. Changes from outside and the running clock go through
 * the same wrapping, which also turns a non-finite hour into 0.
 */
#include "game/render/day_night_cycle.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace tw::render {

namespace {

double wrapHours(double hours) {
  if (!std::isfinite(hours)) return 0;
  const double t = std::fmod(hours, 24.0);
  return t < 0 ? t + 24.0 : t;
}

}  // namespace

void DayNightCycle::update(double dt) {
  // Written as a negation so that a NaN step is rejected too.
  if (isPaused || !(dt > 0)) return;
  time_ = wrapHours(time_ + dt * timeScale_);
}

void DayNightCycle::setTime(double hours) {
  time_ = wrapHours(hours);
}

double DayNightCycle::cyclePreset() {
  if (time_ < 5.5 || time_ >= 21.0) {
    time_ = kDawn;
  } else if (time_ < 11.0) {
    time_ = kNoon;
  } else if (time_ < 17.0) {
    time_ = kDusk;
  } else {
    time_ = kNight;
  }
  return time_;
}

bool DayNightCycle::applySync(double timeOfDay, std::optional<double> timeScale, bool hasSetter) {
  if (!std::isfinite(timeOfDay)) return false;
  const double target = wrapHours(timeOfDay);
  double off = std::fabs(target - time_);
  // From 23.9 to 0.05 the plain difference is 23.85, but the short way round is 0.15, within the
  // tolerance.
  off = std::min(off, 24.0 - off);
  if (!hasSetter && off <= kSyncTolerance) return false;
  time_ = target;
  // The scale is taken only along with an accepted time.
  if (timeScale && std::isfinite(*timeScale)) timeScale_ = *timeScale;
  return true;
}

std::string DayNightCycle::formatTime(double hours) {
  // A tiny negative hour can round to 24.0 when wrapped; the remainder turns its 1440 minutes into
  // 00:00.
  const int minutes = static_cast<int>(std::floor(wrapHours(hours) * 60)) % (24 * 60);
  char text[8];
  std::snprintf(text, sizeof text, "%02d:%02d", minutes / 60, minutes % 60);
  return text;
}

std::string_view DayNightCycle::periodNameAt(double t) {
  if (t >= 5.0 && t < 6.8) return "AMANHECER";
  if (t >= 6.8 && t < 11.5) return "MANHÃ";
  if (t >= 11.5 && t < 13.5) return "MEIO-DIA";
  if (t >= 13.5 && t < 17.0) return "TARDE";
  if (t >= 17.0 && t < 19.5) return "PÔR DO SOL";
  if (t >= 19.5 && t < 23.5) return "NOITE";
  return "MADRUGADA";
}

std::string_view DayNightCycle::iconAt(double t) {
  if (t >= 5.0 && t < 6.8) return "🌄";
  if (t >= 6.8 && t < 17.0) return "☀️";
  if (t >= 17.0 && t < 19.5) return "🌅";
  return "🌙";
}

}  // namespace tw::render
