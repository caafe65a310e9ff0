// The game's start path in a fresh process, without a window: the catalogue registered, the
// shipped map unpacked and loaded, then what the first frame draws around the spawn painted, and
// the time until the painters have every model. Prints one line of "name=value" fields (ms);
// bench/startup_run.sh runs it several times and reports medians and spreads.
//
//   startup_probe            the game's path (GameApp::loadWorld)
//   startup_probe --eager    every model painted before the map is read, on the calling thread
#include <sys/resource.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <set>
#include <string>

#include "common/clock.h"
#include "common/rng.h"
#include "common/thread_pool.h"
#include "game/models/catalog.h"
#include "game/world/model_registry.h"
#include "game/world/shipped_world.h"
#include "game/world/world_map.h"

namespace {

using Steady = std::chrono::steady_clock;

double msSince(Steady::time_point start) {
  return std::chrono::duration<double, std::milli>(Steady::now() - start).count();
}

double cpuMs() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  const auto ms = [](const timeval& t) { return t.tv_sec * 1000.0 + t.tv_usec / 1000.0; };
  return ms(usage.ru_utime) + ms(usage.ru_stime);
}

double peakMb() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return static_cast<double>(usage.ru_maxrss) / 1024.0;
}

// What the first frame draws: the models of the entities within a full-HD view at zoom 1 around
// the spawn (the player joins within 12 px of the origin).
std::set<const tw::world::ModelEntry*> firstViewModels(const tw::world::WorldMap& world) {
  std::set<const tw::world::ModelEntry*> models;
  for (const auto& e : world.entities()) {
    if (std::abs(e->x) > 960 || std::abs(e->z) > 540) continue;
    if (const tw::world::ModelEntry* m = world.getModel(e->type)) models.insert(m);
  }
  return models;
}

}  // namespace

int main(int argc, char** argv) {
  const bool eager = argc > 1 && std::strcmp(argv[1], "--eager") == 0;
  const auto start = Steady::now();
  tw::SteadyClock clock;
  tw::SystemRng rng;
  tw::world::WorldMap world(clock, rng);
  tw::ThreadPool painters(2, "ModelPainters");
  tw::world::StartupSteps steps;
  if (eager) {
    auto begun = Steady::now();
    const tw::models::RecipeList recipes = tw::models::catalogRecipes();
    steps.recipes = msSince(begun);
    begun = Steady::now();
    tw::world::registerRecipes(world, recipes);
    steps.registration = msSince(begun);
    steps.paintedFirst = recipes.size();
    begun = Steady::now();
    const std::optional<std::string> text = tw::world::readShippedWorld();
    steps.document = msSince(begun);
    begun = Steady::now();
    if (!text || !world.fromJSON(*text)) return 1;
    steps.load = msSince(begun);
    steps.total = msSince(start);
  } else {
    steps = tw::world::loadStartWorld(world, painters, tw::world::readShippedWorld);
    if (steps.result != tw::world::StartupSteps::Result::Loaded) return 1;
  }
  const double startCpu = cpuMs();
  std::vector<tw::models::StackRef> unpainted = steps.unpainted;
  tw::world::paintAhead(std::move(steps.unpainted), painters);

  auto begun = Steady::now();
  const auto view = firstViewModels(world);
  size_t viewUnpainted = 0;
  for (const tw::world::ModelEntry* m : view) {
    if (!m->stack.painted()) ++viewUnpainted;
    m->stack.paint();
  }
  const double firstFrame = msSince(begun);
  // The rest, with the main thread helping as the painters go.
  for (const tw::models::StackRef& stack : unpainted) stack.paint();
  const double allPainted = msSince(start);

  std::printf(
      "recipes=%.1f registration=%.1f painted_first=%zu document=%.1f document_wait=%.1f "
      "load=%.1f start_total=%.1f start_cpu=%.1f view_models=%zu view_unpainted=%zu "
      "first_view=%.1f all_painted=%.1f cpu_total=%.1f peak_rss_mb=%.0f entities=%zu\n",
      steps.recipes, steps.registration, steps.paintedFirst, steps.document, steps.documentWait,
      steps.load, steps.total, startCpu, view.size(), viewUnpainted, firstFrame, allPainted,
      cpuMs(), peakMb(), world.entities().size());
  return 0;
}
