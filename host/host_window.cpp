#include "host/host_window.h"

#include <utility>

namespace tw::host {

void FullscreenAwareWindow::setResizable(bool resizable) {
  if (window_.isFullscreen()) {
    pending_.resizable = resizable;
  } else {
    window_.setResizable(resizable);
  }
}

void FullscreenAwareWindow::setBordered(bool bordered) {
  if (window_.isFullscreen()) {
    pending_.bordered = bordered;
  } else {
    window_.setBordered(bordered);
  }
}

void FullscreenAwareWindow::setSize(WindowSize size) {
  if (window_.isFullscreen()) {
    pending_.size = size;
  } else {
    window_.setSize(size);
  }
}

void FullscreenAwareWindow::centre() {
  if (window_.isFullscreen()) {
    pending_.centre = true;
  } else {
    window_.centre();
  }
}

WindowError FullscreenAwareWindow::setFullscreen(bool fullscreen) {
  const bool was = window_.isFullscreen();
  if (was == fullscreen) return std::nullopt;
  if (WindowError error = window_.setFullscreen(fullscreen)) return error;
  if (!fullscreen) applyPending();
  return std::nullopt;
}

void FullscreenAwareWindow::applyPending() {
  Pending pending = std::exchange(pending_, {});
  if (pending.resizable) window_.setResizable(*pending.resizable);
  if (pending.bordered) window_.setBordered(*pending.bordered);
  if (pending.size) window_.setSize(*pending.size);
  if (pending.centre) window_.centre();
}

void WindowRegistry::remove(std::string_view label) {
  if (auto it = windows_.find(label); it != windows_.end()) windows_.erase(it);
}

HostWindow* WindowRegistry::find(std::string_view label) const {
  auto it = windows_.find(label);
  return it == windows_.end() ? nullptr : it->second;
}

}  // namespace tw::host
