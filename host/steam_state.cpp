/*
 * Shares one Steam client between a background thread and the rest of the host. Each SteamState
 * operation takes the same mutex, so client calls do not overlap, and while there is no connection
 * requests are dropped or answered with an empty profile or false. The thread waits, tries to
 * connect, then runs callbacks at an interval; profile() also tries to connect. The app id is
 * parsed from the environment and can be exported to the variables set by exportSteamAppId().
 */
#include "host/steam_state.h"

#include <charconv>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <nlohmann/json.hpp>
#include <thread>

#include "common/log.h"
#include "host/platform/platform.h"

namespace tw::host {

std::string steamProfileJson(const SteamProfile& profile) {
  // The ordered type writes the keys in the order they are added here; the plain json type would
  // sort them.
  nlohmann::ordered_json record;
  record["is_connected"] = profile.isConnected;
  record["username"] = profile.username;
  record["steam_id"] = profile.steamId;
  record["app_id"] = profile.appId;
  return record.dump();
}

// Accepts decimal digits with one optional leading plus, and the whole text has to be used up:
// "+42" gives 42, while "42x", "-1", "" and 4294967296, which overflows 32 bits, give the default.
// "0" is accepted as 0.
uint32_t parseSteamAppId(std::optional<std::string_view> text) {
  if (!text) return kDefaultSteamAppId;
  std::string_view digits = *text;
  if (digits.starts_with('+')) digits.remove_prefix(1);
  if (digits.empty() || digits.front() < '0' || digits.front() > '9') return kDefaultSteamAppId;
  uint32_t id = 0;
  const auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), id);
  if (ec != std::errc() || end != digits.data() + digits.size()) return kDefaultSteamAppId;
  return id;
}

std::optional<SteamInitFailure> AbsentSteamClient::init() {
  return SteamInitFailure{"NoSteamClient", "biblioteca do cliente Steam não disponível"};
}

bool exportSteamAppId(uint32_t appId) {
  const std::string id = std::to_string(appId);
  // Both variables are attempted before the results are combined, so a failure of the first does
  // not skip the second.
  const bool appSet = platform::setEnv("SteamAppId", id);
  const bool gameSet = platform::setEnv("SteamGameId", id);
  return appSet && gameSet;
}

SteamState::SteamState(uint32_t appId, std::unique_ptr<SteamClient> client)
    : client_(std::move(client)), appId_(appId) {}

uint32_t SteamState::appIdFromEnvironment() {
  const auto value = platform::getEnv("TIDEWELL_STEAM_APP_ID");
  // The view points into value, which stays alive until the parse has returned.
  return parseSteamAppId(value ? std::optional<std::string_view>(*value) : std::nullopt);
}

void SteamState::initialize() {
  std::lock_guard lock(mutex_);
  initializeLocked();
}

// Takes no lock itself: the caller must already hold mutex_, as initialize() and profile() do. A
// failure leaves connected_ false, so the next call tries again; after a success it returns at
// once.
void SteamState::initializeLocked() {
  if (connected_) return;
  if (auto failure = client_->init()) {
    log::info("[Steamworks] Steam não está em execução ou inicialização falhou: " + failure->kind +
              " " + failure->message);
    return;
  }
  connected_ = true;
  log::info("[Steamworks] Conectado à Steam com sucesso! Usuário: " + client_->personaName() +
            " (ID: " + std::to_string(client_->steamId()) + ")");
}

SteamProfile SteamState::profile() {
  std::lock_guard lock(mutex_);
  initializeLocked();
  if (!connected_) return SteamProfile{false, "", "", appId_};
  // The 64-bit id is passed on as decimal text; a JSON reader that stores numbers as doubles would
  // round ids above 2^53.
  return SteamProfile{true, client_->personaName(), std::to_string(client_->steamId()), appId_};
}

void SteamState::setRichPresence(const std::string& key, const std::string& value) {
  std::lock_guard lock(mutex_);
  if (connected_) client_->setRichPresence(key, value);
}

bool SteamState::unlockAchievement(const std::string& name) {
  std::lock_guard lock(mutex_);
  // The native client passes the name as a C string, which ends at the first NUL, so "A\0B" would
  // otherwise unlock "A".
  if (!connected_ || name.find('\0') != std::string::npos) return false;
  if (!client_->setAchievement(name)) {
    log::error("[Steamworks] Falha ao desbloquear conquista " + name + ": ()");
    return false;
  }
  // Setting an achievement changes only the client's local state; storing the stats is what sends
  // it to Steam.
  client_->storeStats();
  log::info("[Steamworks] Conquista desbloqueada: " + name);
  return true;
}

void SteamState::openOverlay(const std::optional<std::string>& dialog) {
  std::lock_guard lock(mutex_);
  if (connected_) client_->activateOverlay(dialog.value_or("Friends"));
}

void SteamState::openInviteDialog(std::optional<uint64_t> lobbyId) {
  std::lock_guard lock(mutex_);
  if (!connected_) return;
  if (lobbyId) {
    client_->activateInviteDialog(*lobbyId);
  } else {
    // With no lobby to invite to, the friends list is opened instead.
    client_->activateOverlay("Friends");
  }
}

void SteamState::runCallbacks() {
  std::lock_guard lock(mutex_);
  if (connected_) client_->runCallbacks();
}

void runSteamThread(SteamState& steam, std::stop_token stop, SteamThreadTiming timing) {
  std::mutex mutex;
  std::condition_variable_any wake;
  // False once a stop was requested.
  const auto wait = [&](std::chrono::milliseconds duration) {
    std::unique_lock lock(mutex);
    // The predicate stays false, so a spurious wake-up does not end the wait; only the timeout or
    // a stop request does.
    wake.wait_for(lock, stop, duration, [] { return false; });
    return !stop.stop_requested();
  };
  // A stop during the first wait ends the thread before Steam is touched. If the connection fails,
  // the loop still runs: its passes do nothing until profile() manages to connect, and callbacks
  // are then served.
  if (!wait(timing.firstWait)) return;
  steam.initialize();
  while (wait(timing.interval)) steam.runCallbacks();
}

void startSteamThread(SteamState& steam) {
  // A default stop token can never be signalled, so this detached thread runs until the process
  // ends, and steam has to live that long.
  std::thread([&steam] { runSteamThread(steam, std::stop_token()); }).detach();
}

}  // namespace tw::host
