/*
 * Carries a join through two halves and keeps the session record that a later guest join can start
 * from. joinDudu places a hidden player, stores the request in pending_ and asks for the
 * connection; the account_data message then applies the server's state and completes the join.
 * Once joined, update saves the pose at intervals through savePlayerSession, which writes only
 * when the record's text changed. performLogout saves first and clears the identity afterwards,
 * because the storage key depends on it.
 */
#include "game/app/player_session.h"

#include <cmath>
#include <exception>
#include <nlohmann/json.hpp>
#include <sstream>

#include "common/clock.h"
#include "common/kv_store.h"
#include "common/log.h"
#include "common/rng.h"
#include "game/actors/player_controller.h"
#include "game/app/graphics_settings.h"
#include "game/app/network_link.h"
#include "game/world/world_map.h"

namespace tw::game {

namespace {

using Json = nlohmann::json;

constexpr std::string_view kGuestPrefix = "convidado_";
constexpr double kLogoutSpread = 10;  // px around the centre where a logged-out body waits
constexpr double kBesideCarPx = 16;
constexpr double kPi = 3.14159265358979323846;

// Rounds to one decimal: 10.04 becomes 100.4, then 100, then 10. Small shifts can vanish here, so
// they do not count as a change when the session is saved.
double round1(double v) {
  return std::round(v * 10) / 10;
}

std::string trim(std::string_view s) {
  const auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; };
  while (!s.empty() && blank(s.front())) s.remove_prefix(1);
  while (!s.empty() && blank(s.back())) s.remove_suffix(1);
  return std::string(s);
}

// Changes only the ASCII letters A to Z; the bytes of accented letters stay as they are, so "É"
// and "é" remain different in keys and comparisons.
std::string lower(std::string_view s) {
  std::string out(s);
  for (char& c : out) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return out;
}

// False for a missing key, for a value of another type and for a number that is not finite, so
// callers can read the value as a double straight after.
bool isNumber(const Json& j, const char* key) {
  const auto it = j.find(key);
  return it != j.end() && it->is_number() && std::isfinite(it->get<double>());
}

// The check comes first because operator[] on a const Json must not be used with a missing key.
double numberOr(const Json& j, const char* key, double fallback) {
  return isNumber(j, key) ? j[key].get<double>() : fallback;
}

// A coordinate as the log shows it: 120, -40.5.
std::string coordText(double v) {
  // The stream's default precision keeps six significant digits, so 1234.567 is logged as 1234.57.
  std::ostringstream o;
  o << v;
  return o.str();
}

std::string_view boolText(bool v) {
  return v ? "true" : "false";
}

}  // namespace

// Empty optionals are written as null, which parseSessionRecord reads back as empty because null
// is not a string.
std::string sessionRecordText(const SessionRecord& r) {
  Json j{{"x", r.x},
         {"y", r.y},
         {"elevation", r.elevation},
         {"angle", r.angle},
         {"mode", r.mode},
         {"vehicleRole", r.vehicleRole},
         {"vehicleType", r.vehicleType},
         {"occupiedEntityId", r.occupiedEntityId ? Json(*r.occupiedEntityId) : Json(nullptr)},
         {"uid", r.uid ? Json(*r.uid) : Json(nullptr)},
         {"nickname", r.nickname},
         {"timestamp", r.timestamp}};
  // Invalid UTF-8 in a nickname or id is replaced instead of making dump throw, so such text
  // cannot stop a save.
  return j.dump(-1, ' ', false, Json::error_handler_t::replace);
}

std::optional<SessionRecord> parseSessionRecord(std::string_view text) {
  // Parsing runs without exceptions: malformed text gives a discarded value, which fails the
  // is_object test below.
  const Json j = Json::parse(text, nullptr, false);
  // Only x and y are required. Every other field falls back to 0, an empty string or an empty
  // optional when it is missing or has another type.
  if (!j.is_object() || !isNumber(j, "x") || !isNumber(j, "y")) return std::nullopt;
  const auto str = [&j](const char* key) {
    const auto it = j.find(key);
    return it != j.end() && it->is_string() ? std::optional(it->get<std::string>()) : std::nullopt;
  };
  SessionRecord r;
  r.x = j["x"].get<double>();
  r.y = j["y"].get<double>();
  r.elevation = numberOr(j, "elevation", 0);
  r.angle = numberOr(j, "angle", 0);
  r.mode = str("mode").value_or("");
  r.vehicleRole = str("vehicleRole").value_or("");
  r.vehicleType = str("vehicleType").value_or("");
  r.occupiedEntityId = str("occupiedEntityId");
  r.uid = str("uid");
  r.nickname = str("nickname").value_or("");
  r.timestamp = static_cast<int64_t>(numberOr(j, "timestamp", 0));
  return r;
}

std::optional<std::string> userSessionKey(const std::optional<net::AuthUser>& user,
                                          std::string_view nickname) {
  // An account's uid wins over the nickname. A user with an empty uid is keyed by nickname, like a
  // guest.
  if (user && !user->uid.empty()) return std::string(kAccountPositionPrefix) + user->uid;
  const std::string name = lower(trim(nickname));
  // The name is already in lower case here, so "Convidado_123" matches the prefix too and gets no
  // key.
  if (name.empty() || name.starts_with(kGuestPrefix)) return std::nullopt;
  return std::string(kGuestPositionPrefix) + name;
}

AccountJobs accountJobs(const Json& message) {
  AccountJobs jobs;
  const Json police = message.value("police", Json::object());
  // A missing "police" arrives here as an empty object and takes this branch with its defaults;
  // null or another type goes to the else branch.
  if (police.is_object()) {
    jobs.isOfficer = police.value("isOfficer", false) == true;
    // Duty counts only together with the job: onDuty without isOfficer loads as off duty.
    jobs.policeOnDuty = jobs.isOfficer && police.value("onDuty", false) == true;
    const auto text = [&police](const char* key) {
      const auto it = police.find(key);
      // An empty string is treated like a missing one, so the default rank or badge takes its
      // place.
      return it != police.end() && it->is_string() && !it->get_ref<const std::string&>().empty()
                 ? std::optional(it->get<std::string>())
                 : std::nullopt;
    };
    jobs.rank = text("rank").value_or(jobs.isOfficer ? "Oficial de Patrulha" : "Cidadão");
    jobs.badge = text("badge");
    if (!jobs.badge && jobs.isOfficer) jobs.badge = "#TCPD-8049";
  } else {
    jobs.rank = "Cidadão";
  }
  const Json sanitation = message.value("sanitation", Json::object());
  // For an officer this block is skipped and both sanitation flags keep their initial false,
  // whatever the message says.
  if (sanitation.is_object() && !jobs.isOfficer) {
    jobs.sanitationEmployed = sanitation.value("isEmployed", false) == true;
    jobs.sanitationOnDuty = jobs.sanitationEmployed && sanitation.value("onDuty", false) == true;
  }
  return jobs;
}

// Only references are kept, so everything passed in must outlive the session.
PlayerSession::PlayerSession(actors::PlayerController& player, world::WorldMap& world,
                             KeyValueStore& store, KeyValueStore& windowStore,
                             net::AuthService& auth, const Clock& clock, Rng& rng)
    : player_(player),
      world_(world),
      store_(store),
      windowStore_(windowStore),
      auth_(auth),
      clock_(clock),
      rng_(rng) {}

// These are the types onMessage has a branch for; the two must be changed together.
std::vector<std::string> PlayerSession::messageTypes() const {
  return {"account_data", "auth_error"};
}

void PlayerSession::onMessage(const Json& message) {
  const std::string type = message.value("type", "");
  if (type == "account_data") return onAccountData(message);
  if (type == "auth_error") {
    // The network client has stopped reconnecting; the join cannot end, the modal says why.
    pending_.reset();
    // A reason that is missing, not a string or empty is replaced by the general text.
    const auto it = message.find("message");
    const std::string text =
        it != message.end() && it->is_string() && !it->get_ref<const std::string&>().empty()
            ? it->get<std::string>()
            : "Não foi possível validar seu login.";
    if (hooks.authRefused) hooks.authRefused(text);
  }
}

void PlayerSession::joinDudu(const std::optional<net::AuthUser>& user, std::string_view nickname,
                             std::string_view color) {
  if (joined_ || pending_) return;
  // The name is chosen in order: the typed nickname, the account's display name, the default. Each
  // of the first two is trimmed before it is tested, so one made of blanks counts as empty.
  std::string nick = trim(nickname);
  if (nick.empty() && user) nick = trim(user->displayName);
  if (nick.empty()) nick = std::string(net::kDefaultNickname);
  const std::string col = color.empty() ? std::string(kDefaultAvatarColor) : std::string(color);
  player_.nickname = nick;
  player_.color = col;
  player_.resetKeys();
  // Both values belong to a single join, so what an earlier one left behind is cleared before a
  // restore can set boardOnJoin_.
  positionRestored_ = false;
  boardOnJoin_.reset();
  bool restored = false;
  // Only a guest is restored from the local stores; an account starts at the spawn until the
  // server's data gives its position.
  if (!user) restored = restoreGuest(nick);
  if (!restored) {
    player_.joinAtSpawn();
    player_.speed = 0;
    player_.vehicleType = "human-character";
  }
  if (hooks.cameraJumpTo) hooks.cameraJumpTo(player_.x, player_.y);
  // The player stays hidden until completePendingJoin shows it.
  player_.visible = false;
  // pending_ is set before connect is called, so an answer delivered during that call already
  // finds the join it completes.
  pending_ = PendingJoin{user, nick, col};
  if (hooks.connect) hooks.connect(nick, col, user);
}

// Looks under the nickname's persistent key first, then in the window record. Returns false when
// neither gives a usable record or something throws, and joinDudu then uses the spawn.
bool PlayerSession::restoreGuest(const std::string& nickname) {
  try {
    std::optional<SessionRecord> record;
    if (const auto key = userSessionKey(std::nullopt, nickname)) {
      if (const auto text = store_.get(*key)) record = parseSessionRecord(*text);
    }
    // For "convidado_" names this is the only source, since userSessionKey gives them no
    // persistent key.
    if (!record) {
      if (const auto text = windowStore_.get(kWindowSessionKey)) {
        record = parseSessionRecord(*text);
        // The window holds whichever session was saved last, so its record counts only when the
        // nickname matches, ignoring ASCII case.
        if (record && lower(record->nickname) != lower(nickname)) record.reset();
      }
    }
    if (!record) return false;
    player_.setPosition(record->x, record->y, record->angle);
    player_.elevation = record->elevation;
    player_.speed = 0;
    // A guest who drove a parked car asks for its seat again once in the city, through the same
    // boarding request as anyone: the server may have given it to someone else meanwhile.
    if (record->mode == "vehicle" && record->vehicleRole == "driver" && record->occupiedEntityId) {
      if (world::Entity* car = world_.getEntityById(*record->occupiedEntityId)) {
        // If someone already drives the car, the guest stays at the saved position and no boarding
        // is asked for.
        if (!car->driverId) {
          // On foot at the car's left side, well inside the reach a boarding is allowed.
          const double a = car->angle * kPi / 180;
          // The world's z is the player's y. For a car at (200, 100) with angle 0 the sine is 0
          // and the cosine 1, so the player stands at (200, 84), 16 px away.
          player_.setPosition(car->x - std::sin(a) * kBesideCarPx,
                              car->z - std::cos(a) * kBesideCarPx, record->angle);
          boardOnJoin_ = *record->occupiedEntityId;
        }
      }
    }
    log::info("[Player] Posição mantida da conta " + nickname + ": (" + Json(record->x).dump() +
              ", " + Json(record->y).dump() + ")");
    return true;
  } catch (const std::exception& e) {
    log::warn(std::string("[Player] Erro ao restaurar posição da conta: ") + e.what());
    return false;
  }
}

// Applies one account_data message, on the first join and again on later ones. Each part is
// optional: a missing field or an unset hook skips its step, and the join is completed only after
// everything else has been applied.
void PlayerSession::onAccountData(const Json& message) {
  // 1. The stored position, once per join, unless a saved one was restored.
  const Json position = message.value("position", Json());
  const bool hasPosition =
      position.is_object() && isNumber(position, "x") && isNumber(position, "y");
  if (hasPosition && !positionRestored_) {
    const double x = position["x"].get<double>(), y = position["y"].get<double>();
    // An angle or elevation that the message leaves out keeps the player's present value in this
    // step.
    player_.setPosition(x, y, numberOr(position, "angle", player_.angle));
    player_.elevation = numberOr(position, "elevation", player_.elevation);
    if (hooks.cameraJumpTo) hooks.cameraJumpTo(x, y);
    log::info("[GameApp] Posição autoritativa restaurada do banco de dados: (" + coordText(x) +
              ", " + coordText(y) + ")");
  }
  // Set even when the message had no position, so from the next message on only handleAccountData
  // moves the player, and it leaves a driver alone.
  positionRestored_ = true;
  // 2–4. Money, bank and friends, the backpack and fishing.
  if (isNumber(message, "cash") && accountData.cash) accountData.cash(message["cash"]);
  if (isNumber(message, "bankBalance") && accountData.bankBalance) {
    accountData.bankBalance(message["bankBalance"]);
  }
  if (message.contains("friends") && accountData.friends) accountData.friends(message["friends"]);
  if (message.contains("inventory") && accountData.inventory) {
    accountData.inventory(message["inventory"]);
  }
  if (message.contains("fishing") && accountData.fishing) accountData.fishing(message["fishing"]);
  // 5–6. Police and sanitation, kept apart.
  if (message.contains("police") || message.contains("sanitation")) {
    const AccountJobs jobs = accountJobs(message);
    store_.set("tidewell_police_officer", boolText(jobs.isOfficer));
    store_.set("tidewell_police_duty", boolText(jobs.policeOnDuty));
    if (jobs.badge) store_.set("tidewell_police_badge", *jobs.badge);
    // Stored sanitation flags from an earlier session are overwritten for an officer; for anyone
    // else they are left as they were.
    if (jobs.isOfficer) {
      store_.set("tidewell_sanitation_employed", "false");
      store_.set("tidewell_sanitation_duty", "false");
    }
    // Police duty is tested first, and an empty string means no duty. accountJobs has already
    // switched sanitation off for officers, so an officer off duty ends up with none.
    player_.duty = jobs.policeOnDuty ? "police" : jobs.sanitationOnDuty ? "sanitation" : "";
    if (accountData.jobs) accountData.jobs(jobs);
  }
  // 7. Outfits.
  if ((message.contains("characterSkin") || message.contains("ownedSkins")) &&
      accountData.clothing) {
    accountData.clothing(message);
  }
  // This applies cash, bank balance and friends a second time, so those hooks run twice for one
  // message and must set values rather than add to them.
  handleAccountData(message);
  // 9. In the city.
  if (pending_) completePendingJoin();
}

// Logs the account, then applies money, friends and a pedestrian's position. Friends must be an
// array here, while onAccountData passes on whatever the field holds.
void PlayerSession::handleAccountData(const Json& message) {
  const auto text = [&message](const char* key) {
    const auto it = message.find(key);
    return it == message.end() ? std::string("null") : it->dump();
  };
  log::info("[Database] Conta autoritativa carregada do servidor: " + text("name") + ", " +
            text("cash") + ", " + text("bankBalance"));
  if (isNumber(message, "cash") && accountData.cash) accountData.cash(message["cash"]);
  if (isNumber(message, "bankBalance") && accountData.bankBalance) {
    accountData.bankBalance(message["bankBalance"]);
  }
  if (message.contains("friends") && message["friends"].is_array() && accountData.friends) {
    accountData.friends(message["friends"]);
  }
  // A pedestrian goes back to where the server keeps it; a driver stays where it drives.
  const Json position = message.value("position", Json());
  if (position.is_object() && isNumber(position, "x") && isNumber(position, "y") &&
      !player_.isInVehicle()) {
    // In contrast to onAccountData, a missing angle or elevation becomes 0 here.
    player_.setPosition(position["x"].get<double>(), position["y"].get<double>(),
                        numberOr(position, "angle", 0));
    player_.elevation = numberOr(position, "elevation", 0);
    if (hooks.cameraJumpTo) hooks.cameraJumpTo(player_.x, player_.y);
  }
}

void PlayerSession::completePendingJoin() {
  // The request is moved out and cleared before any hook runs, so a hook that asks sees a joined
  // session and no join in progress.
  const PendingJoin join = std::move(*pending_);
  pending_.reset();
  joined_ = true;
  user_ = join.user;
  player_.visible = true;
  if (hooks.setJoined) hooks.setJoined(true);
  if (hooks.hideJoinModal) hooks.hideJoinModal();
  if (hooks.toast) hooks.toast("Bem-vindo a Tidewell Dudu, " + join.nickname + "!", true);
  // The first save is due one full interval after the join, not at the next frame.
  lastSaveMs_ = clock_.nowMs();
  if (boardOnJoin_) {
    // The car is looked up again because it may have gone since the restore. The wish is dropped
    // either way, so it is tried once.
    if (world::Entity* car = world_.getEntityById(*boardOnJoin_)) player_.boardVehicle(*car);
    boardOnJoin_.reset();
  }
}

// Builds the record with its timestamp still 0 and compares that text with the last one; the real
// time is added only when the record is going to be written.
void PlayerSession::savePlayerSession() {
  if (!joined_) return;
  const net::PlayerUpdate u = playerUpdate(player_);
  SessionRecord r;
  r.x = round1(u.x);
  r.y = round1(u.y);
  r.elevation = round1(u.elevation);
  r.angle = round1(u.angle);
  r.mode = u.mode;
  r.vehicleRole = u.vehicleRole;
  r.vehicleType = u.vehicleType;
  r.occupiedEntityId = u.vehicleId;
  // The uid and the key below come from user_, which is why logout has to save before resetting
  // it.
  r.uid = user_ ? std::optional(user_->uid) : std::nullopt;
  r.nickname = player_.nickname;
  // What decides whether anything changed: the pose and the seat, not the time.
  const std::string same = sessionRecordText(r);
  if (lastSaved_ == same) return;
  lastSaved_ = same;
  r.timestamp = clock_.epochMs();
  const std::string text = sessionRecordText(r);
  // The window record is written for every player. The persistent one needs a key, so a
  // "convidado_" guest is kept in the window only.
  windowStore_.set(kWindowSessionKey, text);
  if (const auto key = userSessionKey(user_, player_.nickname)) store_.set(*key, text);
}

void PlayerSession::update(const FrameStep& step) {
  // With a join at 1000 ms, a frame at 20999 does nothing and one at 21000 saves.
  if (!joined_ || step.nowMs - lastSaveMs_ < kSaveEveryMs) return;
  // The interval starts again even if the save then finds nothing changed.
  lastSaveMs_ = step.nowMs;
  savePlayerSession();
}

// The order matters: save while user_ is still known, drop the window record, disconnect and sign
// out, then free the seat while the player still holds its id, and only then reset the player.
void PlayerSession::performLogout() {
  pending_.reset();
  if (joined_) savePlayerSession();
  // Removed after the save, which would otherwise write it again.
  windowStore_.remove(kWindowSessionKey);
  if (hooks.disconnect) hooks.disconnect();
  auth_.logout();
  user_.reset();
  joined_ = false;
  // Without this, a next session with the same record text would skip its first save.
  lastSaved_.reset();
  if (hooks.setJoined) hooks.setJoined(false);
  if (player_.occupiedEntityId) {
    const world::Entity* car = world_.getEntityById(*player_.occupiedEntityId);
    // The seat is released if the car has no driver or this player is the driver. A passenger in a
    // car driven by someone else releases nothing.
    if (car && (!car->driverId || player_.vehicleRole == "driver") && hooks.releaseVehicle) {
      hooks.releaseVehicle(*player_.occupiedEntityId);
    }
  }
  player_.restoreCharacterPhysics();
  player_.vehicleType = "human-character";
  player_.vehicleRole = "driver";
  player_.occupiedEntityId.reset();
  player_.speed = 0;
  player_.resetKeys();
  // Each coordinate is drawn on its own from -10 to 10 and rounded to 0.1, so the body lands in a
  // square around the origin.
  const auto draw = [this] { return round1(rng_.uniform(-kLogoutSpread, kLogoutSpread)); };
  const double x = draw(), y = draw();
  player_.setPosition(x, y, 0);
  player_.visible = false;
  if (hooks.cameraJumpTo) hooks.cameraJumpTo(x, y);
  if (hooks.closePauseMenu) hooks.closePauseMenu();
  if (hooks.showJoinModal) hooks.showJoinModal();
  if (hooks.toast) hooks.toast("Você saiu da sua conta.", false);
}

}  // namespace tw::game
