// tidewell-bots: headless players against a city server; prints one JSON line at the end.
//   tidewell-bots --url ws://127.0.0.1:3000 --bots 50 --seconds 30
#include <CLI/CLI.hpp>
#include <cstdio>
#include <iostream>

#include "tools/bots/bot_swarm.h"

// Turns the command line into a SwarmConfig, runs the swarm and prints its report. The exit status
// is 0 for a run without errors, 1 when the swarm counted errors and 2 for a URL that does not
// parse; --help and bad options leave earlier, with the status CLI11 gives them.
int main(int argc, char** argv) {
  CLI::App app{
      "tidewell-bots: N headless players join a city server, walk and drive along the "
      "roads of the shipped city and chat now and then. Prints one JSON line: bots, "
      "seconds, messages sent and received, p50/p99 latency (ms) from a bot's update "
      "to the other bots' player_moved of it, errors, bytes received per player "
      "per second, and the traffic: traffic_sync messages and bytes per player per second, "
      "cars per message, cars seen and cars seen moving.",
      "tidewell-bots"};
  // The options write straight into these fields, so the initialisers in SwarmConfig are also the
  // defaults that --help shows.
  tw::bots::SwarmConfig config;
  std::string url = "ws://127.0.0.1:3000";
  app.add_option("--url", url, "Server WebSocket address, ws://HOST:PORT")->capture_default_str();
  app.add_option("--bots", config.bots, "Number of bots")
      ->check(CLI::Range(1, 5000))
      ->capture_default_str();
  app.add_option("--seconds", config.seconds, "Length of the run")
      ->check(CLI::PositiveNumber)
      ->capture_default_str();
  app.add_option("--rate", config.updatesPerSecond, "Updates per second per bot")
      ->check(CLI::Range(0.1, 60.0))
      ->capture_default_str();
  app.add_option("--chat-every", config.chatEverySeconds,
                 "Mean seconds between a bot's chat lines (0: silent)")
      ->capture_default_str();
  app.add_option("--drivers", config.driverShare, "Share of bots that take a parked vehicle")
      ->check(CLI::Range(0.0, 1.0))
      ->capture_default_str();
  app.add_option("--join-spread", config.joinSpreadSeconds, "Seconds over which bots join")
      ->capture_default_str();
  app.add_option("--seed", config.seed, "Random seed")->capture_default_str();
  app.add_flag("--timeline", config.timeline,
               "Print one line a second on stderr: moves matched, moves over 50 ms, slowest");
  CLI11_PARSE(app, argc, argv);
  // The URL is split after parsing because host and port have no options of their own: this call
  // fills them in config.
  if (!tw::bots::parseWsUrl(url, config.host, config.port)) {
    std::cerr << "tidewell-bots: --url must be ws://HOST:PORT\n";
    return 2;
  }
  const auto roads = tw::bots::shippedRoadPoints();
  const tw::bots::SwarmResult r = tw::bots::runSwarm(config, roads);
  // The report goes to stdout while errors and the timeline go to stderr, so the JSON line can be
  // piped on its own.
  std::printf("%s\n", r.json().c_str());
  return r.errors == 0 ? 0 : 1;
}
