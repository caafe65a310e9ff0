/*
 * Puts model recipes into a world in one of two ways: all painted first, or with most of the
 * painting put off until a stack is used. Both keep the order of the list, which decides the
 * winner when an id repeats. The deferred way first works out which recipe owns each stack, paints
 * the ones that cannot wait, then registers everything in a second pass. The handles it returns
 * can go to paintAhead, which shares the painting out over a pool.
 */
#include "game/world/model_registry.h"

#include <string_view>
#include <unordered_map>
#include <utility>

#include "common/thread_pool.h"
#include "game/world/world_map.h"

namespace tw::world {

void registerModels(WorldMap& world, std::vector<models::ModelRecord> records) {
  // The vector is the function's own copy, so stacks and metadata can be moved out of it.
  for (models::ModelRecord& record : records) {
    world.registerModel(record.id, std::move(record.stack), std::move(record.metadata));
  }
}

void registerRecipes(WorldMap& world, const models::RecipeList& recipes, ThreadPool* pool) {
  registerModels(world, models::generateModels(recipes, pool));
}

// registerRecipesDeferred relies on this check when it dereferences the category of a stack's
// owner without testing it again.
bool isDeferrable(const models::ModelRecipe& recipe) {
  return recipe.metadata.category && (recipe.metadata.radius || recipe.size);
}

std::vector<models::StackRef> registerRecipesDeferred(WorldMap& world,
                                                      const models::RecipeList& recipes,
                                                      ThreadPool* pool) {
  // A recipe sharing an earlier one's stack shares its deferred stack, or is painted with it.
  std::unordered_map<std::string_view, size_t> firstOf;
  // Index of the recipe that owns the stack recipe i uses, i itself when it owns one. An owner's
  // index is never above i, so the second pass reaches owners first.
  std::vector<size_t> source(recipes.size());
  models::RecipeList eager;
  std::vector<size_t> eagerIndex(recipes.size(), SIZE_MAX);
  for (size_t i = 0; i < recipes.size(); ++i) {
    const auto it =
        recipes[i].sameStackAs.empty() ? firstOf.end() : firstOf.find(recipes[i].sameStackAs);
    source[i] = it != firstOf.end() ? it->second : i;
    // Only owners enter the map, so a recipe that names a sharer, a later recipe or an unknown id
    // gets a stack of its own. For a repeated id the first owner stays.
    if (it == firstOf.end()) firstOf.try_emplace(recipes[i].id, i);
    if (source[i] == i && !isDeferrable(recipes[i])) {
      eagerIndex[i] = eager.size();
      eager.push_back(recipes[i]);
    }
  }
  std::vector<std::shared_ptr<const models::StackData>> painted =
      models::generateRecipes(eager, pool);

  std::vector<models::StackRef> stacks(recipes.size());
  std::vector<models::StackRef> deferred;
  for (size_t i = 0; i < recipes.size(); ++i) {
    const models::ModelRecipe& recipe = recipes[i];
    const size_t from = source[i];
    // The owner decides: a recipe that could wait still takes the painted stack if its owner was
    // painted first.
    if (eagerIndex[from] != SIZE_MAX) {
      world.registerModel(recipe.id, painted[eagerIndex[from]], recipe.metadata);
      continue;
    }
    if (from == i) {
      // A recipe can be deferrable by its radius alone; 32 by 32 then stands in for the size it
      // does not state.
      const auto [w, h] = recipe.size.value_or(std::pair(32, 32));
      stacks[i] =
          models::StackRef::deferred(recipe.generate, {recipe.id, *recipe.metadata.category, w, h});
      deferred.push_back(stacks[i]);
    }
    if (isDeferrable(recipe)) {
      const auto [w, h] = recipe.size.value_or(std::pair(32, 32));
      world.registerDeferredModel(recipe.id, stacks[from], recipe.metadata, w, h);
    } else {
      // Registering this one needs the pixels, so it takes the stack itself instead of the
      // deferred handle.
      world.registerModel(recipe.id, stacks[from].shared(), recipe.metadata);
    }
  }
  return deferred;
}

void registerCatalog(WorldMap& world, ThreadPool* pool) {
  registerRecipes(world, models::catalogRecipes(), pool);
}

void paintAhead(std::vector<models::StackRef> stacks, ThreadPool& pool) {
  // One task per stack: a pool that stops drops the stacks not yet begun.
  for (models::StackRef& stack : stacks) {
    // A refused task ends the loop. The remaining stacks lose just their head start, as they are
    // still painted on first use.
    if (!pool.submit([stack = std::move(stack)] { stack.paint(); })) return;
  }
}

}  // namespace tw::world
