/*
 * Runs the city server on one Asio event loop: HTTP answers, WebSocket sessions, timers and
 * shutdown. An accepted socket becomes an HttpSession, which passes requests to handleHttp() or,
 * on an upgrade, moves its stream into a WsSession. That session hands client messages to
 * CityServer, and the city answers through Impl, its Outbox, which finds the session by id. The
 * shared state in Impl has no lock because the loop's thread works on it; password hashing runs
 * elsewhere and posts its result back. start() must succeed before run(), which blocks until
 * shutdown() has stopped the loop.
 */
#include "server/net_server.h"

#include <atomic>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/signal_set.hpp>
#include <boost/asio/ssl.hpp>
#include <boost/asio/steady_timer.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>
#include <boost/beast/ssl.hpp>
#include <boost/beast/websocket.hpp>
#include <boost/beast/websocket/ssl.hpp>
#include <cstring>
#include <deque>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>
#include <unordered_map>

// On Windows, Asio brings in windows.h, whose VOID macro would replace the world's VOID tile type.
#ifdef VOID
#undef VOID
#endif

#include "common/clock.h"
#include "common/log.h"
#include "common/rng.h"
#include "common/thread_pool.h"
#include "game/actors/vehicle_catalog.h"
#include "game/world/model_registry.h"
#include "game/world/shipped_world.h"
#include "game/world/world_map.h"
#include "server/store.h"
#include "server/vehicle_life.h"

#ifndef TW_VERSION
#define TW_VERSION "0.0.0"
#endif

namespace tw::server {

namespace beast = boost::beast;
namespace http = beast::http;
namespace websocket = beast::websocket;
namespace asio = boost::asio;
namespace ssl = asio::ssl;
using tcp = asio::ip::tcp;

namespace {

// Applied to the header and to the body of an HTTP request, each on its own.
constexpr size_t kMaxRequestBytes = 16 * 1024;

// A city session's socket as the server's state sees it.
class Connection {
 public:
  virtual ~Connection() = default;
  virtual void send(const SharedText& text) = 0;
  virtual void closeAfterFlush() = 0;
  virtual void abort() = 0;
};

// Any stream type but the plain one counts as TLS; `if constexpr` then compiles just the branch
// that fits the stream.
template <class Stream>
constexpr bool kIsTls = !std::is_same_v<Stream, beast::tcp_stream>;

}  // namespace

// The state behind NetServer. The order of the members matters, since they are destroyed in
// reverse: ioc outlives the timers, the acceptor and the sessions built on it, and the store
// outlives the city and the accounts that were given it. connections holds only sessions whose
// upgrade succeeded, while openSockets counts plain HTTP connections too.
struct NetServer::Impl final : Outbox {
  explicit Impl(ServerConfig c) : config(std::move(c)) {}

  ServerConfig config;
  asio::io_context ioc{1};
  std::optional<ssl::context> tls;
  tcp::acceptor acceptor{ioc};
  asio::steady_timer tickTimer{ioc};
  asio::steady_timer trafficTimer{ioc};
  std::optional<asio::signal_set> signals;
  SteadyClock clock;
  // The loaded map, for where a vehicle the server places fits and for the traffic, which drives
  // on it (declared before the city, so it outlives the city's traffic).
  FakeClock worldClock;
  SeededRng worldRng{1};
  std::unique_ptr<world::WorldMap> cityWorld;
  std::unique_ptr<ServerStore> store;
  std::unique_ptr<CityServer> city;
  std::unique_ptr<AccountService> accounts;
  std::unordered_map<SessionId, std::shared_ptr<Connection>> connections;
  SessionId nextSession = 1;
  int openSockets = 0;
  bool stopping = false;
  std::atomic<uint16_t> boundPort{0};
  Stats stats;
  // Password hashing, off the city's thread. Declared after everything its jobs reach, so it is
  // joined first.
  std::unique_ptr<ThreadPool> hashPool;

  // ---- Outbox ----
  void send(SessionId id, const SharedText& text) override {
    auto it = connections.find(id);
    if (it != connections.end()) it->second->send(text);
  }
  void disconnect(SessionId id) override {
    auto it = connections.find(id);
    if (it != connections.end()) it->second->closeAfterFlush();
  }

  void opened(SessionId id, std::shared_ptr<Connection> c) {
    // Into the map first, so that anything city->open() sends finds the session.
    connections.emplace(id, std::move(c));
    ++stats.connections;
    city->open(id);
  }
  void closed(SessionId id) {
    // erase() finds an id once at most, so the city hears of a leave only once, and never for a
    // session whose upgrade failed.
    if (connections.erase(id) > 0) city->close(id);
  }

  bool loadMap();
  void accept();
  void tick();
  // Steps the traffic at its own rate, each step due a fixed time after the last one.
  void trafficTick(std::chrono::steady_clock::time_point due);
  void shutdown();
  using Response = http::response<http::string_body>;
  // `remote` is the client's address (unset when unknown). The response goes to `respond` on the
  // server's thread: at once, or later for an account request that hashes a password.
  void handleHttp(const http::request<http::string_body>& req,
                  const std::optional<asio::ip::address>& remote,
                  std::function<void(Response)> respond);
};

namespace {

// Appends one unmasked WebSocket frame (the server never masks).
void appendFrame(std::string& out, uint8_t opcode, std::string_view payload) {
  // The top bit marks a whole message. A text of 5 bytes starts with 81 05; 300 bytes use the
  // two-byte length, 81 7e 01 2c; 70000 bytes use the eight-byte one, which ends in 01 11 70.
  out += static_cast<char>(0x80 | opcode);
  const size_t n = payload.size();
  if (n < 126) {
    out += static_cast<char>(n);
  } else if (n <= 0xffff) {
    out += static_cast<char>(126);
    out += static_cast<char>((n >> 8) & 0xff);
    out += static_cast<char>(n & 0xff);
  } else {
    out += static_cast<char>(127);
    for (int shift = 56; shift >= 0; shift -= 8) out += static_cast<char>((n >> shift) & 0xff);
  }
  out.append(payload);
}

enum Opcode : uint8_t {
  kContinuation = 0x0,
  kText = 0x1,
  kBinary = 0x2,
  kClose = 0x8,
  kPing = 0x9,
  kPong = 0xa,
};

// A city session. Beast answers the upgrade; after it the session reads and writes the frames
// itself, so that everything queued for a client while the loop was busy leaves in one write
// (hundreds of small moves a second per client would otherwise cost a system call each).
template <class Stream>
class WsSession final : public Connection, public std::enable_shared_from_this<WsSession<Stream>> {
 public:
  WsSession(Stream&& stream, NetServer::Impl& server, SessionId id)
      : ws_(std::move(stream)),
        server_(server),
        id_(id),
        pingTimer_(ws_.get_executor()),
        flushTimer_(ws_.get_executor()) {}

  void run(http::request<http::string_body> req) {
    // Beast guards the handshake only, since it does not see the frames that follow;
    // schedulePing() watches the client from then on.
    websocket::stream_base::timeout t{};
    t.handshake_timeout = std::chrono::seconds(10);
    t.idle_timeout = websocket::stream_base::none();
    t.keep_alive_pings = false;
    ws_.set_option(t);
    ws_.set_option(websocket::stream_base::decorator(
        [](websocket::response_type& res) { res.set(http::field::server, "tidewell-server"); }));
    // Lifts the 30-second limit that HttpSession::doRead() set, which would otherwise still run on
    // this stream.
    beast::get_lowest_layer(ws_).expires_never();
    ws_.async_accept(req, [self = this->shared_from_this()](beast::error_code ec) {
      // The session was never opened in the city, so finish() only gives back its place in
      // openSockets.
      if (ec) return self->finish();
      // Set before the first ping check, which measures silence from here. opened() comes before
      // doRead() so that the city knows the session when its first message arrives.
      self->lastHeardMs_ = self->server_.clock.nowMs();
      self->server_.opened(self->id_, self);
      self->doRead();
      self->schedulePing();
    });
  }

  void send(const SharedText& text) override {
    if (closeWhenFlushed_ || finished_ || aborted_) return;
    // What waits and what is being written both count, in messages and in bytes. A client over a
    // limit loses its connection; nothing is skipped to let it catch up.
    if (pendingMessages_ + writingMessages_ >= server_.config.writeQueueMessages ||
        pending_.size() + writing_.size() + text->size() > server_.config.writeQueueBytes) {
      ++server_.stats.slowClientsDropped;
      log::warn("[Server] Cliente lento desconectado (sessão " + std::to_string(id_) + ", " +
                std::to_string(pendingMessages_ + writingMessages_) + " mensagens na fila)");
      abort();
      return;
    }
    appendFrame(pending_, kText, *text);
    ++pendingMessages_;
    scheduleFlush();
  }

  void closeAfterFlush() override {
    if (closeWhenFlushed_ || finished_ || aborted_) return;
    // send(), pings and pongs all stop once this is set, so the close frame is the last one
    // queued.
    closeWhenFlushed_ = true;
    appendFrame(pending_, kClose, std::string_view("\x03\xe8", 2));  // 1000: normal closure
    scheduleFlush();
  }

  // Closes the socket at once; handlers in flight end with errors. The session leaves the city
  // on the next turn of the loop, never inside a call from the city.
  void abort() override {
    if (finished_ || aborted_) return;
    aborted_ = true;
    beast::error_code ec;
    pingTimer_.cancel();
    flushTimer_.cancel();
    beast::get_lowest_layer(ws_).socket().close(ec);
    asio::post(ws_.get_executor(), [self = this->shared_from_this()] { self->finish(); });
  }

 private:
  // The stream the frames travel on: for plain connections the socket itself, skipping the
  // timeout machinery of Beast's stream, which these sessions do not use (they expire never).
  decltype(auto) stream() {
    if constexpr (kIsTls<Stream>) {
      return (ws_.next_layer());
    } else {
      return (beast::get_lowest_layer(ws_).socket());
    }
  }

  // ---- reading ----
  void doRead() {
    // Leaves at least 4096 bytes free for each read. The buffer starts empty, so the first call
    // makes it 16 KiB; later it doubles: with 30 of 32 KiB in use it grows to 64.
    if (in_.size() - inLen_ < 4096) in_.resize(std::max<size_t>(in_.size() * 2, 16 * 1024));
    stream().async_read_some(
        asio::buffer(in_.data() + inLen_, in_.size() - inLen_),
        [self = this->shared_from_this()](beast::error_code ec, size_t n) { self->onRead(ec, n); });
  }

  void onRead(beast::error_code ec, size_t n) {
    if (ec) return finish();
    lastHeardMs_ = server_.clock.nowMs();
    inLen_ += n;
    const size_t used = readFrames();
    if (finished_ || aborted_) return;
    if (used > 0) {
      // The tail is a frame that has not fully arrived. Of 30 bytes holding a 16-byte frame and
      // part of the next, 14 move to the front, and the next read appends to them.
      std::memmove(in_.data(), in_.data() + used, inLen_ - used);
      inLen_ -= used;
    }
    doRead();
  }

  // Handles the complete frames at the front of in_; returns the bytes they took.
  size_t readFrames() {
    // Points into in_, so the resize below must be followed by leaving the loop.
    const auto* b = reinterpret_cast<const uint8_t*>(in_.data());
    size_t at = 0;
    while (!finished_ && !aborted_) {
      const size_t avail = inLen_ - at;
      if (avail < 2) break;
      const uint8_t b0 = b[at], b1 = b[at + 1];
      const bool fin = (b0 & 0x80) != 0;
      const uint8_t op = b0 & 0x0f;
      size_t header = 2;
      // Seven bits hold a length up to 125; 126 and 127 say that the real one follows in 2 or 8
      // bytes, highest first. A second byte of fe with 01 2c after it means 1 * 256 + 44 = 300
      // bytes.
      uint64_t len = b1 & 0x7f;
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
      // Clients mask every frame; reserved bits and unknown opcodes are errors; control frames
      // are short and whole.
      const bool control = (op & 0x8) != 0;
      if ((b1 & 0x80) == 0 || (b0 & 0x70) != 0 || (op > kBinary && !control) || op > kPong ||
          (control && (!fin || len > 125))) {
        abort();
        break;
      }
      if (!control && message_.size() + len > net::kMaxFrameBytes) {
        ++server_.stats.oversizedFrames;
        log::warn("[Server] Quadro acima do limite; conexão encerrada (sessão " +
                  std::to_string(id_) + ")");
        abort();
        break;
      }
      header += 4;
      if (avail < header + len) {
        // When the frame outgrows the buffer, makes room for all of it at once. Nothing of it has
        // been consumed, so the next call reads its header again.
        if (in_.size() < header + len) in_.resize(header + len + 4096);
        break;
      }
      const uint8_t* mask = b + at + header - 4;
      const uint8_t* payload = b + at + header;
      // A ping may come between the parts of a long message, so control frames have a buffer of
      // their own and leave message_ as it is.
      std::string* into = control ? &control_ : &message_;
      if (control) control_.clear();
      const size_t base = into->size();
      into->resize(base + len);
      // The mask repeats every 4 bytes: payload byte 5 uses mask byte 1.
      for (size_t i = 0; i < len; ++i)
        (*into)[base + i] = static_cast<char>(payload[i] ^ mask[i & 3]);
      at += header + len;
      if (control) {
        onControl(op);
        continue;
      }
      if (op != kContinuation) {
        if (inMessage_) {  // a new message inside a fragmented one
          abort();
          break;
        }
        // Only the first frame tells text from binary; the continuations carry opcode 0.
        messageText_ = op == kText;
        inMessage_ = true;
      } else if (!inMessage_) {
        abort();
        break;
      }
      if (!fin) continue;
      inMessage_ = false;
      if (!closeWhenFlushed_) {
        // Binary frames count as unparseable.
        server_.city->message(id_, messageText_ ? std::string_view(message_) : std::string_view());
      }
      // The city was given a view into message_, so it is emptied only after the call.
      message_.clear();
    }
    return at;
  }

  void onControl(uint8_t op) {
    if (op == kPing) {
      if (!closeWhenFlushed_) {
        appendFrame(pending_, kPong, control_);
        scheduleFlush();
      }
    } else if (op == kClose) {
      // The client closes: answer and let the read end with the socket.
      closeAfterFlush();
    }
  }

  // ---- writing ----
  // Frames leave on the next turn of the loop, but not sooner than the write interval after the
  // last write began: a client that gets many small frames gets them in fewer, larger writes.
  void scheduleFlush() {
    // One write at a time, and at most one start pending: a posted or timed flush takes everything
    // queued by then, and onWrite() calls this again for what came during a write.
    if (writing_.size() > 0 || flushPosted_ || flushTimed_ || pending_.empty()) return;
    // With an interval of 50 ms and a write begun at 1000, a frame queued at 1020 waits 30 ms.
    // lastWriteMs_ starts far in the past, so the first write does not wait.
    const double waitMs = lastWriteMs_ + server_.config.writeIntervalMs - server_.clock.nowMs();
    if (waitMs > 0) {
      flushTimed_ = true;
      flushTimer_.expires_after(std::chrono::microseconds(static_cast<int64_t>(waitMs * 1000)));
      flushTimer_.async_wait([self = this->shared_from_this()](beast::error_code ec) {
        self->flushTimed_ = false;
        if (!ec) self->doWrite();
      });
      return;
    }
    flushPosted_ = true;
    asio::post(ws_.get_executor(), [self = this->shared_from_this()] {
      self->flushPosted_ = false;
      self->doWrite();
    });
  }

  void doWrite() {
    if (!writing_.empty() || pending_.empty() || aborted_ || finished_) return;
    lastWriteMs_ = server_.clock.nowMs();
    // async_write() needs its bytes unchanged until onWrite(), so new frames go to the other
    // string. writing_ is empty here, which leaves pending_ empty after the swap.
    std::swap(pending_, writing_);
    writingMessages_ = pendingMessages_;
    pendingMessages_ = 0;
    // Remembers whether this write holds the close frame: one queued during the write is still in
    // pending_, and testing closeWhenFlushed_ instead would end the session before it left.
    writingClose_ = closeWhenFlushed_;
    asio::async_write(
        stream(), asio::buffer(writing_),
        [self = this->shared_from_this()](beast::error_code ec, size_t) { self->onWrite(ec); });
  }

  void onWrite(beast::error_code ec) {
    writing_.clear();
    writingMessages_ = 0;
    if (ec) return abort();
    if (writingClose_) {
      // The close frame is out: stop sending, and let the client's close or a short wait end
      // the socket, so what was sent before it is not lost to a reset.
      if constexpr (!kIsTls<Stream>) {
        beast::error_code ignored;
        beast::get_lowest_layer(ws_).socket().shutdown(tcp::socket::shutdown_send, ignored);
      }
      // Reuses pingTimer_, which drops the waiting ping; pings are over once a close is queued. A
      // client that closes sooner ends the session through its read.
      pingTimer_.expires_after(std::chrono::seconds(2));
      pingTimer_.async_wait([self = this->shared_from_this()](beast::error_code e) {
        if (!e) self->abort();
      });
      return;
    }
    scheduleFlush();
  }

  // ---- liveness ----
  void schedulePing() {
    // The wait is half the idle time, at least one second. With 30 seconds a ping goes out every
    // 15, and the session ends at the first check that finds more than 30 seconds of silence. Any
    // bytes from the client, a pong included, renew lastHeardMs_.
    const int idleS = std::max(2, server_.config.idleTimeoutSeconds);
    pingTimer_.expires_after(std::chrono::milliseconds(idleS * 500));
    pingTimer_.async_wait([self = this->shared_from_this(), idleS](beast::error_code ec) {
      if (ec || self->closeWhenFlushed_ || self->aborted_ || self->finished_) return;
      if (self->server_.clock.nowMs() - self->lastHeardMs_ > idleS * 1000.0) return self->abort();
      appendFrame(self->pending_, kPing, {});
      self->scheduleFlush();
      self->schedulePing();
    });
  }

  void finish() {
    // A failed read and the turn posted by abort() can both come here; only the first may give
    // back the place in openSockets and leave the city.
    if (finished_) return;
    finished_ = true;
    pingTimer_.cancel();
    flushTimer_.cancel();
    --server_.openSockets;
    server_.closed(id_);
  }

  websocket::stream<Stream> ws_;  // used for the upgrade only
  NetServer::Impl& server_;
  SessionId id_;
  asio::steady_timer pingTimer_;
  asio::steady_timer flushTimer_;
  double lastHeardMs_ = 0;
  double lastWriteMs_ = -1e18;
  std::vector<char> in_;
  // How much of in_ holds received bytes; in_.size() is the room, not the content.
  size_t inLen_ = 0;
  std::string message_, control_;
  bool inMessage_ = false, messageText_ = true;
  std::string pending_, writing_;  // frames waiting, frames being written
  size_t pendingMessages_ = 0, writingMessages_ = 0;
  bool flushPosted_ = false;
  bool flushTimed_ = false;
  bool writingClose_ = false;
  bool closeWhenFlushed_ = false;
  bool aborted_ = false;
  bool finished_ = false;
};

// One client connection while it speaks HTTP. Its callbacks hold a shared pointer, so the object
// lives as long as an operation or a pending answer does. It ends through done(), or by passing
// the stream, along with its place in openSockets, to a WsSession; that is why the upgrade path
// does not call done().
template <class Stream>
class HttpSession final : public std::enable_shared_from_this<HttpSession<Stream>> {
 public:
  HttpSession(Stream&& stream, NetServer::Impl& server)
      : stream_(std::move(stream)), server_(server) {}

  void run() {
    if constexpr (kIsTls<Stream>) {
      beast::get_lowest_layer(stream_).expires_after(std::chrono::seconds(10));
      stream_.async_handshake(ssl::stream_base::server,
                              [self = this->shared_from_this()](beast::error_code ec) {
                                if (ec) return self->done();
                                self->doRead();
                              });
    } else {
      doRead();
    }
  }

 private:
  void doRead() {
    // A parser serves one message, so every request on a kept connection gets a new one; buffer_
    // stays, as it may already hold the start of the next request.
    parser_.emplace();
    parser_->header_limit(kMaxRequestBytes);
    parser_->body_limit(kMaxRequestBytes);
    // Also the longest a kept connection may sit without a complete request.
    beast::get_lowest_layer(stream_).expires_after(std::chrono::seconds(30));
    http::async_read(
        stream_, buffer_, *parser_,
        [self = this->shared_from_this()](beast::error_code ec, size_t) { self->onRead(ec); });
  }

  void onRead(beast::error_code ec) {
    if (ec) return done();
    if (websocket::is_upgrade(parser_->get())) {
      if (server_.stopping) return done();
      const SessionId id = server_.nextSession++;
      std::make_shared<WsSession<Stream>>(std::move(stream_), server_, id)->run(parser_->release());
      return;
    }
    beast::error_code remoteError;
    // Fails when the client is already gone; the address then stays unset, and handleHttp() does
    // not count it as local.
    const auto endpoint = beast::get_lowest_layer(stream_).socket().remote_endpoint(remoteError);
    std::optional<asio::ip::address> remote;
    if (!remoteError) remote = endpoint.address();
    server_.handleHttp(parser_->get(), remote,
                       [self = this->shared_from_this()](NetServer::Impl::Response response) {
                         self->respond(std::move(response));
                       });
  }

  void respond(NetServer::Impl::Response response) {
    // async_write() only refers to the response, so the callback owns it until the write ends.
    auto res = std::make_shared<NetServer::Impl::Response>(std::move(response));
    http::async_write(stream_, *res,
                      [self = this->shared_from_this(), res](beast::error_code ec, size_t) {
                        if (ec || res->need_eof()) return self->done();
                        self->doRead();
                      });
  }

  void done() {
    --server_.openSockets;
    beast::error_code ec;
    beast::get_lowest_layer(stream_).socket().shutdown(tcp::socket::shutdown_both, ec);
    beast::get_lowest_layer(stream_).socket().close(ec);
  }

  Stream stream_;
  NetServer::Impl& server_;
  beast::flat_buffer buffer_;
  std::optional<http::request_parser<http::string_body>> parser_;
};

// Every disk of the body on dry, open ground: no water tile under it, nothing of the map in it.
bool vehicleFitsGround(const world::WorldMap& world, std::string_view type, double x, double y,
                       double angle, double elevation) {
  const int height = actors::getVehicleHeightLayers(type);
  for (const actors::CollisionDisk& d : actors::getVehicleCollisionDisks(x, y, angle, type)) {
    if (world.getTileAtWorld(d.x, d.y) == world::WATER) return false;
    // The map's z is the vehicle's y. The elevation is capped: 6 is asked as 4.5, while 2 stays 2.
    const world::PhysicsResult r = world.queryWorldPhysicsAt(world::PhysicsQuery{
        .x = d.x,
        .z = d.y,
        .playerRadius = d.radius,
        .playerMode = "vehicle",
        .currentElevation = std::min(4.5, elevation),
        .entityHeightLayers = height,
    });
    if (r.isBlocked) return false;
  }
  return true;
}

std::string jsonText(const nlohmann::json& j) {
  return j.dump();
}

}  // namespace

// ---- Impl ----

bool NetServer::Impl::loadMap() {
  // Loads into a new world and touches the city only once that has succeeded, so a failed reload
  // leaves the running map in use.
  auto loaded = std::make_unique<world::WorldMap>(worldClock, worldRng);
  world::WorldMap& world = *loaded;
  std::string document;
  if (config.mapPath.empty()) {
    if (!world::loadShippedWorld(world)) return false;
    document = world::readShippedWorld().value_or("");
  } else {
    std::ifstream in(config.mapPath, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    document = text.str();
    world::registerCatalog(world);
    if (!in || !world.fromJSON(document)) {
      log::error("[Server] Não foi possível carregar o mapa " + config.mapPath);
      return false;
    }
  }
  std::vector<VehicleSeats> vehicles;
  for (const world::Entity* e : world.getDrivableVehicles()) {
    VehicleSeats v;
    v.state.vehicleId = e->idText();
    v.state.uniqueId = e->uniqueId;
    v.state.vehicleType = e->type;
    v.state.x = e->x;
    v.state.y = e->z;
    v.state.angle = e->angle;
    v.state.elevation = e->elevation.value_or(0);
    v.destroyed = e->isDestroyed;
    v.respawnTime = e->respawnTime;
    v.maxPassengers = std::max(0, actors::getVehicleCapacity(e->type, &world).maxPassengers);
    const actors::VehicleDimensions d = actors::getVehicleDimensions(e->type);
    // The larger of the two, scaled, plus 20: half length 50, radius 30 and scale 1 give 70.
    v.reach = std::max(d.halfLength, d.radius) * e->scale + 20;
    vehicles.push_back(std::move(v));
  }
  log::info("[Server] Mapa carregado: " + std::to_string(document.size()) + " bytes, " +
            std::to_string(vehicles.size()) + " veículos estacionados");
  std::vector<bool> water(world.tiles().size());
  for (size_t i = 0; i < water.size(); ++i) water[i] = world.tiles()[i] == world::WATER;
  city->vehicleLife().setWater(
      WaterMap(world.width(), world.height(), world.tileSize(), std::move(water)));
  city->setMap(std::move(document), std::move(vehicles));
  // The traffic moves to the new world before the old one goes.
  city->setWorld(loaded.get());
  cityWorld = std::move(loaded);
  // Looks up cityWorld at each call, so the check follows a later reload.
  city->groundFits = [this](std::string_view type, double x, double y, double angle,
                            double elevation) {
    return vehicleFitsGround(*cityWorld, type, x, y, angle, elevation);
  };
  return true;
}

void NetServer::Impl::accept() {
  acceptor.async_accept([this](beast::error_code ec, tcp::socket socket) {
    if (ec) {
      // shutdown() closes the acceptor, which ends the wait with an error; that is when the chain
      // of accepts stops.
      if (!stopping) {
        log::warn("[Server] Erro ao aceitar conexão: " + ec.message());
        accept();
      }
      return;
    }
    // Over the limit the socket is closed, but accepting goes on. A place taken here is given back
    // in HttpSession::done() or WsSession::finish().
    if (openSockets >= config.maxConnections) {
      beast::error_code ignored;
      socket.close(ignored);
    } else {
      ++openSockets;
      beast::error_code ignored;
      // Small packets leave at once instead of being held back to be joined; WsSession joins
      // frames itself.
      socket.set_option(tcp::no_delay(true), ignored);
      if (tls) {
        std::make_shared<HttpSession<ssl::stream<beast::tcp_stream>>>(
            ssl::stream<beast::tcp_stream>(beast::tcp_stream(std::move(socket)), *tls), *this)
            ->run();
      } else {
        std::make_shared<HttpSession<beast::tcp_stream>>(beast::tcp_stream(std::move(socket)),
                                                         *this)
            ->run();
      }
    }
    accept();
  });
}

void NetServer::Impl::tick() {
  // Counted from the end of the last tick, so the period is 250 ms plus the time the city takes.
  tickTimer.expires_after(std::chrono::milliseconds(250));
  tickTimer.async_wait([this](beast::error_code ec) {
    if (ec || stopping) return;
    city->tick();
    tick();
  });
}

void NetServer::Impl::trafficTick(std::chrono::steady_clock::time_point due) {
  const auto step = std::chrono::duration_cast<std::chrono::steady_clock::duration>(
      std::chrono::duration<double>(config.city.trafficStepSeconds));
  trafficTimer.expires_at(due);
  trafficTimer.async_wait([this, due, step](beast::error_code ec) {
    if (ec || stopping) return;
    city->stepTraffic();
    // A loop that fell far behind starts over from now rather than stepping in a burst.
    const auto now = std::chrono::steady_clock::now();
    // Steps keep to their schedule: with 50 ms steps, one that ends 120 ms after its due time is
    // followed by due + 50, already past, which runs at once and catches up. Beyond 200 ms the
    // missed steps are given up.
    trafficTick(now - due > 4 * step ? now + step : due + step);
  });
}

void NetServer::Impl::shutdown() {
  // A signal and stop() can both get here, and the saving and closing must happen once.
  if (stopping) return;
  stopping = true;
  log::info("[Server] Encerrando: salvando posições e fechando conexões");
  beast::error_code ec;
  acceptor.close(ec);
  tickTimer.cancel();
  trafficTimer.cancel();
  if (signals) signals->cancel(ec);
  // Comes before the sessions close, since each one leaves the city as it ends.
  city->saveAll();
  // closeAfterFlush() only queues work, so connections does not change under this loop.
  for (auto& [id, c] : connections) c->closeAfterFlush();
  // Give the close handshakes a moment, then stop the loop whatever is left.
  auto grace = std::make_shared<asio::steady_timer>(ioc, std::chrono::milliseconds(500));
  // The callback holds the timer, which would otherwise be destroyed, and its wait cancelled, when
  // this function returns.
  grace->async_wait([this, grace](beast::error_code) { ioc.stop(); });
}

void NetServer::Impl::handleHttp(const http::request<http::string_body>& req,
                                 const std::optional<asio::ip::address>& remote,
                                 std::function<void(Response)> respond) {
  const unsigned version = req.version();
  const bool keepAlive = req.keep_alive();
  const bool head = req.method() == http::verb::head;
  // Captures plain values, not the request, because an account answer may come after handleHttp()
  // has returned.
  auto make = [version, keepAlive, head](http::status status, std::string body,
                                         std::string_view type = "application/json") {
    Response res{status, version};
    res.set(http::field::server, "tidewell-server");
    res.keep_alive(keepAlive);
    res.set(http::field::content_type, beast::string_view(type.data(), type.size()));
    res.set(http::field::access_control_allow_origin, "*");
    res.set(http::field::cache_control, "no-store");
    res.body() = std::move(body);
    // Sets Content-Length from the full body; for HEAD the body goes afterwards, so the header
    // still tells the size a GET would bring.
    res.prepare_payload();
    if (head) res.body().clear();
    return res;
  };
  auto reply = [&](http::status status, std::string body,
                   std::string_view type = "application/json") {
    respond(make(status, std::move(body), type));
  };
  std::string_view target(req.target().data(), req.target().size());
  // "/api/map?x=1" is matched as "/api/map"; with neither mark present, find_first_of() gives npos
  // and the target stays whole.
  target = target.substr(0, target.find_first_of("?#"));
  if (constexpr std::string_view kAuth = "/api/auth/"; target.starts_with(kAuth)) {
    if (req.method() != http::verb::post) {
      Response res = make(http::status::method_not_allowed, R"({"error":"method not allowed"})");
      res.set(http::field::allow, "POST");
      return respond(std::move(res));
    }
    // Passwords and tokens cross the network only inside TLS; plain HTTP is for this machine.
    const bool loopback = remote && remote->is_loopback();
    if (!tls && !loopback) {
      return reply(http::status::forbidden,
                   jsonText({{"error",
                              {{"code", "auth/insecure-connection"},
                               {"message", "Conexão sem criptografia recusada pelo servidor."}}}}));
    }
    if (!accounts) return reply(http::status::service_unavailable, R"({"error":"unavailable"})");
    // The service gets the path behind the prefix, so "/api/auth/x" arrives as "x", and it gets
    // "?" for an unknown address.
    accounts->handle(target.substr(kAuth.size()), req.body(),
                     remote ? remote->to_string() : std::string("?"),
                     [make, respond = std::move(respond)](AuthAnswer a) {
                       respond(make(static_cast<http::status>(a.status), std::move(a.body)));
                     });
    return;
  }
  if (req.method() != http::verb::get && req.method() != http::verb::head) {
    Response res = make(http::status::method_not_allowed, R"({"error":"method not allowed"})");
    res.set(http::field::allow, "GET, HEAD");
    return respond(std::move(res));
  }
  if (target == "/api/map") {
    return reply(http::status::ok, city->mapDocument());
  }
  if (target == "/api/status") {
    return reply(http::status::ok, jsonText({{"onlinePlayers", city->onlinePlayers()}}));
  }
  if (target == "/api/version") {
    return reply(http::status::ok,
                 jsonText({{"name", "tidewell-server"}, {"version", TW_VERSION}}));
  }
  if (target == "/api/network-info") {
    return reply(http::status::ok, jsonText({{"bindAddress", config.bindAddress},
                                             {"port", boundPort.load()},
                                             {"tls", tls.has_value()},
                                             {"webSocket", tls ? "wss" : "ws"},
                                             {"onlinePlayers", city->onlinePlayers()}}));
  }
  reply(http::status::not_found, R"({"error":"not found"})");
}

// ---- NetServer ----

NetServer::NetServer(ServerConfig config) : impl_(std::make_unique<Impl>(std::move(config))) {}

NetServer::~NetServer() = default;

// Builds the parts in the order they need each other and opens the port after them, so no client
// is accepted before the map and the accounts are ready. False means that the server must not be
// run.
bool NetServer::start() {
  Impl& s = *impl_;
  std::error_code fsError;
  std::filesystem::create_directories(s.config.dataDir, fsError);
  if (fsError) {
    log::error("[Server] Não foi possível criar a pasta de dados " + s.config.dataDir + ": " +
               fsError.message());
    return false;
  }
  const std::string dbPath = (std::filesystem::path(s.config.dataDir) / "city.sqlite3").string();
  s.store = ServerStore::open(dbPath);
  if (!s.store) return false;
  s.city = std::make_unique<CityServer>(s.config.city, s.store.get(), s.clock, s);
  const std::string keyPath =
      (std::filesystem::path(s.config.dataDir) / "identity-signing.key").string();
  std::optional<TokenSigner> signer = TokenSigner::loadOrCreate(keyPath);
  if (!signer) return false;
  s.accounts = std::make_unique<AccountService>(
      s.config.accounts, *s.store, std::move(*signer),
      s.config.accountClock ? *s.config.accountClock : static_cast<const Clock&>(s.clock));
  s.city->setAccounts(s.accounts.get());
  std::function<void(std::function<void()>)> runner = s.config.hashRunner;
  // A runner from the configuration replaces the pool. The pool has one thread, so hashes are
  // computed one after another.
  if (!runner) {
    s.hashPool = std::make_unique<ThreadPool>(1, "PasswordHash");
    runner = [pool = s.hashPool.get()](std::function<void()> job) { pool->submit(std::move(job)); };
  }
  s.accounts->setOffload(
      [&s, runner = std::move(runner)](std::function<void()> work, std::function<void()> then) {
        // `work` runs on the runner's thread and must leave the server's state alone; `then` is
        // posted to the loop, where it can use the accounts and the city without a lock.
        runner([&s, work = std::move(work), then = std::move(then)]() mutable {
          work();
          asio::post(s.ioc, std::move(then));
        });
      });
  // Clients hear of the new map only after it is loaded; on false they are told nothing.
  s.city->reloadMap = [&s] {
    if (!s.loadMap()) return false;
    s.city->broadcastMapUpdated();
    return true;
  };
  if (!s.loadMap()) return false;

  if (!s.config.tlsCert.empty() || !s.config.tlsKey.empty()) {
    if (s.config.tlsCert.empty() || s.config.tlsKey.empty()) {
      log::error("[Server] TLS precisa do certificado e da chave");
      return false;
    }
    try {
      s.tls.emplace(ssl::context::tls_server);
      // Leaves TLS 1.2 and newer.
      s.tls->set_options(ssl::context::default_workarounds | ssl::context::no_sslv2 |
                         ssl::context::no_sslv3 | ssl::context::no_tlsv1 |
                         ssl::context::no_tlsv1_1);
      s.tls->use_certificate_chain_file(s.config.tlsCert);
      s.tls->use_private_key_file(s.config.tlsKey, ssl::context::pem);
    } catch (const std::exception& e) {
      log::error(std::string("[Server] Certificado ou chave TLS inválidos: ") + e.what());
      return false;
    }
  }

  beast::error_code ec;
  const auto address = asio::ip::make_address(s.config.bindAddress, ec);
  if (ec) {
    log::error("[Server] Endereço inválido: " + s.config.bindAddress);
    return false;
  }
  const tcp::endpoint endpoint{address, s.config.port};
  s.acceptor.open(endpoint.protocol(), ec);
  // Each step is skipped after an error, so ec still holds the first failure for the log.
  if (!ec) s.acceptor.set_option(asio::socket_base::reuse_address(true), ec);
  if (!ec) s.acceptor.bind(endpoint, ec);
  if (!ec) s.acceptor.listen(asio::socket_base::max_listen_connections, ec);
  if (ec) {
    log::error("[Server] Não foi possível escutar em " + s.config.bindAddress + ":" +
               std::to_string(s.config.port) + ": " + ec.message());
    return false;
  }
  // With port 0 in the configuration the system chooses one; this is the real number, which
  // setServerUrl() below needs.
  s.boundPort = s.acceptor.local_endpoint().port();
  if (s.config.handleSignals) {
    s.signals.emplace(s.ioc, SIGINT, SIGTERM);
    s.signals->async_wait([&s](beast::error_code e, int) {
      if (!e) s.shutdown();
    });
  }
  s.accounts->setServerUrl(std::string(s.tls ? "https" : "http") + "://" + s.config.bindAddress +
                           ":" + std::to_string(s.boundPort.load()));
  s.accept();
  s.tick();
  // Without cars or with a zero step the traffic timer is never armed; a zero step would be due
  // again at once, for ever.
  if (s.config.city.trafficCars > 0 && s.config.city.trafficStepSeconds > 0) {
    s.trafficTick(std::chrono::steady_clock::now());
  }
  log::info(std::string("[Server] Cidade no ar em ") + (s.tls ? "https/wss" : "http/ws") + "://" +
            s.config.bindAddress + ":" + std::to_string(s.boundPort.load()) + " (dados em " +
            s.config.dataDir + ")");
  return true;
}

void NetServer::run() {
  impl_->ioc.run();
  // Handlers left when the loop stopped do not run any more, so the sessions still listed are let
  // go here, without city->close().
  impl_->connections.clear();
  log::info("[Server] Servidor encerrado");
}

void NetServer::stop() {
  // Only posts, so other threads may call it while run() is in the loop.
  asio::post(impl_->ioc, [this] { impl_->shutdown(); });
}

uint16_t NetServer::port() const {
  // Zero until start() has bound the port; the value is atomic, so other threads may ask.
  return impl_->boundPort.load();
}

void NetServer::post(std::function<void(CityServer&)> task) {
  asio::post(impl_->ioc, [this, task = std::move(task)] {
    // Checked when the task's turn comes, as a shutdown may have begun since it was posted; the
    // task is then dropped.
    if (impl_->city && !impl_->stopping) task(*impl_->city);
  });
}

}  // namespace tw::server
