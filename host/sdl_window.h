// The main window as SDL provides it.
#pragma once

#include "host/host_window.h"

struct SDL_Window;

namespace tw::host {

class SdlHostWindow final : public HostWindow {
 public:
  explicit SdlHostWindow(SDL_Window* window) : window_(window) {}

  void minimize() override;
  // Queues the window's close event, which the event loop handles as a click on the close box.
  void close() override;
  void setResizable(bool resizable) override;
  void setBordered(bool bordered) override;
  void setSize(WindowSize size) override;
  void centre() override;
  void focus() override;
  WindowSize size() const override;
  bool isFullscreen() const override;
  WindowError setFullscreen(bool fullscreen) override;

 private:
  SDL_Window* window_;
};

}  // namespace tw::host
