/*
 * Drives the splash as a one-way run through its phases. Whichever comes first, the prewarmer's
 * done callback, the race timer or a missing prewarmer, calls finishRace(), and from there timers
 * alone carry it through the hold, the fade and the removal. Later signals from the prewarmer are
 * dropped by the phase checks. The callbacks capture this, so the destructor cancels the pending
 * timer and stops the prewarmer.
 */
#include "game/ui/preload_splash.h"

#include <algorithm>
#include <optional>
#include <utility>

#include "common/clock.h"
#include "common/log.h"
#include "game/render/prewarmer.h"

namespace tw::game {

PreloadSplash::PreloadSplash(const Clock& clock, TimerQueue& timers, Prewarmer* prewarmer)
    : clock_(clock), timers_(timers), prewarmer_(prewarmer) {}

PreloadSplash::~PreloadSplash() {
  timers_.clear(timer_);
  stopPrewarmer();
}

void PreloadSplash::run(std::function<void()> onRemoved) {
  onRemoved_ = std::move(onRemoved);
  if (!prewarmer_) {
    finishRace();
    return;
  }
  // Armed before the prewarmer starts, so that a done callback made from within prewarmAllAngles()
  // finds the timer to cancel.
  timer_ = timers_.setTimeout([this] { finishRace(); }, kRaceMs);
  prewarmerRunning_ = true;
  prewarmer_->prewarmAllAngles(
      [this](int percent, std::string_view status) { onProgress(percent, status); },
      [this](const std::optional<std::string>& error) {
        // A failed prewarm is only logged; the splash then goes on exactly as after a success.
        if (error) log::warn("[GameApp] Erro no pré-carregamento dos modelos: " + *error);
        finishRace();
      });
}

void PreloadSplash::onProgress(int percent, std::string_view status) {
  // Progress that arrives after the race was decided would pull "100%" back down.
  if (phase_ != Phase::Loading) return;
  percent = std::clamp(percent, 0, 100);
  percentText_ = std::to_string(percent) + "%";
  barFraction_ = percent / 100.0;
  if (status.empty()) return;
  statusText_ = std::string(status);
  detailsText_ = status.find("SSD") != std::string_view::npos
                     ? "Carregando do armazenamento local (SSD)..."
                     : "Renderizando fatias voxel em 360°...";
}

void PreloadSplash::finishRace() {
  // The loser of the race also ends up here; without this check it would start a second hold.
  if (phase_ != Phase::Loading) return;
  timers_.clear(timer_);
  phase_ = Phase::Ready;
  percentText_ = "100%";
  barFraction_ = 1.0;
  statusText_ = "Tudo Pronto!";
  detailsText_ = "Modelos carregados com sucesso.";
  timer_ = timers_.setTimeout([this] { startFadeOut(); }, kHoldMs);
}

void PreloadSplash::startFadeOut() {
  // A prewarmer that lost the race has kept working through the hold and is stopped here. One that
  // finished is stopped as well, as its done callback leaves prewarmerRunning_ set.
  stopPrewarmer();
  phase_ = Phase::FadingOut;
  fadeStartMs_ = clock_.nowMs();
  timer_ = timers_.setTimeout([this] { remove(); }, kFadeOutMs);
}

void PreloadSplash::remove() {
  timer_ = 0;
  phase_ = Phase::Removed;
  // The callback is moved out before it is called, so it can run only once, and no member is
  // touched after it.
  if (onRemoved_) std::exchange(onRemoved_, nullptr)();
}

void PreloadSplash::stopPrewarmer() {
  if (!prewarmerRunning_) return;
  prewarmerRunning_ = false;
  prewarmer_->stopPrewarming();
}

double PreloadSplash::opacity() const {
  switch (phase_) {
    case Phase::Loading:
    case Phase::Ready:
      return 1.0;
    case Phase::FadingOut:
      // 300 ms into the fade gives 1 - 300/600 = 0.5. The clamp keeps a late removal timer from
      // producing a negative value.
      return std::clamp(1.0 - (clock_.nowMs() - fadeStartMs_) / kFadeOutMs, 0.0, 1.0);
    case Phase::Removed:
      break;
  }
  return 0.0;
}

}  // namespace tw::game
