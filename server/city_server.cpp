/*
 * Holds the live city: who is connected, where players and vehicles are, and who sits where. A
 * session starts empty, joins through its profile message, and from then on message() hands its
 * frames to handlers that check them against the session's state and rate limits before changing
 * anything and answering or broadcasting. An accepted move is compared with the previous record
 * and relayed with just the fields a receiver lacks, at a lower rate to players who don't have the
 * mover in view. Sessions, the viewer array, the player index and the vehicle table refer to one
 * another, so joining, leaving and seat changes must update them together. tick() and
 * stepTraffic() are driven from outside and do the periodic work.
 */
#include "server/city_server.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <ctime>
#include <nlohmann/json.hpp>
#include <variant>

#include "common/clock.h"
#include "common/log.h"
#include "common/rng.h"
#include "game/actors/vehicle_catalog.h"
#include "game/npcs/traffic_vehicle.h"
#include "game/npcs/traffic_world.h"
#include "server/accounts.h"
#include "server/id_sequence.h"
#include "server/store.h"
#include "server/tow_trucks.h"
#include "server/traffic_fleet.h"
#include "server/vehicle_life.h"
#include "server/wallets.h"

namespace tw::server {

namespace {

// The speeds are in px/s and become a travel budget in handleUpdate(). On foot the budget tops out
// at 98 * 1.0 + 16 = 114 px.
constexpr double kOnFootSpeed = 98;      // a sprint
constexpr double kAirborneSpeed = 180;   // parachute and free fall after an ejection
constexpr double kVehicleMargin = 1.35;  // over the catalogue's top speed
constexpr double kNitroFactor = 1.6;
constexpr double kSlideAllowance = 40;  // px/s of sideways slide on top of the top speed
constexpr double kBurstSeconds = 1.0;   // travel a burst of late packets may carry at once
constexpr double kBudgetSlack = 16;     // px: rounding on the wire and small corrections
constexpr double kEnterLag = 60;        // px of reach added for the time the request travelled
constexpr double kExitPoseReach = 160;  // px: an exit pose farther from the vehicle is ignored
// A player whose moves keep being refused gets one correction per second at the most; the moves in
// between are dropped without an answer.
constexpr double kPutBackIntervalMs = 1000;
constexpr double kViewStaleMs = 2000;  // a view not renewed for this long falls back to the player
constexpr double kTrafficLogIntervalMs = 60000;

// A token bucket: `capacity` actions at once, refilled at `perSecond`.
struct Bucket {
  // Tokens may be fractional: a refill adds part of an action, and an action needs a whole one.
  double capacity = 1, perSecond = 1, tokens = 1, lastMs = 0;
  Bucket(double cap, double rate) : capacity(cap), perSecond(rate), tokens(cap) {}
  // When the next action will be allowed.
  double readyAtMs() const {
    // Example with a rate of 0.5 per second: at 0.25 tokens the missing 0.75 takes 1500 ms,
    // counted from the last refill. relayMoved() keeps this time to pass over a viewer without
    // touching its bucket.
    return tokens >= 1 ? lastMs : lastMs + (1 - tokens) / perSecond * 1000.0;
  }
  // Refills from the time passed since the last call, so no timer is needed. With the chat numbers
  // (5, 0.5) five lines pass at once and the next one two seconds later.
  bool take(double nowMs) {
    tokens = std::min(capacity, tokens + (nowMs - lastMs) / 1000.0 * perSecond);
    // Moved forward on a refusal too, because the time up to now is already in `tokens`; leaving
    // it would credit that time twice.
    lastMs = nowMs;
    if (tokens < 1) return false;
    tokens -= 1;
    return true;
  }
};

bool isKnownMode(std::string_view mode) {
  return mode == "character" || mode == "vehicle" || mode == "passenger";
}

// Touches A to Z alone, whatever the locale, so the bytes of accented UTF-8 letters stay as they
// are: "JOÃO" becomes "joÃo".
std::string lowerAscii(std::string_view s) {
  std::string out(s);
  for (char& c : out) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return out;
}

// Compares without leaking where the first difference is.
bool sameSecret(std::string_view a, std::string_view b) {
  // The length difference has to be recorded here: the loop pads the shorter text with zeros, so a
  // text that ends in zero bytes would otherwise equal its shorter form.
  unsigned diff = a.size() == b.size() ? 0u : 1u;
  const size_t n = std::max(a.size(), b.size());
  for (size_t i = 0; i < n; ++i) {
    const unsigned char ca = i < a.size() ? static_cast<unsigned char>(a[i]) : 0;
    const unsigned char cb = i < b.size() ? static_cast<unsigned char>(b[i]) : 0;
    diff |= static_cast<unsigned>(ca ^ cb);
  }
  return diff == 0;
}

// Hour and minute in the host's local time zone, for chat lines.
std::string clockText(int64_t epochMs) {
  const std::time_t t = static_cast<std::time_t>(epochMs / 1000);
  std::tm tm{};
#ifdef _WIN32
  // The two platforms take the same arguments in opposite order.
  localtime_s(&tm, &t);
#else
  localtime_r(&t, &tm);
#endif
  char buf[8];
  std::snprintf(buf, sizeof buf, "%02d:%02d", tm.tm_hour, tm.tm_min);
  return buf;
}

}  // namespace

// What a receiver has of one sender: the sender's move number it last got (0: nothing beyond
// what welcome or player_joined carried... or nothing at all) and when a far move last went out.
struct PeerState {
  uint32_t seq = 0;
  // A time far in the past, so the first far move passes the interval check.
  double farSentMs = -1e18;
};

// One connection, from open() to close(). viewers_ and byPlayerId_ hold plain pointers to it while
// it is joined; the session map owns it through a unique_ptr, so its address doesn't change as
// other sessions come and go.
struct CityServer::Session {
  SessionId sid = 0;
  // Index of this player in the `audience` arrays of the others. Slots are reused after a player
  // leaves, which keeps those arrays short, so a slot says nothing about identity over time.
  uint32_t slot = 0;
  size_t viewer = 0;  // index in viewers_
  bool joined = false;
  // Set when the server has asked for the disconnect. Frames that still arrive before close() are
  // ignored.
  bool kicked = false;
  std::string playerId, name, color;
  // The account of a guest is the name typed: bans follow it, and its last position is kept
  // under it. A second session that types the name of a guest who is online plays as a guest of
  // its own whose position is not kept (accountKey empty), so the two never share a record.
  std::string nameKey, accountKey;
  // A signed-in player's account (its user id, from the verified token), and the key of the
  // wallet and backpack: the account's, or for a guest the guest's (see guestWallets_).
  std::string uid, walletKey;
  // The last accepted state. The next move's distance is measured from it, and others are told
  // what differs from it.
  net::PlayerUpdate state;
  bool hasState = false;  // a plausible position is known
  // Moved since the position was last collected by savePositions().
  bool positionDirty = false;
  double lastAcceptMs = 0;
  // Pixels the player may still travel now. It refills with time at the speed limit and can fall a
  // little below zero, when a move used the slack.
  double moveBudget = 0;
  double lastPutBackMs = -1e18;
  // Key in vehicles_ of the vehicle the player sits in. It must agree with the driver and
  // passenger lists there: a player marked as seated has on-foot moves refused.
  std::optional<std::string> seatVehicle;
  std::string seatRole;
  net::Custody custody;  // set by the police
  // The record as others last got it: a move number, and for each field the move that last
  // changed it, so that a receiver gets only what changed since the move it has.
  uint32_t seq = 0;
  // Example: when move 7 changes two fields, their two entries become 7 and the others keep older
  // numbers.
  std::array<uint32_t, static_cast<size_t>(net::RecordField::kCount)> changedSeq{};
  net::RecordFields lastChanged = 0;     // the fields move `seq` changed
  net::RecordFields pendingChanged = 0;  // changed by the server since (a teleport)
  // What each receiver has of this player, by the receiver's slot: relaying one move reads
  // one small array rather than a part of every receiver's state.
  std::vector<PeerState> audience;
  // In these buckets the first number is the burst and the second the refill per second: 5 chat
  // lines at once, then one every 2 seconds.
  Bucket chat{5, 0.5};
  Bucket clockSet{3, 0.2};
  Bucket enter{10, 5};
  Bucket admin{5, 0.2};
  Bucket view{3, 5};
  // These numbers are replaced in open() by the configured rate.
  Bucket far{20, 20};
  Bucket tow{3, 0.2};
  Bucket economy{20, 5};
  Bucket carjack{3, 0.5};

  // Grows the array on demand; new entries have move 0, which means the receiver holds nothing. A
  // later call with a higher slot may reallocate, so don't keep the reference across calls.
  PeerState& heldBy(uint32_t receiverSlot) {
    if (audience.size() <= receiverSlot) audience.resize(receiverSlot + 1);
    return audience[receiverSlot];
  }
  // The fields a receiver that has move `known` lacks.
  net::RecordFields fieldsSince(uint32_t known) const {
    // Move numbers of a joined player start at 1, so 0 is free to mean that the receiver needs the
    // full record.
    if (known == 0) return net::kAllRecordFields;
    // The usual case for a viewer nearby: it is one move behind, and the fields of the last move
    // are already known as a set.
    if (known + 1 == seq) return lastChanged;
    net::RecordFields f = 0;
    // A receiver that missed moves needs the union of their changes. Holding move 6 while the
    // player is at 9, it gets the fields last changed by 7, 8 or 9.
    for (size_t i = 0; i < changedSeq.size(); ++i) {
      if (changedSeq[i] > known) f |= net::RecordFields{1} << i;
    }
    return f;
  }
};

CityServer::CityServer(CitySettings settings, ServerStore* store, const Clock& clock, Outbox& out)
    : settings_(std::move(settings)), store_(store), clock_(clock), out_(out) {
  // Negative hours become 0 and larger ones wrap, so 25.5 starts the city at 1.5.
  clockHours_ = std::fmod(std::max(0.0, settings_.startTimeOfDay), 24.0);
  // The timers start from the same moment, so the first time sync and the first save come one full
  // interval after the start.
  clockOriginMs_ = clock_.nowMs();
  lastTimeSyncMs_ = clockOriginMs_;
  lastSaveMs_ = clockOriginMs_;
  lastTrafficLogMs_ = clockOriginMs_;
  // Without a store there are no account wallets, and walletsOf() then returns null for signed-in
  // players.
  if (store_) wallets_ = std::make_unique<Wallets>(*store_, clock_);
  // Guests' wallets live in a store of their own in memory, apart from the accounts' one, so they
  // don't outlast the process.
  guestStore_ = ServerStore::open(":memory:");
  if (guestStore_) guestWallets_ = std::make_unique<Wallets>(*guestStore_, clock_);
  life_ = std::make_unique<VehicleLife>(
      clock_, VehicleLife::City{[this](std::string_view id) { return findVehicle(id); },
                                [this](const std::string& playerId) {
                                  // Thrown out as by an exit the client makes by itself.
                                  Session* p = findPlayer(playerId);
                                  // The player may have left since the vehicle recorded them.
                                  if (!p) return;
                                  p->seatVehicle.reset();
                                  p->seatRole.clear();
                                  p->moveBudget = kOnFootSpeed * kBurstSeconds + kExitPoseReach;
                                },
                                [this](std::string text) { broadcast(std::move(text)); }});
  life_->respawnSecondsOverride = settings_.vehicleRespawnSeconds;
  TowTruckSettings tow;
  tow.cooldownSeconds = settings_.towCooldownSeconds;
  tow.abandonSeconds = settings_.towAbandonSeconds;
  tow_ = std::make_unique<TowTrucks>(
      clock_,
      TowTrucks::City{
          [this](std::string_view id) { return findVehicle(id); },
          [this](VehicleSeats truck) {
            // The id is copied first because the truck, which holds the original, is moved in the
            // same call.
            std::string id = truck.state.vehicleId;
            vehicles_.insert_or_assign(std::move(id), std::move(truck));
          },
          [this](std::string_view id) { removeVehicle(id); },
          [this](std::string_view type, double x, double y, double angle, double elevation) {
            return vehicleFits(type, x, y, angle, elevation);
          },
          [this](std::string text, std::string_view exceptPlayerId) {
            // An empty or unknown id leaves this null, and then the text goes to the whole city.
            const Session* except = nullptr;
            if (auto it = byPlayerId_.find(std::string(exceptPlayerId)); it != byPlayerId_.end()) {
              except = it->second;
            }
            broadcast(std::move(text), except);
          }},
      tow);

  const int64_t epoch = clock_.epochMs();
  trafficIds_ = std::make_unique<IdSequence>(store_, "traffic", epoch);
  takenIds_ = std::make_unique<IdSequence>(store_, "jack", epoch);
  // A seed of 0 takes one from the wall clock, so runs differ; another value makes the generator
  // start the same way on each run.
  trafficRng_ = std::make_unique<SeededRng>(
      settings_.trafficSeed != 0 ? settings_.trafficSeed : static_cast<uint32_t>(epoch));
  TrafficFleetSettings fleet;
  // A negative setting means no traffic, and a large one is held at the fleet's maximum.
  fleet.cars = std::clamp(settings_.trafficCars, 0, kMaxTrafficCars);
  // The callbacks capture `this`, so the fleet can't outlive the server. The vehicle table's
  // callback names a reference as its return type: without it the lambda would return a copy of
  // the whole table, and the caller would be left with a reference to a temporary.
  traffic_ = std::make_unique<TrafficFleet>(
      clock_, *trafficRng_, *trafficIds_, *takenIds_, fleet,
      TrafficFleet::City{[this] { return trafficPlayers(); },
                         [this]() -> const TrafficFleet::Vehicles& { return vehicles_; },
                         [this](VehicleSeats v) {
                           std::string id = v.state.vehicleId;
                           vehicles_.insert_or_assign(std::move(id), std::move(v));
                         },
                         [this](std::string_view id) { removeVehicle(id); },
                         [this](std::string text) { broadcast(std::move(text)); }});
}

// Defaulted here, where Session is a complete type, since deleting the sessions through their
// unique_ptr needs the definition.
CityServer::~CityServer() = default;

// Wall-clock milliseconds, used for stamps, bans and saved rows. Intervals and budgets use nowMs()
// instead, so the two must not be mixed.
int64_t CityServer::serverTime() const {
  return clock_.epochMs();
}

// The hour is worked out from the last point where the clock was set, so no step adds up rounding
// errors. From 23.5, with 0.01 city hours per second, 100 seconds give 24.5, which wraps to 0.5.
double CityServer::timeOfDay() const {
  const double hours =
      clockHours_ + (clock_.nowMs() - clockOriginMs_) / 1000.0 * settings_.timeScale;
  return std::fmod(hours, 24.0);
}

// The periodic form, without a setter; handleSetTime() adds who changed the clock.
net::TimeSync CityServer::timeSync() const {
  net::TimeSync t;
  t.timeOfDay = timeOfDay();
  t.timeScale = settings_.timeScale;
  return t;
}

// The prefix keeps guests apart from the "user:" keys of accounts, so a guest who types an
// account's id as a name doesn't reach its bans, position or wallet. Names that differ just in
// ASCII case share a key.
std::string CityServer::guestKey(std::string_view name) {
  return "guest:" + lowerAscii(net::cleanName(name));
}

// The highest speed in px/s that a state may move at. For a vehicle with a top speed of 300 that
// is 300 * 1.35 + 40 = 445, and 300 * 1.35 * 1.6 + 40 = 688 with nitro. In handleUpdate() the
// vehicle type must be overwritten with the server's before this is asked.
double CityServer::speedLimit(const net::PlayerUpdate& u) {
  if (u.mode == "vehicle" || u.mode == "passenger") {
    const double top = actors::getDrivingSpec(u.vehicleType).maxSpeed;
    return top * kVehicleMargin * (u.isNitroActive ? kNitroFactor : 1.0) + kSlideAllowance;
  }
  if (u.isParachuting || u.isFreefalling) return kAirborneSpeed;
  return kOnFootSpeed;
}

// Builds the new table beside the old one, because vehicles that stay take their occupants from
// the old, and swaps the two at the end. Pointers from findVehicle() don't survive this call.
void CityServer::setMap(std::string document, std::vector<VehicleSeats> vehicles) {
  mapDocument_ = std::move(document);
  std::map<std::string, VehicleSeats, std::less<>> next;
  // Trucks handed out to players are the server's own and stay with a new map.
  for (auto& [id, v] : vehicles_) {
    // These go in first, and emplace() keeps an existing entry, so a map vehicle with the same id
    // can't replace one that a player was given.
    if ((v.state.vehicleType == kTowTruckType && tow_->owns(id)) || traffic_->ownsTaken(id)) {
      next.emplace(id, v);
    }
  }
  for (auto& v : vehicles) {
    // Keep the seats and pose of vehicles that stay.
    if (auto it = vehicles_.find(v.state.vehicleId); it != vehicles_.end()) {
      v.state.driverId = it->second.state.driverId;
      v.state.passengers = it->second.state.passengers;
    }
    std::string id = v.state.vehicleId;
    next.emplace(std::move(id), std::move(v));
  }
  vehicles_ = std::move(next);
  life_->onMap(vehicles_);
  for (auto& [sid, s] : sessions_) {
    // A seat in a vehicle that no longer exists would lock the player: seated moves fail for want
    // of the vehicle, and on-foot moves fail because a seat is still set.
    if (s->seatVehicle && !vehicles_.contains(*s->seatVehicle)) s->seatVehicle.reset();
  }
}

// Held as a plain pointer and shared with the traffic fleet, so the map must live as long as
// either uses it.
void CityServer::setWorld(world::WorldMap* world) {
  world_ = world;
  traffic_->setWorld(world);
}

// Empties the seats and then drops the vehicle; an unknown id does nothing. It broadcasts nothing,
// so telling the clients is left to the caller.
void CityServer::removeVehicle(std::string_view id) {
  auto it = vehicles_.find(id);
  if (it == vehicles_.end()) return;
  for (auto& [sid, s] : sessions_) {
    if (s->seatVehicle == it->first) {
      s->seatVehicle.reset();
      s->seatRole.clear();
    }
  }
  // Must come after the loop, which compares the seats with the key stored in this entry.
  vehicles_.erase(it);
}

// ---- sessions ----

void CityServer::open(SessionId id) {
  // The session is known but not joined: it gets no broadcasts and holds no slot or viewer entry
  // until its profile is accepted.
  auto s = std::make_unique<Session>();
  s->sid = id;
  const double now = clock_.nowMs();
  // Burst and rate are the same number, so a receiver can get up to one second's worth of far
  // moves at once.
  s->far = Bucket(settings_.farPerSecond, settings_.farPerSecond);
  for (Bucket* b :
       {&s->chat, &s->clockSet, &s->enter, &s->admin, &s->view, &s->far, &s->tow, &s->carjack}) {
    b->lastMs = now;
  }
  sessions_[id] = std::move(s);
}

// Undoes what joining set up. A session that never joined has no seats, slot or player entry, so
// it is just erased, and the others hear nothing.
void CityServer::close(SessionId id) {
  auto it = sessions_.find(id);
  if (it == sessions_.end()) return;
  Session& s = *it->second;
  if (s.joined) {
    // Done while the session is still complete, since passing the wheel to a passenger reads and
    // sends through the live tables.
    freeSeats(s);
    tow_->onPlayerLeft(s.playerId);
    // The periodic save won't see this session again, so the last position is written now.
    // Sessions without an account key have no record to write.
    if (store_ && s.hasState && !s.accountKey.empty()) {
      store_->savePositions(
          {{s.accountKey, {s.state.x, s.state.y, s.state.elevation, s.state.angle}}}, serverTime());
    }
    byPlayerId_.erase(s.playerId);
    if (!s.accountKey.empty()) onlineAccounts_.erase(s.accountKey);
    // Fills the gap with the last viewer and corrects that viewer's index, instead of shifting the
    // array. With five viewers, when index 1 leaves, the one at 4 moves to 1. If the leaver is the
    // last, it is copied onto itself and dropped.
    viewers_[s.viewer] = viewers_.back();
    viewers_[s.viewer].session->viewer = s.viewer;
    viewers_.pop_back();
    // The other players' `audience` entries for this slot keep their old numbers; handleProfile()
    // overwrites them when the slot is given out again.
    freeSlots_.push_back(s.slot);
    broadcast(net::buildPlayerLeft(s.playerId), &s);
    log::info("[Server] Jogador saiu: " + s.name + " (id " + s.playerId + ")");
  }
  // Last, because `s` refers into this entry and the log line above still reads it.
  sessions_.erase(it);
}

// Frames for an unknown session are dropped, since some may arrive after it closed. What fails a
// check is counted, so the counters show what clients send that the city doesn't take.
void CityServer::message(SessionId id, std::string_view text) {
  auto it = sessions_.find(id);
  if (it == sessions_.end()) return;
  Session& s = *it->second;
  ++counters_.frames;
  if (s.kicked) return;
  // Updates are nearly every frame a player sends: read them without building a document.
  if (std::optional<net::PlayerUpdate> u = net::readPlainUpdate(text)) {
    if (!s.joined) {
      ++counters_.refused;
      return;
    }
    return handleUpdate(s, std::move(u));
  }
  const std::optional<net::Json> m = net::parseMessage(text);
  if (!m) {
    ++counters_.unparseable;
    return;
  }
  const std::string_view type = net::messageType(*m);
  // These two come before the joined check: the profile is what makes a session join, and an admin
  // command proves itself by its token.
  if (type == net::type::kProfile) return handleProfile(s, *m);
  if (type == net::type::kAdminCommand) return handleAdminCommand(s, *m);
  if (!s.joined) {
    ++counters_.refused;
    return;
  }
  // Reached by updates that the quick reader above didn't take; both ways end in the same handler.
  if (type == net::type::kUpdate) return handleUpdate(s, net::parseUpdate(*m));
  if (type == net::type::kChat) return handleChat(s, *m);
  if (type == net::type::kSetTimeOfDay) return handleSetTime(s, *m);
  if (type == net::type::kVehicleEnter) return handleVehicleEnter(s, *m);
  if (type == net::type::kVehicleExit) return handleVehicleExit(s, *m);
  if (type == net::type::kTrafficView) return handleTrafficView(s, *m);
  if (type == net::type::kTowTruckRequest) return handleTowTruckRequest(s, *m);
  if (type == net::type::kCarjackRequest) return handleCarjackRequest(s, *m);
  if (type == net::type::kWalletUpdate) return handleWalletUpdate(s, *m);
  if (type == net::type::kInventorySync) return handleInventorySync(s, *m);
  if (type == net::type::kInventoryAction) return handleInventoryAction(s, *m);
  if (type == net::type::kVehicleDestroyed) {
    if (!life_->onDestroyed(s.playerId, *m)) ++counters_.refused;
    return;
  }
  ++counters_.refused;  // a family this server does not run yet
}

void CityServer::sendTo(const Session& s, std::string text) {
  out_.send(s.sid, std::make_shared<const std::string>(net::stampServerTime(text, serverTime())));
}

void CityServer::broadcast(std::string text, const Session* except) {
  // The text is stamped once and shared unchanged by the receivers, so a large city doesn't cost a
  // copy per player.
  const auto shared = std::make_shared<const std::string>(net::stampServerTime(text, serverTime()));
  for (const auto& [sid, s] : sessions_) {
    if (s->joined && s.get() != except) out_.send(sid, shared);
  }
}

// A copy, not a view: handleUpdate() takes one before and one after a move and compares them.
net::PlayerRecord CityServer::recordOf(const Session& s) const {
  net::PlayerRecord r;
  r.id = s.playerId;
  r.name = s.name;
  r.color = s.color;
  r.state = s.state;
  r.custody = s.custody;
  return r;
}

CityServer::Session* CityServer::findPlayer(std::string_view id) {
  auto it = byPlayerId_.find(std::string(id));
  return it == byPlayerId_.end() ? nullptr : it->second;
}

// Tries the table key first and then scans for a matching unique id. The result's vehicleId may
// therefore differ from `id`, so callers should store the vehicle's own. The pointer holds until
// the vehicle is removed or the map replaced.
VehicleSeats* CityServer::findVehicle(std::string_view id) {
  auto it = vehicles_.find(id);
  if (it != vehicles_.end()) return &it->second;
  for (auto& [key, v] : vehicles_) {
    if (!v.state.uniqueId.empty() && v.state.uniqueId == id) return &v;
  }
  return nullptr;
}

const VehicleSeats* CityServer::vehicle(std::string_view id) const {
  return const_cast<CityServer*>(this)->findVehicle(id);
}

// Turns an open session into a player: settles the identity, looks for a ban, gives out a slot,
// and then sends the welcome and the account data and announces the player. Nothing shared but the
// player id counter changes before the ban check, so a refused login leaves nothing to undo. A
// second profile on a joined session is refused.
void CityServer::handleProfile(Session& s, const net::Json& m) {
  if (s.joined) {
    ++counters_.refused;
    return;
  }
  // An unreadable profile counts as an empty one, so the player comes in as a guest named after
  // its id, such as "Player_7".
  const net::Profile p = net::parseProfile(m).value_or(net::Profile{});
  s.playerId = std::to_string(nextPlayerId_++);
  s.name = net::cleanName(p.name);
  if (s.name.empty()) s.name = "Player_" + s.playerId;
  s.color = net::isHexColor(p.color) ? lowerAscii(p.color) : std::string(net::kDefaultColor);
  // A uid alone also leads here, and is refused for the missing token rather than let in as a
  // guest.
  if (p.uid || p.idToken) {
    // A claimed account counts only with a token the account service signed; the account is
    // the token's, whatever uid and e-mail the message names.
    if (!accounts_) return refuseLogin(s, "accounts-unavailable", "Contas indisponíveis.");
    IdentityClaims claims;
    const TokenCheck check =
        p.idToken ? accounts_->verify(*p.idToken, &claims) : TokenCheck::kMalformed;
    if (check != TokenCheck::kValid) {
      return refuseLogin(s, p.idToken ? tokenCheckReason(check) : "missing-token",
                         check == TokenCheck::kExpired ? "Sua sessão expirou. Entre novamente."
                                                       : "Não foi possível validar seu login.");
    }
    s.uid = claims.uid;
    // The account's name replaces the one typed; the typed one stays when the token carries none.
    if (std::string account = net::cleanName(claims.name); !account.empty()) s.name = account;
    s.nameKey = "user:" + s.uid;
    s.walletKey = s.nameKey;
  } else {
    // A guest's account is the name typed.
    s.nameKey = guestKey(s.name);
  }
  // Left empty when the same key is already online, so two sessions don't overwrite one saved
  // position. This holds for a second session of a signed-in account too, though that one still
  // shares the account's wallet.
  s.accountKey = onlineAccounts_.contains(s.nameKey) ? std::string() : s.nameKey;
  // A guest who shares the name of one online gets a wallet of its own for the session.
  if (s.uid.empty()) s.walletKey = s.accountKey.empty() ? "session:" + s.playerId : s.nameKey;

  const int64_t now = serverTime();
  // Looked up by nameKey and not accountKey, which may be empty: a banned name stays banned even
  // while someone else with it is online.
  std::optional<ServerStore::Ban> ban = store_ ? store_->activeBan(s.nameKey, now) : std::nullopt;
  if (ban) {
    net::AdminKicked k{ban->reason, std::nullopt};
    // An end time of 0 marks a ban without end, and then the message carries no date.
    if (ban->untilMs != 0) k.bannedUntil = ban->untilMs;
    sendTo(s, net::buildAdminKicked(k));
    s.kicked = true;
    out_.disconnect(s.sid);
    log::info("[Server] Conexão recusada: " + s.name + " está banido");
    return;
  }

  // Reuses the slot freed last before making a new one, so slot numbers stay near the highest
  // number of players online at once.
  if (!freeSlots_.empty()) {
    s.slot = freeSlots_.back();
    freeSlots_.pop_back();
  } else {
    s.slot = nextSlot_++;
  }
  // Starts at 1 because 0 stands for a receiver that holds nothing. The fields all count as
  // changed by move 1.
  s.seq = 1;
  s.changedSeq.fill(1);
  s.lastChanged = net::kAllRecordFields;
  s.audience.clear();
  s.joined = true;
  byPlayerId_[s.playerId] = &s;
  // The index is read before the push, so it is the place the new entry gets. close() keeps it
  // right when viewers are moved.
  s.viewer = viewers_.size();
  viewers_.push_back(Viewer{&s, s.sid, s.slot});

  std::optional<net::StoredPosition> stored;
  if (!s.accountKey.empty()) {
    onlineAccounts_.insert(s.accountKey);
    if (store_) {
      stored = store_->lastPosition(s.accountKey);
      store_->touchAccount(s.accountKey, s.name, s.color, now);
    }
  } else {
    log::info("[Server] " + s.name + " já está na cidade; a nova sessão entra como visitante");
  }
  // Fills the state but leaves hasState false: the first position the client sends is still
  // accepted as it is, with no distance measured from the stored one.
  if (stored) {
    s.state.x = stored->x;
    s.state.y = stored->y;
    s.state.elevation = stored->elevation;
    s.state.angle = stored->angle;
  }

  net::Welcome w;
  w.playerId = s.playerId;
  for (const auto& [sid, other] : sessions_) {
    if (!other->joined || other.get() == &s) continue;
    w.players.push_back(recordOf(*other));
    // The welcome carries this player's full record, so the newcomer counts as up to date and
    // later gets just the changes. This also clears what a former owner of the slot left here.
    other->heldBy(s.slot) = PeerState{other->seq, -1e18};
  }
  for (const auto& [id, v] : vehicles_) {
    if (!v.destroyed) w.vehicles.push_back(v.state);
  }
  if (stored) {
    w.traffic = trafficAround(stored->x, stored->y, settings_.defaultViewRadius);
    // Remembers that the client shows cars, so that sendTrafficSync() sends the empty set which
    // clears them if none are in view later.
    viewerOf(s).trafficShown = !w.traffic.empty();
  }
  w.timeOfDay = timeOfDay();
  w.timeScale = settings_.timeScale;
  sendTo(s, net::buildWelcome(w));
  net::AccountData account;
  account.name = s.name;
  account.position = stored;
  if (Wallets* wallets = walletsOf(s)) {
    // Without a loaded wallet the account data goes out without cash, bank balance or inventory.
    if (const std::optional<Wallets::State> w = wallets->load(s.walletKey)) {
      account.cash = w->cash;
      account.bankBalance = w->bank;
      account.inventory = Wallets::records(w->backpack);
    }
  }
  sendTo(s, net::buildAccountData(account));
  broadcast(net::buildPlayerJoined(recordOf(s)), &s);
  for (auto& [sid, other] : sessions_) {
    // The others just received the whole record in player_joined, so they hold move 1. Without
    // this the first move would send them the full record again.
    if (other->joined && other.get() != &s) s.heldBy(other->slot) = PeerState{s.seq, -1e18};
  }
  log::info("[Server] Jogador entrou: " + s.name + " (id " + s.playerId + ")");
}

// Checks a move in order: known mode, agreement with the seat table, then distance against the
// budget. Only then is the state replaced, numbered and relayed. A refused move leaves the last
// accepted state as it was.
void CityServer::handleUpdate(Session& s, std::optional<net::PlayerUpdate> parsed) {
  if (!parsed || !isKnownMode(parsed->mode)) {
    ++counters_.refused;
    return;
  }
  net::PlayerUpdate& u = *parsed;
  // Rounded before the checks, so that the distance, the comparison and the relayed record work
  // from the same values.
  net::quantizeUpdate(u);
  // Mode, role and vehicle must match the seat table; the vehicle's type is the server's.
  const bool seated = u.mode == "vehicle" || u.mode == "passenger";
  VehicleSeats* v = nullptr;
  if (seated) {
    const std::string_view role = u.mode == "vehicle" ? "driver" : "passenger";
    v = s.seatVehicle ? findVehicle(*s.seatVehicle) : nullptr;
    // The claimed vehicle must be the table key of the seat, not the unique id. A missing vehicle,
    // another role or another vehicle refuses the move.
    if (!v || s.seatRole != role || !u.vehicleId || *u.vehicleId != *s.seatVehicle) {
      ++counters_.refused;
      return;
    }
    u.vehicleRole = std::string(role);
    u.vehicleType = v->state.vehicleType;
  } else {
    // A seated player has to leave through the exit message first; otherwise the table would show
    // someone in the car who is walking about.
    if (s.seatVehicle) {
      ++counters_.refused;
      return;
    }
    // On foot, the vehicle fields are the server's, so leftovers from the last ride aren't passed
    // on.
    u.vehicleId.reset();
    u.vehicleRole = "driver";
    u.vehicleType = "human-character";
  }
  if (!actors::isAircraftType(u.vehicleType)) u.flightAltitude = 0;
  if (u.tuning && u.mode != "vehicle") u.tuning = "null";
  if (!u.tuning) u.tuning = s.state.tuning;  // left out: the last one stands

  const double now = clock_.nowMs();
  const double limit = speedLimit(u);
  const double cap = limit * kBurstSeconds + kBudgetSlack;
  if (s.hasState) {
    // On foot with an empty budget, 100 ms add 9.8 px, and the slack below allows a move of up to
    // 25.8 px. The cap stops a player who stood still for a minute from crossing the map in one
    // step.
    s.moveBudget = std::min(cap, s.moveBudget + limit * (now - s.lastAcceptMs) / 1000.0);
    const double dist = std::hypot(u.x - s.state.x, u.y - s.state.y);
    if (dist > s.moveBudget + kBudgetSlack) {
      ++counters_.refusedMoves;
      putBack(s);
      return;
    }
    // May go below zero. A 25 px move on a budget of 9.8 leaves -15.2; after another 100 ms it is
    // -5.4, and with the slack just 10.6 px are allowed.
    s.moveBudget -= dist;  // the slack is lent once, not granted per packet
  } else {
    // The first position after joining is where the client placed its player.
    s.moveBudget = cap;
  }
  s.lastAcceptMs = now;
  s.hasState = true;
  s.positionDirty = true;
  // Taken before the state is replaced. After the next line `u` has been moved from and must not
  // be read.
  net::PlayerRecord before = recordOf(s);
  s.state = std::move(u);
  Viewer& self = viewerOf(s);
  self.ownX = s.state.x;
  self.ownY = s.state.y;
  self.hasState = true;
  // The comparison can't see what a teleport wrote, since `before` already contains it; the
  // pending fields add that.
  s.lastChanged = net::changedRecordFields(before, recordOf(s)) | s.pendingChanged;
  s.pendingChanged = 0;
  // Raised before the fields are marked, so that they carry the number of this move.
  ++s.seq;
  for (size_t i = 0; i < s.changedSeq.size(); ++i) {
    if (s.lastChanged & (net::RecordFields{1} << i)) s.changedSeq[i] = s.seq;
  }
  // The driver's accepted state is also the vehicle's pose; a passenger's updates don't steer it.
  if (v && s.seatRole == "driver") {
    v->state.x = s.state.x;
    v->state.y = s.state.y;
    v->state.angle = s.state.angle;
    v->state.elevation = s.state.elevation;
    v->state.rotorAngle = s.state.rotorAngle;
    v->state.fuel = std::clamp(s.state.fuel, 0.0, 100.0);
    // A driver who sends no tuning, or "null", leaves the vehicle's own in place.
    if (s.state.tuning && *s.state.tuning != "null") v->state.tuning = s.state.tuning;
  }
  // Comes last, because the relay reads the new state, move number and changed fields.
  relayMoved(s);
}

void CityServer::putBack(Session& s) {
  const double now = clock_.nowMs();
  if (now - s.lastPutBackMs < kPutBackIntervalMs) return;
  s.lastPutBackMs = now;
  // Sends the last accepted position, the one the next move will be measured from.
  sendTo(s, net::buildAdminTeleport({s.state.x, s.state.y, s.state.elevation}));
}

// Players who have the sender in view get each accepted move. The others get one per sender per
// interval, within their own far budget; moves they miss aren't lost, as the next text covers the
// fields changed since.
void CityServer::relayMoved(Session& from) {
  const double now = clock_.nowMs();
  const net::PlayerRecord record = recordOf(from);
  // One text per set of fields, shared by every receiver that needs that set.
  std::vector<std::pair<net::RecordFields, SharedText>> texts;
  // A linear search is enough, as few different sets occur in one move. The returned reference
  // points into the vector, which may grow on the next call, so use it at once.
  auto textFor = [&](net::RecordFields fields) -> const SharedText& {
    for (const auto& [f, t] : texts) {
      if (f == fields) return t;
    }
    ++counters_.playerMovedBuilt;
    texts.emplace_back(fields, std::make_shared<const std::string>(net::stampServerTime(
                                   net::buildPlayerMovedFields(record, fields), serverTime())));
    return texts.back().second;
  };
  for (Viewer& v : viewers_) {
    if (v.session == &from) continue;
    if (!sees(v, from.state.x, from.state.y, now)) {
      // A cheap way past viewers whose far budget is spent, without looking up what they hold.
      if (now < v.farReadyMs) continue;
      PeerState& peer = from.heldBy(v.slot);
      // The interval is tested first, so a token is taken just when a text is really sent.
      if (now - peer.farSentMs < settings_.farIntervalMs || !v.session->far.take(now)) continue;
      v.farReadyMs = v.session->far.readyAtMs();
      peer.farSentMs = now;
    }
    // A viewer at move 4 of a player now at 9 gets what moves 5 to 9 changed, and is then marked
    // as holding 9.
    PeerState& peer = from.heldBy(v.slot);
    out_.send(v.sid, textFor(from.fieldsSince(peer.seq)));
    peer.seq = from.seq;
    ++counters_.playerMovedSent;
  }
}

// Meant for joined sessions: before that the index doesn't point to their own entry. The reference
// ends when a player joins or leaves.
CityServer::Viewer& CityServer::viewerOf(const Session& s) {
  return viewers_[s.viewer];
}

// Uses the view the client reported while it is fresh, and the circle around its own position
// after that. A viewer with neither sees nothing. Squared distances spare a root for each sender
// and viewer pair.
bool CityServer::sees(const Viewer& v, double x, double y, double nowMs) const {
  if (nowMs - v.viewAtMs <= kViewStaleMs) {
    const double dx = x - v.viewX, dy = y - v.viewY;
    return dx * dx + dy * dy <= v.viewR2;
  }
  if (!v.hasState) return false;
  const double dx = x - v.ownX, dy = y - v.ownY;
  return dx * dx + dy * dy <= settings_.defaultViewRadius * settings_.defaultViewRadius;
}

// The same rule as sees(), given as a circle for the traffic search. Change both together, or
// moves and cars will follow different views.
std::optional<CityServer::ViewCircle> CityServer::viewCircle(const Viewer& v, double nowMs) const {
  if (nowMs - v.viewAtMs <= kViewStaleMs) return ViewCircle{v.viewX, v.viewY, std::sqrt(v.viewR2)};
  if (!v.hasState) return std::nullopt;
  return ViewCircle{v.ownX, v.ownY, settings_.defaultViewRadius};
}

void CityServer::handleTrafficView(Session& s, const net::Json& m) {
  const std::optional<net::TrafficView> v = net::parseTrafficView(m);
  if (!v) {
    ++counters_.refused;
    return;
  }
  const double now = clock_.nowMs();
  if (!s.view.take(now)) {
    ++counters_.rateLimited;
    return;
  }
  Viewer& view = viewerOf(s);
  // The client picks the radius up to the configured limit. It is stored squared, as sees()
  // compares it.
  const double radius = std::min(v->radius, settings_.viewRadius);
  view.viewX = v->x;
  view.viewY = v->y;
  view.viewR2 = radius * radius;
  view.viewAtMs = now;
}

void CityServer::handleChat(Session& s, const net::Json& m) {
  const std::optional<std::string> raw = net::parseChatRequest(m);
  const std::optional<std::string> text = raw ? net::cleanChatText(*raw) : std::nullopt;
  if (!text) {
    ++counters_.refused;
    return;
  }
  if (!s.chat.take(clock_.nowMs())) {
    ++counters_.rateLimited;
    return;
  }
  // Name and colour come from the session, not from the message. The sender gets the line too.
  broadcast(net::buildChatLine({s.playerId, s.name, s.color, *text, clockText(serverTime())}));
}

void CityServer::handleSetTime(Session& s, const net::Json& m) {
  const std::optional<double> hours = net::parseSetTimeOfDay(m);
  if (!hours) {
    ++counters_.refused;
    return;
  }
  if (!s.clockSet.take(clock_.nowMs())) {
    ++counters_.rateLimited;
    return;
  }
  // Both values change together: a new hour with the old origin would add the time already passed
  // on top of it.
  clockHours_ = std::fmod(*hours, 24.0);
  clockOriginMs_ = clock_.nowMs();
  net::TimeSync t = timeSync();
  t.setterId = s.playerId;
  t.setterName = s.name;
  broadcast(net::buildTimeSync(t));
}

// Seats a player after checking the vehicle, the distance and the free places, then acknowledges
// it and shows the new seats to the city. Once the request can be read, each refusal is answered
// with its reason.
void CityServer::handleVehicleEnter(Session& s, const net::Json& m) {
  const std::optional<net::VehicleEnter> req = net::parseVehicleEnter(m);
  auto deny = [&](std::string reason) {
    ++counters_.refused;
    sendTo(s, net::buildVehicleEnterDenied({req ? req->vehicleId : "", std::move(reason)}));
  };
  if (!req) return deny("Pedido inválido.");
  if (!s.enter.take(clock_.nowMs())) {
    ++counters_.rateLimited;
    return deny("Muitas tentativas; aguarde um instante.");
  }
  VehicleSeats* v = findVehicle(req->vehicleId);
  if (!v) return deny("Veículo não encontrado.");
  if (v->destroyed) return deny("Veículo destruído.");
  // Asking again for the seat already held isn't an error: it changes nothing and is acknowledged
  // once more.
  if (s.seatVehicle) {
    if (*s.seatVehicle != v->state.vehicleId || s.seatRole != req->role) {
      return deny("Você já está em um veículo.");
    }
  } else {
    if (!s.hasState) return deny("Posição desconhecida.");
    const double dist = std::hypot(s.state.x - v->state.x, s.state.y - v->state.y);
    if (dist > v->reach + kEnterLag) return deny("Longe demais do veículo.");
    if (req->role == "driver") {
      if (v->state.driverId) return deny("O veículo já tem motorista.");
      v->state.driverId = s.playerId;
    } else {
      if (static_cast<int>(v->state.passengers.size()) >= v->maxPassengers) {
        return deny("Veículo lotado.");
      }
      v->state.passengers.push_back(s.playerId);
    }
    // Stores the table key even if the request named the unique id, since handleUpdate() compares
    // with this value.
    s.seatVehicle = v->state.vehicleId;
    s.seatRole = req->role;
  }
  net::VehicleEnterAck ack;
  ack.role = s.seatRole;
  ack.vehicleType = v->state.vehicleType;
  ack.vehicleId = v->state.vehicleId;
  ack.uniqueId = v->state.uniqueId;
  ack.driverId = v->state.driverId;
  ack.fuel = v->state.fuel;
  ack.tuning = v->state.tuning.value_or("null");
  sendTo(s, net::buildVehicleEnterAck(ack));
  broadcast(net::buildVehicleSync(v->state));
}

void CityServer::handleTowTruckRequest(Session& s, const net::Json& m) {
  // The message's position is the client's word; the truck goes where the server last saw the
  // player.
  if (!net::parseTowTruckRequest(m)) {
    ++counters_.refused;
    return;
  }
  if (!s.tow.take(clock_.nowMs())) {
    ++counters_.rateLimited;
    return;
  }
  TowTrucks::Requester r;
  r.playerId = s.playerId;
  r.hasPosition = s.hasState;
  r.seated = s.seatVehicle.has_value();
  r.state = s.state;
  auto outcome = tow_->request(r);
  // The outcome is either a reason to show the player or the truck that was handed over.
  if (const auto* reason = std::get_if<std::string>(&outcome)) {
    ++counters_.refused;
    sendTo(s, net::buildTowTruckDenied(*reason));
    return;
  }
  const VehicleSeats* truck = std::get<const VehicleSeats*>(outcome);
  sendTo(s, net::buildTowTruckAck(truck->state));
  log::info("[Server] Guincho entregue a " + s.name + " (" + truck->state.vehicleId + ")");
}

void CityServer::handleCarjackRequest(Session& s, const net::Json& m) {
  const std::optional<std::string> id = net::parseCarjackRequest(m);
  auto deny = [&](std::string_view reason) {
    ++counters_.refused;
    sendTo(s, net::buildCarjackDenied(reason));
  };
  if (!id) return deny("Pedido inválido.");
  if (!s.carjack.take(clock_.nowMs())) {
    ++counters_.rateLimited;
    return deny("Muitas tentativas; aguarde um instante.");
  }
  if (!s.hasState) return deny("Posição desconhecida.");
  if (s.seatVehicle || s.state.mode != "character") return deny("Você já está em um veículo.");
  if (s.state.isParachuting || s.state.isFreefalling) return deny("Você precisa estar no chão.");
  if (s.custody.isDetained || s.custody.isHandcuffed) return deny("Você está detido.");
  // Uses the position the server holds, not one from the message. On success the car goes on as a
  // vehicle with a new id, which becomes the player's seat.
  auto outcome = traffic_->carjack(*id, {s.playerId, s.state.x, s.state.y});
  if (const auto* reason = std::get_if<std::string>(&outcome)) return deny(*reason);
  net::Carjack c = std::get<net::Carjack>(std::move(outcome));
  s.seatVehicle = c.newEntityId;
  s.seatRole = "driver";
  // The player jumps into the car, a step the client makes by itself.
  s.moveBudget = kOnFootSpeed * kBurstSeconds + kExitPoseReach;
  // The ack goes out before the player id is filled in; the others then get the same data with the
  // id that tells them who took the car.
  sendTo(s, net::buildCarjackAck(c));
  c.playerId = s.playerId;
  broadcast(net::buildCarjackBroadcast(c), &s);
  log::info("[Server] " + s.name + " roubou o veículo " + c.vehicleId + " (" + c.vehicleType +
            "), agora " + c.newEntityId);
  if (onCrime) onCrime(Crime{s.playerId, "carjack", s.state.x, s.state.y});
}

// What the traffic knows of the players. Those without a known position are left out, and the mode
// comes from the seat table.
std::vector<npcs::PlayerInfo> CityServer::trafficPlayers() const {
  std::vector<npcs::PlayerInfo> out;
  out.reserve(viewers_.size());
  for (const Viewer& v : viewers_) {
    const Session& s = *v.session;
    if (!s.hasState) continue;
    const net::PlayerUpdate& u = s.state;
    npcs::PlayerInfo p;
    p.id = s.playerId;
    p.x = u.x;
    p.y = u.y;
    p.elevation = u.elevation;
    p.angle = u.angle;
    p.vx = u.vx;
    p.vy = u.vy;
    p.speed = u.speed;
    if (s.seatVehicle) {
      p.mode = s.seatRole == "driver" ? actors::PlayerMode::Vehicle : actors::PlayerMode::Passenger;
      p.vehicleType = u.vehicleType;
      p.vehicleId = *s.seatVehicle;
    }
    out.push_back(std::move(p));
  }
  return out;
}

std::vector<net::TrafficCar> CityServer::trafficAround(double x, double y, double radius) const {
  std::vector<size_t> cars;
  traffic_->carsIn(x, y, radius, cars);
  std::vector<net::TrafficCar> out;
  out.reserve(cars.size());
  for (size_t i : cars) out.push_back(TrafficFleet::wireCar(traffic_->car(i)));
  return out;
}

// Expected once per trafficStepSeconds, since the fleet advances by that fixed time whatever the
// real gap was.
void CityServer::stepTraffic() {
  const double now = clock_.nowMs();
  std::vector<TrafficFleet::View> views;
  views.reserve(viewers_.size());
  for (const Viewer& v : viewers_) {
    if (const std::optional<ViewCircle> c = viewCircle(v, now)) {
      views.push_back({c->x, c->y, c->radius});
    }
  }
  traffic_->step(settings_.trafficStepSeconds, views);
  // Half a step early counts as due, so that a timer a little late does not skip a round.
  if (now - lastTrafficSyncMs_ >=
      settings_.trafficSyncIntervalMs - settings_.trafficStepSeconds * 500.0) {
    lastTrafficSyncMs_ = now;
    sendTrafficSync();
  }
}

void CityServer::sendTrafficSync() {
  ++counters_.trafficSyncRounds;
  const double now = clock_.nowMs();
  // Each car's entry is written once per round, for the first client that sees it: a car is in
  // the views of many clients where players gather.
  const size_t fleetSize = traffic_->size();
  // An empty text means not written yet. The vector keeps its size during the round, so the views
  // collected below stay valid; adding to it midway would break them.
  trafficEntries_.assign(fleetSize, std::string());
  std::vector<size_t> cars;
  std::vector<std::string_view> entries;
  for (Viewer& v : viewers_) {
    cars.clear();
    if (const std::optional<ViewCircle> c = viewCircle(v, now)) {
      traffic_->carsIn(c->x, c->y, c->radius, cars);
    }
    // A complete set: an empty one once, to clear what the client shows, then nothing.
    if (cars.empty() && !v.trafficShown) continue;
    v.trafficShown = !cars.empty();
    entries.clear();
    for (size_t i : cars) {
      std::string& e = trafficEntries_[i];
      if (e.empty()) e = net::buildTrafficCarEntry(TrafficFleet::wireCar(traffic_->car(i)));
      entries.push_back(e);
    }
    auto text = std::make_shared<const std::string>(
        net::stampServerTime(net::buildTrafficSyncFromEntries(entries), serverTime()));
    ++counters_.trafficSyncSent;
    counters_.trafficSyncBytes += text->size();
    out_.send(v.sid, text);
  }
}

// Tests the ground, if a check for it is set, and then the disks that cover the body against those
// of the vehicles standing there. Disks that just touch still fit.
bool CityServer::vehicleFits(std::string_view type, double x, double y, double angle,
                             double elevation) const {
  if (groundFits && !groundFits(type, x, y, angle, elevation)) return false;
  const actors::DiskChain body = actors::getVehicleCollisionDisks(x, y, angle, type);
  for (const auto& [id, v] : vehicles_) {
    if (v.destroyed) continue;
    const net::VehicleState& o = v.state;
    // Skips the disk tests for vehicles whose centres are too far apart. A vehicle type large
    // enough to touch another beyond 200 px would need a higher number.
    if (std::hypot(o.x - x, o.y - y) > 200) continue;
    for (const actors::CollisionDisk& a :
         actors::getVehicleCollisionDisks(o.x, o.y, o.angle, o.vehicleType)) {
      for (const actors::CollisionDisk& b : body) {
        if (std::hypot(a.x - b.x, a.y - b.y) < a.radius + b.radius) return false;
      }
    }
  }
  return true;
}

// Call it after the leaving driver's own seat is cleared. Passengers who are offline or sit
// elsewhere are dropped from the list on the way; if nobody is left, the city is told that the
// wheel is free.
void CityServer::vacateDriver(VehicleSeats& v) {
  v.state.driverId.reset();
  // The first passenger who is still online takes the wheel.
  while (!v.state.passengers.empty()) {
    // A copy, because the entry is erased on the next line.
    const std::string next = v.state.passengers.front();
    v.state.passengers.erase(v.state.passengers.begin());
    Session* p = findPlayer(next);
    if (!p || p->seatVehicle != v.state.vehicleId) continue;
    v.state.driverId = next;
    p->seatRole = "driver";
    sendTo(*p, net::buildVehicleRolePromoted({v.state.vehicleId, v.state.vehicleType}));
    broadcast(net::buildVehicleSync(v.state, net::type::kVehicleDriverChanged));
    return;
  }
  broadcast(net::buildVehicleSync(v.state));
}

void CityServer::handleVehicleExit(Session& s, const net::Json& m) {
  const std::optional<net::VehicleExit> req = net::parseVehicleExit(m);
  VehicleSeats* v = req ? findVehicle(req->vehicleId) : nullptr;
  if (!req || !v || !s.seatVehicle || *s.seatVehicle != v->state.vehicleId) {
    ++counters_.refused;
    return;
  }
  const bool driver = s.seatRole == "driver";
  // The exit itself goes through even when the pose is too far off; the vehicle then stays where
  // its last accepted update put it. A passenger's pose isn't used at all.
  if (driver && std::hypot(req->x - v->state.x, req->y - v->state.y) <= kExitPoseReach) {
    v->state.x = req->x;
    v->state.y = req->y;
    v->state.angle = req->angle;
    v->state.elevation = req->elevation;
    v->state.rotorAngle = req->rotorAngle;
  }
  s.seatVehicle.reset();
  s.seatRole.clear();
  // Leaving is a small jump the client makes by itself.
  s.moveBudget = kOnFootSpeed * kBurstSeconds + kExitPoseReach;
  if (driver) {
    vacateDriver(*v);
  } else {
    std::erase(v->state.passengers, s.playerId);
    broadcast(net::buildVehicleSync(v->state));
  }
}

// The counterpart of an exit for a player who is disconnecting. It checks the vehicle's own lists
// too, so a seat that has passed to someone else isn't taken away.
void CityServer::freeSeats(Session& s) {
  if (!s.seatVehicle) return;
  VehicleSeats* v = findVehicle(*s.seatVehicle);
  const bool driver = s.seatRole == "driver";
  s.seatVehicle.reset();
  s.seatRole.clear();
  if (!v) return;
  if (driver && v->state.driverId == s.playerId) {
    vacateDriver(*v);
  } else if (std::erase(v->state.passengers, s.playerId) > 0) {
    broadcast(net::buildVehicleSync(v->state));
  }
}

// ---- administration ----

void CityServer::handleAdminCommand(Session& s, const net::Json& m) {
  // Counted before the token is read, so wrong tokens use up attempts as well: five at once, then
  // one every five seconds.
  if (!s.admin.take(clock_.nowMs())) {
    ++counters_.rateLimited;
    return;
  }
  const std::optional<net::AdminCommand> c = net::parseAdminCommand(m);
  // An empty configured token turns the admin commands off; without this test an empty token in
  // the message would match it.
  if (!c || settings_.adminToken.empty() || !sameSecret(c->token, settings_.adminToken)) {
    ++counters_.refused;
    log::warn("[Admin] Comando recusado: token ausente ou inválido (sessão " +
              std::to_string(s.sid) + ")");
    sendTo(s, net::buildAdminResult({false, "Token de administrador inválido."}));
    return;
  }
  AdminOutcome r;
  if (c->action == "kick") {
    r = kick(c->targetId, c->reason);
  } else if (c->action == "ban") {
    r = ban(c->targetId, c->minutes, c->reason);
  } else if (c->action == "unban") {
    r = unban(c->targetId);
  } else if (c->action == "teleport") {
    r = teleport(c->targetId, c->x, c->y, c->elevation);
  } else if (c->action == "reload_map" && reloadMap) {
    r = reloadMap() ? AdminOutcome{true, "Mapa recarregado."}
                    : AdminOutcome{false, "Falha ao recarregar o mapa."};
  } else {
    r = {false, "Ação desconhecida."};
  }
  sendTo(s, net::buildAdminResult({r.ok, r.message}));
}

// Sends the reason before asking for the disconnect. Seats and slot are freed when the connection
// closes and close() runs.
CityServer::AdminOutcome CityServer::kick(std::string_view playerId, std::string_view reason) {
  Session* s = findPlayer(playerId);
  if (!s) return {false, "Jogador não encontrado."};
  sendTo(*s, net::buildAdminKicked({std::string(reason), std::nullopt}));
  s->kicked = true;
  out_.disconnect(s->sid);
  log::info("[Admin] Expulso: " + s->name + " (id " + s->playerId + ")");
  return {true, "Jogador expulso."};
}

CityServer::AdminOutcome CityServer::ban(std::string_view playerId, double minutes,
                                         std::string_view reason) {
  Session* s = findPlayer(playerId);
  if (!s) return {false, "Jogador não encontrado."};
  if (!std::isfinite(minutes) || minutes < 0) return {false, "Duração inválida."};
  const int64_t now = serverTime();
  // Zero minutes bans without end; 90 minutes end 5,400,000 ms from now.
  const int64_t until = minutes > 0 ? now + static_cast<int64_t>(minutes * 60000.0) : 0;
  // Written before the player is put out: if the ban can't be stored, the player stays and the
  // admin gets the error.
  if (!store_ || !store_->ban(s->nameKey, reason, until, now)) {
    return {false, "Não foi possível gravar o banimento."};
  }
  net::AdminKicked k{std::string(reason), std::nullopt};
  if (until != 0) k.bannedUntil = until;
  sendTo(*s, net::buildAdminKicked(k));
  s->kicked = true;
  out_.disconnect(s->sid);
  log::info("[Admin] Banido: " + s->name + " (id " + s->playerId + ")");
  return {true, "Jogador banido."};
}

// Takes the guest's name, not a player id, and builds the same key that the guest's login does.
CityServer::AdminOutcome CityServer::unban(std::string_view name) {
  if (!store_ || !store_->unban(guestKey(name))) return {false, "Nenhum banimento com esse nome."};
  log::info("[Admin] Banimento removido: " + net::cleanName(name));
  return {true, "Banimento removido."};
}

CityServer::AdminOutcome CityServer::teleport(std::string_view playerId, double x, double y,
                                              double elevation) {
  Session* s = findPlayer(playerId);
  if (!s) return {false, "Jogador não encontrado."};
  if (!std::isfinite(x) || !std::isfinite(y) || !std::isfinite(elevation)) {
    return {false, "Posição inválida."};
  }
  // Writes the state without a move number, so the others see the jump with the next accepted
  // move.
  s->state.x = x;
  s->state.y = y;
  s->state.elevation = elevation;
  s->pendingChanged |= net::fieldBit(net::RecordField::kElevation);
  s->hasState = true;
  Viewer& view = viewerOf(*s);
  view.ownX = x;
  view.ownY = y;
  view.hasState = true;
  s->positionDirty = true;
  s->lastAcceptMs = clock_.nowMs();
  // A full budget from the new place, so that the distance of the jump doesn't count against the
  // next move.
  s->moveBudget = speedLimit(s->state) * kBurstSeconds + kBudgetSlack;
  sendTo(*s, net::buildAdminTeleport({x, y, elevation}));
  return {true, "Jogador teleportado."};
}

// Sends the document that setMap() stored last, so call it after that.
void CityServer::broadcastMapUpdated() {
  broadcast(net::buildMapUpdated(mapDocument_));
}

// ---- timers and state ----

void CityServer::tick() {
  const double now = clock_.nowMs();
  life_->tick();
  tow_->tick();
  traffic_->tick();
  if (now - lastTrafficLogMs_ >= kTrafficLogIntervalMs && traffic_->size() > 0) {
    lastTrafficLogMs_ = now;
    const TrafficFleet::Counters& f = traffic_->counters();
    log::info("[Trânsito] " + std::to_string(traffic_->size()) + " carros; desde o início " +
              std::to_string(f.started) + " entraram, " + std::to_string(f.moved) +
              " levados para perto dos jogadores, " + std::to_string(f.finished) +
              " pararam em becos, " + std::to_string(f.taken) + " roubados; " +
              std::to_string(counters_.trafficSyncSent) + " traffic_sync, " +
              std::to_string(counters_.trafficSyncBytes / 1024) + " KiB");
  }
  if (now - lastTimeSyncMs_ >= settings_.timeSyncIntervalMs) {
    lastTimeSyncMs_ = now;
    broadcast(net::buildTimeSync(timeSync()));
  }
  if (now - lastSaveMs_ >= settings_.saveIntervalMs) {
    lastSaveMs_ = now;
    savePositions(false);
  }
}

void CityServer::saveAll() {
  savePositions(true);
}

// With `all` false, just players who moved since the last save are written. Guests with a taken
// name are skipped either way, having no key of their own.
void CityServer::savePositions(bool all) {
  if (!store_) return;
  std::vector<ServerStore::PositionRow> rows;
  for (auto& [sid, s] : sessions_) {
    if (!s->joined || !s->hasState || s->accountKey.empty() || (!all && !s->positionDirty)) {
      continue;
    }
    rows.push_back({s->accountKey, {s->state.x, s->state.y, s->state.elevation, s->state.angle}});
    s->positionDirty = false;
  }
  store_->savePositions(rows, serverTime());
}

int CityServer::onlinePlayers() const {
  return static_cast<int>(byPlayerId_.size());
}

std::vector<CityServer::PlayerSummary> CityServer::players() const {
  std::vector<PlayerSummary> out;
  for (const auto& [id, s] : byPlayerId_) {
    out.push_back({s->playerId, s->name, s->state.x, s->state.y, s->state.mode});
  }
  std::sort(out.begin(), out.end(), [](const auto& a, const auto& b) {
    // The ids are numbers kept as text: comparing the length first puts "9" before "10".
    return a.id.size() != b.id.size() ? a.id.size() < b.id.size() : a.id < b.id;
  });
  return out;
}

// Used before the session has joined, so closing it later has no seats or slot to free. The reason
// is a code for the client, the message is text for the player.
void CityServer::refuseLogin(Session& s, std::string_view reason, std::string_view message) {
  ++counters_.refusedLogins;
  sendTo(s, net::buildAuthError({std::string(reason), std::string(message)}));
  s.kicked = true;
  out_.disconnect(s.sid);
  log::info("[Server] Login recusado (" + std::string(reason) + ") para " + s.name);
}

// Picks the account or the guest wallets. Null means there are none to use, because the session
// has no key yet or that store isn't available, and callers must check.
Wallets* CityServer::walletsOf(const Session& s) const {
  if (s.walletKey.empty()) return nullptr;
  return s.uid.empty() ? guestWallets_.get() : wallets_.get();
}

void CityServer::handleWalletUpdate(Session& s, const net::Json& m) {
  const std::optional<net::WalletUpdate> u = net::parseWalletUpdate(m);
  Wallets* wallets = walletsOf(s);
  // The economy budget is tested last, so a request that can't be read doesn't use it up.
  if (!u || !wallets || !s.economy.take(clock_.nowMs())) {
    ++counters_.refused;
    return;
  }
  if (const std::optional<Wallets::Answer> a = wallets->walletRequest(s.walletKey, *u)) {
    sendTo(s, net::buildWalletSynced(a->wallet));
  }
}

void CityServer::handleInventorySync(Session& s, const net::Json& m) {
  // The list the client sends is not taken: the answer is the backpack as stored.
  const std::optional<std::string> requestId = net::parseRequestId(m);
  Wallets* wallets = walletsOf(s);
  if (!wallets || !s.economy.take(clock_.nowMs())) {
    ++counters_.refused;
    return;
  }
  if (const std::optional<Wallets::State> w = wallets->load(s.walletKey)) {
    net::InventorySynced inv;
    inv.inventory = Wallets::records(w->backpack);
    inv.version = w->version;
    // Returned as it came, so the client can match the answer to its request.
    inv.requestId = requestId;
    sendTo(s, net::buildInventorySynced(inv));
  }
}

void CityServer::handleInventoryAction(Session& s, const net::Json& m) {
  const std::optional<net::InventoryAction> a = net::parseInventoryAction(m);
  Wallets* wallets = walletsOf(s);
  if (!a || !wallets || !s.economy.take(clock_.nowMs())) {
    ++counters_.refused;
    return;
  }
  if (const std::optional<Wallets::Answer> r = wallets->inventoryRequest(s.walletKey, *a)) {
    sendTo(s, net::buildWalletSynced(r->wallet));
    // The wallet is sent in each answer, the backpack just when the result includes one.
    if (r->inventory) sendTo(s, net::buildInventorySynced(*r->inventory));
  }
}

}  // namespace tw::server
