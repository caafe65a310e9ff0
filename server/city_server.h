// The city: who is online, where each player was last seen plausibly, who sits in which vehicle,
// the clock, chat and administration. It knows no sockets: the network layer hands it frames by
// session id and it answers through an Outbox. Everything runs on one thread.
//
// Identity comes from the session, never from a message: relays carry the sender's id as the
// server knows it, and every client message is a request checked against the server's state.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "game/net/protocol.h"

namespace tw {
class Clock;
class Rng;
namespace world {
class WorldMap;
}
namespace npcs {
struct PlayerInfo;
}
}  // namespace tw

namespace tw::server {

class AccountService;
class IdSequence;
class ServerStore;
class TowTrucks;
class TrafficFleet;
class Wallets;
class VehicleLife;

using SessionId = uint64_t;
using SharedText = std::shared_ptr<const std::string>;

// Where the city's answers go. Both calls are made on the city's thread.
class Outbox {
 public:
  virtual ~Outbox() = default;
  virtual void send(SessionId id, const SharedText& text) = 0;
  // Closes the connection once what was sent to it has been written.
  virtual void disconnect(SessionId id) = 0;
};

struct CitySettings {
  // A client's view circle (its traffic_view; until one arrives, or when it goes stale, this
  // radius around its own player): others' moves at full rate inside, at a low rate beyond.
  double defaultViewRadius = 900;  // px: a screen's worth at zoom 1
  double viewRadius = 2000;        // px: the largest view a client may ask for
  double farIntervalMs = 2000;     // a player beyond the view: at most one move this often...
  double farPerSecond = 20;        // ...and at most this many such moves a second per client
  double timeScale = 0.02;         // game hours per real second
  double startTimeOfDay = 14;
  double timeSyncIntervalMs = 30000;
  double saveIntervalMs = 30000;  // positions written to the store
  std::string adminToken;         // empty: administration only from the console

  // When set, every lost vehicle is back after this many seconds, whatever its own time.
  std::optional<double> vehicleRespawnSeconds;
  // Tow trucks handed out on request.
  double towCooldownSeconds = 20;
  double towAbandonSeconds = 180;

  // Computer-driven cars on the roads of the loaded map (0: none), stepped at `trafficStepSeconds`;
  // each client gets the cars in its view every `trafficSyncIntervalMs`.
  int trafficCars = 25;
  double trafficStepSeconds = 0.05;
  double trafficSyncIntervalMs = 100;
  uint32_t trafficSeed = 0;  // 0: a new one each start
};

// The most traffic cars a setting may ask for.
inline constexpr int kMaxTrafficCars = 400;

// An offence a player committed, for the wanted level.
struct Crime {
  std::string playerId;
  std::string kind;  // "carjack"
  double x = 0, y = 0;
};

// A parked or driven vehicle of the map and its seats.
struct VehicleSeats {
  net::VehicleState state;
  int maxPassengers = 0;
  double reach = 60;  // px from its centre within which a player may board
  bool destroyed = false;
  std::optional<double> respawnTime;  // s before it is back after being lost
};

class CityServer {
 public:
  CityServer(CitySettings settings, ServerStore* store, const Clock& clock, Outbox& out);
  ~CityServer();

  // The map document served at /api/map and the vehicles parked on it. Replaces the current map
  // (players stay; seats of vehicles that no longer exist are freed).
  void setMap(std::string document, std::vector<VehicleSeats> vehicles);
  // The loaded map's world, which traffic drives on; the fleet starts over on a new one. Call
  // after setMap, and again with null before the world goes away.
  void setWorld(world::WorldMap* world);
  const std::string& mapDocument() const { return mapDocument_; }

  // The account service that checks identity tokens; without one, a player who claims an
  // account is refused.
  void setAccounts(AccountService* accounts) { accounts_ = accounts; }

  // ---- sessions ----
  void open(SessionId id);
  void message(SessionId id, std::string_view text);
  void close(SessionId id);
  // Timers: the periodic clock broadcast and the position save. Call a few times a second.
  void tick();
  // Steps the traffic one step (trafficStepSeconds) and sends traffic_sync when due. Call at the
  // step's rate.
  void stepTraffic();
  // Writes every online player's position (on shutdown).
  void saveAll();

  // ---- administration (console and admin token) ----
  struct AdminOutcome {
    bool ok = false;
    std::string message;
  };
  AdminOutcome kick(std::string_view playerId, std::string_view reason);
  // minutes <= 0: until lifted.
  AdminOutcome ban(std::string_view playerId, double minutes, std::string_view reason);
  // By the player's name (the account of a guest).
  AdminOutcome unban(std::string_view name);
  AdminOutcome teleport(std::string_view playerId, double x, double y, double elevation);
  // Sends the current map document to everyone (call after setMap).
  void broadcastMapUpdated();
  // Loads the map again from its source and calls setMap; set by the network layer.
  std::function<bool()> reloadMap;
  // Whether the map's ground takes a vehicle of the type at the pose (no wall, building or water
  // under its body); set by the network layer from the loaded map. Unset: any ground does.
  std::function<bool(std::string_view type, double x, double y, double angle, double elevation)>
      groundFits;
  // Told of every crime a player commits (the wanted level listens here).
  std::function<void(const Crime&)> onCrime;

  // ---- state for HTTP and the console ----
  int onlinePlayers() const;
  struct PlayerSummary {
    std::string id, name;
    double x = 0, y = 0;
    std::string mode;
  };
  std::vector<PlayerSummary> players() const;
  const VehicleSeats* vehicle(std::string_view id) const;
  VehicleLife& vehicleLife() { return *life_; }
  TowTrucks& towTrucks() { return *tow_; }
  // Null without a world or with traffic turned off.
  TrafficFleet* traffic() { return traffic_.get(); }
  double timeOfDay() const;

  struct Counters {
    uint64_t frames = 0;
    uint64_t unparseable = 0;   // not JSON, not an object, no type
    uint64_t refused = 0;       // a message that failed its checks
    uint64_t refusedMoves = 0;  // implausible updates (the sender was put back)
    uint64_t rateLimited = 0;
    uint64_t playerMovedSent = 0;    // copies of player_moved queued
    uint64_t playerMovedBuilt = 0;   // player_moved texts written (shared by their receivers)
    uint64_t refusedLogins = 0;      // auth_error answers
    uint64_t trafficSyncRounds = 0;  // times every client was sent its cars
    uint64_t trafficSyncSent = 0;    // traffic_sync messages queued
    uint64_t trafficSyncBytes = 0;   // their size
  };
  const Counters& counters() const { return counters_; }
  // The account key of a guest: its cleaned name, lower case. A second session with the name of
  // a guest who is online plays without a kept position (and still under that name's ban).
  static std::string guestKey(std::string_view name);
  // The speed (px/s) an update may claim for its mode and vehicle.
  static double speedLimit(const net::PlayerUpdate& u);

 private:
  struct Session;
  void handleProfile(Session& s, const net::Json& m);
  void handleUpdate(Session& s, std::optional<net::PlayerUpdate> update);
  void handleChat(Session& s, const net::Json& m);
  void handleSetTime(Session& s, const net::Json& m);
  void handleVehicleEnter(Session& s, const net::Json& m);
  void handleVehicleExit(Session& s, const net::Json& m);
  void handleAdminCommand(Session& s, const net::Json& m);
  void handleTrafficView(Session& s, const net::Json& m);
  void handleTowTruckRequest(Session& s, const net::Json& m);
  void handleCarjackRequest(Session& s, const net::Json& m);
  void sendTrafficSync();
  // The traffic cars in a circle, for welcome.
  std::vector<net::TrafficCar> trafficAround(double x, double y, double radius) const;
  void handleWalletUpdate(Session& s, const net::Json& m);
  void handleInventorySync(Session& s, const net::Json& m);
  void handleInventoryAction(Session& s, const net::Json& m);
  // Refuses a login: auth_error, then the connection closes.
  void refuseLogin(Session& s, std::string_view reason, std::string_view message);
  // Whether a vehicle of the type at the pose stays clear of the ground's obstacles and of every
  // vehicle in the table.
  bool vehicleFits(std::string_view type, double x, double y, double angle, double elevation) const;

  void sendTo(const Session& s, std::string text);
  void broadcast(std::string text, const Session* except = nullptr);
  void relayMoved(Session& from);
  // A receiver's view, in one dense array so that relaying a move reads little memory.
  struct Viewer {
    Session* session = nullptr;
    SessionId sid = 0;
    uint32_t slot = 0;
    double viewX = 0, viewY = 0, viewR2 = 0, viewAtMs = -1e18;  // the last traffic_view
    double ownX = 0, ownY = 0;                                  // its own player
    bool hasState = false;
    double farReadyMs = 0;      // when its budget of far moves has one again
    bool trafficShown = false;  // the last traffic it got listed a car
  };
  // Whether (x, y) lies in the receiver's view circle.
  bool sees(const Viewer& v, double x, double y, double nowMs) const;
  // The circle of sees(); none before the receiver's position is known.
  struct ViewCircle {
    double x = 0, y = 0, radius = 0;
  };
  std::optional<ViewCircle> viewCircle(const Viewer& v, double nowMs) const;
  Viewer& viewerOf(const Session& s);
  void putBack(Session& s);
  void freeSeats(Session& s);
  // The driver leaves: the first passenger takes the wheel.
  void vacateDriver(VehicleSeats& v);
  Session* findPlayer(std::string_view id);
  VehicleSeats* findVehicle(std::string_view id);
  // Out of the city; whoever sat in it is unseated.
  void removeVehicle(std::string_view id);
  // The players as the traffic sees them.
  std::vector<npcs::PlayerInfo> trafficPlayers() const;
  // The wallets that keep the session's wallet; null when it has none.
  Wallets* walletsOf(const Session& s) const;
  net::PlayerRecord recordOf(const Session& s) const;
  void savePositions(bool all);
  int64_t serverTime() const;
  net::TimeSync timeSync() const;

  CitySettings settings_;
  ServerStore* store_;
  const Clock& clock_;
  Outbox& out_;
  std::string mapDocument_;
  std::map<std::string, VehicleSeats, std::less<>> vehicles_;
  std::unordered_map<SessionId, std::unique_ptr<Session>> sessions_;
  std::unordered_map<std::string, Session*> byPlayerId_;
  std::unordered_set<std::string> onlineAccounts_;
  std::vector<Viewer> viewers_;  // one per joined session
  uint64_t nextPlayerId_ = 1;
  uint32_t nextSlot_ = 0;
  std::vector<uint32_t> freeSlots_;
  // The clock: hours at clockOriginMs_.
  double clockHours_ = 14;
  double clockOriginMs_ = 0;
  double lastTimeSyncMs_ = 0;
  double lastSaveMs_ = 0;
  Counters counters_;
  std::unique_ptr<VehicleLife> life_;  // lost vehicles and their return
  std::unique_ptr<TowTrucks> tow_;     // trucks handed out on request
  world::WorldMap* world_ = nullptr;
  std::unique_ptr<IdSequence> trafficIds_;  // "traffic_" numbers
  std::unique_ptr<IdSequence> takenIds_;    // "jack_" numbers
  std::unique_ptr<Rng> trafficRng_;
  std::unique_ptr<TrafficFleet> traffic_;
  double lastTrafficSyncMs_ = -1e18;
  double lastTrafficLogMs_ = 0;
  std::vector<std::string> trafficEntries_;  // a sync round's car entries, by fleet index
  AccountService* accounts_ = nullptr;
  std::unique_ptr<Wallets> wallets_;  // with a store only
  // Guests' wallets and backpacks, under the guest's name while the server runs: a guest proves
  // nothing, so nothing of theirs is written to disk (a restart gives them a fresh start).
  std::unique_ptr<ServerStore> guestStore_;
  std::unique_ptr<Wallets> guestWallets_;
};

}  // namespace tw::server
