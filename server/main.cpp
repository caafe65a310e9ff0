// tidewell-server: the city server program. See --help and the README.
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <string>
#include <thread>

#include "common/log.h"
#include "server/net_server.h"
#include "server/server_options.h"

int main(int argc, char** argv) {
  std::setvbuf(stdout, nullptr, _IOLBF, 0);  // status lines reach a log file as they happen
  const auto env = [](const char* name) {
    const char* value = std::getenv(name);
    return std::string(value ? value : "");
  };
  const tw::server::ParsedOptions options = tw::server::parseServerOptions(
      argc, argv, {env("TIDEWELL_ADMIN_TOKEN"), env("TIDEWELL_SMTP_PASSWORD")});
  if (options.exitCode) return *options.exitCode;
  tw::server::ServerConfig config = options.config;
  config.handleSignals = true;
  tw::server::NetServer server(config);
  if (!server.start()) return 1;
  if (options.console) {
    // Console commands run on the server's thread; the reader itself only blocks on stdin.
    std::thread([&server] {
      std::string line;
      while (std::getline(std::cin, line)) {
        server.post([line](tw::server::CityServer& city) {
          const std::string reply = tw::server::runConsoleCommand(city, line);
          if (!reply.empty()) tw::log::info("[Console] " + reply);
        });
      }
    }).detach();
  }
  server.run();
  tw::log::flush();
  return 0;
}
