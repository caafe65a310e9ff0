/*
 * Shares one Discord connection between threads and decides when it is used. An update first asks
 * whether the presence is allowed, reconnects if needed and then sends the activity as JSON.
 * connectionMutex_ stays held during the client's blocking calls, so other callers wait their
 * turn. The methods ending in Locked expect their caller to hold it, and connected_ changes only
 * inside them.
 */
#include "host/discord_state.h"

#include <algorithm>
#include <chrono>
#include <nlohmann/json.hpp>
#include <thread>

#include "common/clock.h"
#include "common/log.h"
#include "host/platform/platform.h"

namespace tw::host {
namespace {

constexpr double kReconnectWaitMs = 45'000;

bool present(const std::optional<std::string>& text) {
  return text && !text->empty();
}

}  // namespace

std::string discordActivityJson(const DiscordActivity& activity) {
  nlohmann::ordered_json json;
  json["details"] = activity.details;
  json["state"] = activity.state;
  json["timestamps"]["start"] = activity.startTime;
  if (present(activity.smallImage)) {
    json["assets"]["small_image"] = *activity.smallImage;
    if (present(activity.smallText)) json["assets"]["small_text"] = *activity.smallText;
  }
  return json.dump();
}

std::optional<std::string> AbsentDiscordClient::connect(const std::string&) {
  return "nenhum cliente do Discord em execução";
}

std::optional<std::string> AbsentDiscordClient::setActivity(const std::string&) {
  return "sem conexão";
}

// The start time is fixed here in whole seconds, so updates and reconnects all report the same
// one: 1700000000000 ms becomes 1700000000. A clock before 1970 gives 0.
DiscordState::DiscordState(std::string appId, std::unique_ptr<DiscordClient> client,
                           const Clock& clock)
    : client_(std::move(client)),
      appId_(std::move(appId)),
      clock_(clock),
      startTime_(std::max<int64_t>(0, clock.epochMs() / 1000)) {}

std::string DiscordState::appIdFromEnvironment() {
  return platform::getEnv("TIDEWELL_DISCORD_APP_ID").value_or(kDefaultDiscordAppId);
}

void DiscordState::setAllowed(std::function<bool()> allowed) {
  allowed_ = std::move(allowed);
}

bool DiscordState::allowed() {
  return !allowed_ || allowed_();
}

std::string DiscordState::appId() {
  std::lock_guard lock(appIdMutex_);
  return appId_;
}

bool DiscordState::connect() {
  // Copied before connectionMutex_ is taken, so the two locks are never held together.
  const std::string id = appId();
  std::lock_guard lock(connectionMutex_);
  if (!allowed()) {
    closeLocked();
    return false;
  }
  return connectLocked(id);
}

// When already connected, returns true without a new handshake and without comparing appId.
bool DiscordState::connectLocked(const std::string& appId) {
  if (connected_) return true;
  if (auto error = client_->connect(appId)) {
    log::error("[Discord RPC] Discord offline ou indisponível (App ID: " + appId + "): " + *error);
    return false;
  }
  connected_ = true;
  log::info("[Discord RPC] Conectado ao Discord IPC com sucesso! (App ID: " + appId + ")");
  return true;
}

void DiscordState::setActivity(const std::string& details, const std::string& state,
                               const std::optional<std::string>& smallImage,
                               const std::optional<std::string>& smallText) {
  const std::string id = appId();
  std::lock_guard lock(connectionMutex_);
  // Turned off in the launcher: whatever was shown goes, and nothing new is sent.
  if (!allowed()) {
    closeLocked();
    return;
  }
  if (!connected_) {
    {
      std::lock_guard attemptLock(attemptMutex_);
      const double now = clock_.nowMs();
      // Empty until the first attempt, which therefore goes ahead at once. After that, 44999 ms is
      // too early and 45000 ms is enough.
      if (lastAttemptMs_ && now - *lastAttemptMs_ < kReconnectWaitMs) return;
      // Recorded before the outcome is known, so failed attempts count too. Calls to connect() are
      // not recorded, and a later send failure does not restart the wait.
      lastAttemptMs_ = now;
    }
    if (!connectLocked(id)) return;
  }
  const DiscordActivity activity{details, state, startTime_, smallImage, smallText};
  if (auto error = client_->setActivity(discordActivityJson(activity))) {
    log::error("[Discord RPC] Falha ao atualizar atividade no Discord: " + *error);
    // Clears connected_, so the next update takes the reconnect path. This activity is not sent
    // again.
    closeLocked();
  }
}

void DiscordState::close() {
  std::lock_guard lock(connectionMutex_);
  closeLocked();
}

void DiscordState::closeLocked() {
  // Makes a repeated close harmless and keeps the client from being closed without a connection.
  if (!connected_) return;
  client_->close();
  connected_ = false;
}

void startDiscordThread(DiscordState& discord) {
  // The detached thread holds only a reference and nothing joins it, so the DiscordState must
  // outlive its work.
  std::thread([&discord] {
    std::this_thread::sleep_for(std::chrono::milliseconds(600));
    if (discord.connect()) {
      discord.setActivity("Explorando a Cidade", "No Lobby", std::nullopt, std::nullopt);
    }
  }).detach();
}

}  // namespace tw::host
