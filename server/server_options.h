// The server's settings from its command line and its TOML configuration file. A flag wins over
// the environment (the admin token, the mail password), which wins over the file, which wins over
// the defaults. The mail password has no flag: a command line is visible to every user of the
// machine.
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

// Settings the server takes from its environment (empty when unset).
struct ServerEnvironment {
  std::string adminToken;    // $TIDEWELL_ADMIN_TOKEN
  std::string smtpPassword;  // $TIDEWELL_SMTP_PASSWORD
};

// argv as main receives it.
ParsedOptions parseServerOptions(int argc, const char* const* argv,
                                 const ServerEnvironment& environment);

// The console's administration commands: "help", "players", "kick ID [reason]", "ban ID MINUTES
// [reason]", "unban NAME", "teleport ID X Y [ELEVATION]", "time HOURS", "reload", "save".
// Returns the text to print.
std::string runConsoleCommand(CityServer& city, const std::string& line);

}  // namespace tw::server
