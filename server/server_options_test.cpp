/*
 * Runs the option parser in-process on made-up command lines and configuration files, and checks
 * the mail setup through a real account service on a temporary database. The option tests go
 * through the parse() helper and check which source wins and which values are refused. The fixture
 * gives each test its own folder for the file and the database. The last test instead captures the
 * log and looks for what must and must not appear in it.
 */
#include "server/server_options.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "common/clock.h"
#include "common/log.h"
#include "server/accounts.h"
#include "server/store.h"

namespace tw::server {
namespace {

constexpr int64_t kMinute = 60 * 1000;

// Builds argv as main would receive it, with the program name first because the parser does not
// read argv[0] as an option. The pointers are taken only after that insert, which may move the
// strings, and args outlives the call.
ParsedOptions parse(std::vector<std::string> args, const ServerEnvironment& env = {}) {
  args.insert(args.begin(), "tidewell-server");
  std::vector<const char*> argv;
  for (const std::string& a : args) argv.push_back(a.c_str());
  return parseServerOptions(static_cast<int>(argv.size()), argv.data(), env);
}

class ServerOptionsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Process id and test name keep parallel runs apart; a folder left by an earlier run with the
    // same name is removed first.
    dir_ = std::filesystem::temp_directory_path() /
           ("tw_options_test_" + std::to_string(::getpid()) + "_" +
            ::testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::remove_all(dir_);
    std::filesystem::create_directories(dir_);
  }
  void TearDown() override {
    // A sink may capture a test's locals, and an ASSERT that returns early skips that test's own
    // restore, so the sink is dropped here as well.
    log::setSink(nullptr);
    std::filesystem::remove_all(dir_);
  }
  std::string file(const std::string& text) {
    const std::string path = (dir_ / "server.toml").string();
    // The temporary stream closes at the end of the statement, so the text is written out before
    // the parser opens the file. A second call in one test overwrites the first file.
    std::ofstream(path) << text;
    return path;
  }
  std::filesystem::path dir_;
};

TEST_F(ServerOptionsTest, AccountSettingsComeFromFlagsAndTheFile) {
  const std::string path = file(
      "token_lifetime_minutes = 15\n"
      "refresh_lifetime_days = 7\n"
      "reset_lifetime_minutes = 20\n"
      "auth_address_burst = 40\n"
      "auth_account_per_minute = 3\n"
      "smtp_host = \"mail.example.com\"\n"
      "smtp_port = 465\n"
      "smtp_user = \"cidade\"\n"
      "smtp_from = \"cidade@example.com\"\n"
      "smtp_password = \"do-arquivo\"\n");
  const ParsedOptions o =
      parse({"--config", path, "--token-lifetime-minutes", "30", "--auth-account-burst", "4"});
  ASSERT_FALSE(o.exitCode);
  const AccountSettings& a = o.config.accounts;
  EXPECT_EQ(a.tokenLifetimeMs, 30 * kMinute);  // the flag wins over the file
  EXPECT_EQ(a.refreshLifetimeMs, 7 * 24 * 60 * kMinute);
  EXPECT_EQ(a.resetLifetimeMs, 20 * kMinute);
  EXPECT_EQ(a.addressBurst, 40);
  EXPECT_EQ(a.accountBurst, 4);
  EXPECT_EQ(a.accountPerMinute, 3);
  EXPECT_EQ(a.mail.host, "mail.example.com");
  EXPECT_EQ(a.mail.port, 465);
  EXPECT_EQ(a.mail.user, "cidade");
  EXPECT_EQ(a.mail.from, "cidade@example.com");
  EXPECT_EQ(a.mail.password, "do-arquivo");
  // The environment's password wins over the file's.
  EXPECT_EQ(parse({"--config", path}, {"", "do-ambiente"}).config.accounts.mail.password,
            "do-ambiente");
}

TEST_F(ServerOptionsTest, TheTrafficFleetSizeComesFromTheFlagOrTheFile) {
  EXPECT_EQ(parse({}).config.city.trafficCars, 25);
  EXPECT_EQ(parse({"--config", file("traffic_cars = 40\n")}).config.city.trafficCars, 40);
  EXPECT_EQ(parse({"--config", file("traffic_cars = 40\n"), "--traffic-cars", "0"})
                .config.city.trafficCars,
            0);
  // Out of range: the flag is refused, the file's value is held to the range.
  EXPECT_TRUE(parse({"--traffic-cars", "-1"}).exitCode);
  EXPECT_TRUE(parse({"--traffic-cars", "100000"}).exitCode);
  EXPECT_EQ(parse({"--config", file("traffic_cars = 100000\n")}).config.city.trafficCars,
            kMaxTrafficCars);
}

TEST_F(ServerOptionsTest, BadAccountValuesStopTheStart) {
  for (const char* text : {"token_lifetime_minutes = 0\n", "refresh_lifetime_days = -1\n",
                           "auth_address_burst = 0.5\n", "smtp_port = 70000\n",
                           "reset_lifetime_minutes = \"uma hora\"\n"}) {
    // Each text has one bad key, so code 2, which a refused configuration file gives, can only
    // come from that key.
    EXPECT_EQ(parse({"--config", file(text)}).exitCode, 2) << text;
  }
  // The mail password is never a flag: a command line is visible to every user of the machine.
  EXPECT_TRUE(parse({"--smtp-password", "segredo"}).exitCode);
  EXPECT_TRUE(parse({"--token-lifetime-minutes", "0"}).exitCode);
}

TEST_F(ServerOptionsTest, TheMailSetupIsLoggedWithoutItsPasswordAndAMailedLinkStaysOutOfTheLog) {
  std::vector<std::string> lines;
  std::mutex linesMutex;  // the mail thread logs too
  const log::Sink previous = log::setSink([&](log::Level, std::string_view line) {
    std::lock_guard lock(linesMutex);
    lines.emplace_back(line);
  });
  auto store = ServerStore::open((dir_ / "city.sqlite3").string());
  ASSERT_TRUE(store);
  FakeClock clock;
  AccountSettings settings;
  // Nothing listens on port 1: the send fails at once, and says so.
  settings.mail = {"127.0.0.1", 1, "cidade", "senha-do-smtp", "cidade@example.com"};
  {
    AccountService service(settings, *store, TokenSigner::generate(), clock);
    service.handleNow("register", R"({"email":"ana@example.com","password":"segredo1"})", "a");
    service.handleNow("reset-request", R"({"email":"ana@example.com"})", "a");
    // Polls for the failure line for up to 500 * 10 ms = 5 s, since sending happens on another
    // thread. The lock covers only the scan; holding it through the sleep would block that
    // thread's own logging.
    for (int i = 0; i < 500; ++i) {
      {
        std::lock_guard lock(linesMutex);
        if (std::any_of(lines.begin(), lines.end(), [](const std::string& l) {
              return l.find("Falha ao enviar e-mail para ana@example.com") != std::string::npos;
            })) {
          break;
        }
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
  }
  // Gathered with |= because the messages are separate lines. They are read without the mutex, so
  // this loop has to stay after the block that destroys the service.
  bool toldMailed = false, toldFailed = false, linkLogged = false;
  for (const std::string& line : lines) {
    EXPECT_EQ(line.find("senha-do-smtp"), std::string::npos) << line;
    toldMailed |= line.find("127.0.0.1:1") != std::string::npos &&
                  line.find("enviados por e-mail") != std::string::npos;
    toldFailed |= line.find("Falha ao enviar e-mail para ana@example.com") != std::string::npos;
    linkLogged |= line.find("/reset-password?code=") != std::string::npos;
  }
  EXPECT_TRUE(toldMailed);
  EXPECT_TRUE(toldFailed);
  EXPECT_FALSE(linkLogged);
  log::setSink(previous);
}

}  // namespace
}  // namespace tw::server
