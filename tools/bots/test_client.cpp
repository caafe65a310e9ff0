/*
 * Gives tests a blocking client on top of asynchronous reads, so that waiting can end at a
 * deadline. The waiting methods all draw frames through Impl::read, which runs the I/O context on
 * the caller's thread; nothing is received between calls. A message that a wait passes over moves
 * to seen and is not offered to later waits, so tests must wait for messages in the order they can
 * arrive. postJson stands apart and opens its own connection for each request.
 */
#include "tools/bots/test_client.h"

#include <algorithm>

#include <boost/asio/connect.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>
#include <boost/beast/websocket.hpp>

#include "game/net/protocol.h"

namespace tw::bots {

namespace beast = boost::beast;
namespace websocket = beast::websocket;
namespace asio = boost::asio;
using tcp = asio::ip::tcp;

// Holds the connection and at most one read in progress. That read may outlive the call that began
// it, so its buffer and result live here and not on the stack.
struct TestClient::Impl {
  asio::io_context ioc;
  websocket::stream<beast::tcp_stream> ws{ioc};
  beast::flat_buffer buffer;
  bool open = false;
  bool reading = false;
  bool readDone = false;
  beast::error_code readError;

  // Reads one frame within the time-out; nullopt on time-out or when the socket closed.
  std::optional<std::string> read(std::chrono::steady_clock::time_point deadline, bool& closed) {
    closed = false;
    if (!open) {
      closed = true;
      return std::nullopt;
    }
    // A read left over from a time-out is continued, not repeated: Beast allows one read at a time
    // on a stream, and the part of a frame already received would otherwise be lost.
    if (!reading) {
      reading = true;
      readDone = false;
      ws.async_read(buffer, [this](beast::error_code ec, size_t) {
        readDone = true;
        readError = ec;
      });
    }
    // A context that ran out of work stays stopped, and running it again does nothing until
    // restart().
    ioc.restart();
    // One frame can take several handlers, so run them singly until the read is done or the
    // deadline passes.
    while (!readDone && std::chrono::steady_clock::now() < deadline) {
      ioc.run_one_until(deadline);
    }
    // On a time-out reading stays true, which tells the next call to pick this read up again.
    if (!readDone) return std::nullopt;
    reading = false;
    if (readError) {
      open = false;
      closed = true;
      return std::nullopt;
    }
    const auto data = buffer.cdata();
    std::string text(static_cast<const char*>(data.data()), data.size());
    // Empties the buffer; otherwise the next frame would be appended to this one.
    buffer.consume(buffer.size());
    return text;
  }
};

TestClient::TestClient() : impl_(std::make_unique<Impl>()) {}

TestClient::~TestClient() {
  beast::error_code ec;
  beast::get_lowest_layer(impl_->ws).socket().close(ec);
}

bool TestClient::connect(uint16_t port) {
  beast::error_code ec;
  beast::get_lowest_layer(impl_->ws).connect(
      tcp::endpoint(asio::ip::make_address("127.0.0.1"), port), ec);
  if (ec) return false;
  impl_->ws.handshake("127.0.0.1", "/", ec);
  // Counts as open only after the WebSocket handshake; read() reports a client that is not open as
  // closed.
  impl_->open = !ec;
  return impl_->open;
}

// A write error is dropped here; a broken connection shows in the next wait instead.
void TestClient::send(const std::string& text) {
  beast::error_code ec;
  impl_->ws.text(true);
  impl_->ws.write(asio::buffer(text), ec);
}

std::optional<nlohmann::json> TestClient::waitFor(
    std::string_view type, std::chrono::milliseconds timeout,
    const std::function<bool(const nlohmann::json&)>& match) {
  // One deadline covers the whole wait, so messages that are passed over do not extend it.
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  while (true) {
    bool closed = false;
    auto text = impl_->read(deadline, closed);
    if (!text) return std::nullopt;
    auto m = net::parseMessage(*text);
    if (!m) continue;
    // An empty type accepts any message and leaves the choice to match, as waitForAny does.
    if ((type.empty() || net::messageType(*m) == type) && (!match || match(*m))) return m;
    seen.push_back(std::move(*m));
  }
}

std::optional<nlohmann::json> TestClient::waitForAny(std::initializer_list<std::string_view> types,
                                                     std::chrono::milliseconds timeout) {
  const std::vector<std::string_view> wanted(types);
  return waitFor("", timeout, [&](const nlohmann::json& m) {
    return std::find(wanted.begin(), wanted.end(), net::messageType(m)) != wanted.end();
  });
}

bool TestClient::closedWithin(std::chrono::milliseconds timeout) {
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  while (std::chrono::steady_clock::now() < deadline) {
    bool closed = false;
    auto text = impl_->read(deadline, closed);
    // A time-out in read() is not a close: only the flag it sets tells the two apart.
    if (closed) return true;
    if (text) {
      if (auto m = net::parseMessage(*text)) seen.push_back(std::move(*m));
    }
  }
  return false;
}

std::optional<std::vector<net::TrafficCar>> TestClient::waitForTraffic(
    std::chrono::milliseconds timeout,
    const std::function<bool(const std::vector<net::TrafficCar>&)>& match) {
  std::optional<std::vector<net::TrafficCar>> cars;
  waitFor(net::type::kTrafficSync, timeout, [&](const nlohmann::json& m) {
    cars = net::parseTrafficSync(m);
    return cars && (!match || match(*cars));
  });
  // Checked again because after a time-out cars still holds the last list that match refused.
  return cars && (!match || match(*cars)) ? cars : std::nullopt;
}

std::optional<nlohmann::json> TestClient::carjack(const std::string& trafficId,
                                                  std::chrono::milliseconds timeout) {
  send(net::buildCarjackRequest(trafficId));
  return waitForAny({net::type::kCarjackAck, net::type::kCarjackDenied}, timeout);
}

std::string TestClient::join(const std::string& name, const std::string& color) {
  net::Profile p;
  p.name = name;
  p.color = color;
  send(net::buildProfile(p));
  auto w = waitFor(net::type::kWelcome);
  if (!w) return "";
  // Fills the member before the local of the same name below hides it.
  welcome = *w;
  auto welcome = net::parseWelcome(*w);
  // Also takes the account_data that follows the welcome, so later waits start after the whole
  // join.
  if (!welcome || !waitFor(net::type::kAccountData)) return "";
  return welcome->playerId;
}

HttpReply postJson(uint16_t port, const std::string& path, const nlohmann::json& body) {
  namespace http = beast::http;
  HttpReply reply;
  try {
    asio::io_context ioc;
    beast::tcp_stream stream(ioc);
    stream.expires_after(std::chrono::seconds(10));
    stream.connect(tcp::endpoint(asio::ip::make_address("127.0.0.1"), port));
    http::request<http::string_body> req{http::verb::post, path, 11};
    req.set(http::field::host, "127.0.0.1");
    req.set(http::field::content_type, "application/json");
    req.body() = body.dump();
    req.prepare_payload();
    http::write(stream, req);
    beast::flat_buffer buffer;
    http::response<http::string_body> res;
    http::read(stream, buffer, res);
    reply.status = static_cast<int>(res.result_int());
    // With exceptions off, a body that is not JSON gives a discarded value and the status is kept.
    reply.body = nlohmann::json::parse(res.body(), nullptr, false);
    beast::error_code ec;
    stream.socket().shutdown(tcp::socket::shutdown_both, ec);
  } catch (const std::exception&) {
    // Resets the status for failures such as a refused connection or the 10 s time-out.
    reply.status = 0;
  }
  return reply;
}

}  // namespace tw::bots
