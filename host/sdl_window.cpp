/*
 * Carries out the host's window operations by forwarding them to SDL on a window handle this class
 * neither creates nor destroys. Closing is the indirect one: it goes through SDL's event queue, so
 * the window still exists when close() returns.
 */
#include "host/sdl_window.h"

#include <SDL.h>

#include <algorithm>

namespace tw::host {

void SdlHostWindow::minimize() {
  SDL_MinimizeWindow(window_);
}

void SdlHostWindow::close() {
  SDL_Event event{};
  event.type = SDL_WINDOWEVENT;
  event.window.event = SDL_WINDOWEVENT_CLOSE;
  event.window.windowID = SDL_GetWindowID(window_);
  SDL_PushEvent(&event);
}

void SdlHostWindow::setResizable(bool resizable) {
  SDL_SetWindowResizable(window_, resizable ? SDL_TRUE : SDL_FALSE);
}

void SdlHostWindow::setBordered(bool bordered) {
  SDL_SetWindowBordered(window_, bordered ? SDL_TRUE : SDL_FALSE);
}

void SdlHostWindow::setSize(WindowSize size) {
  SDL_SetWindowSize(window_, size.width, size.height);
}

void SdlHostWindow::centre() {
  // SDL returns a negative index on failure; the window is then centred on display 0.
  const int display = std::max(0, SDL_GetWindowDisplayIndex(window_));
  SDL_SetWindowPosition(window_, SDL_WINDOWPOS_CENTERED_DISPLAY(display),
                        SDL_WINDOWPOS_CENTERED_DISPLAY(display));
}

void SdlHostWindow::focus() {
  SDL_RaiseWindow(window_);
}

WindowSize SdlHostWindow::size() const {
  WindowSize size;
  SDL_GetWindowSize(window_, &size.width, &size.height);
  return size;
}

bool SdlHostWindow::isFullscreen() const {
  // The desktop fullscreen flag contains the SDL_WINDOW_FULLSCREEN bit, so this test covers both
  // fullscreen modes.
  return (SDL_GetWindowFlags(window_) & SDL_WINDOW_FULLSCREEN) != 0;
}

WindowError SdlHostWindow::setFullscreen(bool fullscreen) {
  // Desktop fullscreen keeps the display's current mode; 0 returns to a window.
  if (SDL_SetWindowFullscreen(window_, fullscreen ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0) != 0) {
    return std::string(SDL_GetError());
  }
  return std::nullopt;
}

}  // namespace tw::host
