// The game's connection to the city server: one WebSocket, the player's `profile` on every
// opening, a reconnection 3 s (plus a little jitter) after every loss while one is wanted, the
// position sender, the server clock offset, and every received message handed to the game on the
// main thread, by `type`, between frames. Sending while closed drops the message.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <nlohmann/json_fwd.hpp>
#include <optional>
#include <string>
#include <string_view>

#include "game/net/client/position_sender.h"
#include "game/net/client/remote_players.h"
#include "game/net/client/socket_transport.h"
#include "game/net/protocol.h"

namespace tw {
class Clock;
class MainThreadQueue;
class Rng;
class TimerQueue;
}  // namespace tw

namespace tw::net {

struct NetworkClientDeps {
  const Clock& clock;
  TimerQueue& timers;          // main-thread timers (reconnection, the position sender)
  MainThreadQueue& mainQueue;  // where socket events are handed to the game
  Rng& rng;                    // the reconnection jitter
  std::unique_ptr<SocketTransport> transport;
  // The socket address to connect to, asked at every connection.
  std::function<std::string()> serverUrl;
};

class NetworkClient {
 public:
  static constexpr double kReconnectDelayMs = 3000;
  static constexpr double kReconnectJitterMs = 400;

  explicit NetworkClient(NetworkClientDeps deps);
  ~NetworkClient();
  NetworkClient(const NetworkClient&) = delete;
  NetworkClient& operator=(const NetworkClient&) = delete;

  // Hands the signed account token to `done` (none when there is no token); `reconnect` is set
  // for every opening after the first of a connect(), when a fresh token is wanted.
  using TokenProvider = std::function<void(
      bool reconnect, std::function<void(std::optional<std::string> token)> done)>;

  // Opens the socket as this player; the token provider (may be empty) gives the signed account
  // token sent with `profile`, which waits for it.
  void connect(std::string nickname = std::string(kDefaultName),
               std::string color = std::string(kDefaultColor),
               std::optional<std::string> uid = std::nullopt,
               std::optional<std::string> email = std::nullopt, TokenProvider getIdToken = {});
  // Ends the connection for good (until the next connect): no reconnection, no position packets.
  void disconnect();

  // Send a message (object) or a ready text; dropped silently while the socket is not open.
  void send(const nlohmann::json& message);
  void sendRaw(std::string_view text);

  // The position sender reads the player through `state` (see PositionSenderHooks).
  void startSyncLoop(std::function<std::optional<PlayerUpdate>()> state,
                     std::function<std::string(std::string_view vehicleType)> tuningConfig = {});
  void stopSyncLoop();

  bool connected() const { return connected_; }
  const std::string& myId() const { return myId_; }
  const std::string& playerId() const { return myId_; }
  bool accountDataReady() const { return accountDataReady_; }
  bool reconnectWanted() const { return reconnectWanted_; }
  const std::string& nickname() const { return nickname_; }
  const std::string& color() const { return color_; }
  // Server time minus local time, in ms.
  double serverTimeOffset() const { return serverTimeOffset_; }
  // Local epoch time plus the offset, in ms.
  double getServerTime() const;

  // ---- hooks the game sets ----
  // Every received message, after the client's own bookkeeping (the game dispatches it by type).
  std::function<void(const nlohmann::json& message)> onMessage;
  // "connected" or "disconnected".
  std::function<void(std::string_view status)> onStatus;
  std::function<void(const std::string& text, NoticeKind kind)> onNotice;
  // Runs before every connection attempt, first and again (local play makes sure a server is
  // there).
  std::function<void()> beforeConnect;

  // ---- outgoing families ----
  void sendChat(std::string_view text);  // trimmed; never sent empty
  void sendSetTimeOfDay(double hours);
  void sendVehicleEnter(const VehicleEnter& request);
  void sendVehicleExit(const VehicleExit& exit);
  void sendHorn(bool active, double x, double y);
  void sendSiren(bool active, double x, double y);
  void sendTrafficView(double x, double y, double radius);
  void sendBarrierToggle(std::string_view entityId, bool isOpen);
  void sendCarjackRequest(std::string_view vehicleId);
  void sendWaterSpray(double x, double y, double angle);
  void sendBushBroken(std::optional<std::string> id, double x, double y, double speed,
                      double angle);
  void sendVehicleDestroyed(std::string_view vehicleId, std::string_view vehicleType, double x,
                            double y, std::optional<std::string> cause, bool isSunken);

  // Handles one received frame (the transport's thread calls this through the main queue; tests
  // may call it directly on the main thread).
  void receive(const nlohmann::json& message);

 private:
  void openSocket();
  void onOpened(uint64_t generation);
  void sendProfile(std::optional<std::string> idToken);
  void onClosed(uint64_t generation);
  void scheduleReconnect();
  void notice(const std::string& text, NoticeKind kind) const {
    if (onNotice) onNotice(text, kind);
  }

  const Clock& clock_;
  TimerQueue& timers_;
  MainThreadQueue& mainQueue_;
  Rng& rng_;
  std::unique_ptr<SocketTransport> transport_;
  std::function<std::string()> serverUrl_;
  PositionSender sender_;
  std::function<std::optional<PlayerUpdate>()> syncState_;
  std::function<std::string(std::string_view)> tuningConfig_;

  bool connected_ = false;
  bool reconnectWanted_ = false;
  bool accountDataReady_ = false;
  std::string myId_;
  std::string nickname_{kDefaultName};
  std::string color_{kDefaultColor};
  std::optional<std::string> uid_, email_;
  TokenProvider getIdToken_;
  int openings_ = 0;  // sockets opened since connect()
  double serverTimeOffset_ = 0;
  uint64_t generation_ = 0;  // the current socket; events of older ones are ignored
  uint64_t reconnectTimer_ = 0;
  // Cleared when the client is destroyed, so work still queued for the main thread does nothing.
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

// "Você foi expulso por um administrador. Motivo: <reason>." and, with a ban end, " Você poderá
// voltar em <local date and time>.".
std::string kickedText(const AdminKicked& kicked);

}  // namespace tw::net
