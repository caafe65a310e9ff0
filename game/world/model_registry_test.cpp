// The catalogue registered into a world: every id resolves with the registration rules of its
// family, and a later recipe of the same id replaces an earlier one.
#include "game/world/model_registry.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "common/clock.h"
#include "common/rng.h"
#include "common/thread_pool.h"
#include "game/models/catalog.h"
#include "game/models/model_manifest.h"
#include "game/world/world_map.h"

namespace tw::world {
namespace {

using namespace models;

// Holds the clock and random source the worlds are built on. Each test makes its own world as a
// local, which therefore goes before these members do and shares no registrations with another
// test.
class ModelRegistryTest : public ::testing::Test {
 protected:
  FakeClock clock{0};
  FakeRng rng{{0.5}};
};

// Walks the manifest and looks each built entry up in a world holding the whole catalogue. The
// manifest thus acts as an independent list of what must be there, down to the number of frames in
// each set.
TEST_F(ModelRegistryTest, EveryManifestIdOfABuiltFamilyResolvesWithItsCategoryAndFrames) {
  world::WorldMap world(clock, rng);
  registerCatalog(world);
  int checked = 0;
  for (const ManifestEntry& e : modelManifest()) {
    // Entries whose family is not built are passed over, which is why the number actually checked
    // is tested at the end.
    if (!entryBuilt(e)) continue;
    SCOPED_TRACE(std::string(e.id));
    const world::ModelEntry* model = world.getModel(e.id);
    // These two are assertions, not expectations, because the lines below dereference both
    // pointers; a failure ends the whole test, not just this entry.
    ASSERT_NE(model, nullptr);
    ASSERT_NE(model->stack, nullptr);
    // Looking up an alias must lead to the target's entry, so the id found is the target's and not
    // the one asked for.
    if (!e.aliasOf.empty()) {
      EXPECT_EQ(model->id, e.aliasOf);
    }
    // An empty category in the manifest means there is nothing to compare, not that the model must
    // have none.
    if (!e.category.empty()) {
      EXPECT_EQ(model->category, e.category);
    }
    EXPECT_EQ(model->stack->layerCount(), static_cast<int>(model->stack->slices.size()));
    for (const FrameSetCount& set : e.frameSets) {
      const auto it = model->stack->frameSets.find(std::string(set.name));
      ASSERT_NE(it, model->stack->frameSets.end()) << set.name;
      ASSERT_EQ(static_cast<int>(it->second.size()), set.count) << set.name;
      // Each animation frame must have the width, height and layer count of the base stack, so one
      // can be swapped for the other without changing the model's extent.
      for (const auto& frame : it->second) {
        EXPECT_EQ(frame->width, model->stack->width);
        EXPECT_EQ(frame->height, model->stack->height);
        EXPECT_EQ(frame->layerCount(), model->stack->layerCount());
      }
    }
    ++checked;
  }
  // Guards against passing by skipping: if too many entries counted as unbuilt, the loop above
  // would check little and still succeed. The sum is 44.
  EXPECT_GE(checked, 9 + 1 + 6 + 10 + 11 + 7);
}

// Spot checks on radius, collision and category, read back from the world after registration, so
// they cover both what the recipes state and what registration derives from them.
TEST_F(ModelRegistryTest, RegistrationMetadataFollowsTheFamilyRules) {
  struct Case {
    const char* id;
    double radius;
    bool collision;
    const char* category;
  };
  // Radius and collision are separate rules: "wild-bush-v2" has a radius of 2 yet does not
  // collide. The barrier gate keeps its radius of 16 through its frames but stops colliding from
  // "f3" on. For the props rule below, a larger side of 18 gives 3.6, one of 7.5 or less gives
  // 1.5, and one of 30 or more gives 6.
  const Case cases[] = {
      {"road-straight", 0, false, "ground"},
      {"rail-cross", 0, false, "ground"},
      {"rail-end", 3.5, true, "props"},
      {"mountain-ramp", 32, true, "mountain"},
      {"grass-tuft", 0, false, "nature"},
      {"grass-tuft-v5", 0, false, "nature"},
      {"wild-bush-v2", 2, false, "nature"},
      {"grand-oak-tree", 6, true, "nature"},
      {"cypress-tree", 4.8, true, "nature"},
      {"debris-plane-wing", 7.5, false, "debris"},
      // Props: a fifth of the larger side within 1.5 to 6, and the listed exceptions.
      {"street-lamp", 3.6, true, "props"},
      {"plot-corner-peg", 1.5, false, "props"},
      {"stone-fountain", 6, true, "props"},
      {"military-wall-straight", 24, true, "props"},
      {"wind-turbine", 14, true, "props"},
      {"military-watchtower", 18, true, "props"},
      {"molotov", 1.6, false, "props"},
      {"pickup-molotov", 2.4, false, "props"},
      {"campfire", 3.2, false, "props"},
      {"vegetable-garden", 6, false, "props"},
      {"soccer-ball", 1, false, "props"},
      {"traffic-barrier-gate", 16, true, "props"},
      {"traffic-barrier-gate-f2", 16, true, "props"},
      {"traffic-barrier-gate-f3", 16, false, "props"},
      {"traffic-barrier-gate-open", 16, false, "props"},
      // The condominium estates keep their own radii.
      {"luxury-condo", 38, true, "building"},
      {"gated-community", 30, true, "building"},
  };
  world::WorldMap world(clock, rng);
  registerCatalog(world);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.id);
    const world::ModelEntry* m = world.getModel(c.id);
    ASSERT_NE(m, nullptr);
    EXPECT_DOUBLE_EQ(m->radius, c.radius);
    EXPECT_EQ(m->collision, c.collision);
    EXPECT_EQ(m->category, c.category);
  }
}

// Registers just the three families it checks, through the same painted route as the full
// catalogue.
TEST_F(ModelRegistryTest, PeopleAndCreaturesFollowTheirFamilyRules) {
  struct Case {
    const char* id;
    const char* category;
    // Optional in type, but every row must fill it in, since the check below dereferences it
    // without a test.
    std::optional<double> radius;
    bool collision;
    // Empty means the registered model must have no scan depth at all; in this table the two
    // creature rows are the ones that set it.
    std::optional<int> scanDepth;
  };
  // The creature radii are written as products to show the rule, 0.15 times a length: 2.1 for the
  // crab and 6.6 for the shark.
  const Case cases[] = {
      {"human-character", "character", 1.8, true, {}},
      {"human-character-garbage-bag", "character", 1.8, true, {}},
      {"npc-train-engineer", "character", 1.8, true, {}},
      {"human-character-beach-ride-chopper", "character", 1.8, false, {}},
      {"npc-business-man", "npc", 4.5, true, {}},
      {"npc-beach-bikini", "npc", 4.5, true, {}},
      {"police-officer", "npc", 4.5, true, {}},
      {"beach-crab", "creatures", 0.15 * 14, false, 6},
      {"ocean-shark", "creatures", 0.15 * 44, false, 16},
      {"cyber-drone", "mobs", 3, true, {}},
  };
  world::WorldMap world(clock, rng);
  RecipeList recipes;
  addCharacterModels(recipes);
  addNpcModels(recipes);
  addCreatureModels(recipes);
  registerRecipes(world, recipes);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.id);
    const world::ModelEntry* m = world.getModel(c.id);
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(m->category, c.category);
    EXPECT_DOUBLE_EQ(m->radius, *c.radius);
    EXPECT_EQ(m->collision, c.collision);
    EXPECT_EQ(m->scanDepth, c.scanDepth);
  }
}

// Twenty recipes share one id and each makes a stack named after its place in the list. Two
// workers may finish them in any order, so finding "19" shows that registration follows the list
// and not the order of completion.
TEST_F(ModelRegistryTest, ALaterRecipeOfTheSameIdWins) {
  // The inner lambda captures the name by value, because it runs later, on a worker, when the
  // argument is long gone.
  const auto stackNamed = [](std::string name) {
    return [name] { return std::shared_ptr<const StackData>(makeStack("x", name, "props", {})); };
  };
  RecipeList recipes;
  for (int i = 0; i < 20; ++i) recipes.push_back({"same-id", {}, stackNamed(std::to_string(i))});
  ThreadPool pool(2, "catalog-test");
  world::WorldMap world(clock, rng);
  registerRecipes(world, recipes, &pool);
  EXPECT_EQ(world.getModel("same-id")->stack->name, "19");
}

// The start path registers models before painting them: what the world holds of each must be what
// it would hold of the painted model, and a recipe's stated size must be its stack's.
TEST_F(ModelRegistryTest, TheCatalogueRegisteredUnpaintedMatchesItRegisteredPainted) {
  // One list feeds both worlds, so any difference found below comes from the way of registering
  // and not from the recipes.
  const RecipeList recipes = catalogRecipes();
  ThreadPool pool(2, "registry-test");
  world::WorldMap painted(clock, rng);
  registerRecipes(painted, recipes, &pool);
  world::WorldMap deferred(clock, rng);
  const std::vector<StackRef> unpainted = registerRecipesDeferred(deferred, recipes, &pool);
  // The buildings, the bulk of the painting, wait for their first use.
  EXPECT_GT(unpainted.size(), recipes.size() * 9 / 10);

  for (const ModelRecipe& recipe : recipes) {
    SCOPED_TRACE(recipe.id);
    const world::ModelEntry* a = painted.getModel(recipe.id);
    const world::ModelEntry* b = deferred.getModel(recipe.id);
    ASSERT_NE(a, nullptr);
    ASSERT_NE(b, nullptr);
    // Has to be checked before paintAhead runs. It covers recipes that share a stack too: a
    // deferrable one must not end up on a stack that was already painted.
    if (isDeferrable(recipe)) {
      EXPECT_FALSE(b->stack.painted());
    }
    // From here to the end of the loop only registered data is compared, without reading a stack,
    // so nothing is painted by the comparison itself.
    EXPECT_DOUBLE_EQ(a->radius, b->radius);
    EXPECT_EQ(a->collision, b->collision);
    EXPECT_EQ(a->category, b->category);
    EXPECT_EQ(a->capacity, b->capacity);
    EXPECT_EQ(a->scanDepth, b->scanDepth);
    const ModelTraits &ta = a->traits, &tb = b->traits;
    // Tuples compare all the traits in one expectation; a new trait has to be added to both sides
    // to be covered.
    EXPECT_EQ(std::tuple(ta.isVehicle, ta.isBoat, ta.isAircraft, ta.isHelicopter, ta.isTank,
                         ta.isAmphibious, ta.isTwoWheeler, ta.isWalkIn, ta.headingStepDeg),
              std::tuple(tb.isVehicle, tb.isBoat, tb.isAircraft, tb.isHelicopter, tb.isTank,
                         tb.isAmphibious, tb.isTwoWheeler, tb.isWalkIn, tb.headingStepDeg));
    EXPECT_EQ(painted.isDrivableType(recipe.id), deferred.isDrivableType(recipe.id));
  }

  // This queues the work and does not wait for it. The loop below may reach a stack before the
  // workers do, in which case that use paints it, so the results must agree whichever comes first.
  paintAhead(unpainted, pool);
  for (const ModelRecipe& recipe : recipes) {
    SCOPED_TRACE(recipe.id);
    const StackData& a = *painted.getModel(recipe.id)->stack;
    const StackData& b = *deferred.getModel(recipe.id)->stack;
    // The deferred world was given this size before there were any pixels, so a wrong one in a
    // recipe would go unnoticed there; here it is held against the painted stack.
    if (recipe.size) {
      EXPECT_EQ(*recipe.size, std::pair(a.width, a.height));
    }
    // Compares the shape of the two stacks and how many frame sets they have, not their pixels.
    EXPECT_EQ(std::tuple(a.width, a.height, a.layerCount(), a.roofStartLayer, a.frameSets.size()),
              std::tuple(b.width, b.height, b.layerCount(), b.roofStartLayer, b.frameSets.size()));
    // A variant painted like its base shares the base's stack either way.
    if (!recipe.sameStackAs.empty()) {
      // Compares addresses within each world, then the two answers. Sharing in one world and
      // separate stacks in the other gives true against false and fails; no sharing in either
      // world passes.
      EXPECT_EQ(&a == painted.getModel(recipe.sameStackAs)->stack.get(),
                &b == deferred.getModel(recipe.sameStackAs)->stack.get());
    }
  }
}

}  // namespace
}  // namespace tw::world
