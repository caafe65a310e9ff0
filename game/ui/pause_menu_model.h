// What the pause menu shows and asks for. The menu is a view: GameApp answers it.
#pragma once

#include <string>

namespace tw::game {

// The menu's buttons, by the element they are (btn-esc-...), and a click on the backdrop.
enum class PauseMenuButton {
  Resume,              // btn-esc-resume
  CloseX,              // btn-esc-close-x
  Backdrop,            // the dimmed city around the card
  Audio,               // btn-esc-audio
  OpenGraphics,        // btn-esc-open-graphics
  Logout,              // btn-esc-logout
  Quit,                // btn-esc-quit
  BackGraphics,        // btn-esc-back-graphics
  BackGraphicsFooter,  // btn-esc-back-graphics-footer
  RenderScale,         // btn-esc-renderscale
  FpsLimit,            // btn-esc-fps
  ShowFps,             // btn-esc-show-fps
  Minimap,             // btn-esc-minimap
  Shadows,             // btn-esc-shadows
  Fullscreen,          // btn-esc-fullscreen
};

class PauseMenuModel {
 public:
  virtual ~PauseMenuModel() = default;

  virtual bool isPauseMenuOpen() const = 0;
  virtual bool isEscGraphicsPanelOpen() const = 0;
  virtual double currentRenderScale() const = 0;
  virtual int targetFps() const = 0;  // 0 = no cap
  virtual bool showFpsCounter() const = 0;
  virtual bool showMinimap() const = 0;
  virtual bool isMuted() const = 0;
  virtual bool shadowsEnabled() const = 0;

  // A button of the menu was pressed: the model does what it stands for, sounds included.
  virtual void pressPauseMenuButton(PauseMenuButton button) = 0;
};

// The Steam entry of the main panel: the button `btn-esc-steam` with the badge `esc-steam-badge`
// and the description `esc-steam-desc`, shown only while Steam is connected.
class SteamMenuEntry {
 public:
  virtual ~SteamMenuEntry() = default;

  virtual bool isSteamButtonShown() const = 0;
  virtual const std::string& steamBadge() const = 0;
  virtual const std::string& steamDescription() const = 0;
  virtual void pressSteamButton() = 0;
};

}  // namespace tw::game
