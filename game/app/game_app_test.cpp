/*
 * Drives GameApp from outside with a hand-moved clock, an in-memory store, a scripted host bridge,
 * a fake window and renderer, and audio that is written down instead of played, so timing and
 * output are repeatable. The fixture owns these parts; make() builds an app over them, and
 * started() also runs the splash timers and marks the player as joined. Tests then feed times to
 * _gameLoop, press buttons or send keys, and read back toasts, stored settings, recorded draws and
 * clicks. Table tests build a fresh app per row on the same fixture, so what lives in the store,
 * bridge, window or view carries over unless the row resets it.
 */
#include "game/app/game_app.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <nlohmann/json.hpp>
#include <stdexcept>

#include "common/clock.h"
#include "common/kv_store.h"
#include "common/timer_queue.h"
#include "game/audio/audio_system.h"
#include "game/audio/recording_backend.h"
#include "game/ui/pause_menu_badges.h"
#include "game/ui/preload_splash.h"
#include "game/world/world_map.h"
#include "tests/fake_host_bridge.h"
#include "tests/test_log.h"

namespace tw::game {
namespace {

// Records what the frame loop asks it to draw; each step can cost time or throw. Its two steps
// are registered as the World and Hud systems, as the game scene registers its drawing.
class FakeView {
 public:
  // Keeps a pointer to the clock it is given, which must outlive the view; the fixture declares
  // its clock first for that.
  explicit FakeView(FakeClock& clock) : clock_(&clock) {}
  // Clears by hand because the view cannot be assigned afresh as FakeWindow and FakeRenderer are:
  // its steps hold references, which rules out assignment.
  void reset() {
    worldDts.clear();
    hudDraws = 0;
    worldCostMs = hudCostMs = 0;
    worldThrows = hudThrows = false;
  }
  // The steps are members, so one view can be registered again with each app that make() builds.
  // The text is the start of the log line for a step that throws: label, a space, then the
  // exception's message.
  void registerWith(GameApp& app) {
    app.addSystem(world_, FramePhase::World, "[GameApp] Erro na renderização do mundo:");
    app.addSystem(hud_, FramePhase::Hud, "[GameApp] Erro na atualização do HUD:");
  }

  std::vector<double> worldDts;
  int hudDraws = 0;
  double worldCostMs = 0;
  double hudCostMs = 0;
  bool worldThrows = false;
  bool hudThrows = false;

 private:
  // As a nested type it may reach the view's private clock. Moving that clock is how a drawing
  // "takes" time, so the app measures exactly worldCostMs.
  struct WorldStep final : GameSystem {
    explicit WorldStep(FakeView& v) : view(v) {}
    void update(const FrameStep& step) override {
      // The call is recorded and its cost spent before the throw, so a failing step still counts
      // as having been drawn.
      view.worldDts.push_back(step.dt);
      view.clock_->advance(view.worldCostMs);
      if (view.worldThrows) throw std::runtime_error("textura perdida");
    }
    FakeView& view;
  };
  struct HudStep final : GameSystem {
    explicit HudStep(FakeView& v) : view(v) {}
    void update(const FrameStep&) override {
      ++view.hudDraws;
      view.clock_->advance(view.hudCostMs);
      if (view.hudThrows) throw std::runtime_error("painel quebrado");
    }
    FakeView& view;
  };

  FakeClock* clock_;
  // Both steps point back at this very object, so a copied view would have steps that still write
  // into the first one.
  WorldStep world_{*this};
  HudStep hud_{*this};
};

class FakeWindow final : public WindowFullscreen {
 public:
  bool isFullscreen() const override { return fullscreen; }
  bool setFullscreen(bool enabled) override {
    // A refusal leaves the state as it was, so isFullscreen() still tells the truth after a failed
    // change.
    if (refuse) return false;
    fullscreen = enabled;
    return true;
  }
  bool fullscreen = false;
  bool refuse = false;
};

// The client's world renderer as GameApp sees it.
class FakeRenderer final : public RendererLink {
 public:
  bool shadowsEnabled() const override { return shadows; }
  void toggleShadows() override { shadows = !shadows; }
  size_t spriteImageCount() const override { return images; }
  size_t bakedImageBytes() const override { return bytes; }
  bool shadows = true;
  size_t images = 0;
  size_t bytes = 0;
};

class GameAppTest : public testing::Test {
 protected:
  // Builds the app without running start-up, enough for tests of settings and menus. Passing false
  // leaves out the bridge or the renderer, to test what the app does without them.
  GameApp& make(bool withBridge = true, bool withRenderer = true) {
    // Scripted before the app is built, so that a status query finds its answer however early it
    // is made.
    bridge.resolveWith("get_performance_status", {{"is_fullscreen", false}});
    // On a second call the new app is fully built before the assignment destroys the old one, so
    // for a moment both exist over the same clock, store and timers.
    app = std::make_unique<GameApp>(GameAppDeps{
        clock, store, timers, withBridge ? &bridge : nullptr, &window, nullptr,
        [&] { ++closeCalls; }, &sound, nullptr, withRenderer ? &renderer : nullptr, packagedMap});
    view.registerWith(*app);
    return *app;
  }
  // Creates the application, runs start-up to the end of the splash and puts the player in the
  // city (as the player session does when the server's account data arrives).
  GameApp& started(bool withBridge = true) {
    // The order matters: init() sets up the splash, and time then passes in two parts with the due
    // timers run after each, so a timer set at the end of the hold can come due at the end of the
    // fade. Host answers are delivered last, before the player is marked as joined.
    GameApp& a = make(withBridge);
    a.init();
    clock.advance(PreloadSplash::kHoldMs);
    timers.runDue();
    clock.advance(PreloadSplash::kFadeOutMs);
    timers.runDue();
    bridge.runPending();
    a.setDuduJoined(true);
    return a;
  }
  // Oldest first, so back() is the newest. The list belongs to the current app, which means a
  // fresh make() starts again from no toasts.
  std::vector<std::string> toastTexts() {
    std::vector<std::string> out;
    for (const auto& t : app->toasts().current()) out.push_back(t.message);
    return out;
  }
  // UI clicks (the 880 Hz chime) played since the last call.
  int clicks() {
    // Reading empties the recording, which is what makes the count start anew on each call. It
    // also drops the other recorded sounds, so a test that wants those has to read them first.
    const auto lines = recording.lines();
    recording.clear();
    return static_cast<int>(std::count_if(lines.begin(), lines.end(), [](const std::string& l) {
      return l.find(".frequency setValueAtTime 880 @") != std::string::npos;
    }));
  }

  // The members are declared in order of dependence: the timers and the view take the clock, and
  // the sound takes the recording.
  FakeClock clock{10000};
  MemoryKeyValueStore store;
  TimerQueue timers{clock};
  test::FakeHostBridge bridge;
  FakeWindow window;
  FakeView view{clock};
  FakeRenderer renderer;
  audio::RecordingBackend recording;
  audio::GraphOutput sound{recording.graph()};
  std::function<std::optional<std::string>()> packagedMap;  // the shipped city when empty
  int closeCalls = 0;
  // Declared last so that it is destroyed first, while the clock, store, timers, bridge and window
  // it was given still exist.
  std::unique_ptr<GameApp> app;
};

TEST_F(GameAppTest, PublishedWhileAlive) {
  // Nothing is published before an app exists, so an app left behind by another test in the same
  // process would fail here.
  EXPECT_EQ(gameApp(), nullptr);
  GameApp& a = make();
  EXPECT_EQ(gameApp(), &a);
  EXPECT_EQ(game(), &a);
  app.reset();
  EXPECT_EQ(gameApp(), nullptr);
}

TEST_F(GameAppTest, OpensTheSoundAtStartAndMutesFromItsKey) {
  // Uses a recording of its own and builds the app directly, without bridge or renderer, so that
  // the complete list of audio lines can be compared.
  audio::RecordingBackend recording;
  audio::GraphOutput output(recording.graph());
  app = std::make_unique<GameApp>(
      GameAppDeps{clock, store, timers, nullptr, &window, nullptr, [] {}, &output});
  app->init();
  // Exactly one line after start-up: the master gain is set to 0.5 and no other sound is prepared.
  EXPECT_EQ(recording.lines(), std::vector<std::string>{"0.gain setValueAtTime 0.5 @0"});
  EXPECT_TRUE(app->toggleMute());
  EXPECT_EQ(store.get(audio::kMutedKey), "true");
  EXPECT_EQ(toastTexts(), std::vector<std::string>{"🔇 Áudio Silenciado [M]"});
  // Muting fades instead of cutting. An exponential ramp cannot end at zero, hence the tiny target
  // 0.0001, reached at 0.05 s.
  EXPECT_EQ(recording.lines().back(), "0.gain exponentialRampToValueAtTime 0.0001 @0.05");
  EXPECT_FALSE(app->toggleMute());
  EXPECT_EQ(toastTexts().back(), "🔊 Áudio Ativado [M]");
}

TEST_F(GameAppTest, LoopRunsOnlyAfterTheSplash) {
  GameApp& a = make();
  // A call before init() is refused with false instead of running a frame.
  EXPECT_FALSE(a._gameLoop(clock.nowMs()));
  a.init();
  EXPECT_FALSE(a.isRunning());
  EXPECT_FALSE(a.isDuduJoined());
  clock.advance(350);
  timers.runDue();
  // 350 ms of hold plus 599 ms of fade leaves the splash one millisecond short, so the loop still
  // refuses; the single millisecond below tips it over.
  clock.advance(599);
  timers.runDue();
  EXPECT_FALSE(a._gameLoop(clock.nowMs()));
  clock.advance(1);
  timers.runDue();
  EXPECT_TRUE(a.isRunning());
  EXPECT_FALSE(a.isDuduJoined());  // until the server's account data after the join
  EXPECT_TRUE(a._gameLoop(clock.nowMs()));
  EXPECT_EQ(view.worldDts.size(), 1u);
  EXPECT_EQ(view.hudDraws, 1);
}

TEST_F(GameAppTest, StartUpLoadsTheShippedCityIntoTheEmptyWorld) {
  GameApp& a = make();
  // The world exists from construction on, 64 wide and without entities; loading in init() is what
  // turns it into the city of width 704.
  EXPECT_EQ(a.world().width(), 64);
  EXPECT_TRUE(a.world().entities().empty());
  a.init();
  EXPECT_EQ(a.world().width(), 704);
  EXPECT_GT(a.world().entities().size(), 10000u);
}

TEST_F(GameAppTest, PackagedMapFailuresAreLoggedAndStartUpGoesOn) {
  const std::string failure =
      "[GameApp] Erro ao carregar mapa local empacotado: /data/world_map.json";
  struct Case {
    const char* name;
    // No value stands for a document that could not be had at all, as opposed to one that is there
    // but does not parse.
    std::optional<std::string> document;
    std::vector<std::string> warnings;
    int errors;  // the world's own lines about the document
    int width;
  };
  // A missing document gives one warning. A broken one gives an error from the world's parser as
  // well as the app's warning. In both cases the world keeps its first width of 64, while the good
  // document changes it to 8.
  const Case cases[] = {
      {"missing", std::nullopt, {failure + " ausente ou danificado"}, 0, 64},
      {"not json", "{\"width\": 8,", {failure + " não pôde ser lido"}, 1, 64},
      {"loads", R"({"width":8,"height":8,"entities":[{"type":"cyber-crate"}]})", {}, 0, 8},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Set before started(), because init() is what asks for the map; the log capture is opened
    // before it too, so that start-up's own lines are caught.
    packagedMap = [&] { return c.document; };
    test::LogCapture log;
    GameApp& a = started();
    EXPECT_EQ(log.texts(log::Level::Warn), c.warnings);
    const auto errors = log.texts(log::Level::Error);
    EXPECT_EQ(static_cast<int>(errors.size()), c.errors);
    for (const std::string& e : errors)
      EXPECT_TRUE(e.starts_with("Failed to parse world map JSON: "));
    EXPECT_EQ(a.world().width(), c.width);
    EXPECT_TRUE(a.isRunning());  // the splash ran and the loop started whatever the map did
  }
}

TEST_F(GameAppTest, TimeStepIsTheFrameGapClampedTo80Ms) {
  // A stored 0 means no cap. With the default of 60 a gap of 16 ms would be shorter than the 16.7
  // ms a frame is due, and could be skipped.
  store.set("tidewell_dudu_fps_limit", "0");
  GameApp& a = started();
  double t = clock.nowMs();
  ASSERT_TRUE(a._gameLoop(t));
  EXPECT_DOUBLE_EQ(view.worldDts.back(), 0.08);  // the splash time is not one giant step
  struct Case {
    double gapMs;
    double dt;
  };
  // 80 ms is the last gap taken as it is: 16 gives 0.016 s and 80 gives 0.08 s, while 81 and a
  // whole minute also give 0.08 s.
  for (const Case& c : {Case{16, 0.016}, Case{80, 0.08}, Case{81, 0.08}, Case{60000, 0.08}}) {
    t += c.gapMs;
    ASSERT_TRUE(a._gameLoop(t));
    EXPECT_DOUBLE_EQ(view.worldDts.back(), c.dt) << c.gapMs;
    // The remembered time is the true one, not the clamped one, so a long stall is dropped for
    // good and not paid back over the following frames.
    EXPECT_DOUBLE_EQ(a.lastTime(), t);
  }
}

TEST_F(GameAppTest, SkippedFramesDrawNothing) {
  GameApp& a = started();  // default cap 60
  const double start = clock.nowMs();
  int ran = 0;
  // One second of a 144 Hz display: calls come about 6.9 ms apart and roughly every second or
  // third one runs. Each true result adds one to the count.
  for (int i = 0; i < 144; ++i) ran += a._gameLoop(start + i * 1000.0 / 144);
  // One frame of leeway, as the first and last frames may fall on either side of the second.
  EXPECT_NEAR(ran, 60, 1);
  // World and HUD were drawn exactly as often as the loop returned true, so a false result can be
  // read as "nothing was drawn".
  EXPECT_EQ(view.worldDts.size(), static_cast<size_t>(ran));
  EXPECT_EQ(view.hudDraws, ran);
}

TEST_F(GameAppTest, DrawingErrorsAreLoggedAndTheFrameGoesOn) {
  struct Case {
    bool worldThrows;
    bool hudThrows;
    std::vector<std::string> lines;
  };
  const Case cases[] = {
      {true, false, {"[GameApp] Erro na renderização do mundo: textura perdida"}},
      {false, true, {"[GameApp] Erro na atualização do HUD: painel quebrado"}},
      {true,
       true,
       {"[GameApp] Erro na renderização do mundo: textura perdida",
        "[GameApp] Erro na atualização do HUD: painel quebrado"}},
  };
  for (const Case& c : cases) {
    // The view outlives the rows, so its counters and throw switches have to be cleared before the
    // next app uses it.
    view.reset();
    GameApp& a = started();
    view.worldThrows = c.worldThrows;
    view.hudThrows = c.hudThrows;
    // Opened after start-up, so the comparison sees just the lines of this frame.
    test::LogCapture log;
    const double t = clock.nowMs();
    EXPECT_TRUE(a._gameLoop(t));
    EXPECT_EQ(view.hudDraws, 1);  // a failing world drawing does not take the HUD with it
    EXPECT_EQ(log.texts(), c.lines);
    EXPECT_EQ(log.lines()[0].level, log::Level::Error);
    // 100 ms later is well past the 60 FPS interval, so this frame is due and a false result could
    // not be blamed on the cap.
    EXPECT_TRUE(a._gameLoop(t + 100));  // and the loop keeps running
  }
}

TEST_F(GameAppTest, FpsLimitCycleBadgesToastsAndStore) {
  struct Case {
    std::optional<std::string> stored;
    std::string badgeBefore;
    int next;
    std::string badgeAfter;
    std::string toast;
  };
  // The cycle runs 60, 120, unlimited (stored as 0) and back to 60. Nothing stored counts as 60,
  // and a value outside the cycle, such as 30, is honoured until the first change, which leads to
  // 60.
  const Case cases[] = {
      {std::nullopt, "60 FPS", 120, "120 FPS", "⚡ Taxa de FPS: Travado em 120 FPS"},
      {"60", "60 FPS", 120, "120 FPS", "⚡ Taxa de FPS: Travado em 120 FPS"},
      {"120", "120 FPS", 0, "ILIMITADO", "⚡ Taxa de FPS: ILIMITADO"},
      {"0", "ILIMITADO", 60, "60 FPS", "⚡ Taxa de FPS: Travado em 60 FPS"},
      {"30", "30 FPS", 60, "60 FPS", "⚡ Taxa de FPS: Travado em 60 FPS"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.stored.value_or("(absent)"));
    // The store is shared by the rows, so the earlier row's choice is removed first; the "absent"
    // row depends on it.
    store.remove("tidewell_dudu_fps_limit");
    if (c.stored) store.set("tidewell_dudu_fps_limit", *c.stored);
    // The stored limit is already in force after construction, without init().
    GameApp& a = make();
    EXPECT_EQ(fpsBadge(a.targetFps()).text, c.badgeBefore);
    a.cycleFpsLimit();
    EXPECT_EQ(a.targetFps(), c.next);
    EXPECT_EQ(fpsBadge(a.targetFps()).text, c.badgeAfter);
    EXPECT_EQ(store.get("tidewell_dudu_fps_limit"), std::to_string(c.next));
    EXPECT_EQ(toastTexts(), std::vector<std::string>{c.toast});
  }
}

TEST_F(GameAppTest, StoredCapOfThirtyPacesTheLoop) {
  // 30 is not among the values the menu cycles through, yet a stored 30 still sets the pace.
  store.set("tidewell_dudu_fps_limit", "30");
  GameApp& a = started();
  const double start = clock.nowMs();
  int ran = 0;
  for (int i = 0; i < 288; ++i) ran += a._gameLoop(start + i * 1000.0 / 144);
  EXPECT_NEAR(ran, 60, 1);  // 2 s at 30 FPS
}

TEST_F(GameAppTest, TogglesStoreAndToast) {
  GameApp& a = make();
  a.toggleShowFps();
  a.toggleShowFps();
  // Without an argument the toggle flips; with one it sets that state. Setting the state it
  // already has changes nothing but still shows a toast, hence two equal ones at the end.
  a.toggleMinimap();
  a.toggleMinimap(true);
  a.toggleMinimap(true);
  EXPECT_TRUE(a.showMinimap());
  EXPECT_FALSE(a.showFpsCounter());
  EXPECT_EQ(store.get("tidewell_dudu_show_fps"), "false");
  EXPECT_EQ(store.get("tidewell_show_minimap"), "true");
  EXPECT_EQ(toastTexts(),
            (std::vector<std::string>{"📊 Contador de FPS: EXIBINDO", "📊 Contador de FPS: OCULTO",
                                      "🚫 Minimapa Radar: OCULTO", "🗺️ Minimapa Radar: EXIBIDO",
                                      "🗺️ Minimapa Radar: EXIBIDO"}));
}

TEST_F(GameAppTest, RenderScaleCycle) {
  GameApp& a = make();
  const std::pair<double, std::string> expected[] = {
      {0.75, "🖥️ Escala: 75% Equilibrada (GPU Otimizada)"},
      {0.50, "🖥️ Escala: 50% Performance (Máxima Fluidez)"},
      {1.0, "🖥️ Escala: 100% Nativa (Qualidade Máxima)"},
  };
  // Full scale is the start, so three presses go 75%, 50% and back to 100%.
  for (const auto& [scale, toast] : expected) {
    a.cycleRenderScale();
    EXPECT_DOUBLE_EQ(a.renderScale().renderScale(), scale);
    EXPECT_EQ(toastTexts().back(), toast);
  }
  // The full scale is stored as "1", without a decimal part.
  EXPECT_EQ(store.get("tidewell_dudu_render_scale"), "1");
}

TEST_F(GameAppTest, FailingStoreWritesDoNotStopSettingsChanging) {
  GameApp& a = make();
  // Switched on after the app is built, so just the saving fails. Each setting still changes in
  // memory and shows its toast, and the store stays empty.
  store.failWrites(true);
  a.cycleFpsLimit();
  a.toggleShowFps();
  a.toggleMinimap();
  a.cycleRenderScale();
  EXPECT_EQ(a.targetFps(), 120);
  EXPECT_TRUE(a.showFpsCounter());
  EXPECT_FALSE(a.showMinimap());
  EXPECT_DOUBLE_EQ(a.renderScale().renderScale(), 0.75);
  EXPECT_EQ(toastTexts().size(), 4u);
  EXPECT_TRUE(store.keys().empty());
}

TEST_F(GameAppTest, EscapeChain) {
  GameApp& a = make();
  a.init();
  a.onEscapeKey();  // not in the city yet (splash): nothing happens
  EXPECT_FALSE(a.isPauseMenuOpen());
  EXPECT_EQ(clicks(), 0);
  // Two rounds, one for the splash's hold and one for its fade; a second each is longer than
  // either.
  for (int i = 0; i < 2; ++i) {
    clock.advance(1000);
    timers.runDue();
  }
  a.onEscapeKey();  // behind the join modal: nothing either
  EXPECT_FALSE(a.isPauseMenuOpen());
  a.setDuduJoined(true);

  struct Step {
    const char* action;
    bool menuOpen;
    bool graphicsOpen;
  };
  // Escape goes back one level at a time: from the graphics panel to the main panel, then out of
  // the menu. The step after "toggle" shows that a menu opened again starts on its main panel.
  const Step steps[] = {
      {"esc", true, false},     {"graphics", true, true}, {"esc", true, false},
      {"graphics", true, true}, {"toggle", false, false},  // closing also leaves the sub-panel
      {"esc", true, false},     {"esc", false, false},
  };
  for (const Step& s : steps) {
    const std::string action = s.action;
    if (action == "esc") a.onEscapeKey();
    if (action == "graphics") a.openGraphicsPanel(true);
    if (action == "toggle") a.togglePauseMenu();
    EXPECT_EQ(a.isPauseMenuOpen(), s.menuOpen) << action;
    EXPECT_EQ(a.isEscGraphicsPanelOpen(), s.graphicsOpen) << action;
    EXPECT_EQ(clicks(), 1) << action;  // every change of the menu clicks, in both directions
  }
  // With an argument the call sets a state instead of flipping it, so repeating it is harmless.
  a.togglePauseMenu(false);
  EXPECT_FALSE(a.isPauseMenuOpen());
  a.togglePauseMenu(true);
  a.togglePauseMenu(true);
  EXPECT_TRUE(a.isPauseMenuOpen());
}

TEST_F(GameAppTest, PauseMenuButtonsClickToastAndSwitchPanels) {
  using B = PauseMenuButton;
  struct Case {
    const char* name;
    bool fromGraphics;  // pressed in the graphics panel, else in the main panel
    PauseMenuButton button;
    // Audio and Shadows are the rows with no click; the others give one. Quit clicks but leaves
    // the menu open, as closing is up to the host.
    int clicks;
    std::vector<std::string> toasts;
    bool menuOpen;
    bool graphicsOpen;
  };
  const Case cases[] = {
      {"resume", false, B::Resume, 1, {}, false, false},
      {"close-x", false, B::CloseX, 1, {}, false, false},
      {"backdrop", false, B::Backdrop, 1, {}, false, false},
      {"audio", false, B::Audio, 0, {"🔇 Áudio Silenciado [M]"}, true, false},
      {"open-graphics", false, B::OpenGraphics, 1, {}, true, true},
      {"quit", false, B::Quit, 1, {}, true, false},
      {"back-graphics", true, B::BackGraphics, 1, {}, true, false},
      {"back-graphics-footer", true, B::BackGraphicsFooter, 1, {}, true, false},
      {"renderscale",
       true,
       B::RenderScale,
       1,
       {"🖥️ Escala: 75% Equilibrada (GPU Otimizada)"},
       true,
       true},
      {"fps", true, B::FpsLimit, 1, {"⚡ Taxa de FPS: Travado em 120 FPS"}, true, true},
      {"show-fps", true, B::ShowFps, 1, {"📊 Contador de FPS: EXIBINDO"}, true, true},
      {"minimap", true, B::Minimap, 1, {"🚫 Minimapa Radar: OCULTO"}, true, true},
      {"shadows", true, B::Shadows, 0, {"🌑 Sombras Desativadas"}, true, true},
      {"fullscreen", true, B::Fullscreen, 1, {"🖥️ Tela Cheia Ativada"}, true, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Earlier rows have saved their settings, so the store is emptied to let each row start from
    // the defaults its toast is based on.
    for (const std::string& key : store.keys()) store.remove(key);
    renderer = FakeRenderer();
    // Assigned in place, so the address that make() hands to the app stays the same while old
    // scripts and recorded calls are gone.
    bridge = test::FakeHostBridge();
    bridge.script("toggle_game_fullscreen", host::CommandResult::resolve("true"));
    GameApp& a = make();
    a.togglePauseMenu(true);
    if (c.fromGraphics) a.openGraphicsPanel(true);
    // Toasts already on show are counted here and skipped below, which leaves those caused by the
    // button.
    const size_t toastsBefore = toastTexts().size();
    // Called for its effect alone: it drops the clicks made by opening the menu and its panel.
    clicks();

    a.pressPauseMenuButton(c.button);
    // The full-screen button asks the host, and its toast appears once the answer is delivered
    // here.
    bridge.runPending();
    EXPECT_EQ(clicks(), c.clicks);
    const std::vector<std::string> toasts = toastTexts();
    EXPECT_EQ(std::vector<std::string>(toasts.begin() + toastsBefore, toasts.end()), c.toasts);
    EXPECT_EQ(a.isPauseMenuOpen(), c.menuOpen);
    EXPECT_EQ(a.isEscGraphicsPanelOpen(), c.graphicsOpen);
  }
}

TEST_F(GameAppTest, AudioAndShadowsButtonsFlipTheirBadges) {
  GameApp& a = make();
  // Read through the interface the menu itself is drawn from, so the badges are checked on the
  // same values the player sees.
  const PauseMenuModel& menu = a;
  struct Step {
    PauseMenuButton button;
    std::string audio;
    std::string shadows;
    std::string toast;
    std::optional<std::string> storedMute;
  };
  // The two switches are interleaved to show that they are independent: the stored mute keeps its
  // value through each Shadows press.
  const Step steps[] = {
      {PauseMenuButton::Audio, "DESLIGADO [M]", "ATIVADAS", "🔇 Áudio Silenciado [M]", "true"},
      {PauseMenuButton::Shadows, "DESLIGADO [M]", "DESATIVADAS", "🌑 Sombras Desativadas", "true"},
      {PauseMenuButton::Audio, "LIGADO [M]", "DESATIVADAS", "🔊 Áudio Ativado [M]", "false"},
      {PauseMenuButton::Shadows, "LIGADO [M]", "ATIVADAS", "☀️ Sombras Ativadas", "false"},
  };
  EXPECT_EQ(audioBadge(menu.isMuted()).text, "LIGADO [M]");
  EXPECT_EQ(shadowsBadge(menu.shadowsEnabled()).text, "ATIVADAS");
  for (const Step& s : steps) {
    a.pressPauseMenuButton(s.button);
    EXPECT_EQ(audioBadge(menu.isMuted()).text, s.audio);
    EXPECT_EQ(shadowsBadge(menu.shadowsEnabled()).text, s.shadows);
    EXPECT_EQ(toastTexts().back(), s.toast);
    EXPECT_EQ(store.get(audio::kMutedKey), s.storedMute);
  }
}

TEST_F(GameAppTest, WithoutARendererTheShadowsButtonDoesNothing) {
  // With no renderer there is nothing to switch: shadows read as off, and the press shows no toast
  // that would claim a change.
  GameApp& a = make(true, false);
  a.pressPauseMenuButton(PauseMenuButton::Shadows);
  EXPECT_FALSE(a.shadowsEnabled());
  EXPECT_TRUE(toastTexts().empty());
}

TEST_F(GameAppTest, TheLogoutButtonHandsOverToTheSession) {
  GameApp& a = started();
  int logouts = 0;
  // The app does not log out by itself; it calls this hook once and clicks.
  a.onLogout = [&] { ++logouts; };
  a.pressPauseMenuButton(PauseMenuButton::Logout);
  EXPECT_EQ(logouts, 1);
  EXPECT_EQ(clicks(), 1);
}

TEST_F(GameAppTest, UiGate) {
  GameApp& a = started();
  struct Case {
    bool menuOpen;
    UiEventTarget target;
    bool active;
  };
  // One reason is enough to make the UI active: an open menu, a focused text field or an event
  // inside a panel.
  const Case cases[] = {
      {false, {}, false},
      {true, {}, true},
      {false, {.textFieldFocused = true}, true},
      {false, {.insidePanel = true}, true},
  };
  for (const Case& c : cases) {
    a.togglePauseMenu(c.menuOpen);
    EXPECT_EQ(a.isUIActive(c.target), c.active);
  }
}

// Records the keys and messages that reach it.
class KeySystem final : public GameSystem {
 public:
  // The app routes a message by the types its systems list here; a type that nobody lists makes
  // onNetworkMessage return false.
  std::vector<std::string> messageTypes() const override { return {"player_moved"}; }
  void onMessage(const nlohmann::json& message) override { messages.push_back(message.dump()); }
  // Takes whatever key gets this far, so the list shows exactly what the app let through to the
  // city.
  bool onInput(const InputEvent& event) override {
    keys.push_back((event.kind == InputEvent::Kind::KeyUp ? "up " : "down ") +
                   std::to_string(event.scancode));
    return true;
  }
  std::vector<std::string> keys;
  std::vector<std::string> messages;
};

TEST_F(GameAppTest, KeysAndMessagesGoThroughTheSystems) {
  GameApp& a = started();
  KeySystem player;
  a.addSystem(player, FramePhase::Update, "[GameApp] player:");
  // Scancodes name the physical key and keycodes its meaning, as in SDL: 26 is W, 4 is A, 16 is M
  // and 41 is Escape.
  const auto key = [](InputEvent::Kind kind, int scancode, int keycode) {
    return InputEvent{kind, scancode, keycode, 0, false};
  };
  using K = InputEvent::Kind;
  a.onInput(key(K::KeyDown, 26, 'w'));
  a.onInput(key(K::KeyDown, 26, 'w'), {.textFieldFocused = true});  // typing: not for the city
  a.onInput(key(K::KeyDown, 41, 27));                               // Escape opens the menu
  EXPECT_TRUE(a.isPauseMenuOpen());
  a.onInput(key(K::KeyDown, 4, 'a'));  // the menu holds the keyboard
  a.onInput(key(K::KeyUp, 26, 'w'));   // a release still arrives
  a.onInput(key(K::KeyDown, 16, 'm'));
  EXPECT_TRUE(a.audio().isMuted());  // M works over the menu, as its button does
  // Of the six events two arrive: the first press and the release. The typed W and the A under the
  // menu are held back, and Escape and M are used up by the app.
  EXPECT_EQ(player.keys, (std::vector<std::string>{"down 26", "up 26"}));

  EXPECT_TRUE(a.onNetworkMessage({{"type", "player_moved"}, {"x", 3}}));
  EXPECT_FALSE(a.onNetworkMessage({{"type", "no_owner"}}));
  // nlohmann::json keeps its keys sorted, so the dumped text does not depend on the order the
  // message was written in.
  EXPECT_EQ(player.messages, std::vector<std::string>{R"({"type":"player_moved","x":3})"});
}

// A system with a panel (the backpack): its key opens and closes it.
class PanelSystem final : public GameSystem {
 public:
  // Returning false for other keys lets them travel on to the systems that want them.
  bool onInput(const InputEvent& event) override {
    if (event.kind != InputEvent::Kind::KeyDown || event.keycode != 'i') return false;
    open = !open;
    return true;
  }
  bool isPanelOpen() const override { return open; }
  void closePanel() override { open = false; }
  bool open = false;
};

TEST_F(GameAppTest, AnOpenPanelHoldsTheWorldsKeysAndEscapeClosesItFirst) {
  GameApp& a = started();
  PanelSystem backpack;
  KeySystem player;
  a.addSystem(backpack, FramePhase::Update, "[GameApp] backpack:");
  a.addSystem(player, FramePhase::Update, "[GameApp] player:");
  const auto down = [](int scancode, int keycode) {
    return InputEvent{InputEvent::Kind::KeyDown, scancode, keycode, 0, false};
  };
  a.onInput(down(12, 'i'));
  EXPECT_TRUE(backpack.open);
  EXPECT_TRUE(a.isUIActive());
  a.onInput(down(26, 'w'));  // the world waits while the panel is open
  EXPECT_TRUE(player.keys.empty());
  a.onInput(down(12, 'i'), {.textFieldFocused = true});  // typing an "i" closes nothing
  EXPECT_TRUE(backpack.open);
  // Being inside a panel also counts as active UI, but unlike a text field it does not keep the
  // key from the system that owns the panel.
  a.onInput(down(12, 'i'), {.insidePanel = true});  // the panel has the keyboard: its key works
  EXPECT_FALSE(backpack.open);
  a.onInput(down(26, 'w'));
  EXPECT_EQ(player.keys, std::vector<std::string>{"down 26"});

  a.onInput(down(12, 'i'));
  a.onInput(down(41, 27));  // Escape closes the panel, not opening the pause menu
  EXPECT_FALSE(backpack.open);
  EXPECT_FALSE(a.isPauseMenuOpen());
  a.onInput(down(41, 27));
  EXPECT_TRUE(a.isPauseMenuOpen());
}

TEST_F(GameAppTest, FullscreenToastsByRoute) {
  struct Case {
    const char* name;
    std::optional<host::CommandResult> host;
    bool windowRefuses;
    std::string toast;
  };
  // The host's answer decides when there is one. If it refuses, the window is switched directly
  // and the toast carries [F11]; if the window refuses too, a hint is all that is left.
  const Case cases[] = {
      {"host", host::CommandResult::resolve("true"), false, "🖥️ Tela Cheia Ativada"},
      {"host off", host::CommandResult::resolve("false"), false, "🗗 Modo Janela Ativado"},
      {"window", host::CommandResult::reject("erro"), false, "🖥️ Tela Cheia Ativada [F11]"},
      {"none", host::CommandResult::reject("erro"), true,
       "Dica: Use F11 no teclado para tela cheia."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    test::LogCapture quiet;
    bridge = test::FakeHostBridge();
    window = FakeWindow();
    window.refuse = c.windowRefuses;
    // Dereferenced without a check, so each row has to give a host answer.
    bridge.script("toggle_game_fullscreen", *c.host);
    GameApp& a = make();
    a._toggleFullscreen();
    bridge.runPending();
    EXPECT_EQ(toastTexts(), std::vector<std::string>{c.toast});
  }
}

TEST_F(GameAppTest, QuitAsksTheHostElseClosesTheWindow) {
  make(true)._handleQuitGame();
  EXPECT_EQ(bridge.callNames().back(), "exit_app");
  // The host was asked, so the window must not be closed as well; the app without a bridge goes
  // the other way and raises this count to 1.
  EXPECT_EQ(closeCalls, 0);
  EXPECT_EQ(clicks(), 1);
  make(false)._handleQuitGame();
  EXPECT_EQ(closeCalls, 1);
  EXPECT_EQ(clicks(), 1);
}

TEST_F(GameAppTest, ProfileTooltipWhileTheMeterIsShown) {
  // No cap, so each call below runs a frame and gives one sample.
  store.set("tidewell_dudu_fps_limit", "0");
  GameApp& a = started();
  renderer.images = 240;
  renderer.bytes = 13002342;  // 12.4 MiB
  // Two separate times are at work: these costs move the clock and show up as drawing times, while
  // the gaps between frames come from the t passed to the loop.
  view.worldCostMs = 2;
  view.hudCostMs = 0.5;
  double t = clock.nowMs();
  for (int i = 0; i < 200; ++i) a._gameLoop(t += 10);
  EXPECT_TRUE(a.fpsMeterTooltip().empty());  // hidden meter: no samples
  EXPECT_FALSE(a.performanceStats());

  a.toggleShowFps();
  // 119 samples are one too few for the tooltip. The one gap of 40 ms sets the peak but not the
  // p95, being less than 5% of 120 frames. It falls in the second FPS stretch, where 41 gaps of 10
  // ms and this one make 450 ms for 42 frames.
  for (int i = 0; i < 119; ++i) a._gameLoop(t += (i == 50 ? 40 : 10));
  EXPECT_TRUE(a.fpsMeterTooltip().empty());
  a._gameLoop(t += 10);
  EXPECT_EQ(a.fpsMeterTooltip(),
            "Atualização: 0.0 ms | Desenho: 2.0 ms | HUD: 0.5 ms | Quadro p95: 10.0 ms | "
            "Pico: 40.0 ms | Sprites: 12.4 MiB (estimativa RGBA)");
  EXPECT_EQ(a.performanceStats()->spriteEntries, 240u);
  EXPECT_DOUBLE_EQ(a.performanceStats()->spriteBytes, 13002342);
  // 45 frames in 450 ms give 100; then 42 frames in 450 ms give 93, smoothed to 98.
  EXPECT_EQ(a.currentRealFps(), 98);
}

}  // namespace
}  // namespace tw::game
