// The windows the host commands act on, found by label. The SDL window implements HostWindow;
// tests use a fake with the same rules.
#pragma once

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace tw::host {

inline constexpr std::string_view kMainWindowLabel = "main";

struct WindowSize {
  int width = 0;
  int height = 0;
  bool operator==(const WindowSize&) const = default;
};

// A platform's refusal, as its own text.
using WindowError = std::optional<std::string>;

class HostWindow {
 public:
  virtual ~HostWindow() = default;
  virtual void minimize() = 0;
  // Closes the window exactly as a click on its close box would.
  virtual void close() = 0;
  virtual void setResizable(bool resizable) = 0;
  // Native title bar and frame.
  virtual void setBordered(bool bordered) = 0;
  // Inner size in logical pixels.
  virtual void setSize(WindowSize size) = 0;
  virtual void centre() = 0;
  virtual void focus() = 0;
  virtual WindowSize size() const = 0;
  virtual bool isFullscreen() const = 0;
  // Borderless full screen on the window's current display (true) or back to the window (false).
  virtual WindowError setFullscreen(bool fullscreen) = 0;
};

// Keeps the windowed layout asked for while the window is in full screen. Window systems ignore
// (or only partly keep) decoration, resizability and size changes made in full screen; this
// wrapper records them and applies them when the window leaves full screen, so the windowed state
// the caller asked for is the one the player gets back.
class FullscreenAwareWindow final : public HostWindow {
 public:
  explicit FullscreenAwareWindow(HostWindow& window) : window_(window) {}

  void minimize() override { window_.minimize(); }
  void close() override { window_.close(); }
  void setResizable(bool resizable) override;
  void setBordered(bool bordered) override;
  void setSize(WindowSize size) override;
  void centre() override;
  void focus() override { window_.focus(); }
  WindowSize size() const override { return window_.size(); }
  bool isFullscreen() const override { return window_.isFullscreen(); }
  WindowError setFullscreen(bool fullscreen) override;

 private:
  struct Pending {
    std::optional<bool> resizable;
    std::optional<bool> bordered;
    std::optional<WindowSize> size;
    bool centre = false;
  };
  void applyPending();

  HostWindow& window_;
  Pending pending_;
};

// Windows by label. Used on the UI thread only.
class WindowRegistry {
 public:
  void add(std::string label, HostWindow& window) { windows_[std::move(label)] = &window; }
  void remove(std::string_view label);
  // nullptr when no window has that label.
  HostWindow* find(std::string_view label) const;

 private:
  std::map<std::string, HostWindow*, std::less<>> windows_;
};

}  // namespace tw::host
