// An HTTP POST of a JSON body as the account service's client needs it. The real one runs its
// requests on a worker thread and hands each answer to the main thread; tests use a fake.
#pragma once

#include <functional>
#include <memory>
#include <string>

namespace tw {
class MainThreadQueue;
}

namespace tw::net {

struct HttpAnswer {
  int status = 0;  // 0: no answer (no connection, a time-out, a bad address)
  std::string body;
};

class HttpTransport {
 public:
  virtual ~HttpTransport() = default;
  // POSTs `body` (JSON) to `url` ("http://host:port/path" or "https://..."); `done` runs once, on
  // the main thread.
  virtual void post(const std::string& url, std::string body,
                    std::function<void(HttpAnswer)> done) = 0;
};

// The Boost.Beast client (http: and https:, the peer's certificate checked against the system's
// authorities and the host name), one request at a time on its own worker thread; answers go
// through `mainQueue`.
std::unique_ptr<HttpTransport> makeBeastHttpTransport(MainThreadQueue& mainQueue);

}  // namespace tw::net
