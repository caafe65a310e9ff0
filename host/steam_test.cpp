// SteamState and the Steam commands against the fake Steam client library, loaded at run time the
// way the host loads the real one.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "common/log.h"
#include "host/platform/platform.h"
#include "host/steam_flat_api.h"
#include "host/steam_native.h"
#include "host/steam_state.h"
#include "tests/fake_host_services.h"
#include "tests/fake_steam_api.h"
#include "tests/test_log.h"

namespace tw::host {
namespace {

namespace fake = test::fake_steam;
namespace flat = steamflat;
using test::LogCapture;

constexpr const char* kFakeLibrary = TW_FAKE_STEAM_API;
// The same library without SteamAPI_ISteamUserStats_StoreStats.
constexpr const char* kFakeLibraryWithoutStoreStats = TW_FAKE_STEAM_API_WITHOUT_STORE_STATS;

constexpr const char* kConnectedProfile =
    R"({"is_connected":true,"username":"Marinheira","steam_id":"76561198000000042","app_id":730})";
constexpr const char* kAbsentProfile =
    R"({"is_connected":false,"username":"","steam_id":"","app_id":730})";
constexpr const char* kFailureLine =
    "[Steamworks] Steam não está em execução ou inicialização falhou: ";

// The script leaves the init answers at their defaults, and the tests that use it unchanged rely
// on the first init succeeding. ACH_FIRST_DRIVE is the one achievement name listed as known.
fake::Script connectedScript() {
  fake::Script script;
  script.achievements = {"ACH_FIRST_DRIVE"};
  return script;
}

// Waits up to two seconds for `done`.
bool eventually(const std::function<bool()>& done) {
  // A steady clock keeps the limit at two seconds even if the system time is changed. The
  // condition is tested before the deadline, so one that already holds returns at once without
  // sleeping.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(2);
  while (!done()) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  return true;
}

// The rules of the library that every test must keep.
void expectLibraryRulesKept(const fake::Record& r) {
  // These fields count breaches, so zero means the rule held since the last fake::reset(). Call
  // this after the last use of the library in a test.
  EXPECT_EQ(r.callsBeforeInit, 0);
  EXPECT_EQ(r.dispatchBeforeManualInit, 0);
  // Manual dispatch allows one callback in hand at a time: it must be freed before the next one is
  // fetched.
  EXPECT_EQ(r.fetchesBeforeFree, 0);
  EXPECT_EQ(r.freesWithoutFetch, 0);
  EXPECT_EQ(r.badCallResultFetches, 0);
  EXPECT_EQ(r.wrongHandles, 0);
  // Counts moments with two threads inside the library at once.
  // SteamFake.CatchesTwoThreadsInsideTheLibraryAtOnce proves that the counter can rise, so a zero
  // here means something.
  EXPECT_EQ(r.overlaps, 0);
}

// The export has to come before initialize(), because the fake notes both variables at the moment
// it is initialised. They belong to the process, so they stay set after this test.
TEST(SteamAppId, IsInTheEnvironmentTheLibraryInitialisesIn) {
  fake::reset(connectedScript());
  ASSERT_TRUE(exportSteamAppId(730));
  SteamState steam(730, makeNativeSteamClient(kFakeLibrary));
  LogCapture log;
  steam.initialize();
  const fake::Record r = fake::record();
  EXPECT_EQ(r.steamAppIdAtInit, "730");
  EXPECT_EQ(r.steamGameIdAtInit, "730");
}

// One scripted start of the library: the answers init gives, whether the interfaces then come back
// null, and the profile that must result.
struct InitCase {
  const char* name;
  std::vector<flat::InitResult> results;
  bool nullInterfaces;
  const char* profile;
  const char* line;  // the status line on standard output
};

// Each case gets a fresh script and a fresh SteamState. The connection is made by profile()
// itself, so initialize() is not called here.
TEST(SteamState, InitialisationOutcomesAndTheirStatusLines) {
  // An answer outside the known set, here 42, must be reported as FailedGeneric. In the last case
  // init succeeds but the interfaces are null, so the text comes from the client and not from the
  // scripted message.
  const InitCase cases[] = {
      {"ok",
       {flat::kInitOk},
       false,
       kConnectedProfile,
       "[Steamworks] Conectado à Steam com sucesso! Usuário: Marinheira (ID: 76561198000000042)"},
      {"no client",
       {flat::kInitNoSteamClient},
       false,
       kAbsentProfile,
       "NoSteamClient Steam não está aberta"},
      {"version",
       {flat::kInitVersionMismatch},
       false,
       kAbsentProfile,
       "VersionMismatch Steam não está aberta"},
      {"generic",
       {flat::kInitFailedGeneric},
       false,
       kAbsentProfile,
       "FailedGeneric Steam não está aberta"},
      {"an unknown answer",
       {static_cast<flat::InitResult>(42)},
       false,
       kAbsentProfile,
       "FailedGeneric Steam não está aberta"},
      {"no interfaces",
       {flat::kInitOk},
       true,
       kAbsentProfile,
       "FailedGeneric interfaces da Steam indisponíveis"},
  };
  for (const InitCase& c : cases) {
    SCOPED_TRACE(c.name);
    // The script has to be in place before profile() runs, since that call takes the first init
    // answer.
    fake::Script script = connectedScript();
    script.initResults = c.results;
    script.initMessage = "Steam não está aberta";
    script.nullInterfaces = c.nullInterfaces;
    fake::reset(script);
    SteamState steam(730, makeNativeSteamClient(kFakeLibrary));
    LogCapture log;
    EXPECT_EQ(steamProfileJson(steam.profile()), c.profile);
    // After a failed start this call must neither try to connect again nor log, which the single
    // line and the single init call below confirm.
    steam.runCallbacks();
    ASSERT_EQ(log.lines().size(), 1u);
    // A failed connection is logged at Info too, not as an error.
    EXPECT_EQ(log.lines()[0].level, log::Level::Info);
    // Wrapping the profile in std::string compares the text and not the pointers. A successful
    // case holds the whole line, a failed one only its tail: "no client" expects kFailureLine
    // followed by "NoSteamClient Steam não está aberta".
    const std::string expected =
        std::string(c.profile) == kConnectedProfile ? c.line : kFailureLine + std::string(c.line);
    EXPECT_EQ(log.lines()[0].text, expected);
    const fake::Record r = fake::record();
    EXPECT_EQ(r.initCalls, 1);
    // A connection the library half made is given back.
    EXPECT_EQ(r.shutdowns, c.nullInterfaces ? 1 : 0);
    expectLibraryRulesKept(r);
  }
}

// A library that cannot be used must look like Steam not running: commands give their unconnected
// answers and nothing throws.
TEST(SteamState, WithoutTheLibraryOrOneOfItsFunctionsSteamIsAbsent) {
  struct Case {
    std::string path;
    std::string kind;
    std::string detail;  // in the message
  };
  // A file that cannot be loaded gives NoSteamClient with its path. A file that loads but lacks a
  // function gives VersionMismatch with the name of that function.
  const Case cases[] = {
      {"/nonexistent/libsteam_api.so", "NoSteamClient", "/nonexistent/libsteam_api.so"},
      {kFakeLibraryWithoutStoreStats, "VersionMismatch", "SteamAPI_ISteamUserStats_StoreStats"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    fake::reset(connectedScript());
    SteamState steam(730, makeNativeSteamClient(c.path));
    LogCapture log;
    // Each call retries and says so again.
    for (int i = 0; i < 2; ++i) EXPECT_EQ(steamProfileJson(steam.profile()), kAbsentProfile);
    // From here on no call tries to connect. Only profile() does that, which is why five more
    // calls add no line to the log.
    EXPECT_FALSE(steam.unlockAchievement("ACH_FIRST_DRIVE"));
    steam.setRichPresence("status", "x");
    steam.openOverlay(std::nullopt);
    steam.openInviteDialog(9);
    steam.runCallbacks();
    const auto lines = log.texts();
    // One line for each of the two profile() calls.
    ASSERT_EQ(lines.size(), 2u);
    for (const std::string& line : lines) {
      // rfind with position 0 can match only at the start, so this is a prefix test. The space
      // after the kind makes sure that the whole word matched.
      EXPECT_EQ(line.rfind(kFailureLine + c.kind + " ", 0), 0u) << line;
      EXPECT_NE(line.find(c.detail), std::string::npos) << line;
    }
    // The whole library of this test was never entered.
    EXPECT_EQ(fake::record().initCalls, 0);
  }
}

// The scripted answers are used up one per init: two refusals, then success. The fourth profile()
// and the initialize() after it find the connection made and leave init alone, so both counts
// below stop at three.
TEST(SteamState, EveryProfileCallRetriesUntilConnectedThenNeverAgain) {
  fake::Script script = connectedScript();
  script.initResults = {flat::kInitNoSteamClient, flat::kInitNoSteamClient, flat::kInitOk};
  fake::reset(script);
  SteamState steam(730, makeNativeSteamClient(kFakeLibrary));
  LogCapture log;
  EXPECT_EQ(steamProfileJson(steam.profile()), kAbsentProfile);
  EXPECT_EQ(steamProfileJson(steam.profile()), kAbsentProfile);
  EXPECT_EQ(steamProfileJson(steam.profile()), kConnectedProfile);
  EXPECT_EQ(steamProfileJson(steam.profile()), kConnectedProfile);
  steam.initialize();
  EXPECT_EQ(fake::record().initCalls, 3);
  EXPECT_EQ(log.lines().size(), 3u);
  expectLibraryRulesKept(fake::record());
}

TEST(SteamState, ADispatchPassFreesEveryCallbackAndFetchesEveryCallResult) {
  fake::reset(connectedScript());
  SteamState steam(730, makeNativeSteamClient(kFakeLibrary));
  LogCapture log;
  // Not connected yet: the pass leaves the library alone.
  fake::queueCallback(304, {1, 2, 3});
  // The callback queued before the connection must stay in the queue, untouched, until the first
  // pass after initialize().
  steam.runCallbacks();
  EXPECT_EQ(fake::record().runFrames, 0);
  EXPECT_EQ(fake::pendingCallbacks(), 1u);

  steam.initialize();
  fake::queueCallCompleted(0x1111, 1101, 24);
  fake::queueCallback(331, {});
  fake::queueCallCompleted(0x2222, 1102, 0);
  fake::queueCallCompleted(0x3333, 1103, 4096);
  steam.runCallbacks();
  const fake::Record r = fake::record();
  // One runCallbacks() runs one frame but empties the whole queue, however many callbacks wait.
  EXPECT_EQ(r.runFrames, 1);
  // Five are the callback 304 left from before the connection, the callback 331 and the three
  // completed calls.
  EXPECT_EQ(r.callbacksFetched, 5);
  EXPECT_EQ(r.callbacksFreed, 5);
  // Only completed calls have a result to fetch, so the two plain callbacks do not appear here.
  // The handles come in the order they were queued.
  EXPECT_EQ(r.callResultsFetched, (std::vector<uint64_t>{0x1111, 0x2222, 0x3333}));
  EXPECT_EQ(fake::pendingCallbacks(), 0u);
  expectLibraryRulesKept(r);
}

// Four attempts, of which one is accepted: it alone may be stored and logged as unlocked.
TEST(SteamState, AchievementsAreStoredOnlyWhenTheLibraryAcceptsThem) {
  fake::reset(connectedScript());
  SteamState steam(730, makeNativeSteamClient(kFakeLibrary));
  LogCapture log;
  EXPECT_FALSE(steam.unlockAchievement("ACH_FIRST_DRIVE"));  // not connected
  steam.initialize();
  EXPECT_TRUE(steam.unlockAchievement("ACH_FIRST_DRIVE"));
  EXPECT_FALSE(steam.unlockAchievement("ACH_UNKNOWN"));
  // The length 17 counts the 15 letters of the name, the NUL and the "x". Passed on as a C string
  // it would end at the NUL and unlock ACH_FIRST_DRIVE, so the name has to be refused before it
  // reaches the library.
  EXPECT_FALSE(steam.unlockAchievement(std::string("ACH_FIRST_DRIVE\0x", 17)));
  const fake::Record r = fake::record();
  EXPECT_EQ(r.achievementsSet, std::vector<std::string>{"ACH_FIRST_DRIVE"});
  EXPECT_EQ(r.storeStatsCalls, 1);
  // The line about the connection is also at Info and comes earlier, so the last one is compared.
  EXPECT_EQ(log.texts(log::Level::Info).back(),
            "[Steamworks] Conquista desbloqueada: ACH_FIRST_DRIVE");
  // Only the name the library refused is an error. The attempt without a connection and the name
  // with a NUL inside add no error line.
  EXPECT_EQ(
      log.texts(log::Level::Error),
      std::vector<std::string>{"[Steamworks] Falha ao desbloquear conquista ACH_UNKNOWN: ()"});
  expectLibraryRulesKept(r);
}

// The Steam thread, at test speed.
constexpr SteamThreadTiming kFast{std::chrono::milliseconds(5), std::chrono::milliseconds(1)};

// Drives the real loop of the Steam thread and checks that it connects a single time and then goes
// on pumping.
TEST(SteamThread, ConnectsOnceThenKeepsTheQueuesDrained) {
  fake::reset(connectedScript());
  SteamState steam(730, makeNativeSteamClient(kFakeLibrary));
  LogCapture log;
  // Declared after steam and log, so if an ASSERT leaves the test early the jthread is stopped and
  // joined while both still exist.
  std::jthread thread([&steam](std::stop_token stop) { runSteamThread(steam, stop, kFast); });
  // Three frames show that the loop repeats. The callbacks are queued only after that, so a later
  // pass has to pick them up.
  ASSERT_TRUE(eventually([] { return fake::record().runFrames >= 3; }));
  fake::queueCallback(304, {9});
  fake::queueCallCompleted(0x4444, 1101, 8);
  ASSERT_TRUE(eventually([] { return fake::record().callbacksFreed == 2; }));
  // Stopped and joined before the record is read, so that no pass is under way during the checks.
  thread.request_stop();
  thread.join();
  const fake::Record r = fake::record();
  EXPECT_EQ(r.initCalls, 1);
  EXPECT_EQ(r.callResultsFetched, std::vector<uint64_t>{0x4444});
  expectLibraryRulesKept(r);
}

// The first answer refuses the thread's own attempt and the second accepts the command's. The
// thread must not retry, yet must pump once somebody else has connected.
TEST(SteamThread, PumpsAConnectionACommandMadeAfterItsOwnAttemptFailed) {
  fake::Script script = connectedScript();
  script.initResults = {flat::kInitNoSteamClient, flat::kInitOk};
  fake::reset(script);
  SteamState steam(730, makeNativeSteamClient(kFakeLibrary));
  LogCapture log;
  std::jthread thread([&steam](std::stop_token stop) { runSteamThread(steam, stop, kFast); });
  // Without this wait profile() could run first and receive the refusal meant for the thread.
  ASSERT_TRUE(eventually([] { return fake::record().initCalls == 1; }));
  // At an interval of 1 ms this leaves room for many turns of the loop, none of which may enter
  // the library while it is not connected.
  std::this_thread::sleep_for(std::chrono::milliseconds(20));
  EXPECT_EQ(fake::record().runFrames, 0);
  EXPECT_TRUE(steam.profile().isConnected);
  EXPECT_TRUE(eventually([] { return fake::record().runFrames >= 2; }));
  thread.request_stop();
  thread.join();
  EXPECT_EQ(fake::record().initCalls, 2);
  expectLibraryRulesKept(fake::record());
}

// Checks the fake and not the host: if it missed overlapping calls, the overlaps check in the
// other tests would prove nothing.
TEST(SteamFake, CatchesTwoThreadsInsideTheLibraryAtOnce) {
  fake::reset(connectedScript());
  auto library = platform::loadSharedLibrary(kFakeLibrary);
  ASSERT_TRUE(library.library) << library.error;
  // The function is called straight from the library, past SteamState and its lock.
  const auto runFrame =
      reinterpret_cast<flat::RunFrameFn>(library.library->symbol(flat::name::kRunFrame));
  ASSERT_NE(runFrame, nullptr);
  std::atomic<bool> go = false;
  auto hammer = [&] {
    while (!go) std::this_thread::yield();
    // Both threads spin on the flag first so that they start together, and fifty calls each give
    // them many chances to meet.
    for (int i = 0; i < 50; ++i) runFrame(7);
  };
  std::thread a(hammer), b(hammer);
  go = true;
  a.join();
  b.join();
  EXPECT_GT(fake::record().overlaps, 0);
}

// The Steam commands through the host's command bridge, as the game calls them.
class SteamCommands : public ::testing::Test {
 protected:
  // Runs after the members are built. That is early enough because the client asks for the init
  // answer only when a command connects, and a test may reset the fake once more for the same
  // reason.
  void SetUp() override { fake::reset(connectedScript()); }
  // Declared before the harness, so it is created first and destroyed last and captures what the
  // harness logs in between.
  LogCapture log;
  test::HostCommandsHarness h{makeNativeSteamClient(kFakeLibrary)};
};

TEST_F(SteamCommands, DoWhatTheyAskOfTheLibraryWhenConnected) {
  using nlohmann::json;
  // Before the profile connects, nothing reaches the library.
  EXPECT_EQ(h.call("unlock_steam_achievement", {{"achievementName", "ACH_FIRST_DRIVE"}}).valueJson,
            "false");
  EXPECT_EQ(h.call("open_steam_overlay").valueJson, "null");
  EXPECT_TRUE(fake::record().overlays.empty());

  // This is the call that connects. The application id is 480 here and not 730, because the
  // harness creates the state.
  EXPECT_EQ(
      h.call("get_steam_profile").valueJson,
      R"({"is_connected":true,"username":"Marinheira","steam_id":"76561198000000042","app_id":480})");
  EXPECT_EQ(h.call("set_steam_rich_presence", {{"key", "status"}, {"value", "Na praia"}}).valueJson,
            "null");
  // A null argument counts as a missing one and opens "Friends".
  h.call("open_steam_overlay", {{"dialog", nullptr}});
  h.call("open_steam_overlay", {{"dialog", "Achievements"}});
  // Without a lobby the command opens the "Friends" overlay, so it shows up in overlays and not in
  // inviteLobbies.
  h.call("open_steam_invite_dialog", {{"lobbyId", nullptr}});
  // The largest 64-bit value, 2^64 - 1, must pass through JSON as an integer. A double would round
  // it to 2^64.
  h.call("open_steam_invite_dialog", {{"lobbyId", 18446744073709551615ull}});
  EXPECT_EQ(h.call("unlock_steam_achievement", {{"achievementName", "ACH_FIRST_DRIVE"}}).valueJson,
            "true");
  EXPECT_EQ(h.call("unlock_steam_achievement", {{"achievementName", "ACH_NONE"}}).valueJson,
            "false");
  // The parser turns the escape into a real NUL, giving a name of three characters that must be
  // refused.
  EXPECT_EQ(h.call("unlock_steam_achievement", {{"achievementName", json::parse(R"("A\u0000B")")}})
                .valueJson,
            "false");

  const fake::Record r = fake::record();
  using Pair = std::pair<std::string, std::string>;
  EXPECT_EQ(r.richPresence, std::vector<Pair>{Pair("status", "Na praia")});
  // In order: the null dialog, "Achievements" and the null lobby. The call made before the
  // connection left no trace.
  EXPECT_EQ(r.overlays, (std::vector<std::string>{"Friends", "Achievements", "Friends"}));
  EXPECT_EQ(r.inviteLobbies, std::vector<uint64_t>{18446744073709551615ull});
  EXPECT_EQ(r.achievementsSet, std::vector<std::string>{"ACH_FIRST_DRIVE"});
  EXPECT_EQ(r.storeStatsCalls, 1);
  expectLibraryRulesKept(r);
}

// Twenty commands are queued without waiting, so only the command thread decides the order in
// which they run.
TEST_F(SteamCommands, RunInTheOrderTheyWereCalled) {
  std::vector<std::string> resolved;
  for (int i = 0; i < 20; ++i) {
    h.bridge.invoke(
        "set_steam_rich_presence", {{"key", "k"}, {"value", std::to_string(i)}},
        [&resolved, i](const CommandResult&) { resolved.push_back(std::to_string(i)); });
    // Queued right behind value 0, so value 0 runs unconnected and 1 to 19 run connected.
    if (i == 0) h.bridge.invoke("get_steam_profile", nlohmann::json::object(), {});
  }
  ASSERT_TRUE(h.pumpUntil([&] { return resolved.size() == 20; }));
  std::vector<std::string> values;
  for (const auto& [key, value] : fake::record().richPresence) values.push_back(value);
  // The first came before the connection and was dropped; the rest keep their order.
  std::vector<std::string> expected;
  for (int i = 1; i < 20; ++i) expected.push_back(std::to_string(i));
  EXPECT_EQ(values, expected);
  // A dropped command still resolves, so the callbacks include 0 although the library never saw
  // it.
  expected.insert(expected.begin(), "0");
  EXPECT_EQ(resolved, expected);
}

// The profile command blocks inside init on the command thread, and the second command waits in
// the queue behind it.
TEST_F(SteamCommands, ABlockingInitialisationNeverHoldsTheUiThread) {
  fake::Script script = connectedScript();
  script.initBlocks = true;
  fake::reset(script);
  std::optional<CommandResult> profile;
  h.bridge.invoke("get_steam_profile", nlohmann::json::object(),
                  [&profile](const CommandResult& r) { profile = r; });
  h.bridge.invoke("set_steam_rich_presence", {{"key", "status"}, {"value", "depois"}}, {});
  // Waits until the command thread is really inside init. Otherwise the calls below could finish
  // before the block began and prove nothing.
  ASSERT_TRUE(h.pumpUntil([] { return fake::initWaiting(); }));
  // The window's commands go on while Steam is stuck inside its initialisation.
  for (int i = 0; i < 3; ++i) EXPECT_TRUE(h.call("get_performance_status").ok);
  // Both checks come after the three answers, which shows that those arrived while init was still
  // blocked.
  EXPECT_FALSE(profile);
  EXPECT_TRUE(fake::initWaiting());

  // Init returns only after this, and the profile command can then finish and let the next one
  // run.
  fake::releaseInit();
  ASSERT_TRUE(h.pumpUntil([&] { return profile.has_value(); }));
  EXPECT_NE(profile->valueJson.find(R"("is_connected":true)"), std::string::npos);
  // The command called after the profile waited for the connection, then ran.
  ASSERT_TRUE(eventually([] { return fake::record().richPresence.size() == 1; }));
  expectLibraryRulesKept(fake::record());
}

// Three threads use one SteamState at the same time, and its lock alone must keep them from
// meeting inside the library.
TEST_F(SteamCommands, NeverEnterTheLibraryAtTheSameTimeAsTheSteamThread) {
  std::jthread pump([this](std::stop_token stop) { runSteamThread(h.steam, stop, kFast); });
  // A third caller besides the command thread and the Steam thread.
  std::jthread other([this](std::stop_token stop) {
    while (!stop.stop_requested()) {
      h.steam.openOverlay(std::nullopt);
      h.steam.runCallbacks();
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
  });
  int resolved = 0;
  // Forty rounds of three commands give the 120 answers awaited below.
  for (int i = 0; i < 40; ++i) {
    fake::queueCallCompleted(static_cast<uint64_t>(i), 1101, 16);
    h.bridge.invoke("get_steam_profile", nlohmann::json::object(),
                    [&resolved](const CommandResult&) { ++resolved; });
    h.bridge.invoke("set_steam_rich_presence", {{"key", "status"}, {"value", "x"}},
                    [&resolved](const CommandResult&) { ++resolved; });
    h.bridge.invoke("unlock_steam_achievement", {{"achievementName", "ACH_FIRST_DRIVE"}},
                    [&resolved](const CommandResult&) { ++resolved; });
  }
  ASSERT_TRUE(h.pumpUntil([&] { return resolved == 120; }));
  // Completed calls may still be queued when the last command has answered, so the pumping threads
  // get time to drain them.
  ASSERT_TRUE(eventually([] { return fake::pendingCallbacks() == 0; }));
  pump.request_stop();
  other.request_stop();
  pump.join();
  other.join();
  const fake::Record r = fake::record();
  // Makes sure that the pumping really ran beside the commands.
  EXPECT_GT(r.runFrames, 10);
  // One fetch for each call queued, so no result was lost or fetched twice.
  EXPECT_EQ(r.callResultsFetched.size(), 40u);
  expectLibraryRulesKept(r);
}

}  // namespace
}  // namespace tw::host
