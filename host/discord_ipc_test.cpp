// The Discord RPC client and DiscordState against a fake Discord on a Unix socket, with a fake
// clock for the 45 s rule. The fake answers within milliseconds; the client's time limit is cut to
// 300 ms so that the hung cases end quickly.
#include "host/discord_ipc.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "common/clock.h"
#include "host/discord_state.h"
#include "host/platform/platform.h"
#include "tests/fake_discord_server.h"
#include "tests/test_log.h"

namespace tw::host {
namespace {

using Mode = test::FakeDiscordServer::Mode;
using Json = nlohmann::json;

constexpr uint32_t kPid = 4242;

bool contains(const std::string& text, const std::string& part) {
  return text.find(part) != std::string::npos;
}

TEST(DiscordFrame, HeaderIsLittleEndianOpcodeThenLength) {
  const std::string frame = encodeDiscordFrame(DiscordOpcode::Frame, std::string(258, 'x'));
  ASSERT_EQ(frame.size(), 8u + 258u);
  EXPECT_EQ(frame.substr(0, 8), std::string("\x01\x00\x00\x00\x02\x01\x00\x00", 8));
  const auto [opcode, length] = decodeDiscordFrameHeader(
      encodeDiscordFrame(DiscordOpcode::Pong, std::string(70'000, 'y')).data());
  EXPECT_EQ(opcode, 4u);
  EXPECT_EQ(length, 70'000u);
}

// A DiscordState whose client talks to whatever address the test names.
struct Rig {
  explicit Rig(std::string address) : address(std::move(address)) {
    DiscordIpcClient::Options options;
    options.timeout = std::chrono::milliseconds(300);
    options.addresses = [this] { return std::vector<std::string>{this->address}; };
    options.pid = kPid;
    state =
        std::make_unique<DiscordState>("123", std::make_unique<DiscordIpcClient>(options), clock);
  }
  void show(const char* details) {
    state->setActivity(details, "status", "police-car", "Viatura Policial");
  }

  std::string address;
  test::LogCapture log;
  FakeClock clock{1000, 1'700'000'000'000};
  std::unique_ptr<DiscordState> state;
};

TEST(DiscordIpc, HandshakeThenActivitiesWithPidAndFreshNonces) {
  test::FakeDiscordServer discord;
  Rig rig(discord.path());
  ASSERT_TRUE(rig.state->connect());
  rig.show("Dirigindo Viatura Policial");
  rig.show("Dirigindo Táxi da Cidade");

  ASSERT_EQ(discord.handshakes().size(), 1u);
  EXPECT_EQ(Json::parse(discord.handshakes()[0]), Json::parse(R"({"v":1,"client_id":"123"})"));
  const auto requests = discord.requests();
  ASSERT_EQ(requests.size(), 2u);
  const Json first = Json::parse(requests[0]);
  EXPECT_EQ(first["cmd"], "SET_ACTIVITY");
  EXPECT_EQ(first["args"]["pid"], kPid);
  EXPECT_EQ(first["args"]["activity"],
            Json::parse(R"({"details":"Dirigindo Viatura Policial","state":"status",
                            "timestamps":{"start":1700000000},
                            "assets":{"small_image":"police-car","small_text":"Viatura Policial"}})"));
  EXPECT_FALSE(first["nonce"].get<std::string>().empty());
  EXPECT_NE(first["nonce"], Json::parse(requests[1])["nonce"]);
  EXPECT_EQ(rig.log.texts(log::Level::Info),
            std::vector<std::string>{
                "[Discord RPC] Conectado ao Discord IPC com sucesso! (App ID: 123)"});
  EXPECT_TRUE(rig.log.texts(log::Level::Error).empty());
}

TEST(DiscordIpc, PingIsAnsweredWithItsOwnPayload) {
  test::FakeDiscordServer discord;
  discord.setPingFirst(true);
  Rig rig(discord.path());
  ASSERT_TRUE(rig.state->connect());
  EXPECT_EQ(discord.pongs(), std::vector<std::string>{R"({"ping":1})"});
}

// Each way the handshake can fail ends in the offline line with the cause, and no connection.
TEST(DiscordIpc, FailedHandshakesReportTheCause) {
  struct Case {
    Mode mode;
    bool listening;
    const char* cause;
  };
  for (const Case& c :
       {Case{Mode::Refuse, true, "Invalid Client ID (4000)"},
        Case{Mode::Stall, true, "tempo esgotado"}, Case{Mode::Ready, false, "connect: "}}) {
    test::FakeDiscordServer discord(c.mode);
    Rig rig(c.listening ? discord.path() : discord.deadPath());
    EXPECT_FALSE(rig.state->connect()) << c.cause;
    const auto errors = rig.log.texts(log::Level::Error);
    ASSERT_EQ(errors.size(), 1u) << c.cause;
    EXPECT_TRUE(
        errors[0].starts_with("[Discord RPC] Discord offline ou indisponível (App ID: 123): "))
        << errors[0];
    EXPECT_TRUE(contains(errors[0], c.cause)) << errors[0];
  }
}

// A send that fails (no answer in time, the pipe dropped, an ERROR answer) writes the failure
// line and drops the connection; the next update waits out the 45 s before connecting again.
TEST(DiscordIpc, SendFailuresDropTheConnectionUntilTheNextAttempt) {
  struct Case {
    Mode mode;
    const char* cause;
  };
  for (const Case& c :
       {Case{Mode::Mute, "tempo esgotado"}, Case{Mode::Drop, "conexão encerrada pelo outro lado"},
        Case{Mode::Error, "child \"activity\" fails (4000)"}}) {
    test::FakeDiscordServer discord(c.mode);
    Rig rig(discord.path());
    ASSERT_TRUE(rig.state->connect()) << c.cause;
    rig.show("a");
    const auto errors = rig.log.texts(log::Level::Error);
    ASSERT_EQ(errors.size(), 1u) << c.cause;
    EXPECT_EQ(errors[0],
              std::string("[Discord RPC] Falha ao atualizar atividade no Discord: ") + c.cause);

    discord.setMode(Mode::Ready);
    rig.show("b");  // the first update after the failure tries at once
    EXPECT_EQ(discord.connections(), 2) << c.cause;
    ASSERT_EQ(discord.requests().size(), 2u) << c.cause;
    EXPECT_EQ(Json::parse(discord.requests()[1])["args"]["activity"]["details"], "b");
  }
}

TEST(DiscordIpc, DiscordStartingLateIsFoundOnTheFirstUpdateAfter45Seconds) {
  test::FakeDiscordServer discord;
  Rig rig(discord.deadPath());
  EXPECT_FALSE(rig.state->connect());  // the start-up thread: no attempt time recorded
  rig.show("a");                       // the game's first update tries and fails
  rig.address = discord.path();        // Discord comes up
  rig.clock.advance(44'999);
  rig.show("b");
  EXPECT_EQ(discord.connections(), 0);
  rig.clock.advance(1);
  rig.show("c");
  ASSERT_EQ(discord.requests().size(), 1u);
  EXPECT_EQ(Json::parse(discord.requests()[0])["args"]["activity"]["details"], "c");
}

TEST(DiscordIpc, ClearSendsCloseAndHangsUp) {
  test::FakeDiscordServer discord;
  Rig rig(discord.path());
  ASSERT_TRUE(rig.state->connect());
  rig.state->close();
  rig.state->close();  // nothing left to close
  for (int i = 0; i < 200 && discord.ended() == 0; ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  EXPECT_EQ(discord.closeFrames(), 1);
  EXPECT_EQ(discord.ended(), 1);
  rig.show("again");  // no attempt was recorded, so the update reconnects
  EXPECT_EQ(discord.connections(), 2);
  EXPECT_EQ(discord.requests().size(), 1u);
}

// The launcher's Discord setting: off means no connection at all, and a presence already shown
// is cleared by the next update.
TEST(DiscordIpc, TurnedOffSendsNothingAndClearsWhatWasShown) {
  test::FakeDiscordServer discord;
  Rig rig(discord.path());
  bool allowed = false;
  rig.state->setAllowed([&allowed] { return allowed; });
  EXPECT_FALSE(rig.state->connect());
  rig.show("hidden");
  EXPECT_EQ(discord.connections(), 0);
  EXPECT_TRUE(rig.log.lines().empty());

  allowed = true;
  rig.show("shown");
  ASSERT_EQ(discord.requests().size(), 1u);
  allowed = false;
  rig.show("hidden again");
  for (int i = 0; i < 200 && discord.ended() == 0; ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  EXPECT_EQ(discord.requests().size(), 1u);
  EXPECT_EQ(discord.closeFrames(), 1);
}

TEST(DiscordIpcAddresses, PipesInOrderThroughTheRuntimeAndTemporaryFolders) {
  struct Saved {
    const char* name;
    std::optional<std::string> value;
  };
  std::vector<Saved> saved;
  for (const char* name : {"XDG_RUNTIME_DIR", "TMPDIR", "TMP", "TEMP"}) {
    saved.push_back({name, platform::getEnv(name)});
  }
  ::setenv("XDG_RUNTIME_DIR", "/run/user/7/", 1);
  ::setenv("TMPDIR", "/run/user/7", 1);  // the same folder once
  ::unsetenv("TMP");
  ::setenv("TEMP", "/var/tmp", 1);
  const std::vector<std::string> addresses = platform::discordIpcAddresses();
  for (const Saved& s : saved) {
    if (s.value) {
      ::setenv(s.name, s.value->c_str(), 1);
    } else {
      ::unsetenv(s.name);
    }
  }
  ASSERT_EQ(addresses.size(), 10u * 3u * 3u);
  const std::vector<std::string> firstPipe(addresses.begin(), addresses.begin() + 9);
  EXPECT_EQ(firstPipe, (std::vector<std::string>{
                           "/run/user/7/discord-ipc-0",
                           "/run/user/7/app/com.discordapp.Discord/discord-ipc-0",
                           "/run/user/7/snap.discord/discord-ipc-0",
                           "/var/tmp/discord-ipc-0",
                           "/var/tmp/app/com.discordapp.Discord/discord-ipc-0",
                           "/var/tmp/snap.discord/discord-ipc-0",
                           "/tmp/discord-ipc-0",
                           "/tmp/app/com.discordapp.Discord/discord-ipc-0",
                           "/tmp/snap.discord/discord-ipc-0",
                       }));
  EXPECT_EQ(addresses.back(), "/tmp/snap.discord/discord-ipc-9");
}

}  // namespace
}  // namespace tw::host
