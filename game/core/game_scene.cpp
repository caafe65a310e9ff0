#include "game/core/game_scene.h"

#include <SDL.h>
#include <imgui.h>
#include <imgui_impl_sdl.h>
#include <imgui_impl_sdlrenderer.h>

#include "common/clock.h"
#include "game/core/game_app.h"
#include "game/core/hud_view.h"
#include "game/core/night_city_backdrop.h"
#include "game/core/pause_menu_view.h"
#include "game/core/preload_splash.h"
#include "game/core/splash_view.h"
#include "game/ui/sdl_audio_output.h"

namespace tw::game {

namespace {

bool isFullscreenHotkey(const SDL_KeyboardEvent& key) {
  const SDL_Keycode code = key.keysym.sym;
  const bool enter = code == SDLK_RETURN || code == SDLK_KP_ENTER;
  return code == SDLK_F11 || (enter && (key.keysym.mod & KMOD_ALT));
}

// The game as a host scene: feeds the frame loop, draws what GameApp asks for and presents the
// frames that ran. The host owns the ImGui context and its SDL backends.
class GameScene final : public host::Scene, private FrameView, private WindowFullscreen {
 public:
  explicit GameScene(const host::HostContext& ctx)
      : ctx_(ctx),
        app_(GameAppDeps{*ctx.clock, *ctx.store, *ctx.timers, ctx.bridge, this, this, nullptr,
                         [] {
                           SDL_Event quit{};
                           quit.type = SDL_QUIT;
                           SDL_PushEvent(&quit);
                         },
                         &audioOutput_}) {
    app_.init();
  }

  void onEvent(const SDL_Event& event) override {
    if (event.type != SDL_KEYDOWN || event.key.repeat) return;
    if (isFullscreenHotkey(event.key)) {
      app_.desktopPerf().toggleFullscreen();
      return;
    }
    if (ImGui::GetIO().WantTextInput) return;
    if (event.key.keysym.sym == SDLK_ESCAPE) app_.onEscapeKey();
    if (event.key.keysym.sym == SDLK_m && app_.isRunning()) app_.toggleMute();
  }

  void onDisplayFrame(double nowMs) override {
    if (app_.isRunning()) {
      if (app_._gameLoop(nowMs)) SDL_RenderPresent(ctx_.renderer);
      return;
    }
    // Start-up: the splash over the city until the loop starts.
    drawNightCityBackdrop(ctx_.renderer);
    uiFrame([this] {
      if (const PreloadSplash* splash = app_.splash()) drawPreloadSplash(*splash);
    });
    SDL_RenderPresent(ctx_.renderer);
  }

 private:
  void drawWorld(double) override { drawNightCityBackdrop(ctx_.renderer); }

  void drawHud() override {
    uiFrame([this] {
      drawFpsMeter(app_);
      drawPauseMenu(app_, isFullscreen());
      drawToasts(app_.toasts());
    });
  }

  bool isFullscreen() const override {
    return SDL_GetWindowFlags(ctx_.window) & SDL_WINDOW_FULLSCREEN;
  }

  bool setFullscreen(bool enabled) override {
    return SDL_SetWindowFullscreen(ctx_.window, enabled ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0) == 0;
  }

  template <class Panels>
  void uiFrame(Panels&& panels) {
    ImGui_ImplSDLRenderer_NewFrame();
    ImGui_ImplSDL2_NewFrame();
    ImGui::NewFrame();
    panels();
    ImGui::Render();
    ImGui_ImplSDLRenderer_RenderDrawData(ImGui::GetDrawData());
  }

  host::HostContext ctx_;
  audio::SdlAudioOutput audioOutput_;  // before the app, which plays into it
  GameApp app_;
};

}  // namespace

std::unique_ptr<host::Scene> createGameScene(const host::HostContext& ctx) {
  return std::make_unique<GameScene>(ctx);
}

}  // namespace tw::game
