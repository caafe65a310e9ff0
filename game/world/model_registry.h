// The model catalogue registered into a world: the world owns its models, the catalogue only
// makes them.
#pragma once

#include "game/models/catalog.h"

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

// Generates every recipe of the catalogue and registers the results in order.
void registerCatalog(WorldMap& world, ThreadPool* pool = nullptr);

}  // namespace tw::world
