// The city server's cost of one player's update, without sockets: the update is parsed and
// checked, then its player_moved goes to every receiver that sees the sender (at a low rate to
// the others). Players stand on a 3700 × 3800 px square, as the shipped city's roads do, each
// with an 854 px view, so that a receiver sees about a fifth of the crowd, as in a load run.
// The outbox appends every copy to its receiver's buffer as the network layer does (a frame
// header and the text), so the figure includes the bytes each receiver is written.
//   - Update/N: one update among N players, with its share of the views (one every fourth
//     update); the counters give the copies and bytes written per update;
//   - ParseUpdate, ReadPlainUpdate: one update's text read and checked on its own, by the full
//     parser and by the server's own reader.
#include <benchmark/benchmark.h>

#include <cmath>
#include <nlohmann/json.hpp>
#include <random>
#include <string>
#include <vector>

#include "common/clock.h"
#include "game/net/protocol.h"
#include "server/city_server.h"

namespace {

using namespace tw;

constexpr double kCityW = 3700, kCityH = 3800;
constexpr double kViewRadius = 854;

// Collects what the city sends as the network layer would: a frame per copy in the receiver's
// buffer, emptied when it grows (the socket took it).
struct FramingOutbox final : server::Outbox {
  std::vector<std::string> pending;
  uint64_t copies = 0, bytes = 0;
  void send(server::SessionId id, const server::SharedText& text) override {
    if (pending.size() <= id) pending.resize(id + 1);
    std::string& out = pending[id];
    out += '\x81';
    out += static_cast<char>(126);
    out += static_cast<char>(text->size() >> 8);
    out += static_cast<char>(text->size() & 0xff);
    out += *text;
    if (out.size() > 64 * 1024) out.clear();
    ++copies;
    bytes += text->size() + 4;
  }
  void disconnect(server::SessionId) override {}
};

struct Crowd {
  FakeClock clock{1000, 1765000000000};
  FramingOutbox out;
  server::CityServer city{server::CitySettings{}, nullptr, clock, out};
  std::vector<net::PlayerUpdate> players;
  std::vector<double> heading;
  std::mt19937 rng{7};

  explicit Crowd(int n) {
    city.setMap("{}", {});
    std::uniform_real_distribution<double> ux(0, kCityW), uy(0, kCityH), ua(0, 2 * M_PI);
    for (int i = 0; i < n; ++i) {
      const server::SessionId sid = static_cast<server::SessionId>(i + 1);
      city.open(sid);
      net::Profile p;
      p.name = "bot" + std::to_string(i);
      p.color = "#40a0ff";
      city.message(sid, net::buildProfile(p));
      net::PlayerUpdate u;
      u.x = std::round(ux(rng) * 10) / 10;
      u.y = std::round(uy(rng) * 10) / 10;
      u.speed = 85;
      u.isMoving = true;
      players.push_back(u);
      heading.push_back(ua(rng));
      city.message(sid, net::buildUpdate(u));
      city.message(sid, net::buildTrafficView({u.x, u.y, kViewRadius}));
    }
  }

  // The next update of player i: 85 px/s for one twentieth of a second, bouncing at the edges.
  std::string nextUpdate(size_t i) {
    net::PlayerUpdate& u = players[i];
    double& h = heading[i];
    double nx = u.x + std::cos(h) * 85 * 0.05, ny = u.y + std::sin(h) * 85 * 0.05;
    if (nx < 0 || nx > kCityW || ny < 0 || ny > kCityH) {
      h += M_PI;
      nx = u.x;
      ny = u.y;
    }
    u.x = std::round(nx * 10) / 10;
    u.y = std::round(ny * 10) / 10;
    u.angle = std::round(std::fmod(h * 180 / M_PI + 360, 360) * 10) / 10;
    u.vx = std::round(std::cos(h) * 850) / 10;
    u.vy = std::round(std::sin(h) * 850) / 10;
    u.walkTimer = std::round((u.walkTimer + 0.05) * 100) / 100;
    return net::buildUpdate(u);
  }
};

// Every player sends 20 updates a second, one after another, so the clock moves by
// 50 ms / N per update and the far budgets run as they do in a load run.
void BM_Update(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  Crowd crowd(n);
  // Texts made ahead: the benchmark times the server, not the client's builder. The walk is
  // played forwards and then backwards, so that it never jumps.
  constexpr size_t kRounds = 40;
  std::vector<std::vector<std::string>> rounds(kRounds), views(kRounds);
  for (size_t r = 0; r < kRounds; ++r) {
    for (size_t i = 0; i < static_cast<size_t>(n); ++i) {
      rounds[r].push_back(crowd.nextUpdate(i));
      // The camera's view five times a second, as the bots send it.
      const net::PlayerUpdate& u = crowd.players[i];
      if (r % 4 == 0) views[r].push_back(net::buildTrafficView({u.x, u.y, kViewRadius}));
    }
  }
  const double stepMs = 50.0 / n;
  size_t k = 0;
  crowd.out.copies = crowd.out.bytes = 0;
  for (auto _ : state) {
    const size_t i = k % static_cast<size_t>(n);
    const size_t r = (k / static_cast<size_t>(n)) % (2 * kRounds);
    const size_t round = r < kRounds ? r : 2 * kRounds - 1 - r;
    const auto sid = static_cast<server::SessionId>(i + 1);
    crowd.clock.advance(stepMs);
    if (!views[round].empty()) crowd.city.message(sid, views[round][i]);
    crowd.city.message(sid, rounds[round][i]);
    ++k;
  }
  const double updates = static_cast<double>(state.iterations());
  state.counters["copies_per_update"] = static_cast<double>(crowd.out.copies) / updates;
  state.counters["bytes_per_update"] = static_cast<double>(crowd.out.bytes) / updates;
  state.counters["refused"] = static_cast<double>(crowd.city.counters().refusedMoves);
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_Update)->Arg(100)->Arg(500)->Unit(benchmark::kMicrosecond);

// One update as the position sender writes it (every field), read by the full parser and by
// the server's own reader.
std::string fullUpdateText() {
  net::PlayerUpdate u;
  u.x = 1234.5;
  u.y = 2345.6;
  u.angle = 90;
  u.speed = 85;
  u.isMoving = true;
  return net::buildUpdate(u);
}

void BM_ParseUpdate(benchmark::State& state) {
  const std::string text = fullUpdateText();
  for (auto _ : state) {
    auto m = net::parseMessage(text);
    auto parsed = m ? net::parseUpdate(*m) : std::nullopt;
    benchmark::DoNotOptimize(parsed);
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * text.size()));
}
BENCHMARK(BM_ParseUpdate);

void BM_ReadPlainUpdate(benchmark::State& state) {
  const std::string text = fullUpdateText();
  for (auto _ : state) {
    auto parsed = net::readPlainUpdate(text);
    benchmark::DoNotOptimize(parsed);
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * text.size()));
}
BENCHMARK(BM_ReadPlainUpdate);

void BM_Welcome(benchmark::State& state) {
  net::Welcome w;
  w.playerId = "1";
  for (int i = 0; i < state.range(0); ++i) {
    net::PlayerRecord r;
    r.id = std::to_string(i + 2);
    r.name = "jogador" + std::to_string(i);
    r.color = "#40a0ff";
    r.state.x = 100.5 + i;
    r.state.y = 2000.25 - i;
    r.state.angle = 90;
    r.state.speed = 85;
    r.state.isMoving = true;
    w.players.push_back(std::move(r));
  }
  size_t bytes = 0;
  for (auto _ : state) {
    const std::string text = net::buildWelcome(w);
    bytes = text.size();
    benchmark::DoNotOptimize(text);
  }
  state.counters["bytes"] = static_cast<double>(bytes);
}
BENCHMARK(BM_Welcome)->Arg(500)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
