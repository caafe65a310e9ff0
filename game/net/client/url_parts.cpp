/*
 * Splits a URL text from left to right: the scheme prefix picks plain or secure, the first slash
 * ends the authority, and the authority gives host and port.
 */
#include "game/net/client/url_parts.h"

namespace tw::net {

std::optional<UrlParts> splitUrl(const std::string& url, std::string_view plainScheme,
                                 std::string_view secureScheme) {
  UrlParts u;
  std::string rest;
  const std::string plain = std::string(plainScheme) + "://";
  const std::string secure = std::string(secureScheme) + "://";
  if (url.rfind(plain, 0) == 0) {
    rest = url.substr(plain.size());
  } else if (url.rfind(secure, 0) == 0) {
    u.secure = true;
    rest = url.substr(secure.size());
  } else {
    return std::nullopt;
  }
  const size_t slash = rest.find('/');
  const std::string authority = rest.substr(0, slash);
  u.target = slash == std::string::npos ? "/" : rest.substr(slash);
  // A bracketed host is handled apart because its own colons would mislead the search for the
  // port: "[::1]:4000" gives host "::1" and port "4000".
  if (!authority.empty() && authority.front() == '[') {
    const size_t close = authority.find(']');
    if (close == std::string::npos) return std::nullopt;
    u.host = authority.substr(1, close - 1);
    if (close + 1 < authority.size()) {
      if (authority[close + 1] != ':') return std::nullopt;
      u.port = authority.substr(close + 2);
    }
  } else {
    const size_t colon = authority.rfind(':');
    u.host = authority.substr(0, colon);
    if (colon != std::string::npos) u.port = authority.substr(colon + 1);
  }
  // Runs after both branches, so "host:" with nothing behind the colon gets the default too.
  if (u.port.empty()) u.port = u.secure ? "443" : "80";
  if (u.host.empty()) return std::nullopt;
  return u;
}

}  // namespace tw::net
