#include "game/world/model_registry.h"

#include <utility>

#include "game/world/world_map.h"

namespace tw::world {

void registerModels(WorldMap& world, std::vector<models::ModelRecord> records) {
  for (models::ModelRecord& record : records) {
    world.registerModel(record.id, std::move(record.stack), std::move(record.metadata));
  }
}

void registerRecipes(WorldMap& world, const models::RecipeList& recipes, ThreadPool* pool) {
  registerModels(world, models::generateModels(recipes, pool));
}

void registerCatalog(WorldMap& world, ThreadPool* pool) {
  registerRecipes(world, models::catalogRecipes(), pool);
}

}  // namespace tw::world
