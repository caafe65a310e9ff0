#include "common/asset_table.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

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
  // A table whose records sit under malformed paths too, all pointing at good bytes: without the
  // path check every one of them would be found and served.
  const char* malformed[] = {
      "small.txt", "/big/../small.txt", "/./small.txt", "//small.txt", "/big\\blob.bin",
      "/big/",     "/small.txt/..",     "/small.txt/.", "/",           "/a/./b",
  };
  const std::string withNul("/small\0.txt", 11);
  const AssetRecord& good = *testAssets().find("/small.txt");
  std::vector<std::string> paths(std::begin(malformed), std::end(malformed));
  paths.push_back(withNul);
  paths.push_back("/small.txt");
  std::sort(paths.begin(), paths.end());
  std::vector<AssetRecord> records;
  for (const std::string& p : paths) {
    AssetRecord r = good;
    r.path = p;
    records.push_back(r);
  }
  const AssetTable table(records, tw_asset_blob_tw_test_assets);
  std::vector<std::string_view> refused(std::begin(malformed), std::end(malformed));
  refused.push_back(withNul);
  for (std::string_view p : refused) {
    EXPECT_FALSE(isValidAssetPath(p)) << p;
    EXPECT_EQ(table.find(p), nullptr) << p;
    EXPECT_FALSE(table.read(p)) << p;
  }
  EXPECT_EQ(table.readText("/small.txt"), "olá, cidade\n");
  EXPECT_TRUE(isValidAssetPath("/a/b.c/..d/.e"));  // dots inside a name are fine
  // Well formed but absent, or of another case.
  for (const char* p : {"/nope.txt", "/SMALL.TXT", ""})
    EXPECT_EQ(testAssets().find(p), nullptr) << p;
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
