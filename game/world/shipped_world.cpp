/*
 * Loads the city map built into the executable, either in plain sequence or by the game's timed
 * start path. Both register the model catalogue as well as reading the map's JSON. The start path
 * reads the text on a second thread while the calling thread registers models, joins the two,
 * loads the map, and only then sorts the unpainted stacks by their distance from the spawn. Its
 * result carries the timings, the outcome and those stacks.
 */
#include "game/world/shipped_world.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <future>
#include <limits>
#include <string>
#include <unordered_map>

#include "common/asset_table.h"
#include "common/log.h"
#include "game/world/model_registry.h"
#include "game/world/world_map.h"

namespace tw::world {

std::optional<std::string> readShippedWorld() {
  return gameAssets().readText(kShippedWorldPath);
}

bool loadShippedWorld(WorldMap& world) {
  registerCatalog(world);
  const std::optional<std::string> document = readShippedWorld();
  if (!document) {
    log::error("[WorldMap] Mapa embutido ausente ou danificado: " + std::string(kShippedWorldPath));
    return false;
  }
  return world.fromJSON(*document);
}

namespace {

using Steady = std::chrono::steady_clock;

// A steady clock is not moved by changes to the system time, so a step cannot come out negative.
double msSince(Steady::time_point start) {
  return std::chrono::duration<double, std::milli>(Steady::now() - start).count();
}

// The stacks of the models the map places nearest the spawn first (the player joins at the
// origin): the first frames draw them. Stacks the map does not use keep their order at the end.
void orderFromSpawn(const WorldMap& world, std::vector<models::StackRef>& stacks) {
  // Keyed by the stack's identity and not by model type, since several types can share a stack. If
  // one stands 50 away and another 12, their stack counts as 12.
  std::unordered_map<const void*, double> nearest;
  for (const auto& e : world.entities()) {
    const ModelEntry* model = world.getModel(e->type);
    if (!model || !model->stack) continue;
    const double d = std::hypot(e->x, e->z);
    auto [it, added] = nearest.try_emplace(model->stack.identity(), d);
    if (!added) it->second = std::min(it->second, d);
  }
  const auto distance = [&](const models::StackRef& s) {
    const auto it = nearest.find(s.identity());
    // Unused stacks all get infinity and so compare equal, which lets the stable sort keep their
    // order at the end.
    return it == nearest.end() ? std::numeric_limits<double>::infinity() : it->second;
  };
  std::stable_sort(stacks.begin(), stacks.end(),
                   [&](const auto& a, const auto& b) { return distance(a) < distance(b); });
}

}  // namespace

StartupSteps loadStartWorld(WorldMap& world, ThreadPool& painters,
                            const std::function<std::optional<std::string>()>& readDocument) {
  StartupSteps steps;
  const auto start = Steady::now();
  // The text is unpacked alongside the catalogue: neither needs the other.
  std::future<std::optional<std::string>> document =
      std::async(std::launch::async, [&readDocument, &steps] {
        const auto begun = Steady::now();
        std::optional<std::string> text = readDocument();
        // Written from the other thread while this one fills in different fields; get() below
        // orders the write before any later read.
        steps.document = msSince(begun);
        return text;
      });
  auto begun = Steady::now();
  const models::RecipeList recipes = models::catalogRecipes();
  steps.recipes = msSince(begun);
  begun = Steady::now();
  steps.unpainted = registerRecipesDeferred(world, recipes, &painters);
  steps.registration = msSince(begun);
  // Counts recipes, not stacks: one that shares another's stack is included, so the number can
  // exceed the stacks painted.
  steps.paintedFirst = static_cast<size_t>(
      std::count_if(recipes.begin(), recipes.end(),
                    [](const models::ModelRecipe& r) { return !isDeferrable(r); }));
  begun = Steady::now();
  // Waits for whatever is left of the read. If the text takes 130 ms and the catalogue 100, the
  // wait is about 30; if the text is done first, it is near 0. The steps overlap, so they do not
  // add up to the total.
  const std::optional<std::string> text = document.get();
  steps.documentWait = msSince(begun);
  if (!text) {
    steps.result = StartupSteps::Result::Missing;
  } else {
    begun = Steady::now();
    if (!world.fromJSON(*text)) steps.result = StartupSteps::Result::Unreadable;
    steps.load = msSince(begun);
    // Needs the map's entities, so it comes after the load. When the text is missing the stacks
    // stay in recipe order.
    orderFromSpawn(world, steps.unpainted);
  }
  steps.total = msSince(start);
  return steps;
}

}  // namespace tw::world
