/*
 * Sends single key events through a scene and checks who receives them: a platform service, or the
 * panels and the game. The services are real and talk to a fake bridge, whose recorded calls show
 * whether full screen was toggled. Each case builds its own bridge, store and services, so a
 * toggle in one cannot change the next.
 */
#include "game/app/platform_keys.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/kv_store.h"
#include "common/scene.h"
#include "game/app/desktop_performance_service.h"
#include "game/app/steam_service.h"
#include "tests/fake_host_bridge.h"
#include "tests/test_log.h"

namespace tw::game {
namespace {

// The game scene's key routing with the real services behind it; what reaches the panels and what
// reaches the game is recorded.
class KeyScene final : public host::Scene {
 public:
  KeyScene(SteamService& steam, DesktopPerformanceService& performance)
      : steam_(steam), performance_(performance) {}
  // Returning true ends the delivery, so neither the panel callback nor onEvent sees the event.
  bool onEventBeforeUi(const SDL_Event& event) override {
    return takePlatformKey(event, steam_, performance_);
  }
  // Reads the key member without checking the type, which holds because the cases contain nothing
  // but keyboard events.
  void onEvent(const SDL_Event& event) override { game.push_back(event.key.keysym.sym); }
  void onDisplayFrame(double) override {}
  std::vector<SDL_Keycode> game;

 private:
  SteamService& steam_;
  DesktopPerformanceService& performance_;
};

// The scancode stays zero, so a case is recognised by its keycode, modifiers and repeat flag.
SDL_Event key(Uint32 type, SDL_Keycode code, Uint16 mod = KMOD_NONE, bool repeat = false) {
  SDL_Event event{};
  event.type = type;
  event.key.type = type;
  event.key.keysym.sym = code;
  event.key.keysym.mod = mod;
  event.key.repeat = repeat ? 1 : 0;
  return event;
}

TEST(PlatformKeys, F11AndAltEnterSwitchFullScreenAndReachNeitherThePanelsNorTheGame) {
  struct Case {
    const char* name;
    SDL_Event event;
    bool taken;
    int toggles;
  };
  // A held F11 is taken but toggles nothing; otherwise key repeat would keep flipping the window.
  const Case cases[] = {
      {"F11", key(SDL_KEYDOWN, SDLK_F11), true, 1},
      {"F11 held down", key(SDL_KEYDOWN, SDLK_F11, KMOD_NONE, true), true, 0},
      {"F11 in a text field with Shift", key(SDL_KEYDOWN, SDLK_F11, KMOD_LSHIFT), true, 1},
      {"Alt+Enter", key(SDL_KEYDOWN, SDLK_RETURN, KMOD_LALT), true, 1},
      {"AltGr+keypad Enter", key(SDL_KEYDOWN, SDLK_KP_ENTER, KMOD_RALT), true, 1},
      {"Enter alone", key(SDL_KEYDOWN, SDLK_RETURN), false, 0},
      {"Ctrl+Enter", key(SDL_KEYDOWN, SDLK_RETURN, KMOD_LCTRL), false, 0},
      {"Alt+F10", key(SDL_KEYDOWN, SDLK_F10, KMOD_LALT), false, 0},
      // Releases always reach the game, which lets go of whatever it held.
      {"F11 released", key(SDL_KEYUP, SDLK_F11), false, 0},
      // Steam is not connected: Shift+Tab is an ordinary key.
      {"Shift+Tab without Steam", key(SDL_KEYDOWN, SDLK_TAB, KMOD_LSHIFT), false, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    test::LogCapture log;
    test::FakeHostBridge bridge;
    // The refused profile leaves Steam disconnected, so Shift+Tab passes through as an ordinary
    // key.
    bridge.rejectWith("get_steam_profile", "Steam não conectado");
    bridge.resolveWith("get_performance_status", {{"is_fullscreen", false}});
    bridge.resolveWith("toggle_game_fullscreen", true);
    MemoryKeyValueStore store;
    SteamService steam(&bridge, store, {});
    DesktopPerformanceService performance(&bridge, nullptr);
    // Delivers the answers to the services' start-up requests. The count comes after this, so that
    // those calls are not mistaken for ones the key caused.
    bridge.runPending();
    const size_t before = bridge.calls().size();

    KeyScene scene(steam, performance);
    std::vector<SDL_Keycode> panels;
    host::deliverSceneEvent(scene, c.event,
                            [&](const SDL_Event& e) { panels.push_back(e.key.keysym.sym); });
    // The toggle's answer is pending until this runs, so the full-screen state is checked
    // afterwards.
    bridge.runPending();

    std::vector<std::string> later;
    for (size_t i = before; i < bridge.calls().size(); ++i) later.push_back(bridge.calls()[i].name);
    // Builds a list of c.toggles equal names: empty for 0, one call for 1. Any other call fails
    // the comparison too.
    EXPECT_EQ(later, std::vector<std::string>(c.toggles, "toggle_game_fullscreen"));
    const auto reached =
        c.taken ? std::vector<SDL_Keycode>{} : std::vector<SDL_Keycode>{c.event.key.keysym.sym};
    EXPECT_EQ(panels, reached);
    EXPECT_EQ(scene.game, reached);
    EXPECT_EQ(performance.isFullscreen(), c.toggles > 0);
  }
}

}  // namespace
}  // namespace tw::game
