// The Steam client connection shared by the Steam host commands and the Steam thread. One lock
// guards the connection for every operation, so the SDK is never entered from two threads at once.
// The SDK sits behind SteamClient (the library loaded at run time, steam_native.h); without the
// Steam client library every command answers as "not connected". The commands run one at a time,
// in the order they were called, on a thread of their own: an initialisation that blocks inside
// the SDK holds that thread, never the window's.
#pragma once

#include <chrono>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <stop_token>
#include <string>
#include <string_view>

#include "common/thread_pool.h"

namespace tw::host {

inline constexpr uint32_t kDefaultSteamAppId = 480;  // the SDK's public test application

struct SteamProfile {
  bool isConnected = false;
  std::string username;
  std::string steamId;
  uint32_t appId = kDefaultSteamAppId;
};

// {"is_connected","username","steam_id","app_id"}, in that order.
std::string steamProfileJson(const SteamProfile& profile);

// A decimal unsigned 32-bit number with an optional leading "+"; anything else (missing, empty,
// not a number, too large) gives the default.
uint32_t parseSteamAppId(std::optional<std::string_view> text);

struct SteamInitFailure {
  std::string kind;  // FailedGeneric, NoSteamClient or VersionMismatch
  std::string message;
};

// The Steamworks SDK. Every call but init() is made only after init() has succeeded.
class SteamClient {
 public:
  virtual ~SteamClient() = default;
  // Initialises the SDK with manual callback dispatch.
  virtual std::optional<SteamInitFailure> init() = 0;
  virtual std::string personaName() = 0;
  virtual uint64_t steamId() = 0;
  virtual void setRichPresence(const std::string& key, const std::string& value) = 0;
  virtual bool setAchievement(const std::string& name) = 0;
  virtual void storeStats() = 0;
  virtual void activateOverlay(const std::string& dialog) = 0;
  virtual void activateInviteDialog(uint64_t lobbyId) = 0;
  // One manual dispatch pass: run the frame, then fetch and free every pending callback.
  virtual void runCallbacks() = 0;
};

// Stands in for the SDK where the Steam client library is not available.
class AbsentSteamClient final : public SteamClient {
 public:
  std::optional<SteamInitFailure> init() override;
  std::string personaName() override { return {}; }
  uint64_t steamId() override { return 0; }
  void setRichPresence(const std::string&, const std::string&) override {}
  bool setAchievement(const std::string&) override { return false; }
  void storeStats() override {}
  void activateOverlay(const std::string&) override {}
  void activateInviteDialog(uint64_t) override {}
  void runCallbacks() override {}
};

// Sets SteamAppId and SteamGameId to the application id, so that the SDK runs as that
// application without a steam_appid.txt beside the executable. Call before any thread starts:
// changing the environment while another thread reads it is not safe. False when the system
// refused.
bool exportSteamAppId(uint32_t appId);

class SteamState {
 public:
  SteamState(uint32_t appId, std::unique_ptr<SteamClient> client);
  // The id from TIDEWELL_STEAM_APP_ID (see parseSteamAppId).
  static uint32_t appIdFromEnvironment();

  // Connects when not connected yet; logs the outcome.
  void initialize();
  // Tries to connect first when not connected.
  SteamProfile profile();
  void setRichPresence(const std::string& key, const std::string& value);
  bool unlockAchievement(const std::string& name);
  // "Friends" when dialog is empty.
  void openOverlay(const std::optional<std::string>& dialog);
  // The "Friends" overlay when lobbyId is empty.
  void openInviteDialog(std::optional<uint64_t> lobbyId);
  void runCallbacks();

  // The thread the Steam commands run on, in the order they were called.
  ThreadPool& commandThread() { return commandThread_; }

 private:
  void initializeLocked();

  std::mutex mutex_;
  std::unique_ptr<SteamClient> client_;
  bool connected_ = false;
  const uint32_t appId_;
  ThreadPool commandThread_{1, "Steam"};  // last: its tasks use the fields above
};

struct SteamThreadTiming {
  std::chrono::milliseconds firstWait{800};
  std::chrono::milliseconds interval{60};
};

// The Steam thread's work: waits, connects once, then runs the callbacks at the interval until
// `stop` is requested (never, for the host's own thread). A connection made later by a command is
// pumped from then on.
void runSteamThread(SteamState& steam, std::stop_token stop, SteamThreadTiming timing = {});
// Starts runSteamThread on a detached thread for the rest of the run.
void startSteamThread(SteamState& steam);

}  // namespace tw::host
