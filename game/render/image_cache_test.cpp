/*
 * Exercises the baked-image keys, the two caches, the shadow bake budget and the start-up clean-up
 * without drawing anything. Blank images of a chosen size take the place of bakes, because the
 * caches look only at keys and byte counts. The cache cases build keys either by hand or with the
 * key functions, so they also pin down the key format that erasing by model depends on.
 */
#include "game/render/image_cache.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/kv_store.h"
#include "common/log.h"
#include "tests/test_log.h"

namespace tw::render {
namespace {

// BakedImage::bytes() counts four bytes per pixel, so a 4 x 4 image weighs 64 bytes and an 8 x 8
// one 256; the byte totals below follow from that.
BakedImage imageOf(int w, int h) {
  return {std::make_shared<models::Slice>(w, h), 0, 0, nullptr};
}

TEST(ImageKeys, EveryPartChangesTheKey) {
  // ImageKeyParts holds only a pointer to the crop, so the rectangle has to outlive the
  // spriteKey() call.
  const CropRect crop{1, 2, 3, 4};
  const ImageKeyParts base{.type = "taxi", .animKey = "idle", .heading = 90, .scale = 1};
  const std::string k = spriteKey(base);
  // Starts from a fresh copy of the base each time, so exactly one part differs per check.
  auto with = [&](auto change) {
    ImageKeyParts p = base;
    change(p);
    return spriteKey(p);
  };
  EXPECT_NE(k, with([](auto& p) { p.animKey = "walk_1"; }));
  EXPECT_NE(k, with([](auto& p) { p.sliceStart = 3; }));
  EXPECT_NE(k, with([](auto& p) { p.sliceEnd = 12; }));
  EXPECT_NE(k, with([&](auto& p) { p.crop = &crop; }));
  EXPECT_NE(k, with([](auto& p) { p.heading = 95; }));
  EXPECT_NE(k, with([](auto& p) { p.scale = 1.02; }));
  // Scales that round to the same hundredth share an image.
  EXPECT_EQ(k, with([](auto& p) { p.scale = 1.004; }));
  EXPECT_TRUE(k.starts_with("taxi_"));
}

TEST(ImageKeys, ShadowKeysQuantiseTheSun) {
  const ImageKeyParts p{.type = "oak-tree", .heading = 45};
  // In 15° steps 270 / 15 = 18 and 276 / 15 = 18.4 fall together, while 285 / 15 = 19 is the next
  // step.
  EXPECT_EQ(shadowKey(p, 52, 270, 0.35), shadowKey(p, 52, 276, 0.36));
  EXPECT_NE(shadowKey(p, 52, 270, 0.35), shadowKey(p, 52, 285, 0.35));
  EXPECT_NE(shadowKey(p, 52, 270, 0.35), shadowKey(p, 52, 270, 0.45));
  EXPECT_NE(shadowKey(p, 52, 270, 0.35), shadowKey(p, 90, 270, 0.35));
  EXPECT_EQ(lastShadowKey(p), lastShadowKey({.type = "oak-tree", .heading = 180}));
  EXPECT_EQ(staticPropKey("bench", 1), "bench");
  EXPECT_NE(staticPropKey("bench", 1.2), "bench");
}

TEST(ImageLru, HitsRefreshAndTheOldestGoesFirst) {
  // Four 64-byte images come nowhere near the byte budget, so the entry bound alone causes the
  // eviction.
  ImageLru lru(3, 1 << 20);
  for (const char* k : {"a", "b", "c"}) lru.insert(k, imageOf(4, 4));
  ASSERT_NE(lru.find("a"), nullptr);  // a is now the newest
  // The hit left the order b, c, a, so the fourth entry pushes out b. The contains() checks that
  // follow do not change the order.
  lru.insert("d", imageOf(4, 4));
  EXPECT_FALSE(lru.contains("b"));
  EXPECT_TRUE(lru.contains("a"));
  EXPECT_EQ(lru.size(), 3u);
}

TEST(ImageLru, ByteBudgetBoundsTheCache) {
  ImageLru lru(100, 3 * 64 * 4);  // three 8 x 8 images
  for (const char* k : {"a", "b", "c", "d"}) lru.insert(k, imageOf(8, 8));
  EXPECT_EQ(lru.size(), 3u);
  EXPECT_EQ(lru.bytes(), 3u * 256);
  EXPECT_FALSE(lru.contains("a"));
  EXPECT_EQ(lru.capacityFor(256), 3u);
  // Re-inserting a key replaces its bytes instead of counting them twice.
  lru.insert("d", imageOf(4, 4));
  // The cache held b, c and d at 256 bytes each; replacing d leaves 512 + 64 = 576.
  EXPECT_EQ(lru.bytes(), 2u * 256 + 64);
  // An image above the whole budget is refused and evicts nothing.
  EXPECT_FALSE(lru.insert("huge", imageOf(64, 64)));
  EXPECT_EQ(lru.size(), 3u);
}

TEST(ImageLru, ClearingOneModelKeepsModelsThatShareItsPrefix) {
  ImageLru lru(10, 1 << 20);
  lru.insert(spriteKey({.type = "taxi", .heading = 0}), imageOf(2, 2));
  lru.insert(spriteKey({.type = "taxi", .heading = 5}), imageOf(2, 2));
  lru.insert(spriteKey({.type = "taxi-stop", .heading = 0}), imageOf(2, 2));
  // The underscore ends the id: "taxi_" matches both headings but not a key that begins with
  // "taxi-stop_".
  EXPECT_EQ(lru.eraseWithPrefix("taxi_"), 2u);
  EXPECT_EQ(lru.size(), 1u);
}

TEST(ImageLru, TrimKeepsProtectedEntries) {
  ImageLru lru(10, 1 << 20);
  for (const char* k : {"human-character_1", "tree_1", "floor_1", "tree_2", "tree_3"}) {
    lru.insert(k, imageOf(2, 2));
  }
  // The predicate protects the two entries that are not trees, so all three trees must go to reach
  // the limit of 2.
  lru.trimTo(2, [](const std::string& k) { return !k.starts_with("tree"); });
  EXPECT_EQ(lru.size(), 2u);
  EXPECT_TRUE(lru.contains("human-character_1"));
  EXPECT_TRUE(lru.contains("floor_1"));
}

TEST(StaticPropCache, RebuiltWhenRoundedZoomOrPitchChange) {
  StaticPropCache cache;
  cache.beginFrame(3.0, 52);
  cache.insert("bench", {});
  // 3.004 × 100 rounds to 300 and 52.3 to 52, the pair the images were built for.
  cache.beginFrame(3.004, 52.3);  // same rounded values
  EXPECT_NE(cache.find("bench"), nullptr);
  cache.beginFrame(3.0, 90);
  EXPECT_EQ(cache.find("bench"), nullptr);
  cache.insert("bench", {});
  cache.beginFrame(3.4, 90);
  EXPECT_EQ(cache.find("bench"), nullptr);
}

TEST(StaticPropCache, EraseTypeTakesItsScalesOnly) {
  StaticPropCache cache;
  cache.beginFrame(3, 52);
  cache.insert(staticPropKey("bench", 1), {});
  cache.insert(staticPropKey("bench", 1.3), {});
  cache.insert(staticPropKey("bench-long", 1), {});
  // A plain prefix match on "bench" would also take "bench-long"; the type must match up to its
  // end or its scale suffix.
  EXPECT_EQ(cache.eraseType("bench"), 2u);
  EXPECT_EQ(cache.size(), 1u);
}

TEST(StaticPropCache, ImageIndexPerEighth) {
  EXPECT_EQ(StaticPropCache::imageIndex(0), 0);
  EXPECT_EQ(StaticPropCache::imageIndex(22), 0);
  // Each image covers 45° centred on its heading, so the first border is at 22.5°. 350 / 45 rounds
  // to 8, which wraps to 0, and 300 / 45 rounds to 7.
  EXPECT_EQ(StaticPropCache::imageIndex(23), 1);
  EXPECT_EQ(StaticPropCache::imageIndex(350), 0);
  EXPECT_EQ(StaticPropCache::imageIndex(300), 7);
}

TEST(ShadowBakeBudget, CapsOrdinaryBakesNotPriorityOnesNorPrewarming) {
  ShadowBakeBudget budget(2);
  EXPECT_TRUE(budget.tryBake("oak-tree", "", false));
  EXPECT_TRUE(budget.tryBake("taxi", "", false));
  EXPECT_FALSE(budget.tryBake("bench", "", false));
  EXPECT_TRUE(budget.tryBake("human-character-rifle", "walk_2", false));
  EXPECT_TRUE(budget.tryBake("npc-vendor", "", false));
  EXPECT_TRUE(budget.tryBake("ferris-wheel", "ferris_3", false));
  EXPECT_TRUE(budget.tryBake("bench", "", true));
  // The priority bakes and the prewarming one went through without being counted, so the total
  // stays at the cap.
  EXPECT_EQ(budget.used(), 2);
  budget.beginFrame();
  EXPECT_TRUE(budget.tryBake("bench", "", false));
}

TEST(LegacyImageStores, DeletedAtStartOthersKeptAndTheCleanUpLogged) {
  test::LogCapture log;
  MemoryKeyValueStore store;
  for (const char* key : {"TidewellDudu_ModelCache_v3/taxi", "TidewellDudu_ModelCache_v1",
                          "TidewellDudu_SpriteCache/oak-tree_idle", "dazevod_dudu_shadows",
                          "TidewellDudu_ModelCache_v4/taxi"}) {
    store.set(key, "x");
  }
  clearLegacyImageStores(&store);
  // The expected list is in byte order, capital T before small d, not in the order the keys were
  // set.
  EXPECT_EQ(store.keys(),
            (std::vector<std::string>{"TidewellDudu_ModelCache_v4/taxi", "dazevod_dudu_shadows"}));
  // Without a persistent store there is nothing to delete; the line is logged all the same.
  clearLegacyImageStores(nullptr);
  const std::string done =
      "[SpriteDiskCache] Limpeza preventiva de bancos legados do SSD concluída.";
  EXPECT_EQ(log.texts(), (std::vector<std::string>{done, done}));
}

}  // namespace
}  // namespace tw::render
