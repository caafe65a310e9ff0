// The position sender: 20 times a second it reads the local player's state, rounds it as the wire
// carries it, and sends an `update` when something changed beyond its threshold. A player at rest
// sends two more packets, then one every 1.5 s. A driver's tuning rides along when it changed or
// every 2 s; anyone else sends none.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "common/timer_queue.h"
#include "game/net/protocol.h"

namespace tw::net {

struct PositionSenderHooks {
  // The local player's state now; nullopt when there is no player to send.
  std::function<std::optional<PlayerUpdate>()> state;
  // Whether packets may go out now: connected, and the server's account state has arrived.
  std::function<bool()> ready;
  // The tuning configuration of a vehicle type as JSON text ("null" when it has none).
  std::function<std::string(std::string_view vehicleType)> tuningConfig;
  // Sends the message text.
  std::function<void(const std::string& text)> send;
};

class PositionSender {
 public:
  static constexpr double kIntervalMs = 50;
  static constexpr int kIdleEvery = 30;  // ticks between packets at rest (1.5 s)
  static constexpr int kTuningEvery = 40;

  PositionSender(TimerQueue& timers, PositionSenderHooks hooks);
  ~PositionSender();
  PositionSender(const PositionSender&) = delete;
  PositionSender& operator=(const PositionSender&) = delete;

  // (Re)starts the 50 ms timer from a clean slate: nothing sent yet, no idle count, no tuning key.
  void start();
  void stop();
  bool running() const { return timer_ != 0; }
  // One tick of the timer.
  void tick();

  // The state as it goes on the wire: one decimal, drift intensity and walk timer two.
  static PlayerUpdate quantise(PlayerUpdate state);
  // Whether `now` differs from `last` enough to be sent (both quantised).
  static bool changed(const PlayerUpdate& last, const PlayerUpdate& now);

  const std::optional<PlayerUpdate>& lastSent() const { return lastSent_; }

 private:
  TimerQueue& timers_;
  PositionSenderHooks hooks_;
  TimerQueue::TimerId timer_ = 0;
  std::optional<PlayerUpdate> lastSent_;
  int idleCount_ = 0;
  std::optional<std::string> tuningKey_;
  int tuningTicks_ = 0;
};

}  // namespace tw::net
