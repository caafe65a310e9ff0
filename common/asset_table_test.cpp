#include "common/asset_table.h"

#include <gtest/gtest.h>

#include "tests/asset_fixture.h"

// The packed bytes of the test table; record offsets are relative to it.
extern "C" const unsigned char tw_asset_blob_tw_test_assets[];

namespace tw {
const AssetTable& testAssets();

namespace {

TEST(AssetTable, MultiMegabyteFileRoundTripsByteForByte) {
  const auto expected = testing::bigAssetFixture();
  const AssetRecord* record = testAssets().find("/big/blob.bin");
  ASSERT_NE(record, nullptr);
  EXPECT_EQ(record->size, expected.size());
  EXPECT_LT(record->compressedSize, record->size);
  EXPECT_EQ(record->hash, fnv1a64(expected.data(), expected.size()));
  const auto bytes = testAssets().read("/big/blob.bin");
  ASSERT_TRUE(bytes);
  EXPECT_TRUE(*bytes == expected);
  EXPECT_EQ(testAssets().readText("/small.txt"), "olá, cidade\n");
  EXPECT_EQ(testAssets().read("/empty.txt")->size(), 0u);
}

TEST(AssetTable, OnlyWellFormedExistingPathsAreFound) {
  const char* missing[] = {
      "/nope.txt",      "small.txt", "/big/../small.txt", "/./small.txt", "", "/", "//small.txt",
      "/big\\blob.bin", "/big/",     "/small.txt/..",     "/SMALL.TXT"};
  for (const char* p : missing) {
    EXPECT_EQ(testAssets().find(p), nullptr) << p;
    EXPECT_FALSE(testAssets().read(p)) << p;
  }
  EXPECT_TRUE(testAssets().contains("/small.txt"));
}

TEST(AssetTable, DamagedEntryIsNotServed) {
  const auto& good = *testAssets().find("/small.txt");
  AssetRecord records[] = {good};
  records[0].hash ^= 1;
  // Same blob, wrong hash: reading fails instead of serving wrong bytes.
  AssetTable damaged(records, tw_asset_blob_tw_test_assets);
  EXPECT_FALSE(damaged.read("/small.txt"));
  records[0].hash = good.hash;
  EXPECT_TRUE(damaged.read("/small.txt"));
}

TEST(AssetTable, GameFontsAreCompiledIn) {
  EXPECT_TRUE(gameAssets().contains("/fonts/orbitron-latin-700-normal.woff"));
  EXPECT_EQ(contentTypeFor("/fonts/a.woff"), "font/woff");
  EXPECT_EQ(contentTypeFor("/data/world_map.json"), "application/json");
}

}  // namespace
}  // namespace tw
