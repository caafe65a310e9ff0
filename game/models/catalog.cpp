/*
 * Gathers the recipes of the model families and paints them into stacks, on a pool's workers or on
 * the caller. generateRecipes first works out which recipes can reuse an earlier stack, then lets
 * threads claim the rest from one atomic counter, and fills in the reused stacks last. Results go
 * by recipe index, so the order never depends on thread timing.
 */
#include "game/models/catalog.h"

#include <atomic>
#include <condition_variable>
#include <exception>
#include <mutex>
#include <optional>
#include <string_view>
#include <unordered_map>

#include "common/thread_pool.h"
#include "game/models/buildings.h"

namespace tw::models {

std::shared_ptr<StackData> makeStack(std::string id, std::string name, std::string category,
                                     std::vector<Slice> slices) {
  auto stack = std::make_shared<StackData>();
  stack->id = std::move(id);
  stack->name = std::move(name);
  stack->category = std::move(category);
  if (!slices.empty()) {
    stack->width = slices.front().width;
    stack->height = slices.front().height;
  }
  stack->slices = packSlices(slices);
  return stack;
}

RecipeList catalogRecipes() {
  RecipeList out;
  addGroundModels(out);
  addPropModels(out);
  addVehicleModels(out);
  addCharacterModels(out);
  addNatureModels(out);
  addMountainModels(out);
  addDebrisModels(out);
  addCreatureModels(out);
  addNpcModels(out);
  addBuildingModels(out);
  addVenueModels(out);
  // Structures painted outside the walk-in plans.
  addSeasideModels(out);
  addOutpostModels(out);
  return out;
}

std::vector<std::shared_ptr<const StackData>> generateRecipes(const RecipeList& recipes,
                                                              ThreadPool* pool) {
  std::vector<std::shared_ptr<const StackData>> stacks(recipes.size());
  // Recipes that share an earlier recipe's stack, with that recipe's index.
  std::vector<std::optional<size_t>> sharedFrom(recipes.size());
  {
    std::unordered_map<std::string_view, size_t> painted;
    for (size_t i = 0; i < recipes.size(); ++i) {
      const auto it =
          recipes[i].sameStackAs.empty() ? painted.end() : painted.find(recipes[i].sameStackAs);
      if (it != painted.end()) {
        sharedFrom[i] = it->second;
      } else {
        // Only recipes that paint for themselves are entered, so a shared index never leads to
        // another sharer and one copy at the end is enough. The keys are views into recipes, which
        // outlives the map.
        painted.try_emplace(recipes[i].id, i);
      }
    }
  }
  std::atomic<size_t> next{0};
  std::mutex mutex;
  std::condition_variable done;
  size_t running = 0;
  std::exception_ptr failure;

  // Each worker takes the next unclaimed recipe until none is left.
  const auto work = [&] {
    for (size_t i = next++; i < recipes.size(); i = next++) {
      if (sharedFrom[i]) continue;
      try {
        stacks[i] = recipes[i].generate();
      } catch (...) {
        const std::lock_guard lock(mutex);
        // Keeps the first exception only; the remaining recipes still run.
        if (!failure) failure = std::current_exception();
      }
    }
  };
  const auto worker = [&] {
    work();
    const std::lock_guard lock(mutex);
    // Notifying under the lock keeps the caller from returning and destroying these locals while
    // the worker still uses them.
    if (--running == 0) done.notify_all();
  };

  const size_t workers = pool ? std::min(pool->size(), recipes.size()) : 0;
  for (size_t i = 0; i < workers; ++i) {
    {
      const std::lock_guard lock(mutex);
      // Counted before submit, because a quick worker could otherwise decrement running at 0 and
      // wrap it round.
      ++running;
    }
    if (!pool->submit(worker)) {
      const std::lock_guard lock(mutex);
      --running;
      break;
    }
  }
  std::unique_lock lock(mutex);
  // The tasks hold references to this function's locals, so it must not return or throw before
  // they have ended.
  done.wait(lock, [&] { return running == 0; });
  lock.unlock();
  // Without a pool, or with one that refused the tasks, the caller does what is left itself.
  work();
  if (failure) std::rethrow_exception(failure);
  for (size_t i = 0; i < recipes.size(); ++i) {
    if (sharedFrom[i]) stacks[i] = stacks[*sharedFrom[i]];
  }
  return stacks;
}

std::vector<ModelRecord> generateModels(const RecipeList& recipes, ThreadPool* pool) {
  auto stacks = generateRecipes(recipes, pool);
  std::vector<ModelRecord> records;
  records.reserve(recipes.size());
  for (size_t i = 0; i < recipes.size(); ++i) {
    records.push_back({recipes[i].id, std::move(stacks[i]), recipes[i].metadata});
  }
  return records;
}

}  // namespace tw::models
