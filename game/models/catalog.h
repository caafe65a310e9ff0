// The model catalogue: every sprite-stack model the game registers, as recipes grouped by family.
// Families append their recipes in catalogue order; registerCatalog() generates them on worker
// threads and registers the results in that order, so a later recipe of the same id wins.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "game/core/world_map.h"
#include "game/models/stack.h"

namespace tw {
class ThreadPool;
}

namespace tw::models {

struct ModelRecipe {
  std::string id;
  world::ModelMetadata metadata;  // category, radius, collision, capacity, scanDepth, ...
  // Paints the model; pure (no shared state), so recipes can run on any thread.
  std::function<std::shared_ptr<const StackData>()> generate;
};

using RecipeList = std::vector<ModelRecipe>;

// One function per family, each in its own file.
void addGroundModels(RecipeList& out);    // roads and rails
void addMountainModels(RecipeList& out);  // 64 x 64 x 44 blocks
void addNatureModels(RecipeList& out);    // trees, palms, grass tufts, wild bushes, beehives
void addDebrisModels(RecipeList& out);    // explosion debris
void addVehicleModels(RecipeList& out);   // cars, trucks, bikes, boats, aircraft, trains, ...

// Every recipe of every family, in registration order.
RecipeList catalogRecipes();

// Generates every recipe (in parallel when a pool is given) and registers the results in order.
void registerCatalog(world::WorldMap& world, ThreadPool* pool = nullptr);

}  // namespace tw::models
