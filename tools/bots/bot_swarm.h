// Headless players for load runs and tests: N bots on one I/O thread join a city server, walk
// along the roads of the shipped city (some take a parked vehicle and drive), chat now and then,
// and measure how long a bot's update takes to reach the other bots as player_moved, and what the
// traffic they are sent weighs.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace tw::bots {

struct SwarmConfig {
  std::string host = "127.0.0.1";
  uint16_t port = 3000;
  int bots = 10;
  double seconds = 10;
  double updatesPerSecond = 20;
  double chatEverySeconds = 30;  // per bot, on average; 0 = never
  double driverShare = 0.25;     // bots that try to drive
  double joinSpreadSeconds = 2;  // joins are spread over this time
  uint32_t seed = 1;
  bool timeline = false;  // one line a second on stderr: moves matched, over 50 ms, slowest
};

struct SwarmResult {
  int bots = 0;
  double seconds = 0;
  uint64_t sent = 0;
  uint64_t received = 0;
  double p50Ms = 0, p99Ms = 0;
  uint64_t latencySamples = 0;
  uint64_t errors = 0;
  double bytesPerPlayerSecond = 0;  // received by each bot, per second
  // Traffic: traffic_sync messages and their bytes per bot and second; the first few bots read
  // them whole: cars per message, distinct cars, and cars seen moving over 20 px.
  double trafficSyncsPerPlayerSecond = 0;
  double trafficBytesPerPlayerSecond = 0;
  double trafficCarsPerSync = 0;
  uint64_t trafficCars = 0;
  uint64_t trafficCarsMoving = 0;
  std::string json() const;  // the one-line report
};

// Road cell centres (world px) of the shipped city; empty when it does not load.
std::vector<std::pair<double, double>> shippedRoadPoints();

// Parses ws://HOST:PORT[/]; false for anything else.
bool parseWsUrl(const std::string& url, std::string& host, uint16_t& port);

SwarmResult runSwarm(const SwarmConfig& config,
                     const std::vector<std::pair<double, double>>& roadPoints);

}  // namespace tw::bots
