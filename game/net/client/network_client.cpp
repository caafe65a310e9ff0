/*
 * Keeps the player's session with the city server going over a replaceable socket. Each opening
 * takes a new generation number; the transport's events are queued for the main thread, where
 * those from an older generation are dropped. An opened socket sends the profile, after the token
 * if one is wanted, and a lost one starts a timer that opens the next while reconnection is
 * wanted. Incoming messages first update the clock offset, the player's id and the login state,
 * then go to the game. Apart from the parsing and logging in the socket callbacks, the state
 * belongs to the main thread and has no locks.
 */
#include "game/net/client/network_client.h"

#include <cctype>
#include <cmath>
#include <ctime>
#include <exception>
#include <nlohmann/json.hpp>

#include "common/clock.h"
#include "common/log.h"
#include "common/rng.h"
#include "common/task_queue.h"
#include "common/timer_queue.h"

namespace tw::net {

namespace {

using Json = nlohmann::json;

std::string_view trim(std::string_view text) {
  // The cast matters: isspace() is undefined for negative values, which the bytes of accented
  // UTF-8 text can be as plain char.
  const auto space = [](char c) { return std::isspace(static_cast<unsigned char>(c)) != 0; };
  while (!text.empty() && space(text.front())) text.remove_prefix(1);
  while (!text.empty() && space(text.back())) text.remove_suffix(1);
  return text;
}

// A missing key, a value that is not a string and an empty string all give the fallback.
std::string textOr(const Json& m, const char* key, std::string fallback) {
  const auto it = m.find(key);
  if (it == m.end() || !it->is_string() || it->get_ref<const std::string&>().empty()) {
    return fallback;
  }
  return it->get<std::string>();
}

// Rounds to one decimal, with halves going up: 12.34 gives 12.3, 0.25 gives 0.3 and -0.25 gives
// -0.2.
double round1(double v) {
  return std::floor(v * 10 + 0.5) / 10;
}

}  // namespace

std::string kickedText(const AdminKicked& kicked) {
  std::string text = "Você foi expulso por um administrador. Motivo: " +
                     (kicked.reason.empty() ? std::string("-") : kicked.reason) + ".";
  // bannedUntil is in milliseconds since the epoch, hence the division by 1000 for time_t.
  if (kicked.bannedUntil) {
    // The end of the ban as the player's own clock shows it: "16/12/2026, 14:05:00".
    const std::time_t seconds = static_cast<std::time_t>(*kicked.bannedUntil / 1000);
    std::tm local{};
#ifdef _WIN32
    // The Windows function takes its two arguments in the opposite order to localtime_r.
    localtime_s(&local, &seconds);
#else
    localtime_r(&seconds, &local);
#endif
    // The formatted time takes 20 characters and a terminator, so 32 is enough.
    char when[32];
    std::strftime(when, sizeof when, "%d/%m/%Y, %H:%M:%S", &local);
    text += " Você poderá voltar em " + std::string(when) + ".";
  }
  return text;
}

// The sender's hooks read syncState_ and tuningConfig_ at the time of each call, so
// startSyncLoop() can supply or change them later. Its gate needs both an open socket and the
// server's account data, which keeps positions back until the login has been answered.
NetworkClient::NetworkClient(NetworkClientDeps deps)
    : clock_(deps.clock),
      timers_(deps.timers),
      mainQueue_(deps.mainQueue),
      rng_(deps.rng),
      transport_(std::move(deps.transport)),
      serverUrl_(std::move(deps.serverUrl)),
      sender_(deps.timers, {[this]() -> std::optional<PlayerUpdate> {
                              if (!syncState_) return std::nullopt;
                              return syncState_();
                            },
                            [this] { return connected_ && accountDataReady_; },
                            [this](std::string_view type) {
                              return tuningConfig_ ? tuningConfig_(type) : std::string("null");
                            },
                            [this](const std::string& text) { sendRaw(text); }}) {}

// Clearing the flag first turns callbacks still waiting in the main queue or in a token request
// into no-ops. They hold only a weak pointer to it and check it before touching the client.
NetworkClient::~NetworkClient() {
  *alive_ = false;
  if (reconnectTimer_) timers_.clear(reconnectTimer_);
  sender_.stop();
  if (transport_) transport_->close();
  transport_.reset();  // joins the I/O thread before the rest goes
}

void NetworkClient::connect(std::string nickname, std::string color, std::optional<std::string> uid,
                            std::optional<std::string> email, TokenProvider getIdToken) {
  // An empty name or colour passed explicitly gets the same default as one left out.
  nickname_ = nickname.empty() ? std::string(kDefaultName) : std::move(nickname);
  color_ = color.empty() ? std::string(kDefaultColor) : std::move(color);
  uid_ = std::move(uid);
  email_ = std::move(email);
  getIdToken_ = std::move(getIdToken);
  // Restarts the count, so the first opening of this connect() does not ask for a fresh token.
  openings_ = 0;
  openSocket();
}

void NetworkClient::openSocket() {
  // Cleared for every socket, so the position sender waits for account data again after a
  // reconnection.
  accountDataReady_ = false;
  connected_ = false;
  if (beforeConnect) beforeConnect();
  const std::string url = serverUrl_ ? serverUrl_() : std::string();
  log::info("[NetworkClient] Conectando WebSocket em: " + url);
  // Raised before open(), so anything the previous socket still reports is already out of date.
  const uint64_t generation = ++generation_;
  // Events arrive on the transport's thread; they are handed over to the main thread, and those
  // of a socket that was since replaced are dropped there.
  const auto onMain = [this, generation,
                       alive = std::weak_ptr<bool>(alive_)](std::function<void()> step) {
    mainQueue_.post([this, generation, alive, step = std::move(step)] {
      const auto live = alive.lock();
      if (!live || !*live || generation != generation_) return;
      step();
    });
  };
  SocketEvents events;
  events.onOpen = [this, onMain, generation] {
    onMain([this, generation] { onOpened(generation); });
  };
  events.onMessage = [this, onMain](std::string text) {
    // Parsed here, off the main thread: a welcome with the map is megabytes of JSON.
    auto message = std::make_shared<std::optional<Json>>(parseMessage(text));
    if (!*message) {
      log::warn("Error parsing WS message: " + std::to_string(text.size()) + " bytes");
      return;
    }
    onMain([this, message] { receive(**message); });
  };
  events.onError = [](std::string what) { log::warn("WebSocket error: " + what); };
  events.onClose = [this, onMain, generation] {
    onMain([this, generation] { onClosed(generation); });
  };
  std::string error;
  if (!transport_ || !transport_->open(url, std::move(events), error)) {
    log::error("Failed to create WebSocket: " + (transport_ ? error : std::string("no transport")));
    return;
  }
  // Set only once the transport has accepted the address; from then on a loss leads to a retry.
  reconnectWanted_ = true;
}

// Without an account id or a token provider the profile goes out at once, with no token. Otherwise
// it is sent from the provider's callback, which may come much later and so checks again that the
// client and this socket are still current.
void NetworkClient::onOpened(uint64_t generation) {
  connected_ = true;
  ++openings_;
  if (onStatus) onStatus("connected");
  if (!uid_ || !getIdToken_) return sendProfile(std::nullopt);
  // The profile waits for the token; a socket replaced meanwhile sends nothing.
  auto done = [this, generation,
               alive = std::weak_ptr<bool>(alive_)](std::optional<std::string> token) {
    const auto live = alive.lock();
    if (!live || !*live || generation != generation_ || !connected_) return;
    sendProfile(std::move(token));
  };
  try {
    // The first opening passes 1 > 1, false; the second passes 2 > 1, true, asking for a fresh
    // token.
    getIdToken_(openings_ > 1, done);
  } catch (const std::exception& e) {
    // A provider that throws does not block the login: the profile goes out without a token.
    log::warn(std::string("[NetworkClient] Falha ao obter token do Firebase: ") + e.what());
    sendProfile(std::nullopt);
  }
}

void NetworkClient::sendProfile(std::optional<std::string> idToken) {
  Profile profile;
  profile.name = nickname_;
  profile.color = color_;
  profile.uid = uid_;
  profile.email = email_;
  profile.idToken = std::move(idToken);
  sendRaw(buildProfile(profile));
}

// Only events of the current socket get this far, as the queued step has already compared
// generations.
void NetworkClient::onClosed(uint64_t) {
  connected_ = false;
  if (onStatus) onStatus("disconnected");
  if (reconnectWanted_) scheduleReconnect();
}

// Clearing the old timer keeps at most one retry pending; an id of 0 means none. The jitter is
// added to the 3000 ms so that clients dropped together do not all return at the same instant.
void NetworkClient::scheduleReconnect() {
  if (reconnectTimer_) timers_.clear(reconnectTimer_);
  const double delay = kReconnectDelayMs + rng_.uniform(0, kReconnectJitterMs);
  reconnectTimer_ = timers_.setTimeout(
      [this] {
        reconnectTimer_ = 0;
        // Checked again when the timer fires, since the wish or the connection may have changed
        // during the wait.
        if (!connected_ && reconnectWanted_) openSocket();
      },
      delay);
}

void NetworkClient::disconnect() {
  reconnectWanted_ = false;
  if (reconnectTimer_) timers_.clear(reconnectTimer_);
  reconnectTimer_ = 0;
  stopSyncLoop();
  // Because the late close event is dropped, onStatus does not report "disconnected" for a
  // disconnect() made here.
  ++generation_;  // whatever the old socket still reports is not this client's any more
  if (transport_) transport_->close();
  connected_ = false;
}

void NetworkClient::send(const Json& message) {
  if (!connected_) return;
  // The replace handler swaps invalid UTF-8 for a replacement character, where the default would
  // throw. The indent of -1 gives compact text.
  sendRaw(message.dump(-1, ' ', false, Json::error_handler_t::replace));
}

void NetworkClient::sendRaw(std::string_view text) {
  if (!connected_ || !transport_) return;
  transport_->send(std::string(text));
}

void NetworkClient::startSyncLoop(std::function<std::optional<PlayerUpdate>()> state,
                                  std::function<std::string(std::string_view)> tuningConfig) {
  syncState_ = std::move(state);
  tuningConfig_ = std::move(tuningConfig);
  sender_.start();
}

void NetworkClient::stopSyncLoop() {
  sender_.stop();
}

// If a message stamped 10500 arrives at local time 10000, the offset is 500, and at local 12000
// this returns 12500.
double NetworkClient::getServerTime() const {
  return static_cast<double>(clock_.epochMs()) + serverTimeOffset_;
}

// The client's own state is updated first, so onMessage already sees the new id, offset and flags.
void NetworkClient::receive(const Json& message) {
  if (const auto serverTime = messageServerTime(message)) {
    serverTimeOffset_ = *serverTime - static_cast<double>(clock_.epochMs());
  }
  const std::string_view type = messageType(message);
  if (type == type::kWelcome || type == type::kInit) {
    // The first key present decides, even if its value is of an unusable type, in which case the
    // old id stays. A number is kept as text: 42 becomes "42".
    for (const char* key : {"playerId", "myId"}) {
      const auto it = message.find(key);
      if (it == message.end()) continue;
      if (it->is_string()) myId_ = it->get<std::string>();
      if (it->is_number_integer()) myId_ = std::to_string(it->get<int64_t>());
      break;
    }
  } else if (type == type::kAccountData) {
    accountDataReady_ = true;
  } else if (type == type::kAuthError) {
    // Stops the retry that the coming close would otherwise schedule; being kicked does the same
    // below.
    reconnectWanted_ = false;
    log::warn("[NetworkClient] Login recusado pelo servidor: " + textOr(message, "reason", ""));
    const std::string text = textOr(message, "message", "Não foi possível validar seu login.");
    notice("⚠️ " + text, NoticeKind::Error);
  } else if (type == type::kAdminKicked) {
    reconnectWanted_ = false;
    // If the message cannot be parsed the player is still told, with "-" as the reason.
    AdminKicked kicked = parseAdminKicked(message).value_or(AdminKicked{});
    notice("⛔ " + kickedText(kicked), NoticeKind::Error);
  }
  if (onMessage) onMessage(message);
}

// ---- outgoing families ----

void NetworkClient::sendChat(std::string_view text) {
  const std::string_view trimmed = trim(text);
  if (trimmed.empty()) return;
  sendRaw(buildChat(trimmed));
}

void NetworkClient::sendSetTimeOfDay(double hours) {
  sendRaw(buildSetTimeOfDay(hours));
}

void NetworkClient::sendVehicleEnter(const VehicleEnter& request) {
  sendRaw(buildVehicleEnter(request));
}

void NetworkClient::sendVehicleExit(const VehicleExit& exit) {
  sendRaw(buildVehicleExit(exit));
}

void NetworkClient::sendHorn(bool active, double x, double y) {
  send({{"type", "horn"}, {"active", active}, {"x", x}, {"y", y}});
}

void NetworkClient::sendSiren(bool active, double x, double y) {
  send({{"type", "siren"}, {"active", active}, {"x", x}, {"y", y}});
}

void NetworkClient::sendTrafficView(double x, double y, double radius) {
  send({{"type", "traffic_view"}, {"x", x}, {"y", y}, {"radius", radius}});
}

void NetworkClient::sendBarrierToggle(std::string_view entityId, bool isOpen) {
  send({{"type", "barrier_toggle"}, {"entityId", entityId}, {"isOpen", isOpen}});
}

void NetworkClient::sendCarjackRequest(std::string_view vehicleId) {
  send({{"type", "carjack_request"}, {"vehicleId", vehicleId}});
}

void NetworkClient::sendWaterSpray(double x, double y, double angle) {
  send({{"type", "water_spray"}, {"isSpraying", true}, {"x", x}, {"y", y}, {"angle", angle}});
}

void NetworkClient::sendBushBroken(std::optional<std::string> id, double x, double y, double speed,
                                   double angle) {
  Json m = {{"type", "bush_broken"}, {"x", x}, {"y", y}, {"speed", speed}, {"angle", angle}};
  // The id key is always present, as null when there is none, unlike the optional cause in
  // sendVehicleDestroyed().
  m["id"] = id ? Json(*id) : Json(nullptr);
  send(m);
}

void NetworkClient::sendVehicleDestroyed(std::string_view vehicleId, std::string_view vehicleType,
                                         double x, double y, std::optional<std::string> cause,
                                         bool isSunken) {
  Json m = {{"type", "vehicle_destroyed"},
            {"vehicleId", vehicleId},
            {"vehicleType", vehicleType},
            {"x", round1(x)},
            {"y", round1(y)},
            {"isSunken", isSunken}};
  // Sinking overrides any cause the caller passed. With neither, the message has no cause key at
  // all.
  if (isSunken) {
    m["cause"] = "sunken";
  } else if (cause) {
    m["cause"] = *cause;
  }
  send(m);
}

}  // namespace tw::net
