/*
 * Reaches Steam through named commands on the host bridge. Construction requests the profile, and
 * a connected answer leads to connect(), which stores the identity, may pass the Steam name to the
 * hooks and the store, and sends the first rich presence. The other commands check the connected
 * flag and the bridge first, so nothing is sent before that answer arrives. Callbacks that wait
 * for an answer hold a weak pointer to alive_ and stop once the service is destroyed.
 */
#include "game/app/steam_service.h"

#include <limits>
#include <utility>

#include "common/host_bridge.h"
#include "common/json_util.h"
#include "common/kv_store.h"
#include "common/log.h"

namespace tw::game {

namespace {

// SDL's keycode of Tab and its two Shift modifier bits (KMOD_LSHIFT | KMOD_RSHIFT).
constexpr int kKeyTab = '\t';
constexpr uint16_t kShiftModifiers = 0x0003;

// Stand-in nicknames a Steam name replaces: none, or the game's own defaults.
bool isStandInNickname(const std::string& nickname) {
  return nickname.empty() || nickname == "TidewellRacer" || nickname == "Racer";
}

// The id is read as 64 bits and checked before narrowing: -1 or 4294967296 would wrap in the cast,
// so both give the default 480 instead.
uint32_t appIdOf(const json::Json& profile) {
  const int64_t id = json::getOr<int64_t>(profile, "app_id", SteamService::kDefaultAppId);
  if (id < 0 || id > std::numeric_limits<uint32_t>::max()) return SteamService::kDefaultAppId;
  return static_cast<uint32_t>(id);
}

}  // namespace

SteamService::SteamService(host::HostBridge* bridge, KeyValueStore& store, SteamServiceHooks hooks)
    : bridge_(bridge), store_(store), hooks_(std::move(hooks)) {
  init();
}

void SteamService::init() {
  if (!bridge_) return;
  bridge_->invoke(
      "get_steam_profile", json::Json::object(),
      [this, alive = std::weak_ptr(alive_)](const host::CommandResult& result) {
        // Must come before any use of `this`, which dangles once the service is destroyed.
        if (alive.expired()) return;
        if (!result.ok) {
          log::warn("[Steamworks] Steam não detectada ou erro de inicialização: " + result.error);
          return;
        }
        // An answer that does not parse becomes a null value and ends up as not connected.
        const auto profile = json::parse(result.valueJson).value_or(json::Json());
        if (!json::getOr(profile, "is_connected", false)) return;
        connect(json::getOr<std::string>(profile, "username", ""),
                json::getOr<std::string>(profile, "steam_id", ""), appIdOf(profile));
      });
}

void SteamService::connect(const std::string& username, const std::string& steamId,
                           uint32_t appId) {
  // Set before the presence call at the end, which returns early while this flag is false.
  isConnected_ = true;
  username_ = username;
  steamId_ = steamId;
  appId_ = appId;
  log::info("[Steamworks] Conectado à Steam como: " + username_ + " (SteamID: " + steamId_ + ")");
  if (hooks_.nickname && hooks_.setNickname && isStandInNickname(hooks_.nickname())) {
    hooks_.setNickname(username_);
    store_.set(kNicknameKey, username_);
  }
  description_ = "Logado como " + username_ + " • Abrir Amigos [Shift+Tab]";
  setRichPresence("status", "Explorando Tidewell Dudu");
}

void SteamService::openOverlay(const std::string& dialog) {
  if (!isConnected_ || !bridge_) return;
  bridge_->invoke("open_steam_overlay", {{"dialog", dialog}}, {});
}

void SteamService::openInviteDialog(std::optional<uint64_t> lobbyId) {
  if (!isConnected_ || !bridge_) return;
  json::Json args = json::Json::object();
  // The key is sent even without a lobby, with null as its value.
  args["lobbyId"] = lobbyId ? json::Json(*lobbyId) : json::Json(nullptr);
  bridge_->invoke("open_steam_invite_dialog", args, {});
}

// Without a connection `done` runs before this returns; otherwise it runs from the host's answer,
// and not at all if the service is destroyed first.
void SteamService::unlockAchievement(const std::string& name, std::function<void(bool)> done) {
  if (!isConnected_ || !bridge_) {
    if (done) done(false);
    return;
  }
  bridge_->invoke(
      "unlock_steam_achievement", {{"achievementName", name}},
      [done = std::move(done), alive = std::weak_ptr(alive_)](const host::CommandResult& result) {
        if (alive.expired()) return;
        if (!result.ok) {
          log::warn("[Steamworks] Falha ao desbloquear conquista: " + result.error);
        }
        const auto value = result.ok ? json::parse(result.valueJson) : std::nullopt;
        // Only a JSON true counts as unlocked; a failed call, unparsable text or the string "true"
        // gives false.
        if (done) done(value && value->is_boolean() && value->get<bool>());
      });
}

void SteamService::setRichPresence(const std::string& key, const std::string& value) {
  if (!isConnected_ || !bridge_) return;
  bridge_->invoke("set_steam_rich_presence", {{"key", key}, {"value", value}}, {});
}

bool SteamService::onKeyDown(const InputEvent& event) {
  const bool shiftTab = event.kind == InputEvent::Kind::KeyDown && event.keycode == kKeyTab &&
                        (event.modifiers & kShiftModifiers) != 0;
  if (!shiftTab || !isConnected_) return false;
  // A held key is still taken but does not open the overlay again.
  if (!event.repeat) openOverlay();
  return true;
}

}  // namespace tw::game
