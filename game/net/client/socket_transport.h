// A WebSocket connection as the network client needs it: open one address, send text frames,
// close. The real one runs its sockets on its own I/O thread and calls the events from there;
// tests use a fake that calls them on the spot.
#pragma once

#include <functional>
#include <memory>
#include <string>

namespace tw::net {

struct SocketEvents {
  std::function<void()> onOpen;
  std::function<void(std::string text)> onMessage;
  std::function<void(std::string what)> onError;
  // The connection ended, or could not be made; called once per open(), after any onError.
  std::function<void()> onClose;
};

class SocketTransport {
 public:
  virtual ~SocketTransport() = default;
  // Opens `url` ("ws://host:port/path" or "wss://..."), replacing any connection still open
  // (whose events stop). Returns false, with `error` set, when the address cannot be used at all.
  virtual bool open(const std::string& url, SocketEvents events, std::string& error) = 0;
  // Queues one text frame on the open connection; dropped when there is none.
  virtual void send(std::string text) = 0;
  // Closes the connection; its onClose still follows.
  virtual void close() = 0;
};

// The Boost.Beast transport (ws: and wss:), with its own I/O thread.
std::unique_ptr<SocketTransport> makeBeastTransport();

}  // namespace tw::net
