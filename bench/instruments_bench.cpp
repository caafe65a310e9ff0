// The HUD instruments' CPU work per redraw, in the densest radar view of the shipped city: the
// point whose radar query returns the most collidable entities (the most marks breaking ties),
// with the ground painted around it, 50 remote players (half of them beyond the rim,
// all wanted, the local player on police duty), 30 traffic cars with their sirens on and 4 balls.
//   - radar: one full frame of the 180-px radar;
//   - gauge: one redraw of the ground panel at 230 km/h and of the aircraft panel.
#include <benchmark/benchmark.h>

#include <cmath>
#include <map>
#include <numbers>
#include <string>

#include "common/clock.h"
#include "common/rng.h"
#include "game/actors/player_controller.h"
#include "game/net/client/remote_players.h"
#include "game/render/pixel_speedometer.h"
#include "game/render/radar_minimap.h"
#include "game/render/terrain_painter.h"
#include "game/render/terrain_thumbs.h"
#include "game/world/model_registry.h"
#include "game/world/world_map.h"
#include "tools/citygen/city_generator.h"

namespace {

using namespace tw;

struct City {
  FakeClock clock;
  SeededRng rng{1};
  world::WorldMap world{clock, rng, citygen::kCityTiles, citygen::kCityTiles};
  struct View {
    double x = 0, z = 0;
    size_t collidables = 0, marks = 0;
  };
  View crowded, marked;  // the most collidables; the most marks
  render::TerrainThumbs thumbs;
  double originX = 0, originZ = 0;

  City() {
    world::registerCatalog(world);
    citygen::generateCity(world, TW_CITY_SEED);
    // The densest views: the most collidable entities within the radar's query (what a frame
    // looks through), and the most marks drawn (buildings, fields, badges, parked vehicles).
    const double half = world.width() * world.tileSize() / 2.0;
    const double queryReach = (render::radar::kRadius + 12) / render::radar::kScale;
    for (double cx = -half; cx < half; cx += 80) {
      for (double cz = -half; cz < half; cz += 80) {
        View v{cx, cz};
        for (const world::Entity* e : world.getCollidablesNear(cx, cz, queryReach)) {
          ++v.collidables;
          if (render::radarMarkFor(e->type, e->uniqueId) != render::RadarMark::None) ++v.marks;
        }
        if (v.collidables > crowded.collidables) crowded = v;
        if (v.marks > marked.marks) marked = v;
      }
    }
    // The ground's chunks within reach of both views, painted and shrunk as the renderer does.
    const auto grid = render::TerrainGrid::fromTiles(world.width(), world.height(), world.tiles());
    originX = -grid.pixelWidth() / 2.0, originZ = -grid.pixelHeight() / 2.0;
    const int reach = static_cast<int>(render::radar::kRange * 1.5);
    for (const View& v : {crowded, marked}) {
      auto chunk = [](double at) { return static_cast<int>(std::floor(at / render::kChunkPx)); };
      for (int cy = chunk(v.z - originZ - reach); cy <= chunk(v.z - originZ + reach); ++cy) {
        for (int cx = chunk(v.x - originX - reach); cx <= chunk(v.x - originX + reach); ++cx) {
          thumbs.put(cx, cy, render::paintTerrainChunk(grid, cx, cy, {}));
        }
      }
    }
  }
};

City& city() {
  static City c;
  return c;
}

void BM_RadarRedraw(benchmark::State& state) {
  City& c0 = city();
  const City::View& c = state.range(0) == 0 ? c0.crowded : c0.marked;
  actors::PlayerController player{c0.world, c0.clock, c0.rng};
  player.setPosition(c.x, c.z, 30);
  player.duty = "police";
  std::map<std::string, net::RemotePlayer, std::less<>> remotes;
  for (int i = 0; i < 50; ++i) {
    const double a = i * 2 * std::numbers::pi / 50, r = i % 2 ? 120 : 400;
    std::string id = std::to_string(i);
    id.insert(id.begin(), 'p');
    net::RemotePlayer& rp = remotes[id];
    rp.id = id;
    rp.x = c.x + std::cos(a) * r, rp.y = c.z + std::sin(a) * r, rp.angle = i * 7;
  }
  std::vector<render::RadarTrafficCar> traffic;
  for (int i = 0; i < 30; ++i) {
    traffic.push_back({c.x + (i % 6 - 3) * 50.0, c.z + (i / 6 - 2) * 60.0, true});
  }
  const std::vector<render::RadarBall> balls = {
      {c.x + 20, c.z}, {c.x - 60, c.z + 30}, {c.x, c.z - 90}, {c.x + 100, c.z + 100}};
  render::RadarMinimap radar;
  radar.inputs = {&player,
                  &c0.world,
                  &remotes,
                  &c0.thumbs,
                  c0.originX,
                  c0.originZ,
                  [&] { return balls; },
                  [&] { return traffic; },
                  [](std::string_view) { return 3; }};
  double now = 0, yaw = 0;
  for (auto _ : state) {
    radar.render(yaw += 1, now += render::radar::kRedrawMs);
    benchmark::DoNotOptimize(radar.image().pixels.data());
  }
  state.counters["marks_in_view"] = static_cast<double>(c.marks);
  state.counters["collidables_in_view"] = static_cast<double>(c.collidables);
  state.counters["view_x"] = c.x;
  state.counters["view_y"] = c.z;
  state.SetLabel(state.range(0) == 0 ? "most collidables" : "most marks");
}
BENCHMARK(BM_RadarRedraw)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

void BM_GaugeRedraw(benchmark::State& state) {
  City& c = city();
  actors::PlayerController player{c.world, c.clock, c.rng};
  player.setPosition(c.crowded.x, c.crowded.z, 30);
  const bool aircraft = state.range(0) == 1;
  player.takeDriverSeat(aircraft ? "military-helicopter" : "fire-truck", std::nullopt);
  player.speed = aircraft ? 150 : 1000;
  player.flightAltitude = 40;
  player.tiltForward = 12, player.tiltRoll = -20;
  player.keys.forward = true;
  player.fuel = 12;
  render::PixelSpeedometer gauge;
  gauge.sirenOn = [] { return true; };
  double now = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(gauge.update(player, now += 34));
  }
  state.SetLabel(aircraft ? "aircraft panel" : "ground panel");
}
BENCHMARK(BM_GaugeRedraw)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
