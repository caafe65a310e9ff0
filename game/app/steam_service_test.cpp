/*
 * Tests the Steam service against a fake host bridge that records calls and delivers its prepared
 * answers when runPending() is called. Most tests build a Harness, which has already delivered the
 * profile answer, and then compare the recorded calls, the log, the nickname and the store with
 * what is expected. The achievement test drives the bridge by hand because it needs to look at the
 * state before the answer arrives.
 */
#include "game/app/steam_service.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

#include "common/kv_store.h"
#include "tests/fake_host_bridge.h"
#include "tests/test_log.h"

namespace tw::game {
namespace {

using nlohmann::json;

// The app id differs from the default 480, so a test can tell a value that was read from one that
// was left alone.
const json kConnected = {{"is_connected", true},
                         {"username", "Marinheira"},
                         {"steam_id", "76561198000000042"},
                         {"app_id", 730}};
// Carries an app id too, which must be ignored because the profile is not connected.
const json kNotConnected = {
    {"is_connected", false}, {"username", ""}, {"steam_id", ""}, {"app_id", 730}};

// SDL's Tab keycode and Shift modifier bits.
constexpr int kTab = '\t';
constexpr uint16_t kLeftShift = 0x0001, kRightShift = 0x0002;

// Defaults to a fresh key press, so a case names only what differs from it.
InputEvent key(int keycode, uint16_t modifiers, bool repeat = false,
               InputEvent::Kind kind = InputEvent::Kind::KeyDown) {
  return InputEvent{kind, 0, keycode, modifiers, repeat};
}

// A service whose profile answer has arrived, with the player's nickname in `nickname`.
struct Harness {
  // Answers are prepared before the service is built, because its constructor already sends the
  // profile request. Without a profile the request is rejected. The hooks capture `this`, so a
  // Harness must stay where it was built.
  explicit Harness(std::optional<json> profile, std::string startNickname = "TidewellRacer")
      : nickname(std::move(startNickname)) {
    if (profile) bridge.resolveWith("get_steam_profile", *profile);
    bridge.resolveWith("unlock_steam_achievement", true);
    service.emplace(&bridge, store,
                    SteamServiceHooks{[this] { return nickname; },
                                      [this](const std::string& name) { nickname = name; }});
    // Delivers the profile answer; until then the service is not connected.
    bridge.runPending();
  }
  // The commands called after the profile request.
  std::vector<test::FakeHostBridge::Call> laterCalls() const {
    // Skips the first call, the profile request, so it needs a service built with a bridge.
    return {bridge.calls().begin() + 1, bridge.calls().end()};
  }

  test::LogCapture log;
  test::FakeHostBridge bridge;
  MemoryKeyValueStore store;
  std::string nickname;
  // Declared last so that it is destroyed first, while the bridge, store and nickname it refers to
  // still exist.
  std::optional<SteamService> service;
};

TEST(SteamService, AConnectedProfileShowsTheEntryAndSetsThePresence) {
  Harness h(kConnected);
  SteamService& steam = *h.service;
  ASSERT_EQ(h.bridge.calls().front().name, "get_steam_profile");
  EXPECT_TRUE(steam.isConnected());
  EXPECT_EQ(steam.steamId(), "76561198000000042");
  EXPECT_EQ(steam.appId(), 730u);
  EXPECT_TRUE(steam.isSteamButtonShown());
  EXPECT_EQ(steam.steamBadge(), "Marinheira");
  EXPECT_EQ(steam.steamDescription(), "Logado como Marinheira • Abrir Amigos [Shift+Tab]");
  EXPECT_EQ(h.log.texts(),
            std::vector<std::string>{
                "[Steamworks] Conectado à Steam como: Marinheira (SteamID: 76561198000000042)"});
  // Connecting makes exactly one further call, the presence; tests that count later calls rely on
  // this.
  const auto later = h.laterCalls();
  ASSERT_EQ(later.size(), 1u);
  EXPECT_EQ(later[0].name, "set_steam_rich_presence");
  EXPECT_EQ(later[0].args, (json{{"key", "status"}, {"value", "Explorando Tidewell Dudu"}}));
}

TEST(SteamService, TheSteamNameReplacesOnlyAStandInNickname) {
  struct Case {
    std::string before;
    bool adopted;
  };
  // The match is on the whole name and its case: "racer" and "TidewellRacer2" are the player's own
  // names and stay.
  for (const Case& c : {Case{"", true}, Case{"TidewellRacer", true}, Case{"Racer", true},
                        Case{"Rafa", false}, Case{"racer", false}, Case{"TidewellRacer2", false}}) {
    SCOPED_TRACE("nickname '" + c.before + "'");
    Harness h(kConnected, c.before);
    EXPECT_EQ(h.nickname, c.adopted ? "Marinheira" : c.before);
    // A nickname that is kept must not be written to the store either.
    EXPECT_EQ(h.store.get(kNicknameKey),
              c.adopted ? std::optional<std::string>("Marinheira") : std::nullopt);
  }
}

TEST(SteamService, WithoutSteamNothingShowsAndNothingIsCalled) {
  struct Case {
    const char* name;
    std::optional<json> profile;  // none: the call rejects
    const char* warning;
  };
  // Three ways to end up without Steam: a profile that says so, a rejected call, and an answer
  // that is valid JSON but no object. Only the rejected call logs a warning.
  for (const Case& c :
       {Case{"not connected", kNotConnected, nullptr},
        Case{"rejected", std::nullopt,
             "[Steamworks] Steam não detectada ou erro de inicialização: unknown command"},
        Case{"not an object", json("connected"), nullptr}}) {
    SCOPED_TRACE(c.name);
    Harness h(c.profile);
    SteamService& steam = *h.service;
    EXPECT_FALSE(steam.isConnected());
    EXPECT_FALSE(steam.isSteamButtonShown());
    // The first case sends 730, so 480 here shows that an unconnected profile is dropped whole.
    EXPECT_EQ(steam.appId(), SteamService::kDefaultAppId);
    EXPECT_EQ(h.nickname, "TidewellRacer");
    EXPECT_FALSE(h.store.get(kNicknameKey));
    EXPECT_FALSE(steam.onKeyDown(key(kTab, kLeftShift)));
    steam.openOverlay();
    steam.openInviteDialog(7);
    steam.setRichPresence("status", "x");
    // Starts empty, so the check below fails both when the callback is never run and when it gets
    // true.
    std::optional<bool> unlocked;
    steam.unlockAchievement("ACH", [&](bool ok) { unlocked = ok; });
    EXPECT_EQ(unlocked, false);
    // None of the calls above may reach the host, not even to be refused there.
    EXPECT_TRUE(h.laterCalls().empty());
    EXPECT_EQ(h.log.texts(log::Level::Warn),
              c.warning ? std::vector<std::string>{c.warning} : std::vector<std::string>{});
  }
}

TEST(SteamService, WithoutAHostBridgeItStaysDisconnected) {
  MemoryKeyValueStore store;
  // Empty hooks are enough here, since without a bridge no profile arrives and they are never
  // used.
  SteamService steam(nullptr, store, {});
  EXPECT_FALSE(steam.isConnected());
  EXPECT_FALSE(steam.onKeyDown(key(kTab, kLeftShift)));
}

TEST(SteamService, ShiftTabOpensTheFriendsOverlayAndTakesTheKey) {
  Harness h(kConnected);
  SteamService& steam = *h.service;
  const size_t before = h.bridge.calls().size();
  struct Case {
    const char* name;
    InputEvent event;
    bool taken;
    bool opens;
  };
  // Taking the key and opening the overlay differ only for the held key, which is swallowed
  // without a second call. The letter 't' with Shift guards against matching on the modifier
  // alone.
  const Case cases[] = {
      {"left shift", key(kTab, kLeftShift), true, true},
      {"right shift", key(kTab, kRightShift), true, true},
      {"held down", key(kTab, kLeftShift, true), true, false},
      {"tab alone", key(kTab, 0), false, false},
      {"shift and another key", key('t', kLeftShift), false, false},
      {"released", key(kTab, kLeftShift, false, InputEvent::Kind::KeyUp), false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const size_t calls = h.bridge.calls().size();
    EXPECT_EQ(steam.onKeyDown(c.event), c.taken);
    ASSERT_EQ(h.bridge.calls().size(), calls + (c.opens ? 1 : 0));
    if (c.opens) {
      EXPECT_EQ(h.bridge.calls().back().name, "open_steam_overlay");
      EXPECT_EQ(h.bridge.calls().back().args, (json{{"dialog", "Friends"}}));
    }
  }
  // Only the fresh left and right Shift presses opened the overlay.
  EXPECT_EQ(h.bridge.calls().size(), before + 2);
}

TEST(SteamService, TheMenuButtonAndTheInviteDialogOpenTheOverlay) {
  Harness h(kConnected);
  SteamService& steam = *h.service;
  steam.pressSteamButton();
  steam.openOverlay("Achievements");
  steam.openInviteDialog();
  // The largest 64-bit value, which a trip through a signed integer or a double would change.
  steam.openInviteDialog(18446744073709551615ull);
  const auto later = h.laterCalls();
  // The presence sent on connecting, then the four calls made above, in order.
  ASSERT_EQ(later.size(), 5u);  // after the presence
  EXPECT_EQ(later[1].name, "open_steam_overlay");
  EXPECT_EQ(later[1].args, (json{{"dialog", "Friends"}}));
  EXPECT_EQ(later[2].args, (json{{"dialog", "Achievements"}}));
  EXPECT_EQ(later[3].name, "open_steam_invite_dialog");
  EXPECT_EQ(later[3].args, (json{{"lobbyId", nullptr}}));
  EXPECT_EQ(later[4].args, (json{{"lobbyId", 18446744073709551615ull}}));
}

TEST(SteamService, AnAchievementAnswersWhatTheHostSaid) {
  struct Case {
    const char* name;
    std::optional<json> answer;  // none: the call rejects
    bool unlocked;
  };
  // The string "true" must not count as an unlock, and only the rejected call may warn.
  for (const Case& c :
       {Case{"accepted", json(true), true}, Case{"refused", json(false), false},
        Case{"rejected", std::nullopt, false}, Case{"not a boolean", json("true"), false}}) {
    SCOPED_TRACE(c.name);
    test::FakeHostBridge bridge;
    bridge.resolveWith("get_steam_profile", kConnected);
    if (c.answer) {
      bridge.resolveWith("unlock_steam_achievement", *c.answer);
    } else {
      bridge.rejectWith("unlock_steam_achievement", "boom");
    }
    MemoryKeyValueStore store;
    test::LogCapture log;
    SteamService steam(&bridge, store, {});
    // The connection must be in place first; otherwise the unlock would answer false at once and
    // never reach the host.
    bridge.runPending();
    std::optional<bool> unlocked;
    steam.unlockAchievement("ACH_FIRST_DRIVE", [&](bool ok) { unlocked = ok; });
    // Tests that the optional is still empty, not that it holds false.
    EXPECT_FALSE(unlocked);  // not before the host answers
    bridge.runPending();
    EXPECT_EQ(unlocked, c.unlocked);
    EXPECT_EQ(bridge.calls().back().args, (json{{"achievementName", "ACH_FIRST_DRIVE"}}));
    EXPECT_EQ(log.texts(log::Level::Warn),
              c.answer
                  ? std::vector<std::string>{}
                  : std::vector<std::string>{"[Steamworks] Falha ao desbloquear conquista: boom"});
  }
}

}  // namespace
}  // namespace tw::game
