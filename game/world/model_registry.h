// The model catalogue registered into a world: the world owns its models, the catalogue only
// makes them.
#pragma once

#include <vector>

#include "game/models/catalog.h"
#include "game/models/stack_ref.h"

namespace tw {
class ThreadPool;
}

namespace tw::world {

class WorldMap;

// Registers the records in order, so a later record of the same id wins.
void registerModels(WorldMap& world, std::vector<models::ModelRecord> records);

// Generates the recipes (on the pool's workers when one is given) and registers them in order.
void registerRecipes(WorldMap& world, const models::RecipeList& recipes,
                     ThreadPool* pool = nullptr);

// Whether a recipe can be registered before it is painted: its metadata names the category and
// its radius or its size is known, so nothing its registration reads comes from the pixels.
bool isDeferrable(const models::ModelRecipe& recipe);

// Registers the recipes in order. The deferrable ones are registered at once and painted on first
// use; the rest are painted first (on the pool's workers when one is given). Returns the deferred
// stacks in recipe order, each once, for whoever wants them painted ahead of use.
std::vector<models::StackRef> registerRecipesDeferred(WorldMap& world,
                                                      const models::RecipeList& recipes,
                                                      ThreadPool* pool = nullptr);

// Generates every recipe of the catalogue and registers the results in order. (The game's start
// path registers it deferred instead: see loadStartWorld.)
void registerCatalog(WorldMap& world, ThreadPool* pool = nullptr);

// Paints the stacks on the pool's workers, in order, each unless something painted it first.
// Each stack is a task of its own holding the stack, so the world may go before the pool.
void paintAhead(std::vector<models::StackRef> stacks, ThreadPool& pool);

}  // namespace tw::world
