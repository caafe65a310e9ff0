// The model catalogue: every sprite-stack model of the game, as recipes grouped by family.
// Families append their recipes in catalogue order; generateModels() runs them on worker threads
// and hands out (id, stack, metadata) records in that order. The catalogue knows no world: whoever
// owns one registers the records in order, so a later recipe of the same id wins.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "game/models/model_metadata.h"
#include "game/models/stack.h"

namespace tw {
class ThreadPool;
}

namespace tw::models {

struct ModelRecipe {
  std::string id;
  ModelMetadata metadata;  // category, radius, collision, capacity, scanDepth, ...
  // Paints the model; pure (no shared state), so recipes can run on any thread.
  std::function<std::shared_ptr<const StackData>()> generate;
  // The id of an earlier recipe whose stack is pixel for pixel this one's (a building and its
  // "-roof" variant): generateRecipes() hands out that stack instead of painting it again.
  std::string sameStackAs{};
  // The stack's width and height when the recipe knows them without painting; with the category
  // and radius in the metadata, a registration then needs no pixels (see registerCatalog).
  std::optional<std::pair<int, int>> size{};
};

using RecipeList = std::vector<ModelRecipe>;

// One function per family, each in its own file.
void addGroundModels(RecipeList& out);    // roads and rails
void addMountainModels(RecipeList& out);  // 64 x 64 x 44 blocks
// Street furniture, themed scenery, pickups, barrier gates, walls and animated scenery.
void addPropModels(RecipeList& out);
void addNatureModels(RecipeList& out);   // trees, palms, grass tufts, wild bushes, beehives
void addDebrisModels(RecipeList& out);   // explosion debris
void addVehicleModels(RecipeList& out);  // cars, trucks, bikes, boats, aircraft, trains, ...
// Player skins, their riders and the train engineer. A skin's `motorcycleRideFrames` holds the
// sport pose first and the chopper pose second.
void addCharacterModels(RecipeList& out);
void addNpcModels(RecipeList& out);       // pedestrians, beachgoers and drivers
void addCreatureModels(RecipeList& out);  // crab, shark and the drone

// A finished stack: the size is the first slice's; `slices` may be empty only for a 0-layer model.
// The images are packed into the stack's layers with their tiles pooled (see SlicePacker).
std::shared_ptr<StackData> makeStack(std::string id, std::string name, std::string category,
                                     std::vector<Slice> slices);

// Every recipe of every family, in registration order.
RecipeList catalogRecipes();

// Runs every recipe, on the pool's workers when a pool is given (else on the caller), and returns
// the stacks in recipe order; a recipe naming an earlier one in `sameStackAs` gets that recipe's
// stack object. A generator's exception is rethrown once every task has ended.
std::vector<std::shared_ptr<const StackData>> generateRecipes(const RecipeList& recipes,
                                                              ThreadPool* pool = nullptr);

// A generated model as its owner registers it.
struct ModelRecord {
  std::string id;
  std::shared_ptr<const StackData> stack;
  ModelMetadata metadata;
};

// Generates the recipes (see generateRecipes) and returns them as records in recipe order.
std::vector<ModelRecord> generateModels(const RecipeList& recipes, ThreadPool* pool = nullptr);

}  // namespace tw::models
