/*
 * Decides whether the game needs a city server on this machine and, if so, has one started.
 * chooseLocalPlay turns the configured address into a host, a port and a verdict, and
 * startLocalPlay acts on that verdict through the injected start callback. The probe is injected
 * too, so the decision can run without opening a socket.
 */
#include "host/local_play.h"

#include <boost/asio/connect.hpp>
#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>

#include "common/log.h"
#include "game/net/client/server_address.h"

namespace tw::host {

namespace {

// A name such as 127.example.com also begins with "127.", so the prefix is not enough and
// net::isLocalHost has to agree.
bool isLoopback(const std::string& host) {
  if (host == "localhost" || host == "::1") return true;
  return host.rfind("127.", 0) == 0 && net::isLocalHost(host);
}

}  // namespace

bool somethingAnswers(const std::string& host, int port) {
  namespace asio = boost::asio;
  asio::io_context ioc;
  boost::system::error_code ec;
  asio::ip::tcp::resolver resolver(ioc);
  // The error_code overloads turn a failed lookup or connect into false instead of an exception.
  const auto endpoints = resolver.resolve(host, std::to_string(port), ec);
  if (ec) return false;
  asio::ip::tcp::socket socket(ioc);
  // Loopback connections are refused or accepted at once; nothing here waits on a network.
  asio::connect(socket, endpoints, ec);
  return !ec;
}

LocalPlayChoice chooseLocalPlay(const net::ServerAddress& address,
                                const std::function<bool(const std::string&, int)>& answers) {
  LocalPlayChoice choice;
  // The untouched choice has start false, an empty host and port 0.
  if (!address.isLocalDefault()) return choice;
  const std::string host = address.getServerHost();
  choice.host = net::hostNameOf(host);
  choice.port = net::portOf(host, net::kDefaultServerPort);
  // The && keeps the blocking probe from running for a host that is not loopback.
  choice.start = isLoopback(choice.host) && !answers(choice.host, choice.port);
  return choice;
}

bool startLocalPlay(const KeyValueStore& store, const std::string& dataDir,
                    const StartServer& start,
                    const std::function<bool(const std::string&, int)>& answers) {
  const net::ServerAddress address(store, net::serverSettings());
  const LocalPlayChoice choice = chooseLocalPlay(address, answers);
  if (!choice.start) return false;
  log::info("[Host] Nenhum servidor da cidade em " + choice.host + ":" +
            std::to_string(choice.port) + "; iniciando o servidor local");
  if (!start(choice.port, dataDir)) {
    log::warn("[Host] Não foi possível iniciar o servidor local da cidade");
    return false;
  }
  log::info("[Host] Servidor local da cidade em ws://127.0.0.1:" + std::to_string(choice.port));
  return true;
}

}  // namespace tw::host
