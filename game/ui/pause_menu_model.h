// What the pause menu shows and asks for. The menu is a view: GameApp answers it.
#pragma once

#include <optional>

namespace tw::game {

class PauseMenuModel {
 public:
  virtual ~PauseMenuModel() = default;

  virtual bool isPauseMenuOpen() const = 0;
  virtual bool isEscGraphicsPanelOpen() const = 0;
  virtual double currentRenderScale() const = 0;
  virtual int targetFps() const = 0;  // 0 = no cap
  virtual bool showFpsCounter() const = 0;
  virtual bool showMinimap() const = 0;

  // Closes or opens the menu, or toggles it without an argument.
  virtual void togglePauseMenu(std::optional<bool> forceOpen = std::nullopt) = 0;
  virtual void openGraphicsPanel(bool isOpen) = 0;
  virtual void cycleRenderScale() = 0;
  virtual void cycleFpsLimit() = 0;
  virtual void toggleShowFps() = 0;
  virtual void toggleMinimap() = 0;
  virtual void _toggleFullscreen() = 0;
  virtual void _handleQuitGame() = 0;
};

}  // namespace tw::game
