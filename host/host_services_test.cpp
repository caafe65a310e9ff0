// The service objects behind the commands, with the native side absent or scripted.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "common/clock.h"
#include "common/log.h"
#include "host/discord_state.h"
#include "host/media_controller.h"
#include "host/performance.h"
#include "host/steam_state.h"
#include "tests/test_log.h"

namespace tw::host {
namespace {

using CapturedLog = test::LogCapture;

TEST(SteamAppId, ParsesAnUnsigned32BitDecimalElseTheDefault) {
  struct Case {
    std::optional<std::string_view> text;
    uint32_t id;
  };
  for (const Case& c :
       {Case{"730", 730}, Case{"+730", 730}, Case{"4294967295", 4294967295u},
        Case{"4294967296", 480}, Case{"letters", 480}, Case{"", 480}, Case{std::nullopt, 480},
        Case{"-1", 480}, Case{"+", 480}, Case{"12a", 480}, Case{" 730", 480}, Case{"++730", 480}}) {
    EXPECT_EQ(parseSteamAppId(c.text), c.id) << (c.text ? *c.text : "(missing)");
  }
}

TEST(SteamState, WithoutSteamEveryProfileCallRetriesAndAnswersNotConnected) {
  CapturedLog log;
  SteamState steam(730, std::make_unique<AbsentSteamClient>());
  for (int i = 0; i < 2; ++i) {
    EXPECT_EQ(steamProfileJson(steam.profile()),
              R"({"is_connected":false,"username":"","steam_id":"","app_id":730})");
  }
  ASSERT_EQ(log.lines().size(), 2u);
  EXPECT_EQ(log.lines()[0].level, log::Level::Info);
  EXPECT_EQ(
      log.lines()[0].text.rfind(
          "[Steamworks] Steam não está em execução ou inicialização falhou: NoSteamClient", 0),
      0u);
  EXPECT_FALSE(steam.unlockAchievement("ACH_WIN"));
}

// Counts connection attempts; connect succeeds once `online` is set.
class ScriptedDiscord final : public DiscordClient {
 public:
  std::optional<std::string> connect(const std::string&) override {
    ++connects;
    if (!online) return "pipe não encontrado";
    return std::nullopt;
  }
  std::optional<std::string> setActivity(const std::string& json) override {
    sent.push_back(json);
    return std::nullopt;
  }
  void close() override {}
  bool online = false;
  int connects = 0;
  std::vector<std::string> sent;
};

TEST(DiscordState, RetriesAtMostOncePer45Seconds) {
  CapturedLog log;
  FakeClock clock(1000);
  auto client = std::make_unique<ScriptedDiscord>();
  ScriptedDiscord& discord = *client;
  DiscordState state("123", std::move(client), clock);

  EXPECT_FALSE(state.connect());  // the start-up attempt records no attempt time
  state.setActivity("a", "b", std::nullopt, std::nullopt);
  EXPECT_EQ(discord.connects, 2);
  discord.online = true;
  clock.advance(44'999);
  state.setActivity("a", "b", std::nullopt, std::nullopt);
  EXPECT_EQ(discord.connects, 2);
  EXPECT_TRUE(discord.sent.empty());
  clock.advance(1);
  state.setActivity("Dirigindo", "x", "police-car", "Viatura Policial");
  EXPECT_EQ(discord.connects, 3);
  ASSERT_EQ(discord.sent.size(), 1u);
  EXPECT_NE(discord.sent[0].find(R"("small_image":"police-car")"), std::string::npos);
}

TEST(DiscordActivity, AssetsOnlyWithANonEmptySmallImage) {
  struct Case {
    std::optional<std::string> image;
    std::optional<std::string> text;
    std::string assets;
  };
  for (const Case& c :
       {Case{std::nullopt, "t", ""}, Case{"", "t", ""},
        Case{"walk", std::nullopt, R"(,"assets":{"small_image":"walk"})"},
        Case{"walk", "", R"(,"assets":{"small_image":"walk"})"},
        Case{"walk", "A Pé", R"(,"assets":{"small_image":"walk","small_text":"A Pé"})"}}) {
    EXPECT_EQ(discordActivityJson({"d", "s", 42, c.image, c.text}),
              R"({"details":"d","state":"s","timestamps":{"start":42})" + c.assets + "}");
  }
}

TEST(MediaKeys, ActionsAreComparedExactly) {
  struct Case {
    const char* action;
    std::optional<MediaKey> key;
  };
  for (const Case& c :
       {Case{"play_pause", MediaKey::PlayPause}, Case{"toggle", MediaKey::PlayPause},
        Case{"next", MediaKey::NextTrack}, Case{"prev", MediaKey::PrevTrack},
        Case{"previous", MediaKey::PrevTrack}, Case{"stop", MediaKey::Stop},
        Case{"vol_up", MediaKey::VolumeUp}, Case{"vol_down", MediaKey::VolumeDown},
        Case{"mute", MediaKey::VolumeMute}, Case{"Next", std::nullopt}, Case{"", std::nullopt},
        Case{"next ", std::nullopt}}) {
    EXPECT_EQ(mediaKeyForAction(c.action), c.key) << c.action;
  }
}

TEST(SwitchList, Is172CharactersAndAppendsToANonEmptyValue) {
  EXPECT_EQ(kSwitchList.size(), 172u);
  EXPECT_EQ(appendSwitchList(std::nullopt, "L"), "L");
  EXPECT_EQ(appendSwitchList("", "L"), "L");
  EXPECT_EQ(appendSwitchList("--a", "L"), "--a L");
}

// Grants or refuses each request, and logs the requests in the order they come.
class FakePerformanceRequests final : public PerformanceRequests {
 public:
  FakePerformanceRequests(bool priority, bool timer, bool awake)
      : priority_(priority), timer_(timer), awake_(awake) {}
  bool setProcessPriority(platform::Priority priority) override {
    calls.push_back(priority == platform::Priority::AboveNormal ? "priority:above-normal"
                                                                : "priority:high");
    return priority_;
  }
  bool requestHighResolutionTimer() override {
    calls.push_back("timer");
    return timer_;
  }
  bool keepAwake() override {
    calls.push_back("awake");
    return awake_;
  }
  void raiseChildProcessPriority() override {}
  std::vector<std::string> calls;

 private:
  bool priority_, timer_, awake_;
};

TEST(PerformanceSettings, ReportWhatTheSystemGrantedNotWhatWasAsked) {
  struct Case {
    bool priority, timer, awake;
  };
  for (const Case& c : {Case{true, true, true}, Case{false, true, true}, Case{true, false, true},
                        Case{true, true, false}, Case{false, false, false}}) {
    auto requests = std::make_shared<FakePerformanceRequests>(c.priority, c.timer, c.awake);
    const PerformanceGrants grants = applyPerformanceSettings(requests);
    EXPECT_EQ(grants, (PerformanceGrants{c.priority, c.timer, c.awake}));
    // Every request is made, whatever the system said to the one before.
    EXPECT_EQ(requests->calls,
              (std::vector<std::string>{"priority:above-normal", "timer", "awake"}));
  }
}

}  // namespace
}  // namespace tw::host
