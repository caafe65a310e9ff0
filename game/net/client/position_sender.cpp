/*
 * Turns the local player's state into `update` messages on a repeating timer. Each tick asks the
 * hooks whether packets may go out and for the state, rounds it, and compares it with the last
 * packet sent to decide between sending and staying silent; the tuning is settled last. The idle
 * and tuning counters count ticks, so the times they stand for hold only while the interval stays
 * at 50 ms.
 */
#include "game/net/client/position_sender.h"

#include <cmath>

#include "common/js_math.h"

namespace tw::net {

namespace {

double round1(double v) {
  return js::round(v * 10) / 10;
}
double round2(double v) {
  return js::round(v * 100) / 100;
}

// Speeds are rounded to one decimal before they get here, so 0.06 arrives as 0.1 and counts as
// moving, while 0.04 arrives as 0 and does not.
bool moving(double speed) {
  return std::fabs(speed) > 0.05;
}

}  // namespace

PositionSender::PositionSender(TimerQueue& timers, PositionSenderHooks hooks)
    : timers_(timers), hooks_(std::move(hooks)) {}

PositionSender::~PositionSender() {
  stop();
}

void PositionSender::start() {
  // Stopping first keeps a second start() from leaving two timers running.
  stop();
  lastSent_.reset();
  idleCount_ = 0;
  tuningKey_.reset();
  tuningTicks_ = 0;
  timer_ = timers_.setInterval([this] { tick(); }, kIntervalMs);
}

void PositionSender::stop() {
  if (timer_ != 0) timers_.clear(timer_);
  timer_ = 0;
}

PlayerUpdate PositionSender::quantise(PlayerUpdate s) {
  for (double* v :
       {&s.x, &s.y, &s.elevation, &s.angle, &s.speed, &s.turretAngle, &s.rotorAngle, &s.rotorRpm,
        &s.flightAltitude, &s.tiltForward, &s.tiltRoll, &s.vx, &s.vy, &s.vz, &s.av}) {
    *v = round1(*v);
  }
  s.driftIntensity = round2(s.driftIntensity);
  s.walkTimer = round2(s.walkTimer);
  return s;
}

// The limits are strict: a turn of exactly 1.0 is not sent, 1.1 is. Crossing between rest and
// motion is sent even when the speed differs by only 0.1.
bool PositionSender::changed(const PlayerUpdate& last, const PlayerUpdate& now) {
  const auto beyond = [](double a, double b, double threshold) {
    return std::fabs(a - b) > threshold;
  };
  return std::hypot(now.x - last.x, now.y - last.y) > 0.35 ||
         beyond(now.elevation, last.elevation, 0.2) || beyond(now.angle, last.angle, 1.0) ||
         beyond(now.speed, last.speed, 0.5) || moving(now.speed) != moving(last.speed) ||
         now.mode != last.mode || now.vehicleId != last.vehicleId ||
         now.isSprinting != last.isSprinting || now.isSwimming != last.isSwimming ||
         now.isSitting != last.isSitting || now.isSunbathing != last.isSunbathing ||
         now.isDrifting != last.isDrifting ||
         beyond(now.driftIntensity, last.driftIntensity, 0.15) ||
         beyond(now.turretAngle, last.turretAngle, 1.0) ||
         beyond(now.rotorRpm, last.rotorRpm, 2.0) || beyond(now.vx, last.vx, 0.8) ||
         beyond(now.vy, last.vy, 0.8) || beyond(now.vz, last.vz, 0.8) ||
         beyond(now.av, last.av, 2.0) || beyond(now.fuel, last.fuel, 1.0);
}

void PositionSender::tick() {
  if (!hooks_.state || (hooks_.ready && !hooks_.ready())) return;
  std::optional<PlayerUpdate> raw = hooks_.state();
  if (!raw) return;
  ++tuningTicks_;
  PlayerUpdate now = quantise(std::move(*raw));
  if (!lastSent_ || changed(*lastSent_, now)) {
    idleCount_ = 0;
  } else {
    ++idleCount_;
    // Counts 1 and 2 are the resting packets; after them only multiples of 30 pass.
    if (idleCount_ > 2 && idleCount_ % kIdleEvery != 0) return;
  }
  // Replaced only when a packet goes out, so small changes add up against it.
  lastSent_ = now;

  if (now.mode == "vehicle" && now.vehicleRole == "driver") {
    const std::string config =
        hooks_.tuningConfig ? hooks_.tuningConfig(now.vehicleType) : std::string("null");
    std::string key = now.vehicleType + "|" + config;
    // This point is reached only when a packet goes out, so a new tuning waits for the next one.
    if (key != tuningKey_ || tuningTicks_ >= kTuningEvery) {
      now.tuning = config;
      tuningKey_ = std::move(key);
      tuningTicks_ = 0;
    } else {
      now.tuning.reset();
    }
  } else {
    now.tuning = "null";
    tuningKey_.reset();
  }
  if (hooks_.send) hooks_.send(buildUpdate(now));
}

}  // namespace tw::net
