/*
 * Checks the game-wide keys at two levels: the binding table on its own, then GlobalKeys fed with
 * synthetic key events. The fixture fills the hooks with lambdas that write to one log or flip a
 * flag, so a test can compare both which calls were made and their order. The joined and connected
 * flags are read on each call, which lets a test change them halfway. The last test swaps the
 * camera stub for real camera controls.
 */
#include "game/app/global_keys.h"

#include <gtest/gtest.h>

#include <set>

#include "game/actors/test_world.h"
#include "game/render/day_night_cycle.h"
#include "game/ui/toasts.h"

namespace tw::game {
namespace {

using render::CameraKey;

// TestWorld supplies the world, clock and rng that the members below are built from; as a base
// class it is constructed before them.
class GlobalKeysTest : public ::testing::Test, public actors::testing::TestWorld {
 protected:
  GlobalKeysTest() {
    player.equippedWeapon = "unarmed";
    keys.hooks.isJoined = [this] { return joined; };
    keys.hooks.isConnected = [this] { return connected; };
    keys.hooks.toggleSiren = [this](const std::string& type) {
      log.push_back("siren " + type);
      // The assignment yields the new state, which is what hornOrSiren expects back: whether the
      // siren sounds now.
      return sirenOn = !sirenOn;
    };
    keys.hooks.startHorn = [this] { log.push_back("horn on"); };
    keys.hooks.stopHorn = [this] { log.push_back("horn off"); };
    keys.hooks.sendHorn = [this](bool active, double, double) {
      log.push_back(active ? "send horn true" : "send horn false");
    };
    keys.hooks.sendSiren = [this](bool active, double, double) {
      log.push_back(active ? "send siren true" : "send siren false");
    };
    keys.hooks.sendSetTimeOfDay = [this](double h) {
      log.push_back("send time " + std::to_string(static_cast<int>(h)));
    };
    keys.hooks.toggleShadows = [this] { return std::optional(shadows = !shadows); };
    keys.hooks.cameraKey = [this](CameraKey key, bool repeat) -> std::optional<std::string> {
      // No toast for a repeat, so a held camera key leaves the last toast alone.
      if (repeat) return std::nullopt;
      return "camera " + std::to_string(static_cast<int>(key));
    };
  }
  // Leaves the event kind at its default, which onInput takes as a press, and passes on whether
  // the key was handled.
  bool press(int keycode, bool repeat = false) {
    InputEvent e;
    e.keycode = keycode;
    e.repeat = repeat;
    return keys.onInput(e);
  }
  void release(int keycode) {
    InputEvent e;
    e.kind = InputEvent::Kind::KeyUp;
    e.keycode = keycode;
    keys.onInput(e);
  }
  // Puts the player in a vehicle of the given type by registering a solid block as its model,
  // placing it 30 units from the player and interacting with it. The type string matters: it
  // decides between horn and siren.
  void drive(std::string_view type) {
    models::ModelMetadata meta;
    meta.category = "vehicle";
    world.registerModel(type, actors::testing::solidBlock(40, 20, 12), meta);
    world.addEntity(type, 30, 0);
    player.setPosition(0, 0);
    player.interactVehicle();
    ASSERT_EQ(player.mode(), actors::PlayerMode::Vehicle);
  }
  std::string lastToast() {
    const auto live = toasts.current();
    return live.empty() ? std::string() : live.back().message;
  }

  // Order matters here: keys holds references to player, cycle and toasts, so it is declared last,
  // built after them and destroyed before them.
  bool joined = true, connected = true, sirenOn = false, shadows = true;
  std::vector<std::string> log;
  actors::PlayerController player{world, clock, rng};
  render::DayNightCycle cycle;
  ToastList toasts{clock};
  GlobalKeys keys{player, cycle, toasts};
};

TEST(GlobalKeyBindings, OneBindingPerKeyAcrossTheGame) {
  // Seeding the set with keys bound elsewhere makes a clash with them fail just like a duplicate
  // inside the table.
  std::set<int> seen = {keycode::Escape, keycode::M, keycode::T};  // GameApp's and the chat's
  for (const GlobalKeyBinding& b : globalKeyBindings()) {
    EXPECT_TRUE(seen.insert(b.keycode).second) << b.keycode;
    // onInput dereferences the camera key of a Camera binding, so one without it must not exist.
    EXPECT_EQ(b.action == GlobalKey::Camera, b.camera.has_value()) << b.keycode;
  }
  struct Case {
    int key;
    GlobalKey action;
    std::optional<CameraKey> camera;
  };
  const Case cases[] = {
      {keycode::H, GlobalKey::Horn, {}},
      {keycode::N, GlobalKey::NextTimePreset, {}},
      {keycode::F6, GlobalKey::Shadows, {}},
      {keycode::BracketLeft, GlobalKey::Camera, CameraKey::BracketLeft},
      {keycode::PageDown, GlobalKey::Camera, CameraKey::PageDown},
      {keycode::Minus, GlobalKey::Camera, CameraKey::Minus},
      {keycode::KeypadMinus, GlobalKey::Camera, CameraKey::Minus},
      {keycode::BracketRight, GlobalKey::Camera, CameraKey::BracketRight},
      {keycode::PageUp, GlobalKey::Camera, CameraKey::PageUp},
      {keycode::Plus, GlobalKey::Camera, CameraKey::Plus},
      {keycode::KeypadPlus, GlobalKey::Camera, CameraKey::Plus},
      {keycode::Equals, GlobalKey::Camera, CameraKey::Equal},
      {keycode::V, GlobalKey::Camera, CameraKey::V},
      {keycode::R, GlobalKey::Camera, CameraKey::R},
  };
  for (const Case& c : cases) {
    const GlobalKeyBinding* b = findGlobalKey(c.key);
    ASSERT_NE(b, nullptr) << c.key;
    EXPECT_EQ(b->action, c.action) << c.key;
    EXPECT_EQ(b->camera, c.camera) << c.key;
  }
  EXPECT_EQ(findGlobalKey('j'), nullptr);
}

TEST_F(GlobalKeysTest, HornOnPressAndOffOnReleaseEvenOnFoot) {
  drive("classic-sedan");
  press(keycode::H);
  press(keycode::H, /*repeat=*/true);  // held: nothing more
  release(keycode::H);
  EXPECT_EQ(log,
            (std::vector<std::string>{"horn on", "send horn true", "horn off", "send horn false"}));
  log.clear();
  player.interactVehicle();  // out
  ASSERT_EQ(player.mode(), actors::PlayerMode::Character);
  press(keycode::H);    // on foot the horn does not start
  release(keycode::H);  // but letting go still says it is off
  EXPECT_EQ(log, (std::vector<std::string>{"horn off", "send horn false"}));
  log.clear();
  // Offline, the local horn still stops but nothing is sent, so the log holds one entry instead of
  // two.
  connected = false;
  release(keycode::H);
  EXPECT_EQ(log, (std::vector<std::string>{"horn off"}));
}

TEST_F(GlobalKeysTest, SirenTogglesOncePerPressOfAnEmergencyVehicle) {
  drive("police-cruiser");
  press(keycode::H);
  EXPECT_TRUE(keys.isSirenActive());
  EXPECT_EQ(lastToast(), "🚓 Sirene do Interceptor TCPD Ligada! [H]");
  // Two repeats would cancel out in the flag, so it is the log compared at the end that proves
  // they did nothing.
  press(keycode::H, /*repeat=*/true);
  press(keycode::H, /*repeat=*/true);
  EXPECT_TRUE(keys.isSirenActive());
  // Letting go of H stops the horn in an emergency vehicle too, hence the horn entries between the
  // two siren toggles in the log.
  release(keycode::H);
  press(keycode::H);
  EXPECT_FALSE(keys.isSirenActive());
  EXPECT_EQ(lastToast(), "🚓 Sirene do Interceptor TCPD Desligada [H]");
  EXPECT_EQ(log, (std::vector<std::string>{"siren police-cruiser", "send siren true", "horn off",
                                           "send horn false", "siren police-cruiser",
                                           "send siren false"}));
}

// Starting from 14, two presses step to 18 and then 22, and each new hour is both shown and sent.
TEST_F(GlobalKeysTest, NextPresetSetsSendsAndSays) {
  cycle.setTime(14);
  press(keycode::N);
  EXPECT_DOUBLE_EQ(cycle.time(), 18);
  EXPECT_EQ(lastToast(), "Horário: 18:00 (PÔR DO SOL)");
  press(keycode::N);
  EXPECT_EQ(lastToast(), "Horário: 22:00 (NOITE)");
  EXPECT_EQ(log, (std::vector<std::string>{"send time 18", "send time 22"}));
}

// Shadows start on in the fixture, so the first press turns them off and the second turns them on
// again.
TEST_F(GlobalKeysTest, F6TogglesShadows) {
  press(keycode::F6);
  EXPECT_FALSE(shadows);
  EXPECT_EQ(lastToast(), "🌑 Sombras 3D Desativadas [F6]");
  press(keycode::F6);
  EXPECT_EQ(lastToast(), "☀️ Sombras 3D Ativadas [F6]");
}

TEST_F(GlobalKeysTest, CameraKeysGoToTheCameraAndNothingActsBeforeJoining) {
  EXPECT_TRUE(press(keycode::V));
  EXPECT_EQ(lastToast(), "camera " + std::to_string(static_cast<int>(CameraKey::V)));
  joined = false;
  EXPECT_FALSE(press(keycode::F6));
  EXPECT_FALSE(press(keycode::N));
  EXPECT_TRUE(shadows);
  // This test never sets the clock, so 14 is its starting hour; an N that got through would have
  // moved it to 18.
  EXPECT_DOUBLE_EQ(cycle.time(), 14);
  EXPECT_FALSE(press('x'));
}

TEST_F(GlobalKeysTest, VReachesTheRealCameraOncePerPress) {
  render::Camera camera;
  render::CameraControls controls(camera, clock);
  // The lambda captures locals of this test by reference, while keys outlives them, so no camera
  // key may be pressed after the body ends.
  keys.hooks.cameraKey = [&](CameraKey key, bool repeat) { return controls.key(key, repeat); };
  press(keycode::V);
  EXPECT_EQ(camera.pitchDeg(), 90);
  EXPECT_EQ(lastToast(), "Câmera: 90° (2D Top-Down)");
  press(keycode::V, /*repeat=*/true);  // held V does not toggle again
  EXPECT_EQ(camera.pitchDeg(), 90);
}

}  // namespace
}  // namespace tw::game
