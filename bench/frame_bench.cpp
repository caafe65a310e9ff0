// One world frame's CPU work in the densest downtown view, at 1280 x 720 and the default zoom,
// with 50 fake remote players and 30 traffic cars on the roads:
//   - update + display list + sort (the fake actors move, the scene is rebuilt and sorted);
//   - draw submission: the whole stack pass through the canvas over SDL's software renderer,
//     with warm caches. The software renderer rasterises each draw as it is submitted, so this
//     time is mostly its pixel work, not ours;
//   - the local player driving a car along a road through the same view: the controller's step
//     (its body probed against the world), the camera following it, the display list and the
//     sort; the controller's own step reported beside the whole;
// and the baked-image memory after looking round the view at zoom 3 and zoom 5.
//
// Frame times are reported as median and p95 counters (microseconds) over the iterations.
#include <SDL.h>
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <memory>
#include <numbers>
#include <vector>

#include "bench/percentiles.h"
#include "common/clock.h"
#include "common/rng.h"
#include "game/actors/player_controller.h"
#include "game/render/camera.h"
#include "game/render/canvas.h"
#include "game/render/fake_actors.h"
#include "game/render/local_player.h"
#include "game/render/world_renderer.h"
#include "game/render/world_scene.h"
#include "game/world/model_registry.h"
#include "game/world/world_map.h"
#include "tools/citygen/city_districts.h"
#include "tools/citygen/city_generator.h"

namespace {

using namespace tw;

constexpr int kWidth = 1280, kHeight = 720;
constexpr int kRemotePlayers = 50, kTrafficCars = 30;
constexpr uint32_t kCitySeed = 20261215;

struct City {
  FakeClock clock;
  SeededRng rng{1};
  world::WorldMap world{clock, rng, citygen::kCityTiles, citygen::kCityTiles};
  double denseX = 0, denseZ = 0;
  size_t denseCount = 0, denseRoads = 0;
  // The same within downtown, where the buildings and the street furniture stand thickest.
  double downtownX = 0, downtownZ = 0;
  size_t downtownCount = 0, downtownRoads = 0;

  City() {
    world::registerCatalog(world);
    citygen::generateCity(world, kCitySeed);
    findDensestView();
  }

  // The view centre (on a 160-px lattice) with the most entities within the view's reach: the
  // heaviest display list of the city (downtown buildings are large, so fewer fit a view).
  void findDensestView() {
    render::Camera camera;
    camera.resize(kWidth, kHeight);
    camera.beginFrame();
    const double reachX = kWidth / 2.0 / camera.zoom() + 60;
    const double reachZ = kHeight / 2.0 / (camera.zoom() * camera.pitchScale()) + 60;
    const double half = world.width() * world.tileSize() / 2.0;
    for (double x = -half; x < half; x += 160) {
      for (double z = -half; z < half; z += 160) {
        size_t n = 0, roads = 0;
        for (const auto& e : world.entities()) {
          // Grass tufts are painted into the ground; every other entity is an item to weigh.
          if (e->type == "grass-tuft" || std::abs(e->x - x) >= reachX ||
              std::abs(e->z - z) >= reachZ) {
            continue;
          }
          ++(e->isRoad ? roads : n);
        }
        if (n > denseCount) denseCount = n, denseRoads = roads, denseX = x, denseZ = z;
        if (n > downtownCount && citygen::districtAt(x, z) == citygen::District::Downtown) {
          downtownCount = n, downtownRoads = roads, downtownX = x, downtownZ = z;
        }
      }
    }
  }
};

City& city() {
  static City c;
  return c;
}

render::Camera denseCamera(double userZoom = render::kDefaultUserZoom, bool downtown = false) {
  render::Camera camera;
  camera.resize(kWidth, kHeight);
  camera.setUserZoom(userZoom);
  camera.jumpTo(downtown ? city().downtownX : city().denseX,
                downtown ? city().downtownZ : city().denseZ);
  camera.beginFrame();
  return camera;
}

std::vector<render::Actor> withLocalPlayer(const render::FakeActors& fake, double x, double z) {
  std::vector<render::Actor> actors;
  render::Actor me;
  me.kind = render::Actor::Kind::LocalPlayer;
  me.id = "me";
  me.model = "human-character";
  me.x = x, me.z = z;
  actors.push_back(me);
  actors.insert(actors.end(), fake.actors().begin(), fake.actors().end());
  return actors;
}

using tw::bench::reportPercentiles;

void BM_UpdateDisplayListSort(benchmark::State& state) {
  City& c = city();
  // Argument 0: the densest view of the whole city; 1: the densest downtown view.
  const bool downtown = state.range(0) == 1;
  const double x = downtown ? c.downtownX : c.denseX, z = downtown ? c.downtownZ : c.denseZ;
  render::Camera camera = denseCamera(render::kDefaultUserZoom, downtown);
  render::FakeActors fake(c.world, x, z, kRemotePlayers, kTrafficCars);
  render::WorldScene scene;
  std::vector<render::Actor> actors = withLocalPlayer(fake, x, z);
  std::vector<double> us;
  for (auto _ : state) {
    const auto t0 = std::chrono::steady_clock::now();
    camera.beginFrame();
    fake.update(1.0 / 60);
    std::copy(fake.actors().begin(), fake.actors().end(), actors.begin() + 1);
    scene.build(c.world, camera, actors, {});
    benchmark::DoNotOptimize(scene.uprightItems().data());
    us.push_back(
        std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - t0).count());
  }
  reportPercentiles(state, us);
  state.counters["upright_items"] = static_cast<double>(scene.uprightItems().size());
  state.counters["ground_items"] = static_cast<double>(scene.groundItems().size());
  state.counters["entities_in_view"] =
      static_cast<double>(downtown ? c.downtownCount : c.denseCount);
  state.counters["roads_in_view"] = static_cast<double>(downtown ? c.downtownRoads : c.denseRoads);
  state.counters["view_x"] = x;
  state.counters["view_y"] = z;
}
BENCHMARK(BM_UpdateDisplayListSort)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond)->MinTime(2.0);

// Where to drive through the densest view: of the points within 96 px of its centre and the eight
// headings, the start with the longest clear run for a car, probed as the controller probes it.
struct DriveStart {
  double x = 0, z = 0, heading = 0;
  double clear = 0;  // px
};

DriveStart driveStart(City& c, actors::PlayerController& probe) {
  DriveStart best{c.denseX, c.denseZ, 0, -1};
  for (double ox = -96; ox <= 96; ox += 16) {
    for (double oz = -96; oz <= 96; oz += 16) {
      const double x = c.denseX + ox, z = c.denseZ + oz;
      if (probe.checkVehicleCollision(x, z, 0).isBlocked) continue;
      for (double heading = 0; heading < 360; heading += 45) {
        const double a = heading * std::numbers::pi / 180;
        double clear = 0;
        while (clear < 480 && !probe
                                   .checkVehicleCollision(x + std::cos(a) * (clear + 8),
                                                          z - std::sin(a) * (clear + 8), heading)
                                   .isBlocked) {
          clear += 8;
        }
        if (clear > best.clear) best = {x, z, heading, clear};
      }
    }
  }
  return best;
}

void BM_LocalPlayerDriving(benchmark::State& state) {
  City& c = city();
  render::Camera camera = denseCamera();
  render::FakeActors fake(c.world, c.denseX, c.denseZ, kRemotePlayers, kTrafficCars);
  render::WorldScene scene;
  SeededRng rng{5};
  actors::PlayerController player(c.world, c.clock, rng);
  player.takeDriverSeat("classic-sedan", std::nullopt);
  const DriveStart start = driveStart(c, player);
  const auto restart = [&] {
    player.restoreCharacterPhysics();
    player.setPosition(start.x, start.z, start.heading);
    player.takeDriverSeat("classic-sedan", std::nullopt);
    player.fuel = 100;
    player.keys = {};
    player.keys.forward = true;
  };
  restart();
  std::vector<render::Actor> actors(1 + fake.actors().size());
  std::vector<double> frameUs, stepUs;
  double driven = 0;
  int frame = 0;
  for (auto _ : state) {
    // Back to the start every 3 s, so the car stays in the view.
    if (++frame % 180 == 0) restart();
    const double x0 = player.x, z0 = player.y;
    const auto t0 = std::chrono::steady_clock::now();
    c.clock.advance(1000.0 / 60);
    player.update(1.0 / 60);
    const auto t1 = std::chrono::steady_clock::now();
    camera.updateCamera(1.0 / 60, render::FollowTarget{player.x, player.y, true});
    camera.beginFrame();
    fake.update(1.0 / 60);
    render::placeLocalPlayer(player, actors[0]);
    std::copy(fake.actors().begin(), fake.actors().end(), actors.begin() + 1);
    scene.build(c.world, camera, actors, {});
    benchmark::DoNotOptimize(scene.uprightItems().data());
    const auto t2 = std::chrono::steady_clock::now();
    frameUs.push_back(std::chrono::duration<double, std::micro>(t2 - t0).count());
    stepUs.push_back(std::chrono::duration<double, std::micro>(t1 - t0).count());
    driven += std::hypot(player.x - x0, player.y - z0);
  }
  reportPercentiles(state, frameUs);
  reportPercentiles(state, stepUs, "step_");
  if (!stepUs.empty()) state.counters["step_max_us"] = stepUs.back();
  state.counters["mean_speed_px_s"] = frame > 0 ? driven / frame * 60 : 0;
  state.counters["clear_run_px"] = start.clear;
  state.counters["start_from_centre_px"] = std::hypot(start.x - c.denseX, start.z - c.denseZ);
}
BENCHMARK(BM_LocalPlayerDriving)->Unit(benchmark::kMicrosecond)->MinTime(2.0);

// A canvas over SDL's software renderer on a 1280 x 720 surface.
struct SoftwareCanvas {
  SDL_Surface* surface =
      SDL_CreateRGBSurfaceWithFormat(0, kWidth, kHeight, 32, SDL_PIXELFORMAT_RGBA32);
  SDL_Renderer* renderer = SDL_CreateSoftwareRenderer(surface);
  std::unique_ptr<render::Canvas> canvas = std::make_unique<render::Canvas>(renderer);
  ~SoftwareCanvas() {
    canvas.reset();
    SDL_DestroyRenderer(renderer);
    SDL_FreeSurface(surface);
  }
};

void BM_StackPassDrawSubmission(benchmark::State& state) {
  City& c = city();
  SoftwareCanvas sw;
  render::Camera camera = denseCamera();
  render::FakeActors fake(c.world, c.denseX, c.denseZ, kRemotePlayers, kTrafficCars);
  render::WorldRenderer renderer(*sw.canvas, nullptr);
  renderer.setWorld(&c.world);
  std::vector<render::Actor> actors = withLocalPlayer(fake, c.denseX, c.denseZ);
  // Warm the caches: every heading the cars and walkers take in a few seconds.
  for (int i = 0; i < 240; ++i) {
    fake.update(1.0 / 60);
    std::copy(fake.actors().begin(), fake.actors().end(), actors.begin() + 1);
    renderer.render(camera, actors, 1.0 / 60, i * 16.7);
  }
  std::vector<double> us;
  double now = 240 * 16.7;
  for (auto _ : state) {
    const auto t0 = std::chrono::steady_clock::now();
    camera.beginFrame();
    fake.update(1.0 / 60);
    std::copy(fake.actors().begin(), fake.actors().end(), actors.begin() + 1);
    renderer.render(camera, actors, 1.0 / 60, now += 16.7);
    SDL_RenderFlush(sw.renderer);
    us.push_back(
        std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - t0).count());
  }
  reportPercentiles(state, us);
  state.counters["baked_MB"] = renderer.bakedImageBytes() / 1048576.0;
}
BENCHMARK(BM_StackPassDrawSubmission)->Unit(benchmark::kMillisecond)->MinTime(2.0);

// Baked-image memory after turning the view once round (8 view steps) at a zoom.
void BM_BakedMemory(benchmark::State& state) {
  City& c = city();
  SoftwareCanvas sw;
  const double zoom = static_cast<double>(state.range(0));
  render::FakeActors fake(c.world, c.denseX, c.denseZ, kRemotePlayers, kTrafficCars);
  std::vector<render::Actor> actors = withLocalPlayer(fake, c.denseX, c.denseZ);
  for (auto _ : state) {
    render::Camera camera = denseCamera(zoom);
    render::WorldRenderer renderer(*sw.canvas, nullptr);
    renderer.setWorld(&c.world);
    for (int step = 0; step < 8; ++step) {
      camera.setViewAngle(step * 45.0);
      for (int i = 0; i < 30; ++i) {
        camera.beginFrame();
        fake.update(1.0 / 60);
        std::copy(fake.actors().begin(), fake.actors().end(), actors.begin() + 1);
        renderer.render(camera, actors, 1.0 / 60, i * 16.7);
      }
    }
    state.counters["baked_MB"] = renderer.bakedImageBytes() / 1048576.0;
    state.counters["sprite_images"] = static_cast<double>(renderer.spriteImageCount());
  }
}
BENCHMARK(BM_BakedMemory)->Arg(3)->Arg(5)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace

BENCHMARK_MAIN();
