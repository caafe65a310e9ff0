/*
 * Runs a NetServer on its own thread; start() replaces any earlier server, and server_ is set only
 * once the new one has started.
 */
#include "server/embedded_server.h"

#include "server/net_server.h"

namespace tw::server {

EmbeddedServer::EmbeddedServer() = default;

EmbeddedServer::~EmbeddedServer() {
  stop();
}

bool EmbeddedServer::start(uint16_t port, const std::string& bindAddress,
                           const std::string& dataDir) {
  ServerConfig config;
  config.port = port;
  config.bindAddress = bindAddress;
  config.dataDir = dataDir;
  return start(config);
}

bool EmbeddedServer::start(const ServerConfig& config) {
  stop();
  auto server = std::make_unique<NetServer>(config);
  // On failure server_ stays null, so port() gives 0; the previous server is already gone.
  if (!server->start()) return false;
  server_ = std::move(server);
  thread_ = std::thread([s = server_.get()] { s->run(); });
  return true;
}

void EmbeddedServer::stop() {
  if (!server_) return;
  server_->stop();
  // The thread holds a raw pointer to the server, so it must finish before reset() frees it.
  if (thread_.joinable()) thread_.join();
  server_.reset();
}

uint16_t EmbeddedServer::port() const {
  return server_ ? server_->port() : 0;
}

}  // namespace tw::server
