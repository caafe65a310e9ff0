/*
 * Decides which server host the client talks to and turns host text into names, ports and URLs.
 * Settings come from built-in values overridden by the environment; chooseServerHost ranks them
 * against a stored override and the page the game runs in, and ServerAddress supplies the stored
 * value for the desktop. The URL builders pick plain or TLS schemes through isLocalHost, which
 * relies on hostNameOf and the two address parsers.
 */
#include "game/net/client/server_address.h"

#include <array>
#include <cctype>
#include <charconv>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "common/kv_store.h"

namespace tw::net {

namespace {

// Used when the environment gives no value or a blank one. The development host needs no port,
// since chooseServerHost adds one; the local host is used as it stands and so carries its own.
constexpr std::string_view kBuiltInDevelopmentHost = "192.168.0.10";
constexpr std::string_view kBuiltInLocalHost = "127.0.0.1:3000";

// The result is a view into the caller's text and is valid only as long as that text.
std::string_view trim(std::string_view text) {
  // The cast matters: std::isspace is undefined for negative char values, which bytes above 127
  // can be.
  const auto space = [](char c) { return std::isspace(static_cast<unsigned char>(c)) != 0; };
  while (!text.empty() && space(text.front())) text.remove_prefix(1);
  while (!text.empty() && space(text.back())) text.remove_suffix(1);
  return text;
}

std::string lower(std::string_view text) {
  std::string out(text);
  for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return out;
}

// Four decimal parts of 0..255, nothing else.
std::optional<std::array<int, 4>> parseIpv4(std::string_view text) {
  std::array<int, 4> parts{};
  for (size_t i = 0; i < 4; ++i) {
    // The first three parts end at a dot and the last takes all that remains. In "1.2.3.4.5" the
    // last part is "4.5", where from_chars stops at the dot and the end check refuses it.
    const size_t end = i < 3 ? text.find('.') : text.size();
    if (end == std::string_view::npos || end == 0 || end > 3) return std::nullopt;
    const std::string_view part = text.substr(0, end);
    int value = 0;
    const auto [ptr, ec] = std::from_chars(part.data(), part.data() + part.size(), value);
    if (ec != std::errc() || ptr != part.data() + part.size() || value > 255) return std::nullopt;
    parts[i] = value;
    text.remove_prefix(i < 3 ? end + 1 : end);
  }
  return parts;
}

// Eight 16-bit groups, with at most one "::"; no embedded IPv4 form, no zone.
std::optional<std::array<uint16_t, 8>> parseIpv6(std::string_view text) {
  const auto groupsOf = [](std::string_view part, std::vector<uint16_t>& out) {
    // An empty side is valid next to "::", as in "::1". Without a gap it yields no groups and
    // fails the count of eight.
    if (part.empty()) return true;
    while (true) {
      const size_t colon = part.find(':');
      const std::string_view group = part.substr(0, colon);
      // An empty group means a stray colon, as in "1:". Four hex digits at most keep the value
      // within 16 bits, so the cast below loses nothing.
      if (group.empty() || group.size() > 4) return false;
      unsigned value = 0;
      const auto [ptr, ec] = std::from_chars(group.data(), group.data() + group.size(), value, 16);
      if (ec != std::errc() || ptr != group.data() + group.size()) return false;
      out.push_back(static_cast<uint16_t>(value));
      if (colon == std::string_view::npos) return true;
      part.remove_prefix(colon + 1);
    }
  };
  std::vector<uint16_t> head, tail;
  const size_t gap = text.find("::");
  if (gap == std::string_view::npos) {
    if (!groupsOf(text, head) || head.size() != 8) return std::nullopt;
  } else {
    // Searching from gap + 1 rather than gap + 2 also catches ":::".
    if (text.find("::", gap + 1) != std::string_view::npos) return std::nullopt;
    if (!groupsOf(text.substr(0, gap), head) || !groupsOf(text.substr(gap + 2), tail)) {
      return std::nullopt;
    }
    // The gap must stand for at least one group, so at most seven may be written out.
    if (head.size() + tail.size() > 7) return std::nullopt;
  }
  std::array<uint16_t, 8> groups{};
  for (size_t i = 0; i < head.size(); ++i) groups[i] = head[i];
  // The tail is aligned to the end and the gap keeps its zeros: for "fe80::1:2" the tail fills
  // groups 6 and 7.
  for (size_t i = 0; i < tail.size(); ++i) groups[8 - tail.size() + i] = tail[i];
  return groups;
}

}  // namespace

// An empty function means the process environment is read; passing one lets a caller supply the
// values instead.
ServerSettings serverSettings(
    const std::function<std::optional<std::string>(const char*)>& getenv) {
  const auto env = [&](const char* name) -> std::optional<std::string> {
    if (getenv) return getenv(name);
    const char* value = std::getenv(name);
    if (!value) return std::nullopt;
    return std::string(value);
  };
  ServerSettings s{"", std::string(kBuiltInDevelopmentHost), std::string(kBuiltInLocalHost)};
  // A blank value is accepted here and means that there is no official host, whereas blank
  // development and local hosts keep the built-in ones.
  if (auto v = env("TIDEWELL_OFFICIAL_HOST")) s.officialHost = std::string(trim(*v));
  if (auto v = env("TIDEWELL_DEV_HOST"); v && !trim(*v).empty()) {
    s.developmentHost = std::string(trim(*v));
  }
  if (auto v = env("TIDEWELL_LOCAL_HOST"); v && !trim(*v).empty()) {
    s.localHost = std::string(trim(*v));
  }
  return s;
}

// Strips the port and the IPv6 brackets: "[::1]:3000" gives "::1" and "example:80" gives
// "example". With no closing bracket, everything after the opening one is returned.
std::string hostNameOf(std::string_view host) {
  host = trim(host);
  if (!host.empty() && host.front() == '[') {
    const size_t close = host.find(']');
    return std::string(
        host.substr(1, close == std::string_view::npos ? host.size() - 1 : close - 1));
  }
  // A bare IPv6 address has several colons and no port.
  const size_t colon = host.find(':');
  if (colon != std::string_view::npos && host.find(':', colon + 1) == std::string_view::npos) {
    return std::string(host.substr(0, colon));
  }
  return std::string(host);
}

// In the bracketed form only a colon right after the bracket starts a port. Several colons without
// brackets are read as an IPv6 address with no port.
int portOf(std::string_view host, int fallback) {
  host = trim(host);
  size_t colon = std::string_view::npos;
  if (!host.empty() && host.front() == '[') {
    const size_t close = host.find(']');
    if (close != std::string_view::npos && close + 1 < host.size() && host[close + 1] == ':') {
      colon = close + 1;
    }
  } else if (host.find(':') == host.rfind(':')) {
    // The condition also holds when there is no colon at all; find then returns npos and the
    // fallback is used.
    colon = host.find(':');
  }
  if (colon == std::string_view::npos) return fallback;
  const std::string_view digits = host.substr(colon + 1);
  int port = 0;
  const auto [ptr, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), port);
  // Empty digits, trailing text, overflow and values outside 1..65535 all give the fallback, so
  // "host:70000" does too.
  if (ec != std::errc() || ptr != digits.data() + digits.size() || port <= 0 || port > 65535) {
    return fallback;
  }
  return port;
}

// Numeric ranges are tested on parsed addresses, not on text prefixes, so a name such as
// "10.example.com" is not local. Whatever does not parse counts as remote and gets the TLS
// schemes.
bool isLocalHost(std::string_view host) {
  const std::string name = lower(hostNameOf(host));
  if (name == "localhost") return true;
  if (const auto v4 = parseIpv4(name)) {
    const auto& a = *v4;
    return a[0] == 127 || a[0] == 10 || (a[0] == 172 && a[1] >= 16 && a[1] <= 31) ||
           (a[0] == 192 && a[1] == 168);
  }
  if (const auto v6 = parseIpv6(name)) {
    const auto& g = *v6;
    bool loopback = g[7] == 1;
    for (size_t i = 0; i < 7; ++i) loopback = loopback && g[i] == 0;
    // The mask keeps the top seven bits, so first groups fc00 to fdff match: fd12 masked gives
    // fc00.
    return loopback || (g[0] & 0xfe00) == 0xfc00;
  }
  return false;
}

// Only the scheme is decided here; the host is appended unchanged, with its port and brackets.
std::string httpUrlFor(std::string_view host) {
  return (isLocalHost(host) ? "http://" : "https://") + std::string(host);
}

std::string wsUrlFor(std::string_view host) {
  return (isLocalHost(host) ? "ws://" : "wss://") + std::string(host);
}

// The order of the tests is the ranking, and the first match wins. A stored override beats
// everything, but a blank one counts as absent.
std::string chooseServerHost(const std::optional<std::string>& storedOverride,
                             const ServerSettings& settings, const PageContext& page) {
  if (storedOverride) {
    const std::string_view stored = trim(*storedOverride);
    if (!stored.empty()) return std::string(stored);
  }
  const bool hasOfficial = !settings.officialHost.empty();
  // Must come before the local page test, or a shell whose own page is served from localhost would
  // be sent to that page's host.
  if (page.isNativeMobileShell && hasOfficial) return settings.officialHost;
  const std::string pageHost = page.port.empty() ? page.host : page.host + ":" + page.port;
  const bool webPage = page.scheme == "http:" || page.scheme == "https:";
  if (webPage && (page.host == "localhost" || page.host == "127.0.0.1")) return pageHost;
  if (hasOfficial) return settings.officialHost;
  if (page.isNativeMobileShell || page.isMobileWebView) {
    // Any port in the development host is dropped in favour of kDefaultServerPort.
    return hostNameOf(settings.developmentHost) + ":" + std::to_string(kDefaultServerPort);
  }
  if (page.isDesktopHost || page.host.empty()) return settings.localHost;
  return pageHost;
}

ServerAddress::ServerAddress(const KeyValueStore& store, ServerSettings settings)
    : store_(store), settings_(std::move(settings)) {}

// Reads the store on each call, so a changed override applies from the next call on. The desktop
// flag ranks the local host above the page's own host.
std::string ServerAddress::getServerHost() const {
  PageContext desktop;
  desktop.isDesktopHost = true;
  return chooseServerHost(store_.get(kServerHostKey), settings_, desktop);
}

// Repeats the first ranks of chooseServerHost, so the two must change together: true only when
// neither an override nor an official host is set.
bool ServerAddress::isLocalDefault() const {
  const std::optional<std::string> stored = store_.get(kServerHostKey);
  return (!stored || trim(*stored).empty()) && settings_.officialHost.empty();
}

}  // namespace tw::net
