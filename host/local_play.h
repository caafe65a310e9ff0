// Local play: a game with no city server set up (no stored address, no official host) plays on
// this machine's port 3000. When nothing answers there, the city server starts inside the client
// on 127.0.0.1, on its own thread, so the game has a city without any network; a second client
// started on the same machine finds it answering and joins that city.
#pragma once

#include <functional>
#include <string>

namespace tw {
class KeyValueStore;
}
namespace tw::net {
class ServerAddress;
}

namespace tw::host {

// Whether something accepts TCP connections at host:port right now (a short, blocking try).
bool somethingAnswers(const std::string& host, int port);

struct LocalPlayChoice {
  bool start = false;
  std::string host;  // the address the game will use, without the port
  int port = 0;
};
// Start a server here when the game would use this machine's default address, that address is a
// loopback one, and `answers(host, port)` finds nobody there.
LocalPlayChoice chooseLocalPlay(const net::ServerAddress& address,
                                const std::function<bool(const std::string&, int)>& answers);

// Starts the server on 127.0.0.1:port with its database in dataDir; false when it could not.
using StartServer = std::function<bool(int port, const std::string& dataDir)>;

// Decides and, when needed, starts the local server (logged). Returns whether one was started.
bool startLocalPlay(const KeyValueStore& store, const std::string& dataDir,
                    const StartServer& start,
                    const std::function<bool(const std::string&, int)>& answers = somethingAnswers);

}  // namespace tw::host
