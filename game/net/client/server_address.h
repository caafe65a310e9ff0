// Which city server the game talks to, and under which web and socket addresses. The three
// server address settings live here, in one place: each has a built-in value and an environment
// variable that replaces it; the player's stored override (key `tidewell_server_host`) wins over
// all of them.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace tw {
class KeyValueStore;
}

namespace tw::net {

inline constexpr std::string_view kServerHostKey = "tidewell_server_host";
inline constexpr int kDefaultServerPort = 3000;

// The address settings. An empty official host means there is none (local play).
struct ServerSettings {
  std::string officialHost;     // a host name with an optional port
  std::string developmentHost;  // an address on the local network, used with port 3000
  std::string localHost;        // the local machine, with port 3000
};

// The built-in settings: no official host, the development machine at 192.168.0.10 and
// 127.0.0.1:3000. $TIDEWELL_OFFICIAL_HOST, $TIDEWELL_DEV_HOST and $TIDEWELL_LOCAL_HOST replace
// them when set (an empty $TIDEWELL_OFFICIAL_HOST clears the official host).
ServerSettings serverSettings(
    const std::function<std::optional<std::string>(const char*)>& getenv = {});

// Where the game runs, as far as the address choice cares. The desktop game is `isDesktopHost`
// with no page.
struct PageContext {
  bool isNativeMobileShell = false;
  bool isMobileWebView = false;  // a phone or tablet page (shell scheme, Android, iPhone, iPad)
  bool isDesktopHost = false;
  std::string scheme;  // "http:", "https:", "file:", a shell scheme, or empty without a page
  std::string host;    // the page's host name, without the port
  std::string port;    // the page's port, empty for the scheme's default
};

// The host (with port) to connect to: the stored override (trimmed) when not empty, else the
// official host inside a native shell, else the page's own host when it was served over the web
// from this machine, else the official host, else the development address (mobile pages), the
// local machine (the desktop host) or the page's own host.
std::string chooseServerHost(const std::optional<std::string>& storedOverride,
                             const ServerSettings& settings, const PageContext& page);

// Whether a host (with an optional port, IPv6 in brackets) names this machine or the local
// network: exactly "localhost", a loopback address, or an address of a private range (10/8,
// 172.16/12, 192.168/16, fc00::/7). Decided by parsing the address, never by a substring:
// "localhost.example.com" and "10.0.0.1.example.com" are remote.
bool isLocalHost(std::string_view host);

// "http://host" for a local host, else "https://host"; likewise "ws://" and "wss://".
std::string httpUrlFor(std::string_view host);
std::string wsUrlFor(std::string_view host);

// The desktop game's choice, from the store's override and the settings.
class ServerAddress {
 public:
  ServerAddress(const KeyValueStore& store, ServerSettings settings);
  std::string getServerHost() const;
  std::string getServerHttpUrl() const { return httpUrlFor(getServerHost()); }
  std::string getServerWsUrl() const { return wsUrlFor(getServerHost()); }
  // True when the game would play on this machine's own port because nothing else is set up:
  // no stored override and no official host. That is when a local server may be started here.
  bool isLocalDefault() const;
  const ServerSettings& settings() const { return settings_; }

 private:
  const KeyValueStore& store_;
  ServerSettings settings_;
};

// The port of a "host[:port]" text, or `fallback` when it names none.
int portOf(std::string_view host, int fallback);
// The host name of a "host[:port]" text (brackets of an IPv6 address removed).
std::string hostNameOf(std::string_view host);

}  // namespace tw::net
