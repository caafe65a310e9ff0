/*
 * Checks how a server host is chosen, told apart as local or remote, and turned into an address.
 * Two of the tests walk tables in a loop and print the host or a description on failure, so a
 * broken row is named and the rest still run. The environment is a map handed in as a lookup
 * function and the stored override sits in a MemoryKeyValueStore the test fills itself.
 */
#include "game/net/client/server_address.h"

#include <gtest/gtest.h>

#include <map>

#include "common/kv_store.h"

namespace tw::net {
namespace {

TEST(ServerAddress, LocalHostsAreParsedNotSearched) {
  struct Case {
    const char* host;
    bool local;
  };
  const Case cases[] = {
      {"localhost", true},
      {"LOCALHOST:3000", true},
      {"127.0.0.1", true},
      {"127.8.9.10:8080", true},
      {"10.0.0.5", true},
      {"10.200.1.1:3000", true},
      {"172.16.0.1", true},
      {"172.31.255.255", true},
      {"172.15.0.1", false},
      {"172.32.0.1", false},
      {"192.168.1.20:3000", true},
      {"192.169.1.20", false},
      {"[::1]:3000", true},
      {"::1", true},
      {"[fd12:3456::1]:3000", true},
      {"[2001:db8::1]:3000", false},
      // Names that merely contain a local address or name are remote.
      {"localhost.example.com", false},
      {"mylocalhost", false},
      {"10.0.0.5.example.com", false},
      {"192.168.0.1.nip.io:3000", false},
      {"evil127.0.0.1.com", false},
      {"1127.0.0.1", false},
      {"127.0.0.256", false},
      {"city.tidewell.example", false},
      {"", false},
  };
  for (const Case& c : cases) EXPECT_EQ(isLocalHost(c.host), c.local) << c.host;
}

// A host that merely starts with "localhost" must get the secure schemes, and a port such as 8443
// must stay in the URL as given.
TEST(ServerAddress, SchemesFollowTheLocalRule) {
  EXPECT_EQ(httpUrlFor("127.0.0.1:3000"), "http://127.0.0.1:3000");
  EXPECT_EQ(wsUrlFor("127.0.0.1:3000"), "ws://127.0.0.1:3000");
  EXPECT_EQ(httpUrlFor("localhost.example.com"), "https://localhost.example.com");
  EXPECT_EQ(wsUrlFor("city.example.com:8443"), "wss://city.example.com:8443");
}

TEST(ServerAddress, HostChoiceTakesTheFirstRuleThatApplies) {
  const ServerSettings official{"city.example.com", "192.168.0.10", "127.0.0.1:3000"};
  const ServerSettings none{"", "192.168.0.10", "127.0.0.1:3000"};
  PageContext desktop;
  desktop.isDesktopHost = true;
  PageContext shell;
  shell.isNativeMobileShell = true;
  PageContext mobileWeb;
  mobileWeb.isMobileWebView = true;
  mobileWeb.scheme = "file:";
  PageContext localPage{false, false, false, "http:", "localhost", "8080"};
  PageContext remotePage{false, false, false, "https:", "play.example.org", ""};
  struct Case {
    const char* what;
    std::optional<std::string> stored;
    ServerSettings settings;
    PageContext page;
    std::string host;
  };
  // The order of the rules shows where two could apply: with an official host set, the page from
  // localhost on port 8080 still gives "localhost:8080".
  const Case cases[] = {
      {"stored override, trimmed", std::string("  10.0.0.7:3000 "), official, desktop,
       "10.0.0.7:3000"},
      {"blank override is ignored", std::string("   "), none, desktop, "127.0.0.1:3000"},
      {"native shell with an official host", std::nullopt, official, shell, "city.example.com"},
      {"page served from this machine", std::nullopt, official, localPage, "localhost:8080"},
      {"official host", std::nullopt, official, desktop, "city.example.com"},
      {"official host for a remote page", std::nullopt, official, remotePage, "city.example.com"},
      {"native shell without one: development address", std::nullopt, none, shell,
       "192.168.0.10:3000"},
      {"mobile web view: development address", std::nullopt, none, mobileWeb, "192.168.0.10:3000"},
      {"desktop host: this machine", std::nullopt, none, desktop, "127.0.0.1:3000"},
      {"remote page: its own host", std::nullopt, none, remotePage, "play.example.org"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(chooseServerHost(c.stored, c.settings, c.page), c.host) << c.what;
  }
}

TEST(ServerAddress, SettingsComeFromTheEnvironment) {
  std::map<std::string, std::string> env;
  // The map is captured by reference, so the second serverSettings call sees the variables put in
  // after the first.
  const auto getenv = [&](const char* name) -> std::optional<std::string> {
    const auto it = env.find(name);
    if (it == env.end()) return std::nullopt;
    return it->second;
  };
  ServerSettings s = serverSettings(getenv);
  EXPECT_EQ(s.officialHost, "");
  EXPECT_EQ(s.localHost, "127.0.0.1:3000");
  env = {{"TIDEWELL_OFFICIAL_HOST", " city.example.com "}, {"TIDEWELL_LOCAL_HOST", "[::1]:4000"}};
  s = serverSettings(getenv);
  EXPECT_EQ(s.officialHost, "city.example.com");
  EXPECT_EQ(s.localHost, "[::1]:4000");
}

// The store changes after the address object is built and the answers change with it, so the
// override must be read at each call.
TEST(ServerAddress, DesktopChoiceReadsTheStoredOverride) {
  MemoryKeyValueStore store;
  ServerAddress address(store, {"", "192.168.0.10", "127.0.0.1:3000"});
  EXPECT_EQ(address.getServerWsUrl(), "ws://127.0.0.1:3000");
  EXPECT_TRUE(address.isLocalDefault());
  store.set(kServerHostKey, "city.example.com");
  EXPECT_EQ(address.getServerHttpUrl(), "https://city.example.com");
  EXPECT_EQ(address.getServerWsUrl(), "wss://city.example.com");
  EXPECT_FALSE(address.isLocalDefault());
  // An official host alone also ends the local default, even with nothing stored.
  MemoryKeyValueStore empty;
  EXPECT_FALSE(ServerAddress(empty, {"city.example.com", "", "127.0.0.1:3000"}).isLocalDefault());
}

// The bare "::1" has colons but no port, so it gives the fallback; so does 99999, which is above
// 65535, the highest port there is.
TEST(ServerAddress, PortsAndNames) {
  EXPECT_EQ(portOf("127.0.0.1:3000", 80), 3000);
  EXPECT_EQ(portOf("[::1]:4000", 80), 4000);
  EXPECT_EQ(portOf("::1", 80), 80);
  EXPECT_EQ(portOf("example.com", 443), 443);
  EXPECT_EQ(portOf("example.com:99999", 443), 443);
  EXPECT_EQ(hostNameOf("[::1]:4000"), "::1");
  EXPECT_EQ(hostNameOf("example.com:80"), "example.com");
}

}  // namespace
}  // namespace tw::net
