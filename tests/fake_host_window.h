// A HostWindow for tests that follows the window system's rules: in full screen, decoration and
// resizability changes are ignored and a size change only becomes the size restored on leaving.
// Every call is logged in order.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "host/host_window.h"

namespace tw::test {

class FakeHostWindow final : public host::HostWindow {
 public:
  static constexpr host::WindowSize kDisplay{1920, 1080};

  struct Point {
    int x = 0;
    int y = 0;
    bool operator==(const Point&) const = default;
  };

  void minimize() override { log("minimize"); }
  void close() override { log("close"); }
  void setResizable(bool value) override {
    log(std::string("resizable:") + (value ? "1" : "0"));
    if (!fullscreen) resizable = value;
  }
  void setBordered(bool value) override {
    log(std::string("bordered:") + (value ? "1" : "0"));
    if (!fullscreen) bordered = value;
  }
  void setSize(host::WindowSize value) override {
    log("size:" + std::to_string(value.width) + "x" + std::to_string(value.height));
    windowed = value;
  }
  void centre() override {
    log("centre");
    if (!fullscreen) position = centredPosition();
  }
  void focus() override { log("focus"); }
  host::WindowSize size() const override { return fullscreen ? kDisplay : windowed; }
  bool isFullscreen() const override { return fullscreen; }
  host::WindowError setFullscreen(bool value) override {
    log(std::string("fullscreen:") + (value ? "1" : "0"));
    if (refusal) return refusal;
    fullscreen = value;
    return std::nullopt;
  }

  // The player drags the window edge and moves it.
  void userResize(host::WindowSize value, Point at) {
    windowed = value;
    position = at;
  }
  Point centredPosition() const {
    return {(kDisplay.width - windowed.width) / 2, (kDisplay.height - windowed.height) / 2};
  }

  host::WindowSize windowed{840, 520};
  Point position{540, 280};
  bool resizable = false;
  bool bordered = false;
  bool fullscreen = false;
  std::optional<std::string> refusal;  // when set, full-screen changes fail with this text
  std::vector<std::string> calls;

 private:
  void log(std::string call) { calls.push_back(std::move(call)); }
};

}  // namespace tw::test
