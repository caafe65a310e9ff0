// A server address split for a connection: scheme, host (without IPv6 brackets), port (the
// scheme's default when left out) and the path with its query.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace tw::net {

struct UrlParts {
  bool secure = false;
  std::string host;
  std::string port;
  std::string target;
};

// Reads `plainScheme://…` or `secureScheme://…` ("http"/"https", "ws"/"wss"); nothing for any
// other scheme, an empty host or a broken bracketed host.
std::optional<UrlParts> splitUrl(const std::string& url, std::string_view plainScheme,
                                 std::string_view secureScheme);

}  // namespace tw::net
