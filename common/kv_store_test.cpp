/*
 * Exercises the SQLite and in-memory stores through their public calls, plus the choice of path
 * and the fallback to memory. The SQLite tests work on real files in a scratch folder made for
 * each test, and open extra raw connections to inspect the file or to hold its lock. Stores are
 * closed by leaving a scope, so a later open reads what reached the disk.
 */
#include "common/kv_store.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <cstdlib>
#include <filesystem>

#include "common/log.h"
#include "tests/test_log.h"

namespace tw {
namespace {

class KvStoreTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The seed and the test name keep the folders of different tests apart.
    dir_ = std::filesystem::temp_directory_path() /
           ("tw_kv_" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) + "_" +
            ::testing::UnitTest::GetInstance()->current_test_info()->name());
    // Clears what an earlier run that ended before TearDown may have left, so each test starts
    // without a database.
    std::filesystem::remove_all(dir_);
    std::filesystem::create_directories(dir_);
  }
  void TearDown() override { std::filesystem::remove_all(dir_); }
  std::filesystem::path dir_;
};

TEST_F(KvStoreTest, SqliteKeepsValuesAcrossReopenInWalMode) {
  const std::string path = (dir_ / "store.sqlite3").string();
  {
    auto store = SqliteKeyValueStore::open(path);
    ASSERT_TRUE(store);
    EXPECT_TRUE(store->set("tidewell_dudu_fps_limit", "120"));
    // The second write to the same key must replace the first, so "0" is expected after the
    // reopen.
    EXPECT_TRUE(store->set("tidewell_dudu_fps_limit", "0"));
    EXPECT_TRUE(store->set("tidewell_show_minimap", "false"));
    // The quote and the SQL text must come back as plain data, and the emoji as unchanged UTF-8.
    EXPECT_TRUE(store->set("tidewell_player_nick", "Zé 🚓 '; DROP TABLE kv; --"));
    EXPECT_TRUE(store->remove("tidewell_show_minimap"));
    // Removing an absent key counts as success; false is kept for failures.
    EXPECT_TRUE(store->remove("never-set"));
  }
  auto store = SqliteKeyValueStore::open(path);
  ASSERT_TRUE(store);
  EXPECT_EQ(store->get("tidewell_dudu_fps_limit"), "0");
  EXPECT_EQ(store->get("tidewell_show_minimap"), std::nullopt);
  EXPECT_EQ(store->get("tidewell_player_nick"), "Zé 🚓 '; DROP TABLE kv; --");
  // Three distinct keys were written and one removed, which leaves two.
  EXPECT_EQ(store->keys().size(), 2u);

  // Journal mode is read over a separate connection: WAL is recorded in the database file, so it
  // shows there too.
  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open(path.c_str(), &db), SQLITE_OK);
  sqlite3_stmt* st = nullptr;
  sqlite3_prepare_v2(db, "PRAGMA journal_mode", -1, &st, nullptr);
  ASSERT_EQ(sqlite3_step(st), SQLITE_ROW);
  EXPECT_STREQ(reinterpret_cast<const char*>(sqlite3_column_text(st, 0)), "wal");
  sqlite3_finalize(st);
  sqlite3_close(db);
}

TEST_F(KvStoreTest, WriteFailuresAreLoggedAndReportedNotThrown) {
  test::LogCapture log;
  const std::string path = (dir_ / "ro.sqlite3").string();
  {
    // Creates the database and commits "v" before the lock is taken, so the later open finds a
    // finished file.
    auto store = SqliteKeyValueStore::open(path);
    ASSERT_TRUE(store);
    store->set("k", "v");
  }
  // A second connection holding the write lock makes writes fail after the busy time-out.
  sqlite3* locker = nullptr;
  sqlite3_open(path.c_str(), &locker);
  sqlite3_exec(locker, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr);
  auto store = SqliteKeyValueStore::open(path);
  ASSERT_TRUE(store);
  EXPECT_FALSE(store->set("k", "w"));
  // In WAL mode a reader is not blocked by the writer and sees the last committed value.
  EXPECT_EQ(store->get("k"), "v");
  sqlite3_exec(locker, "ROLLBACK", nullptr, nullptr, nullptr);
  sqlite3_close(locker);
  // The same store object must recover once the lock is gone, without being reopened.
  EXPECT_TRUE(store->set("k", "w"));

  // A folder that cannot hold a database falls back to memory for the run.
  auto fallback = openPersistentStore((dir_ / "missing" / "deeper" / "x.sqlite3").string());
  ASSERT_TRUE(fallback);
  EXPECT_TRUE(fallback->set("a", "b"));
  EXPECT_EQ(fallback->get("a"), "b");
  // At least one line is expected for the failed write and one for the failed open.
  EXPECT_GE(log.texts(log::Level::Warn).size() + log.texts(log::Level::Error).size(), 2u);
}

TEST_F(KvStoreTest, PathComesFromTheEnvironmentOverride) {
  ::unsetenv("TIDEWELL_STORE_PATH");
  // A folder that already ends in a slash must not get a second one.
  EXPECT_EQ(persistentStorePath("/home/p/.local/share/Tidewell/"),
            "/home/p/.local/share/Tidewell/tidewell_store.sqlite3");
  EXPECT_EQ(persistentStorePath("/data"), "/data/tidewell_store.sqlite3");
  ::setenv("TIDEWELL_STORE_PATH", "/tmp/x.sqlite3", 1);
  EXPECT_EQ(persistentStorePath("/data"), "/tmp/x.sqlite3");
  ::unsetenv("TIDEWELL_STORE_PATH");
}

TEST(MemoryKvStore, PerWindowStoreAndFailures) {
  MemoryKeyValueStore store;
  EXPECT_TRUE(store.set("a", "1"));
  store.failWrites(true);
  // A refused write must leave the earlier value in place.
  EXPECT_FALSE(store.set("a", "2"));
  EXPECT_EQ(store.get("a"), "1");
}

}  // namespace
}  // namespace tw
