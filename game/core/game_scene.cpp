/*
 * Joins the SDL host to the game. Host events go to the camera or the app, and each display frame
 * either runs the app's loop or, before that has started, draws the splash. The app is handed this
 * scene as its view and its fullscreen switch, so drawing happens through callbacks. A picture is
 * built in order: the world into an off-screen surface, that surface onto the window, ImGui panels
 * on top, then the present.
 */
#include "game/core/game_scene.h"

#include <SDL.h>
#include <imgui.h>
#include <imgui_impl_sdl.h>
#include <imgui_impl_sdlrenderer.h>

#include "common/clock.h"
#include "common/rng.h"
#include "common/thread_pool.h"
#include "game/core/camera_card.h"
#include "game/core/camera_input.h"
#include "game/core/game_app.h"
#include "game/core/hud_view.h"
#include "game/core/pause_menu_view.h"
#include "game/core/preload_splash.h"
#include "game/core/splash_view.h"
#include "game/render/camera.h"
#include "game/render/canvas.h"
#include "game/render/world_view.h"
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
  // The members declared after app_, such as camera_ and surface_, do not exist yet while its
  // constructor runs, so it may store the view but must not draw through it. Work that needs the
  // whole scene waits for init() in the body.
  explicit GameScene(const host::HostContext& ctx)
      : ctx_(ctx),
        canvas_(ctx.renderer),
        worldView_(canvas_, &painters_, rng_, ctx.store),
        app_(GameAppDeps{*ctx.clock, *ctx.store, *ctx.timers, ctx.bridge, this, this,
                         &worldView_.stacks(),
                         [] {
                           SDL_Event quit{};
                           quit.type = SDL_QUIT;
                           SDL_PushEvent(&quit);
                         },
                         &audioOutput_}),
        controls_(camera_, *ctx.clock),
        cameraInput_(controls_) {
    camera_.onBakedImagesStale = [this] { worldView_.stacks().onBakedImagesStale(); };
    worldView_.setWorld(&app_.world());
    app_.init();
    worldView_.refreshTerrain();  // init() loaded the city into the world
  }

  void onEvent(const SDL_Event& event) override {
    // SDL can lose the contents of target textures on either event, so the canvas hears of it
    // whether or not the loop is running.
    if (event.type == SDL_RENDER_TARGETS_RESET || event.type == SDL_RENDER_DEVICE_RESET) {
      canvas_.onDeviceReset();
      return;
    }
    if (event.type != SDL_KEYDOWN) {
      if (app_.isRunning() && !ImGui::GetIO().WantCaptureMouse) cameraInput_.onPointerEvent(event);
      return;
    }
    // Tested ahead of the text-input check, so the hotkey works while a text field has focus.
    // Skipping repeats stops a held key from flipping the mode back and forth.
    if (isFullscreenHotkey(event.key) && !event.key.repeat) {
      app_.desktopPerf().toggleFullscreen();
      return;
    }
    if (ImGui::GetIO().WantTextInput) return;
    if (app_.isDuduJoined()) {
      if (auto toast = cameraInput_.onKey(event.key)) app_.showToast(*toast);
    }
    // Camera keys above accept repeats, so holding one keeps acting; Escape and M below act once
    // per press.
    if (event.key.repeat) return;
    if (event.key.keysym.sym == SDLK_ESCAPE) app_.onEscapeKey();
    if (event.key.keysym.sym == SDLK_m && app_.isRunning()) app_.toggleMute();
  }

  void onDisplayFrame(double nowMs) override {
    worldView_.stacks().pumpPrewarm();
    if (app_.isRunning()) {
      // A false result means no frame ran, so nothing is presented and the last picture stays up.
      if (app_._gameLoop(nowMs)) SDL_RenderPresent(ctx_.renderer);
      return;
    }
    // Start-up: the splash over the city until the loop starts.
    drawWorld(0);
    uiFrame([this] {
      if (const PreloadSplash* splash = app_.splash()) drawPreloadSplash(*splash);
    });
    SDL_RenderPresent(ctx_.renderer);
  }

 private:
  // The world on its own surface at the render scale, shown stretched over the window with
  // nearest-neighbour sampling.
  void drawWorld(double dt) override {
    int windowW = 0, windowH = 0;
    SDL_GetRendererOutputSize(ctx_.renderer, &windowW, &windowH);
    camera_.setRenderScale(app_.renderScale().renderScale());
    camera_.resize(windowW, windowH);
    // The target is recreated only when the window or render scale changes its size, not on every
    // frame.
    if (surface_.width() != camera_.surfaceWidth() ||
        surface_.height() != camera_.surfaceHeight()) {
      surface_ = canvas_.createTarget(camera_.surfaceWidth(), camera_.surfaceHeight());
    }
    canvas_.pushTarget(surface_);
    worldView_.render(camera_, actors_, dt, ctx_.clock->nowMs());
    canvas_.popTarget();
    // Runs after popTarget(), so it clears the window and not the surface; SDL does not promise
    // that the back buffer survives a present.
    canvas_.clear({0, 0, 0, 255});
    canvas_.drawImage(surface_, {0, 0, double(surface_.width()), double(surface_.height())},
                      {0, 0, double(windowW), double(windowH)});
  }

  void drawHud() override {
    uiFrame([this] {
      drawFpsMeter(app_);
      drawCameraCard(camera_);
      drawPauseMenu(app_, isFullscreen());
      drawToasts(app_.toasts());
    });
  }

  bool isFullscreen() const override {
    // SDL_WINDOW_FULLSCREEN_DESKTOP includes this bit, so the test holds for the mode that
    // setFullscreen() chooses.
    return SDL_GetWindowFlags(ctx_.window) & SDL_WINDOW_FULLSCREEN;
  }

  bool setFullscreen(bool enabled) override {
    return SDL_SetWindowFullscreen(ctx_.window, enabled ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0) == 0;
  }

  template <class Panels>
  void uiFrame(Panels&& panels) {
    // Both backends go before ImGui::NewFrame(), which reads the display size and input they
    // supply. The draw data exists only after ImGui::Render().
    ImGui_ImplSDLRenderer_NewFrame();
    ImGui_ImplSDL2_NewFrame();
    ImGui::NewFrame();
    panels();
    ImGui::Render();
    ImGui_ImplSDLRenderer_RenderDrawData(ImGui::GetDrawData());
  }

  host::HostContext ctx_;
  audio::SdlAudioOutput audioOutput_;  // before the app, which plays into it
  render::Canvas canvas_;
  ThreadPool painters_{1, "terrain"};
  SystemRng rng_;                // the fish schools' draws
  render::WorldView worldView_;  // before the app, which prewarms through it
  GameApp app_;
  render::Camera camera_;
  render::CameraControls controls_;
  CameraInput cameraInput_;
  std::vector<render::Actor> actors_;  // the player and others, once they exist
  render::Texture surface_;
};

}  // namespace

std::unique_ptr<host::Scene> createGameScene(const host::HostContext& ctx) {
  return std::make_unique<GameScene>(ctx);
}

}  // namespace tw::game
