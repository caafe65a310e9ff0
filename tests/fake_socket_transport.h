// A socket transport for tests: records what the network client asks of it; the test plays the
// server's side by calling the recorded events.
#pragma once

#include <string>
#include <vector>

#include "game/net/client/socket_transport.h"

namespace tw::test {

class FakeSocketTransport final : public net::SocketTransport {
 public:
  struct State {
    std::vector<std::string> urls;
    std::vector<net::SocketEvents> events;
    std::vector<std::string> sent;
    int closes = 0;
  };
  explicit FakeSocketTransport(State& state) : s_(state) {}
  bool open(const std::string& url, net::SocketEvents events, std::string& error) override {
    if (url.empty()) {
      error = "vazio";
      return false;
    }
    s_.urls.push_back(url);
    s_.events.push_back(std::move(events));
    return true;
  }
  void send(std::string text) override { s_.sent.push_back(std::move(text)); }
  void close() override { ++s_.closes; }

 private:
  State& s_;
};

}  // namespace tw::test
