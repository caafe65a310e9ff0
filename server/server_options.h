// The server's settings from its command line and its TOML configuration file. A flag wins over
// the environment (the admin token), which wins over the file, which wins over the defaults.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "server/net_server.h"

namespace tw::server {

struct ParsedOptions {
  ServerConfig config;
  bool console = true;          // read administration commands from standard input
  std::optional<int> exitCode;  // set when the program should end now (--help, an error)
};

// argv as main receives it; `environmentToken` is $TIDEWELL_ADMIN_TOKEN (empty when unset).
ParsedOptions parseServerOptions(int argc, const char* const* argv,
                                 const std::string& environmentToken);

// The console's administration commands: "help", "players", "kick ID [reason]", "ban ID MINUTES
// [reason]", "unban NAME", "teleport ID X Y [ELEVATION]", "time HOURS", "reload", "save".
// Returns the text to print.
std::string runConsoleCommand(CityServer& city, const std::string& line);

}  // namespace tw::server
