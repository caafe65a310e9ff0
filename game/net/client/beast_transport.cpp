// The WebSocket transport on Boost.Beast: one I/O thread, one connection at a time, plain (ws:)
// or over TLS (wss:, the peer's certificate checked against the system's authorities and the host
// name). Beast stays inside this file.
#include <boost/asio/executor_work_guard.hpp>
#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/post.hpp>
#include <boost/asio/ssl.hpp>
#include <boost/asio/strand.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/ssl.hpp>
#include <boost/beast/websocket.hpp>
#include <boost/beast/websocket/ssl.hpp>
#include <chrono>
#include <deque>
#include <optional>
#include <thread>

#include "game/net/client/socket_transport.h"
#include "game/net/client/url_parts.h"

namespace tw::net {

namespace {

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace websocket = beast::websocket;
namespace ssl = asio::ssl;
using tcp = asio::ip::tcp;

constexpr auto kConnectTimeout = std::chrono::seconds(5);
constexpr auto kHandshakeTimeout = std::chrono::seconds(10);
// A server that answers no ping for this long is gone.
constexpr auto kIdleTimeout = std::chrono::seconds(20);
// A welcome or a map update carries the whole city document.
constexpr size_t kMaxMessageBytes = 64u << 20;

using Url = UrlParts;

// Gives no value for an address splitUrl() rejects, which open() reports as an error to its
// caller.
std::optional<Url> parseUrl(const std::string& url) {
  return splitUrl(url, "ws", "wss");
}

// Hides from BeastTransport whether the stream is plain or TLS. A session must be owned by a
// shared_ptr before start(), because its handlers take shared ownership of it.
class Session : public std::enable_shared_from_this<Session> {
 public:
  virtual ~Session() = default;
  virtual void start() = 0;
  virtual void send(std::string text) = 0;
  virtual void close() = 0;
};

// Runs resolve, connect, the TLS handshake if any, and the WebSocket handshake, each step starting
// the next from its completion handler. After that a read loop and a chain of writes run side by
// side. Each handler holds a shared pointer to the session, which therefore outlives its
// replacement in BeastTransport until the last operation ends. The flags need no lock, since
// everything runs on the one I/O thread.
template <class Stream>
class WsSession final : public Session {
 public:
  // The trailing arguments build the stream itself: a strand for plain, a strand and the TLS
  // context for secure.
  template <class... StreamArgs>
  WsSession(asio::io_context& ioc, Url url, SocketEvents events, StreamArgs&&... args)
      : resolver_(ioc),
        ws_(std::forward<StreamArgs>(args)...),
        url_(std::move(url)),
        events_(std::move(events)) {}

  void start() override {
    resolver_.async_resolve(url_.host, url_.port,
                            [self = shared()](beast::error_code ec, tcp::resolver::results_type r) {
                              self->onResolve(ec, std::move(r));
                            });
  }

  // Text given before the connection is open waits in the queue, and onHandshake() starts sending
  // it. Once open, a write is started only if none is running, since Beast allows one at a time;
  // otherwise the running chain picks the text up.
  void send(std::string text) override {
    if (finished_ || closing_) return;
    queue_.push_back(std::move(text));
    if (open_ && !writing_) writeNext();
  }

  void close() override {
    if (finished_ || closing_) return;
    closing_ = true;
    queue_.clear();
    // There is no WebSocket to say goodbye on yet, so the pending step is cancelled instead. Its
    // handler then gets an error and reports the end through fail().
    if (!open_) {
      resolver_.cancel();
      beast::error_code ignored;
      beast::get_lowest_layer(ws_).socket().close(ignored);
      return;
    }
    // Success is not reported here: the outstanding read also ends with an error once the
    // connection closes, and that reaches fail().
    ws_.async_close(websocket::close_code::normal, [self = shared()](beast::error_code ec) {
      if (ec) self->fail(ec, "close");
    });
  }

 private:
  std::shared_ptr<WsSession> shared() {
    return std::static_pointer_cast<WsSession>(shared_from_this());
  }

  void onResolve(beast::error_code ec, tcp::resolver::results_type results) {
    if (ec) return fail(ec, "resolve");
    // One deadline covers the attempts at all resolved addresses together, not each address.
    beast::get_lowest_layer(ws_).expires_after(kConnectTimeout);
    beast::get_lowest_layer(ws_).async_connect(
        results,
        [self = shared()](beast::error_code e, const tcp::endpoint&) { self->onConnect(e); });
  }

  void onConnect(beast::error_code ec) {
    if (ec) return fail(ec, "connect");
    // Has to be decided at compile time, because the plain stream has no TLS layer to call
    // native_handle() on.
    if constexpr (kSecure) {
      beast::get_lowest_layer(ws_).expires_after(kHandshakeTimeout);
      if (!SSL_set_tlsext_host_name(ws_.next_layer().native_handle(), url_.host.c_str())) {
        return fail(
            beast::error_code(static_cast<int>(::ERR_get_error()), asio::error::get_ssl_category()),
            "tls");
      }
      // Both the server name and this host check must be in place before the handshake starts.
      ws_.next_layer().set_verify_callback(ssl::host_name_verification(url_.host));
      ws_.next_layer().async_handshake(
          ssl::stream_base::client,
          [self = shared()](beast::error_code e) { self->onTransportReady(e); });
    } else {
      onTransportReady({});
    }
  }

  void onTransportReady(beast::error_code ec) {
    if (ec) return fail(ec, "tls handshake");
    // The WebSocket layer keeps its own timeouts from here on. Left running, the deadline set for
    // the previous step would cut a healthy connection.
    beast::get_lowest_layer(ws_).expires_never();
    websocket::stream_base::timeout timeout{};
    timeout.handshake_timeout = kHandshakeTimeout;
    timeout.idle_timeout = kIdleTimeout;
    // With pings on, an idle connection is probed after half the idle time, here 10 s, so a quiet
    // but living server is not dropped.
    timeout.keep_alive_pings = true;
    ws_.set_option(timeout);
    // The decorator changes the upgrade request, so it must be set before async_handshake().
    ws_.set_option(websocket::stream_base::decorator(
        [](websocket::request_type& req) { req.set(beast::http::field::user_agent, "tidewell"); }));
    // A message over the limit fails the read and so ends the connection.
    ws_.read_message_max(kMaxMessageBytes);
    // Builds the Host value: the scheme's default port is left out and an IPv6 address gets
    // brackets, so its colons are not taken for a port. With wss, "host" on 443 gives "host" and
    // on 8443 "host:8443"; "::1" on 8080 gives "[::1]:8080".
    const bool defaultPort = url_.port == (kSecure ? "443" : "80");
    const std::string hostName =
        url_.host.find(':') != std::string::npos ? "[" + url_.host + "]" : url_.host;
    ws_.async_handshake(defaultPort ? hostName : hostName + ":" + url_.port, url_.target,
                        [self = shared()](beast::error_code e) { self->onHandshake(e); });
  }

  void onHandshake(beast::error_code ec) {
    if (ec) return fail(ec, "handshake");
    open_ = true;
    // close() was called while connecting, yet the handshake still succeeded. The flag is cleared
    // because close() returns at once when it is set; with open_ now true, the second call does
    // the proper closing handshake.
    if (closing_) {
      closing_ = false;
      close();
      return;
    }
    // Called before the first read, so the owner hears of the opening before any message.
    if (events_.onOpen) events_.onOpen();
    read();
    if (!queue_.empty()) writeNext();
  }

  // Keeps exactly one read outstanding by starting the next from the handler. It must go on even
  // without an onMessage hook, since reading is also what processes pings, pongs and the peer's
  // close.
  void read() {
    ws_.async_read(buffer_, [self = shared()](beast::error_code ec, size_t) {
      if (ec) return self->fail(ec, "read");
      if (self->events_.onMessage) {
        self->events_.onMessage(beast::buffers_to_string(self->buffer_.data()));
      }
      // async_read appends to the buffer, so without this the next message would arrive glued to
      // the previous one.
      self->buffer_.consume(self->buffer_.size());
      self->read();
    });
  }

  // Sends the front of the queue as a text message. The completion handler starts the next one,
  // which keeps the order and never overlaps two writes.
  void writeNext() {
    writing_ = true;
    ws_.text(true);
    ws_.async_write(asio::buffer(queue_.front()), [self = shared()](beast::error_code ec, size_t) {
      self->writing_ = false;
      if (ec) return self->fail(ec, "write");
      if (!self->queue_.empty()) self->queue_.pop_front();
      if (!self->queue_.empty() && !self->closing_) self->writeNext();
    });
  }

  // The end of the connection, reported once; an error the client caused by closing is not one.
  void fail(beast::error_code ec, const char* what) {
    // A broken connection can fail the read and a write one after the other; only the first gets
    // through.
    if (finished_) return;
    finished_ = true;
    // A close by either side or a cancelled operation gives onClose alone. Anything else, such as
    // a refused connection or a time-out, gives onError with the step's name first, then onClose.
    const bool expected =
        closing_ || ec == websocket::error::closed || ec == asio::error::operation_aborted;
    if (!expected && events_.onError) events_.onError(std::string(what) + ": " + ec.message());
    if (events_.onClose) events_.onClose();
  }

  // Anything but the plain stream counts as TLS, so a third stream type would take the TLS branch.
  static constexpr bool kSecure = !std::is_same_v<Stream, websocket::stream<beast::tcp_stream>>;

  tcp::resolver resolver_;
  Stream ws_;
  Url url_;
  SocketEvents events_;
  beast::flat_buffer buffer_;
  std::deque<std::string> queue_;
  bool open_ = false, writing_ = false, closing_ = false, finished_ = false;
};

using PlainSession = WsSession<websocket::stream<beast::tcp_stream>>;
using TlsSession = WsSession<websocket::stream<beast::ssl_stream<beast::tcp_stream>>>;

// The public calls only post work to the I/O thread, which runs it in the order posted, so a
// send() after open() reaches the new session. The event callbacks run on that thread too.
class BeastTransport final : public SocketTransport {
 public:
  // The work guard keeps run() from returning while there is no session. The thread starts last,
  // once the TLS context is set up.
  BeastTransport() : work_(asio::make_work_guard(ioc_)), tls_(ssl::context::tls_client) {
    beast::error_code ignored;
    tls_.set_default_verify_paths(ignored);
    tls_.set_verify_mode(ssl::verify_peer);
    thread_ = std::thread([this] { ioc_.run(); });
  }

  ~BeastTransport() override {
    asio::post(ioc_, [this] {
      if (current_) current_->close();
      current_.reset();
    });
    work_.reset();
    // Give a closing handshake a moment, then stop whatever is left.
    asio::post(ioc_, [this] { ioc_.stop(); });
    // The transport must not be destroyed from one of its own event callbacks, as the thread would
    // then be joining itself.
    thread_.join();
  }

  // True means only that the address was understood; later failures arrive as events. `error` is
  // written only when false is returned.
  bool open(const std::string& url, SocketEvents events, std::string& error) override {
    std::optional<Url> parsed = parseUrl(url);
    if (!parsed) {
      error = "endereço inválido: " + url;
      return false;
    }
    asio::post(ioc_, [this, u = std::move(*parsed), events = std::move(events)]() mutable {
      // The replaced session lives on until its handlers finish and may still report events, so
      // the caller has to tell old from new.
      if (current_) current_->close();
      if (u.secure) {
        current_ = std::make_shared<TlsSession>(ioc_, std::move(u), std::move(events),
                                                asio::make_strand(ioc_), tls_);
      } else {
        current_ = std::make_shared<PlainSession>(ioc_, std::move(u), std::move(events),
                                                  asio::make_strand(ioc_));
      }
      current_->start();
    });
    return true;
  }

  void send(std::string text) override {
    asio::post(ioc_, [this, text = std::move(text)]() mutable {
      if (current_) current_->send(std::move(text));
    });
  }

  void close() override {
    asio::post(ioc_, [this] {
      // The closed session stays in current_ and ignores further sends until open() replaces it.
      if (current_) current_->close();
    });
  }

 private:
  asio::io_context ioc_;
  asio::executor_work_guard<asio::io_context::executor_type> work_;
  ssl::context tls_;
  std::shared_ptr<Session> current_;  // touched on the I/O thread only
  std::thread thread_;
};

}  // namespace

std::unique_ptr<SocketTransport> makeBeastTransport() {
  return std::make_unique<BeastTransport>();
}

}  // namespace tw::net
