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
// Player skins, their riders and the train engineer. A skin's `motorcycleRideFrames` holds the
// sport pose first and the chopper pose second.
void addCharacterModels(RecipeList& out);
void addNpcModels(RecipeList& out);       // pedestrians, beachgoers and drivers
void addCreatureModels(RecipeList& out);  // crab, shark and the drone

// A finished stack: the size is the first slice's; `slices` may be empty only for a 0-layer model.
std::shared_ptr<StackData> makeStack(std::string id, std::string name, std::string category,
                                     std::vector<Slice> slices);

// Every recipe of every family, in registration order.
RecipeList catalogRecipes();

// Runs every recipe, on the pool's workers when a pool is given (else on the caller), and returns
// the stacks in recipe order. A generator's exception is rethrown once every task has ended.
std::vector<std::shared_ptr<const StackData>> generateRecipes(const RecipeList& recipes,
                                                              ThreadPool* pool = nullptr);

// Generates the recipes and registers the results in recipe order (a later id wins).
void registerRecipes(world::WorldMap& world, const RecipeList& recipes, ThreadPool* pool = nullptr);

// Generates every recipe of the catalogue and registers the results in order.
void registerCatalog(world::WorldMap& world, ThreadPool* pool = nullptr);

}  // namespace tw::models
