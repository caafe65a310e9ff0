#include "game/ui/toasts.h"

#include "common/clock.h"

namespace tw::game {

void ToastList::show(std::string_view message, ToastType type) {
  entries_.push_back({nextId_++, std::string(message), type, clock_.nowMs()});
}

std::vector<ToastList::Toast> ToastList::current() {
  const double now = clock_.nowMs();
  // Every toast lives equally long, so the expired ones are always at the front.
  while (!entries_.empty() && now - entries_.front().shownAt >= kShowMs + kFadeOutMs) {
    entries_.pop_front();
  }
  std::vector<Toast> out;
  out.reserve(entries_.size());
  for (const Entry& e : entries_) {
    const double age = now - e.shownAt;
    const bool fading = age >= kShowMs;
    const double opacity = fading ? 1.0 - (age - kShowMs) / kFadeOutMs : 1.0;
    out.push_back({e.id, e.message, e.type, fading, opacity});
  }
  return out;
}

}  // namespace tw::game
