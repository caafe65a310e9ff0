// The launcher: the first scene in the 840 x 520 frameless window. Its own title bar (drag
// region, minimise and close), the launch settings, and the PLAY button.
#pragma once

#include <functional>

#include "common/scene.h"
#include "host/launcher/launch_settings.h"

namespace tw::host {

class LauncherScene final : public Scene {
 public:
  // enterGame switches the window to the game once the play action has finished.
  LauncherScene(const HostContext& ctx, std::function<void()> enterGame);
  ~LauncherScene() override;
  LauncherScene(const LauncherScene&) = delete;
  LauncherScene& operator=(const LauncherScene&) = delete;

  void onEvent(const SDL_Event& event) override;
  void onDisplayFrame(double nowMs) override;

 private:
  void drawTitleBar();
  void drawHome();
  void play();

  const HostContext& ctx_;
  std::function<void()> enterGame_;
  LaunchSettings settings_;
  bool playing_ = false;
};

}  // namespace tw::host
