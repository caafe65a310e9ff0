/*
 * Builds the playable scene: it owns the app, the world view, the player, the network client and
 * the panels, and connects them with callbacks in its constructor. Each display frame goes to the
 * app's loop, which runs the registered simulation steps, then the world drawing, then the HUD;
 * until the loop starts, the scene draws the city and splash itself. SDL events are sorted among
 * the camera, the focused text field and the app, and server messages go to the systems that own
 * them. Members are built in the order they are declared and many take references to earlier ones,
 * so that order is part of the design.
 */
#include "game/app/game_scene.h"

#include <SDL.h>
#include <imgui.h>
#include <imgui_impl_sdl.h>
#include <imgui_impl_sdlrenderer.h>

#include <chrono>
#include <random>

#include "common/clock.h"
#include "common/rng.h"
#include "common/task_queue.h"
#include "common/thread_pool.h"
#include "game/activities/inventory_system.h"
#include "game/activities/wallet.h"
#include "game/actors/lost_vehicles.h"
#include "game/actors/player_controller.h"
#include "game/app/camera_input.h"
#include "game/app/discord_rpc_service.h"
#include "game/app/game_app.h"
#include "game/app/global_keys.h"
#include "game/app/network_link.h"
#include "game/app/platform_keys.h"
#include "game/app/player_feedback.h"
#include "game/app/player_session.h"
#include "game/app/steam_service.h"
#include "game/app/tow_truck_link.h"
#include "game/app/traffic_link.h"
#include "game/audio/audio_system.h"
#include "game/audio/sdl_audio_output.h"
#include "game/net/client/auth_service.h"
#include "game/net/client/http_transport.h"
#include "game/net/client/network_client.h"
#include "game/net/client/remote_players.h"
#include "game/net/client/secret_store.h"
#include "game/net/client/server_address.h"
#include "game/npcs/traffic_mirror.h"
#include "game/render/actors.h"
#include "game/render/bush_regrowth.h"
#include "game/render/camera.h"
#include "game/render/canvas.h"
#include "game/render/day_night_cycle.h"
#include "game/render/local_player.h"
#include "game/render/remote_actors.h"
#include "game/render/traffic_actors.h"
#include "game/render/world_view.h"
#include "game/ui/backpack_view.h"
#include "game/ui/camera_card.h"
#include "game/ui/chat.h"
#include "game/ui/chat_view.h"
#include "game/ui/day_clock.h"
#include "game/ui/hud.h"
#include "game/ui/hud_refresh.h"
#include "game/ui/hud_view.h"
#include "game/ui/instrument_panels.h"
#include "game/ui/join_modal.h"
#include "game/ui/join_modal_view.h"
#include "game/ui/pause_menu_view.h"
#include "game/ui/preload_splash.h"
#include "game/ui/splash_view.h"
#include "game/ui/vehicle_hud.h"

namespace tw::game {

namespace {

// The user data folder (with its separator at the end), where the kept sign-in waits.
std::string userDataFolder() {
  // SDL allocates this string and returns null on failure, in which case the path stays empty. It
  // must be released with SDL_free, after the copy is made.
  char* folder = SDL_GetPrefPath("TidewellCity", "TidewellDudu");
  std::string path = folder ? folder : "";
  SDL_free(folder);
  return path;
}

// A step of the frame loop that the scene runs itself (a drawing pass, entering the city).
class DrawStep final : public GameSystem {
 public:
  // Wraps a callable as a system, so the scene's own passes get the same ordering and error
  // logging as the real systems.
  explicit DrawStep(std::function<void(const FrameStep&)> draw) : draw_(std::move(draw)) {}
  void update(const FrameStep& step) override { draw_(step); }

 private:
  std::function<void(const FrameStep&)> draw_;
};

// The game as a host scene: feeds the frame loop, draws what GameApp asks for and presents the
// frames that ran. The host owns the ImGui context and its SDL backends.
class GameScene final : public host::Scene, private WindowFullscreen, private RendererLink {
 public:
  // Members are initialised in their declared order, not in the order of this list. The app
  // receives the scene itself as its window and renderer link; those calls lead to the context and
  // the world view, which are already built by then.
  GameScene(const host::HostContext& ctx, std::function<void()> beforeServerConnect)
      : ctx_(ctx),
        canvas_(ctx.renderer),
        worldView_(canvas_, &painters_, rng_, ctx.store),
        app_(GameAppDeps{*ctx.clock, *ctx.store, *ctx.timers, ctx.bridge, this,
                         &worldView_.stacks(),
                         [] {
                           // Closing goes through SDL's event queue, so the scene is not torn down
                           // in the middle of a frame. SDL copies the event, which lets it be a
                           // local.
                           SDL_Event quit{};
                           quit.type = SDL_QUIT;
                           SDL_PushEvent(&quit);
                         },
                         &audioOutput_, nullptr, this}),
        controls_(camera_, *ctx.clock),
        cameraInput_(controls_) {
    // The camera does not know the world view; this hook is how it says that images baked for the
    // earlier view no longer fit.
    camera_.onBakedImagesStale = [this] { worldView_.stacks().onBakedImagesStale(); };
    // The game's stand-in name until the player joins (a Steam name may take its place).
    player_.nickname = "TidewellRacer";
    player_.hooks.isJoined = [this] { return app_.isDuduJoined(); };
    player_.hooks.isPaused = [this] { return app_.isPauseMenuOpen(); };
    // The hooks are set before the systems are registered and before init() and auth_.start() run,
    // so nothing those set off can meet an unset hook.
    wireNetwork();
    wireChatAndKeys();
    wireSession();
    wireEconomy();
    network_.beforeConnect = std::move(beforeServerConnect);
    // Into the city: the join modal starts the join, the server's account data completes it.
    app_.addSystem(session_, FramePhase::Update, "[GameApp] Erro na sessão do jogador:");
    app_.addSystem(player_, FramePhase::Update, "[GameApp] Erro no jogador local:");
    app_.addSystem(dayClock_, FramePhase::Update, "[GameApp] Erro no relógio do dia:");
    app_.addSystem(chat_, FramePhase::Update, "[GameApp] Erro no chat:");
    app_.addSystem(globalKeys_, FramePhase::Update, "[GameApp] Erro nos atalhos do teclado:");
    app_.addSystem(playerFeedback_, FramePhase::Update, "[GameApp] Erro nos sons do jogador:");
    // Has to come after player_, because it turns the events of the player's latest step into
    // marks, smoke and bubbles.
    app_.addSystem(playerEffects_, FramePhase::Update, "[GameApp] Erro nos efeitos do jogador:");
    app_.addSystem(inventory_, FramePhase::Update, "[InventorySystem] Erro na mochila:");
    // The world, then the HUD over it, after the simulations and the sound.
    app_.addSystem(seats_, FramePhase::Update, "[GameApp] Erro nos assentos de veículos:");
    app_.addSystem(lostVehicles_, FramePhase::Update, "[GameApp] Erro nos veículos perdidos:");
    app_.addSystem(towTrucks_, FramePhase::Update, "[GameApp] Erro nos guinchos:");
    app_.addSystem(traffic_, FramePhase::Update, "[GameApp] Erro no trânsito:");
    app_.addSystem(bushRegrowth_, FramePhase::Update, "[GameApp] Erro na rebrota dos arbustos:");
    app_.addSystem(discordRpc_, FramePhase::Update, "[GameApp] Erro na presença do Discord:");
    // The other players move after everything else of the frame's simulation.
    app_.addSystem(remotePlayers_, FramePhase::Update, "[GameApp] Erro nos jogadores remotos:");
    app_.addSystem(worldStep_, FramePhase::World, "[GameApp] Erro na renderização do mundo:");
    // Follows the world drawing, which moves the camera, so the view reported is the one just
    // shown.
    app_.addSystem(viewStep_, FramePhase::World, "[GameApp] Erro ao enviar a área de visão:");
    // The radar and the gauges update here, ahead of the HUD phase, where the hud_ entries call
    // their draw().
    app_.addSystem(radarPanel_, FramePhase::World, "[GameApp] Erro na renderização do minimapa:");
    app_.addSystem(gaugePanel_, FramePhase::World, "[GameApp] Erro na atualização do HUD:");
    app_.addSystem(hudStep_, FramePhase::Hud, "[GameApp] Erro na atualização do HUD:");
    hud_.add("hud-fps-meter", [this] {
      if (app_.showFpsCounter()) drawFpsMeter(app_.currentRealFps(), app_.fpsMeterTooltip());
    });
    // Added before the wallet, which hangs 8 units below the bottom edge this card reports.
    hud_.add("camera-card", [this] { cameraCardBottom_ = drawCameraCard(camera_); });
    hud_.add("hud-wallet", [this] {
      if (app_.isDuduJoined()) drawWalletHud(wallet_, inventory_, cameraCardBottom_ + 8);
    });
    hud_.add("hud-clock", [this] {
      clockDisplay_.update(cycle_);
      // Under the FPS meter when that shows; the radar goes under the clock.
      const float top = app_.showFpsCounter() ? 52.f : 12.f;
      // Before the join no clock is drawn and the radar's place follows from the top alone: 12 + 4
      // = 16, or 52 + 4 = 56 with the FPS meter showing. After it, drawClock returns the clock's
      // lower edge.
      radarTop_ = (app_.isDuduJoined() ? drawClock(clockDisplay_, top) : top) + 4;
    });
    hud_.add("hud-controls-hint", [this] {
      // Updated even while nothing is drawn, so the hint already matches the player's vehicle when
      // it first appears.
      controlsHint_.update(player_.isInVehicle(), player_.vehicleType);
      if (app_.isDuduJoined()) drawControlsHint(controlsHint_.text(), gaugePanel_.bottomSpace());
    });
    hud_.add("chat-panel", [this] {
      if (app_.isDuduJoined()) drawChatPanel(chat_);
    });
    // No test for the join here: the panel has its own visibility callback, which covers both the
    // minimap setting and the join.
    hud_.add("minimap-wrapper", [this] { radarPanel_.draw(radarTop_); });
    hud_.add("hud-speedometer-container", [this] { gaugePanel_.draw(); });
    hud_.add("inventory-modal", [this] { drawBackpackPanel(inventory_, ctx_.clock->nowMs()); });
    hud_.add("esc-pause-modal", [this] { drawPauseMenu(app_, isFullscreen(), &steam_); });
    hud_.add("hud-mode-badge", [this] {
      if (app_.isDuduJoined()) drawModeBadge(vehicleHud_.badge());
    });
    hud_.add("hud-vehicle-prompt", [this] {
      if (app_.isDuduJoined()) drawVehiclePrompt(vehicleHud_.prompt());
    });
    hud_.add("auth-modal", [this] {
      // A latch, so that onRevealed() is called once, on the first HUD pass with the loop running,
      // and not again when the modal returns after a logout.
      if (!modalRevealed_ && app_.isRunning()) {
        modalRevealed_ = true;
        joinModal_.onRevealed();
      }
      drawJoinModal(joinModal_);
    });
    hud_.add("toasts", [this] { drawToasts(app_.toasts()); });
    hud_.add("inv-toast", [this] { drawBackpackToast(inventory_, ctx_.clock->nowMs()); });
    // Given to the view before init(), so that anything start-up prepares through the view already
    // has a world to work on.
    worldView_.setWorld(&app_.world());
    app_.init();
    worldView_.refreshTerrain();  // init() loaded the city into the world
    // Last, when the hooks, the systems and the city are ready for whatever the account service
    // reports.
    auth_.start();
  }

  // The members still exist while this body runs, so the session can be saved. If the host has
  // already called onExit(), the save simply happens a second time.
  ~GameScene() override { onExit(); }

  // The session as the player leaves it, for the next visit.
  void onExit() override { session_.savePlayerSession(); }

  // Keys of the platform: Shift+Tab (Steam's overlay), F11 and Alt+Enter (full screen).
  bool onEventBeforeUi(const SDL_Event& event) override {
    return takePlatformKey(event, steam_, app_.desktopPerf());
  }

  void onEvent(const SDL_Event& event) override {
    // SDL sends these when the contents of render targets, or the textures altogether, have been
    // lost; the canvas has to deal with that before the next drawing.
    if (event.type == SDL_RENDER_TARGETS_RESET || event.type == SDL_RENDER_DEVICE_RESET) {
      canvas_.onDeviceReset();
      return;
    }
    // Tested before the typing check below. If W is held while a text field takes the focus, its
    // release must still arrive, or the player would go on walking.
    if (event.type == SDL_KEYUP) {
      // Released keys always reach the game, whatever has the focus now.
      app_.onInput(toInputEvent(event.key), uiTarget());
      return;
    }
    if (event.type != SDL_KEYDOWN) {
      // A pointer that is over a panel belongs to ImGui; without this test, a drag or wheel turn
      // there would move the camera as well.
      if (app_.isRunning() && !ImGui::GetIO().WantCaptureMouse) cameraInput_.onPointerEvent(event);
      return;
    }
    // While the player types in a field, the game's keys stay with the field.
    if (isTypingInField()) {
      // Key repeats are dropped, so holding Enter submits once and not many times.
      if (!event.key.repeat) passToChatInput(event.key.keysym.sym);
      return;
    }
    // The target goes along with the key, because a panel may hold the keyboard without a text
    // field being in use; the app decides what still passes.
    app_.onInput(toInputEvent(event.key), uiTarget());
  }

  void onDisplayFrame(double nowMs) override {
    // Done on each display frame, also during the splash and on frames the loop skips, so the
    // preparation of images keeps moving.
    worldView_.stacks().pumpPrewarm();
    if (app_.isRunning()) {
      // Present only what was drawn. SDL does not keep the back buffer's contents after a present,
      // so presenting a skipped frame could show garbage.
      if (app_._gameLoop(nowMs)) SDL_RenderPresent(ctx_.renderer);
      return;
    }
    // Start-up: the splash over the city until the loop starts.
    drawWorld(0);
    // The splash may be absent, in which case the interface frame is empty and the city shows
    // alone.
    uiFrame([this] {
      if (const PreloadSplash* splash = app_.splash()) drawPreloadSplash(*splash);
    });
    SDL_RenderPresent(ctx_.renderer);
  }

 private:
  // The city server: its messages reach their systems between frames; its players are drawn with
  // the local one; the local player's seats and state go to it.
  void wireNetwork() {
    // The welcome and the account data are handed directly to the parts that need them, then every
    // message also takes the ordinary route through the app. That way other systems can listen for
    // the same types.
    network_.onMessage = [this](const nlohmann::json& message) {
      if (net::messageType(message) == net::type::kWelcome) {
        dayClock_.onWelcome(message);
        towTrucks_.onWelcome(message);
        traffic_.onWelcome(message);
      }
      if (net::messageType(message) == net::type::kAccountData) inventory_.onAccountData(message);
      app_.onNetworkMessage(message);
    };
    network_.onStatus = [this](std::string_view status) {
      // Without the server no further updates arrive, and the other players would stand frozen
      // where they were last seen.
      if (status == "disconnected") remotePlayers_.clear();
    };
    network_.onNotice = [this](const std::string& text, net::NoticeKind kind) {
      app_.showToast(text, toastType(kind));
    };
    net::RemotePlayerHooks& hooks = remotePlayers_.hooks();
    hooks.ownId = [this] { return network_.myId(); };
    hooks.localPosition = [this] { return std::optional(std::pair(player_.x, player_.y)); };
    hooks.toast = [this](const std::string& text, net::NoticeKind kind) {
      app_.showToast(text, toastType(kind));
    };
    // Taken over just while the player rides as a passenger in that same vehicle; a driver's own
    // fuel is not overwritten by reports about others.
    hooks.onVehicleFuel = [this](const std::string& vehicleId, double fuel) {
      if (player_.mode() == actors::PlayerMode::Passenger &&
          player_.occupiedEntityId == vehicleId) {
        player_.fuel = fuel;
      }
    };
    radarPanel_.follow(player_, app_.world(), remotePlayers_.players());
    radarPanel_.inputs().traffic = [this] {
      // Built anew from the mirror on each call, so the radar holds no pointers into the traffic
      // data.
      std::vector<render::RadarTrafficCar> cars;
      for (const npcs::TrafficCarView& car : traffic_.mirror().cars()) {
        cars.push_back({car.x, car.y, car.sirenOn});
      }
      return cars;
    };
    traffic_.cameraCentre = [this] { return std::pair(camera_.camX(), camera_.camY()); };
    traffic_.cameraAngle = [this] { return camera_.viewAngle(); };
    player_.hooks.isConnected = [this] { return network_.connected(); };
    player_.hooks.localPlayerId = [this] { return network_.myId(); };
    // An id that belongs to nobody known gives a null pointer and therefore false. A player who is
    // detained does not count as driving, even in vehicle mode.
    player_.hooks.isActiveDriver = [this](std::string_view id) {
      const net::RemotePlayer* rp = remotePlayers_.find(id);
      return rp && rp->mode == "vehicle" && !rp->isDetained;
    };
  }

  // The chat and the game-wide keys reach the sound, the server, the clock and the camera.
  void wireChatAndKeys() {
    ChatHooks& chat = chat_.hooks;
    chat.isJoined = [this] { return app_.isDuduJoined(); };
    chat.isConnected = [this] { return network_.connected(); };
    chat.ownId = [this] { return network_.myId(); };
    chat.ownColor = [this] { return player_.color; };
    chat.sendChat = [this](std::string_view text) { network_.sendChat(text); };
    chat.sendSetTimeOfDay = [this](double hours) { network_.sendSetTimeOfDay(hours); };
    // Stamped with the time of arrival, from the same clock that is passed to the world's
    // rendering.
    chat.showBubble = [this](const std::string& id, std::string_view text,
                             const std::string& color) {
      worldView_.stacks().bubbles().add(id, text, color, ctx_.clock->nowMs());
    };
    chat.playClick = [this] { app_.playUIClick(); };
    // The words typed after the command are ignored; a request carries no options.
    chat.requestTowTruck = [this](const std::vector<std::string>&) { towTrucks_.request(); };
    // The way back: what the tow truck link has to say appears in the chat as a line from the
    // system sender.
    towTrucks_.chatLine = [this](std::string_view text) {
      chat_.appendChatMessage(std::string(kChatSystemSender), std::string(kChatDefaultColor),
                              std::string(text));
    };
    dayClock_.ownId = [this] { return network_.myId(); };

    GlobalKeyHooks& keys = globalKeys_.hooks;
    keys.isJoined = [this] { return app_.isDuduJoined(); };
    keys.isConnected = [this] { return network_.connected(); };
    keys.toggleSiren = [this](const std::string& type) { return app_.audio().toggleSiren(type); };
    keys.startHorn = [this] { app_.audio().startHorn(); };
    keys.stopHorn = [this] { app_.audio().stopHorn(); };
    keys.sendHorn = [this](bool on, double x, double y) { network_.sendHorn(on, x, y); };
    keys.sendSiren = [this](bool on, double x, double y) { network_.sendSiren(on, x, y); };
    keys.sendSetTimeOfDay = [this](double hours) { network_.sendSetTimeOfDay(hours); };
    // Flips first and reads afterwards, so the value returned is the new state.
    keys.toggleShadows = [this] {
      worldView_.stacks().toggleShadows();
      return std::optional(worldView_.stacks().shadowsEnabled());
    };
    keys.cameraKey = [this](render::CameraKey key, bool repeat) {
      return controls_.key(key, repeat);
    };
  }

  // The join modal, the player session and the account service meet the network and the app.
  void wireSession() {
    // The modal goes through the session for joining and logging out, so the steps around a visit
    // are in one place and not repeated in the interface.
    JoinModalHooks& modal = joinModal_.hooks;
    modal.isJoined = [this] { return session_.isJoined(); };
    modal.join = [this](const std::optional<net::AuthUser>& user, const std::string& nickname,
                        const std::string& color) { session_.joinDudu(user, nickname, color); };
    modal.logout = [this] { session_.performLogout(); };
    modal.setPlayerColor = [this](const std::string& color) { player_.color = color; };
    PlayerSessionHooks& s = session_.hooks;
    s.connect = [this](const std::string& nickname, const std::string& color,
                       const std::optional<net::AuthUser>& user) {
      // A signed-in player connects with id, e-mail and a way to get a token; a guest with name
      // and colour alone. The token is fetched by callback because it may arrive later and because
      // a reconnect has to ask again, which the flag passes on.
      if (user) {
        network_.connect(
            nickname, color, user->uid, user->email,
            [this](bool reconnect, std::function<void(std::optional<std::string>)> done) {
              auth_.getIdToken(reconnect, std::move(done));
            });
      } else {
        network_.connect(nickname, color);
      }
      // Given a function and not a state, so that each update describes the player at the moment
      // it is made.
      network_.startSyncLoop([this] { return std::optional(playerUpdate(player_)); });
    };
    s.disconnect = [this] { network_.disconnect(); };
    s.cameraJumpTo = [this](double x, double y) { camera_.jumpTo(x, y); };
    s.setJoined = [this](bool joined) { app_.setDuduJoined(joined); };
    s.showJoinModal = [this] { joinModal_.show(); };
    s.hideJoinModal = [this] {
      joinModal_.visible = false;
      // Hiding the modal does not by itself release the keyboard: a field that kept the focus
      // would go on holding keys back from the game.
      ImGui::SetWindowFocus(nullptr);  // the game's keys work at once
    };
    s.toast = [this](const std::string& text, bool success) {
      app_.showToast(text, success ? ToastType::Success : ToastType::Info);
    };
    s.closePauseMenu = [this] {
      if (app_.isPauseMenuOpen()) app_.togglePauseMenu(false);
    };
    s.authRefused = [this](const std::string& text) { joinModal_.showAlert(text, true); };
    // The pause menu's logout takes the same path as the one in the join modal.
    app_.onLogout = [this] { session_.performLogout(); };
  }

  // The wallet and the backpack ask the city server and show its answers.
  void wireEconomy() {
    // Returns false and sends nothing while disconnected, so the caller can tell that its request
    // never left. Both hooks get a copy of this function.
    const auto send = [this](const std::string& text) {
      if (!network_.connected()) return false;
      network_.sendRaw(text);
      return true;
    };
    wallet_.hooks.send = send;
    wallet_.hooks.toast = [this](const std::string& text) {
      app_.showToast(text, ToastType::Success);
    };
    inventory_.hooks.send = send;
    inventory_.hooks.isJoined = [this] { return app_.isDuduJoined(); };
  }

  // One draw gives 32 bits, so two fill the upper and lower halves. The time is mixed in so that
  // seeds differ between runs even where random_device repeats itself.
  static uint64_t randomSeed() {
    std::random_device device;
    return (uint64_t{device()} << 32) ^ device() ^
           static_cast<uint64_t>(std::chrono::system_clock::now().time_since_epoch().count());
  }

  static ToastType toastType(net::NoticeKind kind) {
    switch (kind) {
      case net::NoticeKind::Success:
        return ToastType::Success;
      case net::NoticeKind::Warning:
        return ToastType::Warning;
      case net::NoticeKind::Error:
        return ToastType::Error;
      case net::NoticeKind::Info:
        // Leaves the switch for the return below, which also serves as the answer for a value
        // outside the listed kinds.
        break;
    }
    return ToastType::Info;
  }

  // The world on its own surface at the render scale, shown stretched over the window with
  // nearest-neighbour sampling.
  void drawWorld(double dt) {
    int windowW = 0, windowH = 0;
    // Asks for the size in pixels, which on high-density screens is larger than the window's size
    // in points.
    SDL_GetRendererOutputSize(ctx_.renderer, &windowW, &windowH);
    camera_.setRenderScale(app_.renderScale().renderScale());
    camera_.resize(windowW, windowH);
    // Making a texture is costly, so it happens when the window or the render scale has changed
    // the size and not on each frame.
    if (surface_.width() != camera_.surfaceWidth() ||
        surface_.height() != camera_.surfaceHeight()) {
      surface_ = canvas_.createTarget(camera_.surfaceWidth(), camera_.surfaceHeight());
    }
    // The camera moves before anything is placed, so the actors and the ground are drawn for the
    // same view. A dt of 0, as during the splash, draws without advancing time.
    camera_.updateCamera(dt, render::FollowTarget{player_.x, player_.y, player_.isInVehicle()});
    // Must run before the two calls that follow: it resets the list, and they append to it.
    placeLocalPlayer();
    render::appendRemoteActors(remotePlayers_, actors_);
    render::appendTrafficActors(traffic_.mirror(), actors_);
    canvas_.pushTarget(surface_);
    worldView_.render(camera_, actors_, dt, ctx_.clock->nowMs());
    // Back to the window before clearing and stretching; otherwise the clear would wipe the city
    // just drawn and the surface would be copied onto itself.
    canvas_.popTarget();
    canvas_.clear({0, 0, 0, 255});
    canvas_.drawImage(surface_, {0, 0, double(surface_.width()), double(surface_.height())},
                      {0, 0, double(windowW), double(windowH)});
  }

  // The local player comes first in the actors when it is drawn.
  void placeLocalPlayer() {
    // Keeps the first slot and drops last frame's other actors. The slot may still hold old
    // values, so it is filled again, or the list is emptied when the player has not joined or is
    // not to be drawn.
    actors_.resize(1);
    if (!app_.isDuduJoined() || !render::placeLocalPlayer(player_, actors_[0])) actors_.clear();
  }

  void drawHud() {
    uiFrame([this] { hud_.draw(); });
  }

  void passToChatInput(SDL_Keycode key) {
    // While the join modal is up Enter belongs to its form, so it must be tested before the chat.
    // The keypad's Enter counts the same.
    if ((key == SDLK_RETURN || key == SDLK_KP_ENTER) && joinModal_.visible) {
      joinModal_.enterPressed = true;  // the modal's password fields submit their form
    } else if (key == SDLK_RETURN || key == SDLK_KP_ENTER) {
      chat_.onInputFieldKey(ChatSystem::InputKey::Enter);
    } else if (key == SDLK_ESCAPE) {
      chat_.onInputFieldKey(ChatSystem::InputKey::Escape);
    }
  }

  static bool isTypingInField() { return ImGui::GetIO().WantTextInput; }

  // Where keys are aimed: a text field or another panel of ImGui may hold the keyboard.
  static UiEventTarget uiTarget() {
    const ImGuiIO& io = ImGui::GetIO();
    // Filled by position, so the order here has to match the fields of UiEventTarget: the text
    // field first, then the panel.
    return {io.WantTextInput, io.WantCaptureKeyboard};
  }

  bool isFullscreen() const override {
    // SDL's desktop full-screen flag contains this bit, so the test is true for both kinds of full
    // screen.
    return SDL_GetWindowFlags(ctx_.window) & SDL_WINDOW_FULLSCREEN;
  }

  bool setFullscreen(bool enabled) override {
    // Uses the desktop's own resolution instead of changing the display mode. SDL returns 0 on
    // success, hence the comparison.
    return SDL_SetWindowFullscreen(ctx_.window, enabled ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0) == 0;
  }

  bool shadowsEnabled() const override { return worldView_.stacks().shadowsEnabled(); }
  void toggleShadows() override { worldView_.stacks().toggleShadows(); }
  size_t spriteImageCount() const override { return worldView_.stacks().spriteImageCount(); }
  size_t bakedImageBytes() const override { return worldView_.stacks().bakedImageBytes(); }

  template <class Panels>
  void uiFrame(Panels&& panels) {
    // ImGui needs this order: both backends first, then the new frame, then the panels, then
    // Render() to close the frame before its draw data is used. Panels must not start a frame of
    // their own.
    ImGui_ImplSDLRenderer_NewFrame();
    ImGui_ImplSDL2_NewFrame();
    ImGui::NewFrame();
    panels();
    ImGui::Render();
    ImGui_ImplSDLRenderer_RenderDrawData(ImGui::GetDrawData());
  }

  // First, because the initialisers of many later members read the clock, store or timers through
  // it.
  host::HostContext ctx_;
  audio::SdlAudioOutput audioOutput_;  // before the app, which plays into it
  render::Canvas canvas_;
  // A single worker, lent to the world view by address; declared before the view so that it also
  // outlives it.
  ThreadPool painters_{1, "terrain"};
  SystemRng rng_;                // the fish schools' draws
  render::WorldView worldView_;  // before the app, which prewarms through it
  // These steps mention members declared further down. That is fine as long as they are run after
  // construction, which is when the loop calls them.
  DrawStep worldStep_{[this](const FrameStep& step) { drawWorld(step.dt); }};
  DrawStep hudStep_{[this](const FrameStep&) { drawHud(); }};
  // The circle this view shows, told to the city server five times a second: it sends the state
  // of what stands inside at full rate.
  DrawStep viewStep_{[this](const FrameStep&) {
    const double now = ctx_.clock->nowMs();
    // 200 ms between reports gives the five a second. The time is noted when a report is sent, so
    // after a spell offline the first connected frame reports at once.
    if (!network_.connected() || now - lastViewSentMs_ < 200) return;
    lastViewSentMs_ = now;
    network_.sendTrafficView(camera_.camX(), camera_.camY(),
                             render::viewRadius(camera_, player_.elevation));
  }};
  // Far enough in the past for the first report to pass the 200 ms test whatever the clock shows.
  double lastViewSentMs_ = -1e9;
  // What the player's last step left on the world: skid marks, tyre smoke, bubbles.
  DrawStep playerEffects_{[this](const FrameStep&) {
    using Kind = actors::PlayerEvent::Kind;
    render::FrameEffects& fx = worldView_.stacks().effects();
    for (const actors::PlayerEvent& e : player_.events()) {
      // Three separate tests, so events of other kinds are passed over here.
      if (e.kind == Kind::SkidMark) fx.addSkidMark(e.x, e.y, e.x2, e.y2);
      if (e.kind == Kind::TireSmoke) fx.addTyreSmoke(e.x, e.y, e.intensity);
      if (e.kind == Kind::WaterBubble) fx.addWaterBubbles(e.x, e.y, 1);
    }
  }};
  Hud hud_;
  // Placed before the members below that take its world, sound or toasts, and therefore destroyed
  // after them.
  GameApp app_;
  render::BushRegrowth bushRegrowth_{app_.world(), worldView_.stacks().effects()};
  actors::PlayerController player_{app_.world(), *ctx_.clock, rng_};
  VehicleHud vehicleHud_{player_, app_.world(), *ctx_.clock};
  PlayerFeedback playerFeedback_{player_, app_.audio(), app_.toasts()};
  net::ServerAddress serverAddress_{*ctx_.store, net::serverSettings()};
  // The address is given as a function, so it is looked up when the client needs it and not fixed
  // while the scene is being built.
  net::NetworkClient network_{{*ctx_.clock, *ctx_.timers, *ctx_.mainQueue, rng_,
                               net::makeBeastTransport(),
                               [this] { return serverAddress_.getServerWsUrl(); }}};
  net::RemotePlayers remotePlayers_{&app_.world(), *ctx_.clock};
  // The source is gathered afresh on each call. The mode name is copied into a string, so the
  // presence does not depend on where that text lives.
  DiscordRpcService discordRpc_{ctx_.bridge, *ctx_.clock, [this] {
                                  return PresenceSource{
                                      std::string(actors::modeName(player_.mode())),
                                      player_.vehicleType,
                                      player_.speed,
                                      player_.elevation,
                                      player_.nickname,
                                      remotePlayers_.size()};
                                }};
  // Reads and writes the nickname through the player, so a name taken over from there shows
  // everywhere the player's name is used.
  SteamService steam_{
      ctx_.bridge, *ctx_.store,
      SteamServiceHooks{[this] { return player_.nickname; },
                        [this](const std::string& name) { player_.nickname = name; }}};
  RadarPanel radarPanel_{{ctx_.renderer, &worldView_.ground(),
                          [this] { return app_.showMinimap() && app_.isDuduJoined(); },
                          [this] { return camera_.viewAngle(); }}};
  GaugePanel gaugePanel_{ctx_.renderer, player_, [this] { return app_.isDuduJoined(); }};
  VehicleSeatLink seats_{player_, network_, remotePlayers_, app_.world(), app_.toasts()};
  render::DayNightCycle cycle_;
  DayClock dayClock_{cycle_, app_.toasts()};
  ChatSystem chat_{*ctx_.store, app_.toasts(), cycle_};
  GlobalKeys globalKeys_{player_, cycle_, app_.toasts()};
  ControlsHint controlsHint_;
  ClockDisplay clockDisplay_;
  float radarTop_ = 52;  // under the clock, as this frame drew it
  actors::LostVehicles lostVehicles_{player_, app_.world()};
  // Needed by both the join modal and the session below, so it comes before them.
  net::AuthService auth_{{*ctx_.clock, *ctx_.timers, net::makeBeastHttpTransport(*ctx_.mainQueue),
                          net::makeSessionSecretStore(userDataFolder()),
                          [this] { return serverAddress_.getServerHttpUrl(); }}};
  JoinModal joinModal_{*ctx_.store, auth_, *ctx_.timers};
  PlayerSession session_{player_, app_.world(), *ctx_.store, *ctx_.windowStore,
                         auth_,   *ctx_.clock,  rng_};
  bool modalRevealed_ = false;
  TowTruckLink towTrucks_{player_, network_, app_.world(), app_.toasts()};
  TrafficLink traffic_{
      {player_, network_, remotePlayers_, app_.world(), app_.toasts(), app_.audio(), rng_}};
  // One source of request ids for both the wallet and the inventory, so their requests to the
  // server do not draw the same number from separate counters.
  activities::RequestIds requestIds_{randomSeed()};
  activities::Wallet wallet_{requestIds_};
  activities::InventorySystem inventory_{wallet_, *ctx_.clock, requestIds_};
  // Until the camera card has reported its edge, the wallet would sit at 12 + 8 = 20.
  float cameraCardBottom_ = 12;
  // The camera, its controls and the input each hold a reference to the one before, so these three
  // must stay in this order.
  render::Camera camera_;
  render::CameraControls controls_;
  CameraInput cameraInput_;
  std::vector<render::Actor> actors_;  // the local player first, then the others
  // Declared after the canvas that creates it, so the texture is released while the canvas still
  // exists.
  render::Texture surface_;
};

}  // namespace

// The caller owns the scene. The context is copied, but the clock, store, timers, queue, window
// and renderer it points to must outlive the scene, which also saves the session on its way out.
std::unique_ptr<host::Scene> createGameScene(const host::HostContext& ctx,
                                             std::function<void()> beforeServerConnect) {
  return std::make_unique<GameScene>(ctx, std::move(beforeServerConnect));
}

}  // namespace tw::game
