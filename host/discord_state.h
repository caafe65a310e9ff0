// Discord rich presence: the connection to the local Discord client shared by the Discord host
// commands and the start-up thread. The RPC transport sits behind DiscordClient (DiscordIpcClient
// in the program); without a Discord client every attempt fails quietly (a status line, at most
// one attempt per 45 s) and the commands still resolve. The player can turn the presence off in
// the launcher: then nothing is sent and a presence already shown is cleared.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

namespace tw {
class Clock;
}

namespace tw::host {

// The application id used when TIDEWELL_DISCORD_APP_ID is not set. The product's registered id
// is a release setting and replaces this value there.
inline constexpr const char* kDefaultDiscordAppId = "1000000000000000000";

struct DiscordActivity {
  std::string details;
  std::string state;
  int64_t startTime = 0;  // seconds since 1970
  std::optional<std::string> smallImage;
  std::optional<std::string> smallText;
};

// The activity object of a SET_ACTIVITY request: details, state, timestamps.start, and assets only
// when there is a non-empty small image (small_text only beside it and when non-empty).
std::string discordActivityJson(const DiscordActivity& activity);

// One RPC connection to the local Discord client.
class DiscordClient {
 public:
  virtual ~DiscordClient() = default;
  // Opens the first pipe that accepts and shakes hands with the application id; the error text
  // on failure. A client that does not answer in time has failed.
  virtual std::optional<std::string> connect(const std::string& appId) = 0;
  // Sends the activity and waits for Discord's answer; the error text on failure.
  virtual std::optional<std::string> setActivity(const std::string& activityJson) = 0;
  virtual void close() = 0;
};

class AbsentDiscordClient final : public DiscordClient {
 public:
  std::optional<std::string> connect(const std::string&) override;
  std::optional<std::string> setActivity(const std::string&) override;
  void close() override {}
};

class DiscordState {
 public:
  DiscordState(std::string appId, std::unique_ptr<DiscordClient> client, const Clock& clock);
  // TIDEWELL_DISCORD_APP_ID, else the default id.
  static std::string appIdFromEnvironment();

  // Asked before every connect and send (on the calling thread): whether the player wants the
  // presence. Unset, it always may show.
  void setAllowed(std::function<bool()> allowed);

  // False without trying while the presence is turned off.
  bool connect();
  // Without a connection, reconnects at most once per 45 s and otherwise does nothing.
  void setActivity(const std::string& details, const std::string& state,
                   const std::optional<std::string>& smallImage,
                   const std::optional<std::string>& smallText);
  void close();

 private:
  bool connectLocked(const std::string& appId);
  void closeLocked();
  std::string appId();
  bool allowed();

  // Each field has its own lock; the connection lock is held for a whole connect, send or close.
  std::mutex connectionMutex_;
  std::unique_ptr<DiscordClient> client_;
  bool connected_ = false;
  std::mutex appIdMutex_;
  std::string appId_;
  std::mutex attemptMutex_;
  std::optional<double> lastAttemptMs_;
  const Clock& clock_;
  const int64_t startTime_;
  // Set once at start-up, before the threads that read it begin.
  std::function<bool()> allowed_;
};

// Waits 600 ms, connects, and shows the opening presence when that worked. Detached.
void startDiscordThread(DiscordState& discord);

}  // namespace tw::host
