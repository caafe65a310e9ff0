// The city server on the network: one port that answers HTTP (the map, status, version and
// network information, and the account service under /api/auth/) and upgrades WebSocket connections
// to city sessions, optionally over TLS. Everything runs on one thread (run() on the caller's
// thread, or EmbeddedServer's own) but the password hashing of the account service, which runs on
// a worker of its own so the city never waits for it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "server/accounts.h"
#include "server/city_server.h"

namespace tw::server {

struct ServerConfig {
  std::string bindAddress = "127.0.0.1";
  uint16_t port = 3000;  // 0: any free port (see NetServer::port)
  std::string dataDir = "tidewell-data";
  std::string mapPath;  // empty: the shipped city
  std::string tlsCert, tlsKey;
  int maxConnections = 2000;
  size_t writeQueueMessages = 4096;  // a client further behind is disconnected
  size_t writeQueueBytes = 8u << 20;
  // A connection is written at most once per this many ms; what is queued meanwhile leaves in
  // one write (0: as soon as the loop is free).
  double writeIntervalMs = 5;
  int idleTimeoutSeconds = 30;  // pings go out at half of it; a silent socket is closed
  bool handleSignals = false;   // SIGINT/SIGTERM stop the server (the executable sets it)
  CitySettings city;
  AccountSettings accounts;
  // The clock identity tokens are issued and checked by (tests move it); none: the server's.
  const Clock* accountClock = nullptr;
  // Runs the account service's password hashing jobs; none: the server's own worker thread. A
  // runner given here must have run every job it took before the server is destroyed.
  std::function<void(std::function<void()> job)> hashRunner;
};

class NetServer {
 public:
  explicit NetServer(ServerConfig config);
  ~NetServer();
  NetServer(const NetServer&) = delete;
  NetServer& operator=(const NetServer&) = delete;

  // Opens the data folder and its database, loads the map and binds the port. False, logged,
  // when any of them fails.
  bool start();
  // Serves until stop(); then saves positions and returns.
  void run();
  // Thread-safe: saves, closes every connection and ends run().
  void stop();
  // The bound port (after start()).
  uint16_t port() const;
  // Runs `task` on the server's thread (console commands).
  void post(std::function<void(CityServer&)> task);

  // The server's insides (net_server.cpp); public only so its session types can name it.
  struct Impl;

  struct Stats {
    uint64_t connections = 0;
    uint64_t oversizedFrames = 0;
    uint64_t slowClientsDropped = 0;
  };

 private:
  std::unique_ptr<Impl> impl_;
};

}  // namespace tw::server
