/*
 * Checks the local-play decision with stored and default addresses, the start step with fake
 * callbacks, and the TCP probe against a real listener. The first two inject the probe's answer,
 * so their results don't depend on what runs on port 3000 of the test machine.
 */
#include "host/local_play.h"

#include <gtest/gtest.h>

#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>

#include "common/kv_store.h"
#include "game/net/client/server_address.h"
#include "tests/test_log.h"

namespace tw::host {
namespace {

TEST(LocalPlay, StartsOnlyForTheDefaultLoopbackAddressWithNobodyThere) {
  struct Case {
    const char* what;
    const char* stored;  // the stored server address, or null
    net::ServerSettings settings;
    bool answering;
    bool start;
  };
  const net::ServerSettings plain{"", "192.168.0.10", "127.0.0.1:3000"};
  const Case cases[] = {
      {"nothing set up, nobody there", nullptr, plain, false, true},
      {"nothing set up, a server already there", nullptr, plain, true, false},
      {"a stored address", "127.0.0.1:3000", plain, false, false},
      {"an official host", nullptr, {"city.example.com", "", "127.0.0.1:3000"}, false, false},
      {"a local address that is not this machine",
       nullptr,
       {"", "", "192.168.0.20:3000"},
       false,
       false},
  };
  for (const Case& c : cases) {
    MemoryKeyValueStore store;
    if (c.stored) store.set(net::kServerHostKey, c.stored);
    const net::ServerAddress address(store, c.settings);
    std::string askedHost;
    int askedPort = 0;
    const LocalPlayChoice choice = chooseLocalPlay(address, [&](const std::string& h, int p) {
      askedHost = h, askedPort = p;
      return c.answering;
    });
    EXPECT_EQ(choice.start, c.start) << c.what;
    // Some of the refused rows return before the probe is called, which leaves askedHost empty, so
    // the arguments are checked only where a start is expected.
    if (c.start) {
      EXPECT_EQ(askedHost, "127.0.0.1");
      EXPECT_EQ(askedPort, 3000);
    }
  }
}

TEST(LocalPlay, StartFailureIsLoggedAndPlayGoesOn) {
  test::LogCapture log;
  MemoryKeyValueStore store;
  int startedOn = 0;
  const auto nobody = [](const std::string&, int) { return false; };
  // The fake start records its port and reports success because 3000 > 0; the second call reports
  // failure, which must come back as false plus a warning.
  EXPECT_TRUE(startLocalPlay(
      store, "/tmp/x", [&](int port, const std::string&) { return (startedOn = port) > 0; },
      nobody));
  EXPECT_EQ(startedOn, 3000);
  EXPECT_FALSE(startLocalPlay(
      store, "/tmp/x", [](int, const std::string&) { return false; }, nobody));
  EXPECT_EQ(log.texts(log::Level::Warn).back(),
            "[Host] Não foi possível iniciar o servidor local da cidade");
}

TEST(LocalPlay, SeesAListeningPort) {
  boost::asio::io_context ioc;
  // Port 0 lets the system pick a free port. The system completes connections to a listening
  // socket by itself, so no accept call is needed.
  boost::asio::ip::tcp::acceptor acceptor(ioc, {boost::asio::ip::make_address("127.0.0.1"), 0});
  const int port = acceptor.local_endpoint().port();
  EXPECT_TRUE(somethingAnswers("127.0.0.1", port));
  acceptor.close();
  EXPECT_FALSE(somethingAnswers("127.0.0.1", port));
}

}  // namespace
}  // namespace tw::host
