// A blocking WebSocket client for the integration tests: connect, send frames, wait for a message
// of a type with a time-out.
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

#include "game/net/protocol.h"

namespace tw::bots {

class TestClient {
 public:
  TestClient();
  ~TestClient();
  bool connect(uint16_t port);
  void send(const std::string& text);
  // The next message of `type` (others are skipped and kept in `seen`) within the time-out.
  std::optional<nlohmann::json> waitFor(
      std::string_view type, std::chrono::milliseconds timeout = std::chrono::milliseconds(2000),
      const std::function<bool(const nlohmann::json&)>& match = {});
  // The next message of any of `types`.
  std::optional<nlohmann::json> waitForAny(std::initializer_list<std::string_view> types,
                                           std::chrono::milliseconds timeout);
  // Whether the server closes the connection within the time-out.
  bool closedWithin(std::chrono::milliseconds timeout);
  // profile → welcome; returns the player id ("" on failure).
  std::string join(const std::string& name, const std::string& color = "#123456");
  // The cars of the next traffic_sync that `match` accepts.
  std::optional<std::vector<net::TrafficCar>> waitForTraffic(
      std::chrono::milliseconds timeout,
      const std::function<bool(const std::vector<net::TrafficCar>&)>& match = {});
  // Asks to take the traffic car and returns the answer: carjack_ack or carjack_denied.
  std::optional<nlohmann::json> carjack(const std::string& trafficId,
                                        std::chrono::milliseconds timeout);
  std::vector<nlohmann::json> seen;
  nlohmann::json welcome;  // the last one join() got

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

// One blocking HTTP POST of a JSON body to 127.0.0.1:port; status 0 when it could not be made.
struct HttpReply {
  int status = 0;
  nlohmann::json body;
};
HttpReply postJson(uint16_t port, const std::string& path, const nlohmann::json& body);

}  // namespace tw::bots
