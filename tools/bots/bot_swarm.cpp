/*
 * Load-tests a game server with simulated players and measures how long their moves take to come
 * back out of it. runSwarm() creates one Swarm with the shared statistics, staggers the bots'
 * starts and runs them on one thread, so the shared state needs no locks. A bot connects, sends a
 * profile, learns its id from the welcome and begins its timed steps when the account data
 * arrives. step() records a position in `recent` before sending it; when a bot reads that move
 * from the server, onMoved() looks the position up there and the time difference becomes a latency
 * sample. fail() is the common way out, for errors and for the end of the run, after which the
 * counters are reduced to a SwarmResult.
 */
#include "tools/bots/bot_swarm.h"

#include <algorithm>
#include <array>
#include <boost/asio/connect.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/steady_timer.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/websocket.hpp>
#include <charconv>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <deque>
#include <map>
#include <memory>
#include <nlohmann/json.hpp>
#include <random>
#include <set>
#include <unordered_map>

#include "common/clock.h"
#include "common/rng.h"
#include "game/net/protocol.h"
#include "game/world/shipped_world.h"
#include "game/world/world_map.h"

namespace tw::bots {

namespace beast = boost::beast;
namespace websocket = beast::websocket;
namespace asio = boost::asio;
using tcp = asio::ip::tcp;
using SteadyTime = std::chrono::steady_clock::time_point;

namespace {

constexpr double kWalkSpeed = 85;    // px/s, under a sprint
constexpr double kDriveSpeed = 110;  // px/s, well under any car's top speed
constexpr double kCell = world::WorldMap::kRoadCell;
constexpr int kTrafficReaders = 4;  // bots that parse their traffic_sync

// Latencies in 0.1 ms buckets up to 10 s.
struct Histogram {
  // One bucket more than 10 s needs: index 100000 collects 10 s and everything slower.
  std::vector<uint64_t> buckets = std::vector<uint64_t>(100001, 0);
  uint64_t count = 0;
  void add(double ms) {
    // Truncates to the bucket's lower edge: 12.34 ms gives 123.4 and lands in bucket 123, which
    // quantile() reports as 12.3 ms.
    const auto i = static_cast<size_t>(std::clamp(ms * 10.0, 0.0, 100000.0));
    ++buckets[i];
    ++count;
  }
  // Walks the buckets until the running count reaches the rank ceil(q * count): with 5 samples and
  // q = 0.5 that is the third smallest. An empty histogram gives 0.
  double quantile(double q) const {
    if (count == 0) return 0;
    const auto target = static_cast<uint64_t>(std::ceil(q * static_cast<double>(count)));
    uint64_t seen = 0;
    for (size_t i = 0; i < buckets.size(); ++i) {
      seen += buckets[i];
      // The rank is at least 1, otherwise q = 0 would stop at bucket 0 even when it holds no
      // sample.
      if (seen >= std::max<uint64_t>(target, 1)) return static_cast<double>(i) / 10.0;
    }
    return 1e4;
  }
};

// The text after the first `"key":"` of a message as the server writes it (no spaces; a quote
// inside a text is escaped, so the pattern only matches a key), without a full parse; empty
// when there is none.
std::string_view rawText(std::string_view text, std::string_view keyPattern) {
  // The result is a view into `text`, valid only as long as the message buffer is. It ends at the
  // next quote character, so this suits ids and type names, not free text with escaped quotes.
  const size_t at = text.find(keyPattern);
  if (at == std::string_view::npos) return {};
  const size_t start = at + keyPattern.size();
  const size_t end = text.find('"', start);
  return end == std::string_view::npos ? std::string_view() : text.substr(start, end - start);
}

// The `type` of a message as the server writes it.
std::string_view rawType(std::string_view text) {
  return rawText(text, "\"type\":\"");
}

// Where the id of a player_moved begins when the server wrote it as it does,
// {"serverTime":T,"type":"player_moved","id":"…; npos otherwise.
size_t movedIdAt(std::string_view text) {
  // With serverTime 1234 the id begins at 14 + 4 + 29 = 47: the head, the digits, then the type
  // part up to the id's opening quote.
  constexpr std::string_view kHead = "{\"serverTime\":";
  constexpr std::string_view kType = ",\"type\":\"player_moved\",\"id\":\"";
  if (!text.starts_with(kHead)) return std::string_view::npos;
  size_t at = kHead.size();
  while (at < text.size() && text[at] >= '0' && text[at] <= '9') ++at;
  return text.substr(at).starts_with(kType) ? at + kType.size() : std::string_view::npos;
}

// Writes a leading comma, so another field must already stand before it. to_chars gives the
// shortest text that parses back to the same double, which the exact comparison in onMoved()
// relies on; 32 bytes are enough for that form.
void appendNumber(std::string& out, std::string_view key, double v) {
  out += ",\"";
  out += key;
  out += "\":";
  char buf[32];
  out.append(buf, std::to_chars(buf, buf + sizeof buf, v).ptr);
}

double round1(double v) {
  return std::round(v * 10.0) / 10.0;
}

struct Swarm;

// One simulated player. Its pending asynchronous handlers hold a shared_ptr to it, so it has to be
// created with make_shared before start() is called.
struct Bot : std::enable_shared_from_this<Bot> {
  Bot(Swarm& s, int index, asio::io_context& ioc) : swarm(s), index(index), ws(ioc), timer(ioc) {}

  Swarm& swarm;
  int index;
  websocket::stream<beast::tcp_stream> ws;
  asio::steady_timer timer;
  // Receive buffer: size() is its capacity, and the first inLen bytes are data not yet consumed by
  // readFrames().
  std::vector<char> in;
  size_t inLen = 0;
  // In seconds of Swarm::elapsedS(). Starting at 0 makes the first step send a view at once.
  double nextViewS = 0;
  // Messages waiting to be sent, oldest first. The front one is in use by the socket while
  // `writing` is true and must not be removed before its write completes.
  std::deque<std::shared_ptr<const std::string>> outbox;
  bool writing = false;
  bool joined = false;
  // Set once by fail() and never reset; handlers that may still run afterwards check it.
  bool dead = false;
  std::string id;
  net::PlayerUpdate state;
  // The update's fields that step() does not change, as buildUpdate writes them (without the
  // braces); written again when the mode or the vehicle changes.
  std::string updateRest;
  std::pair<double, double> target{0, 0};
  bool wantsToDrive = false;
  // Set when the server confirms entering a vehicle, and from then on selects the driving speed.
  std::optional<std::string> vehicleId;
  bool enterPending = false;
  double nextChatS = 0;
  // The last updates sent: position and send time, for matching the others' player_moved.
  std::array<std::tuple<double, double, SteadyTime>, 64> recent{};
  // The slot to overwrite next. The ring keeps 64 updates, so at 10 updates a second a move can be
  // matched up to about 6.4 s after it was sent.
  size_t recentNext = 0;

  void start();
  void read();
  size_t readFrames();
  void onMessage(std::string_view text);
  void onMoved(std::string_view text, size_t idAt);
  void onOther(std::string_view text, std::string_view type);
  std::string updateText();
  void step();
  void write(std::string text);
  void doWrite();
  void fail();
};

struct Swarm {
  SwarmConfig config;
  // A reference, so the caller's list must outlive the swarm.
  const std::vector<std::pair<double, double>>& roads;
  // Declared before `bots`, so it is destroyed after them: their sockets and timers belong to it.
  asio::io_context ioc{1};
  std::vector<std::shared_ptr<Bot>> bots;
  // Non-owning, and null where an id belongs to no bot of this swarm. The pointers stay valid
  // because `bots` keeps its entries for the whole run.
  std::vector<Bot*> byId;  // by player id (this server's ids are numbers)
  std::set<std::pair<int64_t, int64_t>> roadCells;
  // Filled from the first welcome that lists vehicles; while it is empty, the next welcome is
  // parsed whole.
  std::vector<net::VehicleState> parked;
  std::mt19937 rng;
  Histogram latency;
  // Per second of the run: moves matched, moves over 50 ms, the slowest (ms).
  struct Second {
    uint64_t moves = 0, slow = 0;
    double worstMs = 0;
  };
  std::vector<Second> timeline;
  uint64_t sent = 0, received = 0, errors = 0, bytesReceived = 0;
  uint64_t trafficSyncs = 0, trafficBytes = 0;
  // What the first bots read of traffic: messages, cars listed, and each car's first and last
  // position.
  uint64_t trafficRead = 0, trafficListed = 0;
  // Per car id: first x, first y, last x, last y.
  std::unordered_map<std::string, std::array<double, 4>> trafficSeen;
  SteadyTime started;
  // Set before the bots are closed at the end of the run, so that fail() does not count those
  // closings as errors.
  bool ending = false;

  Swarm(const SwarmConfig& c, const std::vector<std::pair<double, double>>& r)
      : config(c), roads(r), rng(c.seed) {
    for (const auto& [x, y] : roads) {
      // floor rather than a plain cast, so that negative coordinates fall into the right cell:
      // -0.5 cells belongs to cell -1, not 0.
      roadCells.insert({static_cast<int64_t>(std::floor(x / kCell)),
                        static_cast<int64_t>(std::floor(y / kCell))});
    }
  }

  double elapsedS() const {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
  }

  // The next road cell from (x, y): a random neighbour that is road, else any road point.
  std::pair<double, double> nextTarget(double x, double y) {
    const int64_t cx = static_cast<int64_t>(std::floor(x / kCell));
    const int64_t cy = static_cast<int64_t>(std::floor(y / kCell));
    std::vector<std::pair<int64_t, int64_t>> options;
    // Only the four side neighbours, no diagonals. The cell the bot came from is among them, so it
    // can turn round, and at a dead end it must.
    for (auto [dx, dy] : {std::pair{1, 0}, {-1, 0}, {0, 1}, {0, -1}}) {
      if (roadCells.contains({cx + dx, cy + dy})) options.push_back({cx + dx, cy + dy});
    }
    if (options.empty()) {
      // Without road data the bot just keeps walking to the right, 200 px at a time.
      if (roads.empty()) return {x + 200, y};
      return roads[rng() % roads.size()];
    }
    const auto [nx, ny] = options[rng() % options.size()];
    // Aims at the centre of the cell: cell 3 gives 3.5 * kCell.
    return {(static_cast<double>(nx) + 0.5) * kCell, (static_cast<double>(ny) + 0.5) * kCell};
  }
};

void Bot::start() {
  auto self = shared_from_this();
  tcp::resolver resolver(ws.get_executor());
  beast::error_code ec;
  auto results = resolver.resolve(swarm.config.host, std::to_string(swarm.config.port), ec);
  if (ec) return fail();
  // Covers the TCP connect only. It is switched off once connected, because the websocket stream
  // then applies its own timeouts and the two must not be active together.
  beast::get_lowest_layer(ws).expires_after(std::chrono::seconds(10));
  beast::get_lowest_layer(ws).async_connect(
      results, [self](beast::error_code e, const tcp::endpoint&) {
        if (e) return self->fail();
        beast::get_lowest_layer(self->ws).expires_never();
        self->ws.set_option(websocket::stream_base::timeout::suggested(beast::role_type::client));
        self->ws.async_handshake(self->swarm.config.host, "/", [self](beast::error_code e2) {
          if (e2) return self->fail();
          net::Profile p;
          p.name = "bot" + std::to_string(self->index);
          p.color = "#40a0ff";
          // The profile is queued before reading begins; what follows is driven by the server's
          // answers in onOther().
          self->write(net::buildProfile(p));
          self->read();
        });
      });
}

// The bot reads the frames itself from the socket (the server's frames are never masked): a
// bot swarm on one core gets hundreds of thousands of moves a second, and a read operation per
// message would be the bottleneck of the measurement rather than the server.
void Bot::read() {
  // Keeps at least 16 KiB free for the next read. The first call finds an empty buffer and makes
  // it 256 KiB; later ones double it.
  if (in.size() - inLen < 16 * 1024) in.resize(std::max<size_t>(in.size() * 2, 256 * 1024));
  auto self = shared_from_this();
  beast::get_lowest_layer(ws).socket().async_read_some(
      asio::buffer(in.data() + inLen, in.size() - inLen), [self](beast::error_code e, size_t n) {
        if (e) return self->fail();
        self->swarm.bytesReceived += n;
        self->inLen += n;
        const size_t used = self->readFrames();
        // A message handler may have called fail(), and then no new read may be started.
        if (self->dead) return;
        // Moves the incomplete frame at the end to the front. This has to wait until readFrames()
        // is done, since the message views point into this buffer.
        std::memmove(self->in.data(), self->in.data() + used, self->inLen - used);
        self->inLen -= used;
        self->read();
      });
}

// Handles the complete frames in the buffer and returns how many bytes they took. An incomplete
// frame is left for the next read, which resumes at its first byte.
size_t Bot::readFrames() {
  const auto* b = reinterpret_cast<const uint8_t*>(in.data());
  size_t at = 0;
  while (!dead) {
    const size_t avail = inLen - at;
    if (avail < 2) break;
    const uint8_t op = b[at] & 0x0f;
    uint64_t len = b[at + 1] & 0x7f;
    size_t header = 2;
    // Lengths up to 125 stand in the second byte itself. 126 announces a 16-bit and 127 a 64-bit
    // length, high byte first: 0x01 0x2C is 1 * 256 + 44 = 300.
    if (len == 126) {
      if (avail < 4) break;
      len = (uint64_t{b[at + 2]} << 8) | b[at + 3];
      header = 4;
    } else if (len == 127) {
      if (avail < 10) break;
      len = 0;
      for (size_t i = 0; i < 8; ++i) len = (len << 8) | b[at + 2 + i];
      header = 10;
    }
    if ((b[at + 1] & 0x80) != 0 || (b[at] & 0x80) == 0) {  // masked or fragmented: not ours
      fail();
      break;
    }
    if (avail < header + len) {
      // Makes room for a frame larger than the buffer, or the reads could never complete it.
      // Resizing may move the data and leave `b` dangling, so the loop must end here.
      if (in.size() < header + len) in.resize(header + len + 4096);
      break;
    }
    const std::string_view payload(in.data() + at + header, len);
    at += header + len;
    if (op == 0x1) {
      ++swarm.received;
      onMessage(payload);
    } else if (op == 0x8) {
      // A close frame from the server counts as an error unless the run is ending.
      fail();
    }  // pings are not answered: the bot's updates keep the connection alive
  }
  return at;
}

void Bot::onMessage(std::string_view text) {
  // Moves are nearly everything a bot gets: recognised by their first bytes.
  if (const size_t idAt = movedIdAt(text); idAt != std::string_view::npos) {
    return onMoved(text, idAt);
  }
  const std::string_view type = rawType(text);
  if (type == net::type::kPlayerMoved) {
    const size_t idAt = text.find("\"id\":\"");
    // Reached when the fields come in another order than movedIdAt() expects. 6 is the length of
    // `"id":"`.
    if (idAt != std::string_view::npos) onMoved(text, idAt + 6);
    return;
  }
  onOther(text, type);
}

// A move: id, x and y come first, in that order, as the server writes them.
void Bot::onMoved(std::string_view text, size_t idAt) {
  uint64_t sender = 0;
  const char* p = text.data() + idAt;
  const char* end = text.data() + text.size();
  const auto idEnd = std::from_chars(p, end, sender);
  // Ignores ids that are not numbers and players that are not bots of this swarm, since there is
  // no send time to compare with.
  if (idEnd.ec != std::errc() || sender >= swarm.byId.size() || !swarm.byId[sender]) return;
  double x = 0, y = 0;
  p = idEnd.ptr;
  // The length is cut to what is left of the message, so a truncated one fails the comparison
  // instead of being read past its end.
  if (std::string_view(p, std::min<size_t>(6, static_cast<size_t>(end - p))) != "\",\"x\":") return;
  const auto xEnd = std::from_chars(p + 6, end, x);
  if (xEnd.ec != std::errc() ||
      std::string_view(xEnd.ptr, std::min<size_t>(5, static_cast<size_t>(end - xEnd.ptr))) !=
          ",\"y\":") {
    return;
  }
  if (std::from_chars(xEnd.ptr + 5, end, y).ec != std::errc()) return;
  const Bot& from = *swarm.byId[sender];
  // Newest first: the match is almost always one of the last few sent.
  for (size_t k = 1; k <= from.recent.size(); ++k) {
    // Steps back from the newest entry: with recentNext = 0, k = 1 gives slot 63. Adding the size
    // first keeps the unsigned subtraction from wrapping.
    const auto& [sx, sy, at] =
        from.recent[(from.recentNext + from.recent.size() - k) % from.recent.size()];
    // A zero time marks a slot not used yet, and the older ones behind it are unused too.
    if (at == SteadyTime{}) break;
    // Exact equality works only if the server relays the coordinates unchanged. If a position was
    // sent twice, the newer send is taken.
    if (sx == x && sy == y) {
      const auto now = std::chrono::steady_clock::now();
      // Both times come from this process's steady clock, so no clock synchronisation is needed.
      // Time the update spent waiting in the sender's outbox is included.
      const double ms = std::chrono::duration<double, std::milli>(now - at).count();
      swarm.latency.add(ms);
      if (swarm.config.timeline) {
        const auto s =
            static_cast<size_t>(std::chrono::duration<double>(now - swarm.started).count());
        // Seconds are counted by arrival: 3.7 s goes to entry 3. Resizing fills seconds without a
        // match with zeros.
        if (swarm.timeline.size() <= s) swarm.timeline.resize(s + 1);
        auto& second = swarm.timeline[s];
        ++second.moves;
        if (ms > 50) ++second.slow;
        second.worstMs = std::max(second.worstMs, ms);
      }
      break;
    }
  }
}

void Bot::onOther(std::string_view text, std::string_view type) {
  if (type == net::type::kTrafficSync) {
    ++swarm.trafficSyncs;
    swarm.trafficBytes += text.size();
    // Parsing the full list is costly, so only the first few bots do it; the others contribute
    // just message and byte counts.
    if (index >= kTrafficReaders) return;
    auto m = net::parseMessage(text);
    auto cars = m ? net::parseTrafficSync(*m) : std::nullopt;
    if (!cars) return fail();
    ++swarm.trafficRead;
    swarm.trafficListed += cars->size();
    for (const net::TrafficCar& c : *cars) {
      // Inserts only when the car is new, so the first position is kept while the two lines below
      // overwrite the last one.
      auto [it, fresh] = swarm.trafficSeen.try_emplace(c.id, std::array{c.x, c.y, c.x, c.y});
      it->second[2] = c.x;
      it->second[3] = c.y;
    }
    return;
  }
  if (type == net::type::kWelcome) {
    // A welcome lists everyone online: hundreds of records for the last bots to join. Only the
    // first one is read whole, for the parked vehicles; the others need just their id.
    if (!swarm.parked.empty()) {
      id = std::string(rawText(text, "\"playerId\":\""));
      if (id.empty()) return fail();
    } else {
      auto m = net::parseMessage(text);
      auto w = m ? net::parseWelcome(*m) : std::nullopt;
      if (!w) return fail();
      id = w->playerId;
      swarm.parked = w->vehicles;
    }
    uint64_t n = 0;
    // The bound keeps one huge id from growing the table without limit. A bot left out of it still
    // plays, but its moves are not measured.
    if (std::from_chars(id.data(), id.data() + id.size(), n).ec == std::errc() && n < 1000000) {
      if (swarm.byId.size() <= n) swarm.byId.resize(n + 1, nullptr);
      swarm.byId[n] = this;
    }
    return;
  }
  if (type == net::type::kAccountData) {
    joined = true;
    // Start on a road point; drivers start beside a parked vehicle.
    std::pair<double, double> at = swarm.roads.empty()
                                       ? std::pair{500.0 + index, 500.0}
                                       : swarm.roads[swarm.rng() % swarm.roads.size()];
    if (wantsToDrive && !swarm.parked.empty()) {
      const auto& v = swarm.parked[static_cast<size_t>(index) % swarm.parked.size()];
      // 10 px away is within the 40 px that step() asks for, so the first step already requests
      // the vehicle. Both places choose it by the same index, so they agree on which one.
      at = {v.x + 10, v.y};
    }
    state.x = round1(at.first);
    state.y = round1(at.second);
    target = swarm.nextTarget(state.x, state.y);
    // Spreads the first chats so the bots do not all talk at once: with an interval of 30 s they
    // fall between 1 and 60 s.
    nextChatS =
        swarm.elapsedS() + std::uniform_real_distribution<double>(
                               1.0, std::max(2.0, 2 * swarm.config.chatEverySeconds))(swarm.rng);
    auto self = shared_from_this();
    const auto period = std::chrono::microseconds(
        static_cast<int64_t>(1e6 / std::max(0.1, swarm.config.updatesPerSecond)));
    // The timer handler, a named struct so that it can pass a copy of itself to the next wait. The
    // copy also keeps the bot alive.
    struct Tick {
      std::shared_ptr<Bot> bot;
      std::chrono::microseconds period;
      void operator()(beast::error_code e) const {
        // fail() cancels the timer, but a tick already queued at that moment still arrives without
        // an error, so `dead` has to be checked as well.
        if (e || bot->dead || bot->swarm.ending) return;
        bot->step();
        // Counts from the previous expiry, not from now, so delays do not add up and the update
        // rate holds. After a stall the missed ticks run back to back.
        bot->timer.expires_at(bot->timer.expiry() + period);
        bot->timer.async_wait(*this);
      }
    };
    timer.expires_after(period);
    timer.async_wait(Tick{self, period});
    return;
  }
  if (type == net::type::kVehicleEnterAck) {
    auto m = net::parseMessage(text);
    auto ack = m ? net::parseVehicleEnterAck(*m) : std::nullopt;
    // Cleared even if the message cannot be parsed, so that step() may ask again.
    enterPending = false;
    if (ack) {
      vehicleId = ack->vehicleId;
      state.mode = "vehicle";
      state.vehicleId = ack->vehicleId;
      state.vehicleType = ack->vehicleType;
      // Mode and vehicle are part of the cached text, so updateText() has to build it anew.
      updateRest.clear();
    }
    return;
  }
  if (type == net::type::kVehicleEnterDenied) {
    enterPending = false;
    // A refused bot stays on foot for the rest of the run and does not ask again.
    wantsToDrive = false;
    return;
  }
  if (type == net::type::kAdminTeleport) {
    auto m = net::parseMessage(text);
    if (auto t = m ? net::parseAdminTeleport(*m) : std::nullopt) {
      // The target is kept, so the bot heads for its old target from the new place.
      state.x = t->x;
      state.y = t->y;
    }
  }
}

void Bot::step() {
  if (!joined) return;
  // Movement uses the nominal interval, not measured time: at 10 updates a second a walking bot
  // advances 8.5 px per step.
  const double dt = 1.0 / swarm.config.updatesPerSecond;
  if (wantsToDrive && !vehicleId && !enterPending && !swarm.parked.empty()) {
    const auto& v = swarm.parked[static_cast<size_t>(index) % swarm.parked.size()];
    if (std::hypot(v.x - state.x, v.y - state.y) < 40) {
      enterPending = true;
      write(net::buildVehicleEnter({v.vehicleId, v.vehicleType, "driver", v.x, v.y, v.angle}));
    }
  }
  const double speed = vehicleId ? kDriveSpeed : kWalkSpeed;
  const double dx = target.first - state.x, dy = target.second - state.y;
  const double dist = std::hypot(dx, dy);
  const double stepLen = speed * dt;
  // Snaps to the target instead of overshooting it. This branch also takes a distance of 0, so the
  // division below never sees one.
  if (dist <= stepLen) {
    state.x = round1(target.first);
    state.y = round1(target.second);
    target = swarm.nextTarget(state.x, state.y);
  } else {
    state.x = round1(state.x + dx / dist * stepLen);
    state.y = round1(state.y + dy / dist * stepLen);
  }
  // y grows downwards on the map, hence -dy. Moving straight down gives atan2(-dy, 0) = -90
  // degrees, which becomes 270.
  state.angle = round1(std::fmod(std::atan2(-dy, dx) * 180.0 / M_PI + 360.0, 360.0));
  state.speed = speed;
  state.isMoving = true;
  state.vx = round1(dist > 0 ? dx / dist * speed : 0);
  state.vy = round1(dist > 0 ? dy / dist * speed : 0);
  // Recorded before sending and after rounding, so that the stored numbers are exactly those in
  // the message.
  recent[recentNext] = {state.x, state.y, std::chrono::steady_clock::now()};
  recentNext = (recentNext + 1) % recent.size();
  write(updateText());
  if (swarm.elapsedS() >= nextViewS) {
    // The camera follows the player: a 1280×720 window at zoom 1, seen from above.
    nextViewS = swarm.elapsedS() + 0.2;
    // Half the window's diagonal, about 734.3 px, plus a margin of 120 px: roughly 854.3.
    write(net::buildTrafficView({state.x, state.y, std::hypot(640.0, 360.0) + 120.0}));
  }
  if (swarm.config.chatEverySeconds > 0 && swarm.elapsedS() >= nextChatS) {
    // Varies the interval between half and one and a half times the configured value, which keeps
    // the average.
    nextChatS = swarm.elapsedS() + swarm.config.chatEverySeconds *
                                       std::uniform_real_distribution<double>(0.5, 1.5)(swarm.rng);
    write(net::buildChat("oi, aqui é o bot " + std::to_string(index)));
  }
}

std::string Bot::updateText() {
  if (updateRest.empty()) {
    // Builds the full message once with the protocol's own writer and removes the fields that
    // change with movement, so ordinary steps avoid the JSON library.
    nlohmann::json rest = nlohmann::json::parse(net::buildUpdate(state));
    for (const char* key : {"type", "x", "y", "angle", "speed", "vx", "vy", "isMoving"}) {
      rest.erase(key);
    }
    updateRest = rest.dump();
    // Only the opening brace goes; the closing one ends the finished message. At least one field
    // must remain here, since the text before it ends with a comma.
    updateRest.erase(0, 1);  // the rest follows the fields written below
  }
  std::string text = "{\"type\":\"update\"";
  text.reserve(updateRest.size() + 120);
  appendNumber(text, "x", state.x);
  appendNumber(text, "y", state.y);
  appendNumber(text, "angle", state.angle);
  appendNumber(text, "speed", state.speed);
  appendNumber(text, "vx", state.vx);
  appendNumber(text, "vy", state.vy);
  text += state.isMoving ? ",\"isMoving\":true," : ",\"isMoving\":false,";
  text += updateRest;
  return text;
}

void Bot::write(std::string text) {
  if (dead) return;
  outbox.push_back(std::make_shared<const std::string>(std::move(text)));
  // If a write is in flight, its handler sends this message later, so the order is kept.
  if (!writing) doWrite();
}

// Call only with a non-empty outbox and no write in flight: the stream allows one write at a time.
// Each completion starts the next until the outbox is empty.
void Bot::doWrite() {
  writing = true;
  auto self = shared_from_this();
  ws.async_write(asio::buffer(*outbox.front()), [self](beast::error_code e, size_t) {
    self->writing = false;
    if (e) return self->fail();
    ++self->swarm.sent;
    // Only now may the text be freed, since the write read directly from it.
    self->outbox.pop_front();
    if (!self->outbox.empty()) self->doWrite();
  });
}

void Bot::fail() {
  if (dead) return;
  // Set before closing: the close makes pending operations finish with errors, and their handlers
  // call fail() again, which must then do nothing.
  dead = true;
  if (!swarm.ending) ++swarm.errors;
  beast::error_code ec;
  beast::get_lowest_layer(ws).socket().close(ec);
  timer.cancel();
}

}  // namespace

std::string SwarmResult::json() const {
  nlohmann::json j = nlohmann::json::object();
  // Rounds to two decimals: 3.14159 becomes 3.14.
  auto r2 = [](double v) { return std::round(v * 100.0) / 100.0; };
  // Put together by hand to keep this order of keys, which a default nlohmann object would sort by
  // name. The library only formats the fractional numbers.
  std::string out =
      "{\"bots\":" + std::to_string(bots) + ",\"seconds\":" + nlohmann::json(seconds).dump() +
      ",\"sent\":" + std::to_string(sent) + ",\"received\":" + std::to_string(received) +
      ",\"p50_ms\":" + nlohmann::json(r2(p50Ms)).dump() +
      ",\"p99_ms\":" + nlohmann::json(r2(p99Ms)).dump() + ",\"errors\":" + std::to_string(errors) +
      ",\"bytes_per_player_s\":" + nlohmann::json(std::round(bytesPerPlayerSecond)).dump() +
      ",\"traffic_syncs_per_player_s\":" + nlohmann::json(r2(trafficSyncsPerPlayerSecond)).dump() +
      ",\"traffic_bytes_per_player_s\":" +
      nlohmann::json(std::round(trafficBytesPerPlayerSecond)).dump() +
      ",\"traffic_cars_per_sync\":" + nlohmann::json(r2(trafficCarsPerSync)).dump() +
      ",\"traffic_cars\":" + std::to_string(trafficCars) +
      ",\"traffic_cars_moving\":" + std::to_string(trafficCarsMoving) + "}";
  return out;
}

// Returns the centres of the shipped map's road cells. If the world cannot be loaded the list is
// empty, and the bots then start near (500, 500).
std::vector<std::pair<double, double>> shippedRoadPoints() {
  FakeClock clock;
  SeededRng rng(1);
  world::WorldMap map(clock, rng);
  std::vector<std::pair<double, double>> points;
  if (!world::loadShippedWorld(map)) return points;
  for (const auto& e : map.entities()) {
    if (e->isRoad && e->roadCellX && e->roadCellY) {
      points.push_back({(*e->roadCellX + 0.5) * kCell, (*e->roadCellY + 0.5) * kCell});
    }
  }
  return points;
}

bool parseWsUrl(const std::string& url, std::string& host, uint16_t& port) {
  const std::string prefix = "ws://";
  if (url.rfind(prefix, 0) != 0) return false;
  std::string rest = url.substr(prefix.size());
  if (const size_t slash = rest.find('/'); slash != std::string::npos) rest.resize(slash);
  const size_t colon = rest.rfind(':');
  if (colon == std::string::npos) {
    host = rest;
    port = 80;
    return !host.empty();
  }
  host = rest.substr(0, colon);
  const std::string p = rest.substr(colon + 1);
  // At most five digits and nothing else, so stol below cannot throw. A value such as 70000 still
  // gets through and is refused by the range check.
  if (host.empty() || p.empty() || p.size() > 5 ||
      p.find_first_not_of("0123456789") != std::string::npos) {
    return false;
  }
  const long n = std::stol(p);
  if (n <= 0 || n > 65535) return false;
  port = static_cast<uint16_t>(n);
  return true;
}

SwarmResult runSwarm(const SwarmConfig& config,
                     const std::vector<std::pair<double, double>>& roadPoints) {
  Swarm swarm(config, roadPoints);
  swarm.started = std::chrono::steady_clock::now();
  for (int i = 0; i < config.bots; ++i) {
    auto bot = std::make_shared<Bot>(swarm, i, swarm.ioc);
    // Makes every n-th bot a driver, with n = 1 / share rounded down: 0.25 gives every fourth, 0.3
    // every third. The actual share is therefore approximate.
    bot->wantsToDrive = config.driverShare > 0 &&
                        (i % std::max(1, static_cast<int>(1.0 / config.driverShare))) == 0;
    swarm.bots.push_back(bot);
    // Spreads the joins evenly: with 100 bots over 20 s, bot 50 starts after 10 s.
    const double delayS =
        config.bots > 1 ? config.joinSpreadSeconds * i / static_cast<double>(config.bots) : 0;
    auto t = std::make_shared<asio::steady_timer>(
        swarm.ioc, std::chrono::microseconds(static_cast<int64_t>(delayS * 1e6)));
    // The handler holds the timer as well as the bot; otherwise the timer would be destroyed at
    // the end of this loop pass, which cancels the wait.
    t->async_wait([bot, t](beast::error_code) { bot->start(); });
  }
  asio::steady_timer end(swarm.ioc,
                         std::chrono::microseconds(static_cast<int64_t>(config.seconds * 1e6)));
  end.async_wait([&swarm](beast::error_code) {
    swarm.ending = true;
    for (auto& b : swarm.bots) b->fail();
  });
  // Returns when no work is left, that is, once the bots are closed and their last handlers have
  // run.
  swarm.ioc.run();
  for (size_t s = 0; s < swarm.timeline.size(); ++s) {
    const auto& t = swarm.timeline[s];
    std::fprintf(stderr, "%3zu s: %8llu moves, %6llu over 50 ms, slowest %7.1f ms\n", s,
                 static_cast<unsigned long long>(t.moves), static_cast<unsigned long long>(t.slow),
                 t.worstMs);
  }

  SwarmResult r;
  r.bots = config.bots;
  r.seconds = config.seconds;
  r.sent = swarm.sent;
  r.received = swarm.received;
  r.errors = swarm.errors;
  r.p50Ms = swarm.latency.quantile(0.50);
  r.p99Ms = swarm.latency.quantile(0.99);
  r.latencySamples = swarm.latency.count;
  // Uses the configured numbers, so the seconds before a late bot joined count in the averages
  // too.
  const double botSeconds = config.bots * config.seconds;
  if (botSeconds > 0) {
    r.trafficSyncsPerPlayerSecond = static_cast<double>(swarm.trafficSyncs) / botSeconds;
    r.trafficBytesPerPlayerSecond = static_cast<double>(swarm.trafficBytes) / botSeconds;
  }
  if (swarm.trafficRead > 0) {
    r.trafficCarsPerSync =
        static_cast<double>(swarm.trafficListed) / static_cast<double>(swarm.trafficRead);
  }
  r.trafficCars = swarm.trafficSeen.size();
  for (const auto& [id, p] : swarm.trafficSeen) {
    // Adds 1 for a car whose first and last seen positions lie more than 20 px apart. One that
    // drove a loop back to its start is not counted.
    r.trafficCarsMoving += std::hypot(p[2] - p[0], p[3] - p[1]) > 20;
  }
  r.bytesPerPlayerSecond =
      config.bots > 0 && config.seconds > 0
          ? static_cast<double>(swarm.bytesReceived) / config.bots / config.seconds
          : 0;
  return r;
}

}  // namespace tw::bots
