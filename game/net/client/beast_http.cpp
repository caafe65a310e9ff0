// The account service's HTTP client on Boost.Beast: one worker thread making one request at a
// time, plain (http:) or over TLS (https:, the peer's certificate checked against the system's
// authorities and the host name). Answers go to the main thread. Beast stays inside this file.
#include <boost/asio/connect.hpp>
#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/ssl.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>
#include <boost/beast/ssl.hpp>
#include <chrono>
#include <optional>

#include "common/log.h"
#include "common/task_queue.h"
#include "common/thread_pool.h"
#include "game/net/client/http_transport.h"
#include "game/net/client/url_parts.h"

namespace tw::net {

namespace {

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace http = beast::http;
namespace ssl = asio::ssl;
using tcp = asio::ip::tcp;

constexpr auto kTimeout = std::chrono::seconds(15);
// 1 << 20 is 1,048,576 bytes. A longer body makes the read throw, and postNow() turns that into an
// answer with status 0.
constexpr size_t kMaxAnswerBytes = 1u << 20;

using Url = UrlParts;

std::optional<Url> parseUrl(const std::string& url) {
  return splitUrl(url, "http", "https");
}

// Works for both stream types because each offers the same blocking reads and writes. The
// overloads without an error code are used, so any failure throws to postNow(). The read buffer is
// dropped on return, so the stream must not be used for a second answer.
template <class Stream>
HttpAnswer exchange(Stream& stream, const Url& u, const std::string& body) {
  http::request<http::string_body> req{http::verb::post, u.target, 11};
  req.set(http::field::host, u.host);
  req.set(http::field::user_agent, "tidewell");
  req.set(http::field::content_type, "application/json");
  req.body() = body;
  // Derives Content-Length from the body, so it has to come after the body is set.
  req.prepare_payload();
  http::write(stream, req);
  beast::flat_buffer buffer;
  http::response_parser<http::string_body> parser;
  parser.body_limit(kMaxAnswerBytes);
  http::read(stream, buffer, parser);
  return {static_cast<int>(parser.get().result_int()), parser.get().body()};
}

// Every call builds its own io_context and connection, and nothing is reused. A bad address or a
// thrown error gives the default answer with status 0, while an HTTP error such as 404 comes back
// as a normal answer with its body.
HttpAnswer postNow(const std::string& url, const std::string& body, ssl::context& tls) {
  const std::optional<Url> u = parseUrl(url);
  if (!u) return {};
  try {
    asio::io_context ioc;
    tcp::resolver resolver(ioc);
    const auto endpoints = resolver.resolve(u->host, u->port);
    if (!u->secure) {
      beast::tcp_stream stream(ioc);
      stream.expires_after(kTimeout);
      stream.connect(endpoints);
      HttpAnswer a = exchange(stream, *u, body);
      beast::error_code ignored;
      stream.socket().shutdown(tcp::socket::shutdown_both, ignored);
      return a;
    }
    beast::ssl_stream<beast::tcp_stream> stream(ioc, tls);
    // The server name travels in the first handshake message, so it must be set before
    // handshake().
    if (!SSL_set_tlsext_host_name(stream.native_handle(), u->host.c_str())) return {};
    // The context's verify mode checks the certificate chain; this callback also ties the
    // certificate to the requested host.
    stream.set_verify_callback(ssl::host_name_verification(u->host));
    beast::get_lowest_layer(stream).expires_after(kTimeout);
    beast::get_lowest_layer(stream).connect(endpoints);
    stream.handshake(ssl::stream_base::client);
    HttpAnswer a = exchange(stream, *u, body);
    beast::error_code ignored;
    // The answer is already complete here, so a peer that drops the connection without a TLS
    // goodbye must not cost it.
    stream.shutdown(ignored);
    return a;
  } catch (const std::exception& e) {
    log::warn(std::string("[AuthService] Falha na requisição: ") + e.what());
    return {};
  }
}

class BeastHttpTransport final : public HttpTransport {
 public:
  explicit BeastHttpTransport(MainThreadQueue& mainQueue)
      : mainQueue_(mainQueue), tls_(ssl::context::tls_client) {
    beast::error_code ignored;
    tls_.set_default_verify_paths(ignored);
    // Makes the handshake fail when the chain cannot be verified, which includes the case where no
    // authorities were loaded above.
    tls_.set_verify_mode(ssl::verify_peer);
  }

  void post(const std::string& url, std::string body,
            std::function<void(HttpAnswer)> done) override {
    // The task uses `this` for tls_ and mainQueue_, which is why worker_ has to be destroyed
    // before them.
    worker_.submit([this, url, body = std::move(body), done = std::move(done)] {
      HttpAnswer answer = postNow(url, body, tls_);
      // Captures only the callback and the answer, not the transport, so a queued answer can still
      // run after the transport is gone.
      mainQueue_.post([done, answer = std::move(answer)] { done(answer); });
    });
  }

 private:
  MainThreadQueue& mainQueue_;
  ssl::context tls_;
  ThreadPool worker_{1, "AuthHttp"};  // last: joined before the rest goes
};

}  // namespace

std::unique_ptr<HttpTransport> makeBeastHttpTransport(MainThreadQueue& mainQueue) {
  return std::make_unique<BeastHttpTransport>(mainQueue);
}

}  // namespace tw::net
