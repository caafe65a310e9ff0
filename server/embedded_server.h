// The city server inside another program (the desktop client's local play, the tests): the same
// server as tidewell-server, serving on its own thread.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <thread>

namespace tw::server {

struct ServerConfig;
class NetServer;

class EmbeddedServer {
 public:
  EmbeddedServer();
  ~EmbeddedServer();  // stops the server
  EmbeddedServer(const EmbeddedServer&) = delete;
  EmbeddedServer& operator=(const EmbeddedServer&) = delete;

  // Binds bindAddress:port (port 0 picks a free one), keeps its database in dataDir and serves
  // the shipped city. False, logged, when it cannot start.
  bool start(uint16_t port, const std::string& bindAddress, const std::string& dataDir);
  // The same with every setting given.
  bool start(const ServerConfig& config);
  // Saves, closes every connection and joins the thread. Safe to call twice.
  void stop();
  bool running() const { return server_ != nullptr; }
  uint16_t port() const;

 private:
  std::unique_ptr<NetServer> server_;
  std::thread thread_;
};

}  // namespace tw::server
