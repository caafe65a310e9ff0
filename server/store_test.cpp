/*
 * Runs ServerStore against a real SQLite file, covering migration from the first schema, number
 * sequences and the refusal of a newer database. Each test works in its own temporary folder, and
 * execRaw prepares the file before the store opens it. The tests then drop or reopen the store, so
 * what they check must have reached the file and not just memory.
 */
#include "server/store.h"

#include <gtest/gtest.h>
#include <sqlite3.h>
#include <unistd.h>

#include <filesystem>
#include <string>

namespace tw::server {
namespace {

// A data folder of its own, removed afterwards.
class StoreTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The process id and test name keep test processes running at the same time out of each
    // other's folders.
    dir_ = std::filesystem::temp_directory_path() /
           ("tw_store_test_" + std::to_string(::getpid()) + "_" +
            ::testing::UnitTest::GetInstance()->current_test_info()->name());
    // Leftovers of a crashed run under the same name would otherwise be opened as an existing
    // database.
    std::filesystem::remove_all(dir_);
    std::filesystem::create_directories(dir_);
    path_ = (dir_ / "city.sqlite3").string();
  }
  void TearDown() override { std::filesystem::remove_all(dir_); }

  // Runs SQL on the file directly, as an older server would have.
  void execRaw(const std::string& sql) {
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(path_.c_str(), &db), SQLITE_OK);
    char* error = nullptr;
    const int rc = sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &error);
    // SQLite leaves the error pointer null on success, so it must not go straight into a string.
    // The text is copied because the next line frees it.
    const std::string message = error ? error : "";
    sqlite3_free(error);
    sqlite3_close(db);
    // Checked only after the message is freed and the file closed, since a failing ASSERT returns
    // from here at once.
    ASSERT_EQ(rc, SQLITE_OK) << message;
  }

  std::filesystem::path dir_;
  std::string path_;
};

// The first version's schema and rows, as the first server wrote them.
constexpr const char* kVersion1 =
    "CREATE TABLE accounts (key TEXT PRIMARY KEY, name TEXT NOT NULL, color TEXT NOT NULL,"
    " created_ms INTEGER NOT NULL, last_seen_ms INTEGER NOT NULL);"
    "CREATE TABLE positions (account_key TEXT PRIMARY KEY, x REAL NOT NULL, y REAL NOT NULL,"
    " elevation REAL NOT NULL, angle REAL NOT NULL, updated_ms INTEGER NOT NULL);"
    "INSERT INTO accounts VALUES ('guest:ana', 'Ana', '#112233', 1000, 2000);"
    "INSERT INTO accounts VALUES ('guest:beto', 'Beto', '#445566', 1500, 2500);"
    "INSERT INTO positions VALUES ('guest:ana', 120.5, -340.25, 3, 90, 2000);"
    "INSERT INTO positions VALUES ('guest:beto', -7, 8, 0, 180, 2500);"
    "PRAGMA user_version = 1;";

TEST_F(StoreTest, AVersionOneDatabaseIsMigratedAndKeepsItsRows) {
  execRaw(kVersion1);
  auto store = ServerStore::open(path_);
  ASSERT_TRUE(store);
  EXPECT_EQ(store->schemaVersion(), ServerStore::kSchemaVersion);
  const auto ana = store->lastPosition("guest:ana");
  ASSERT_TRUE(ana);
  EXPECT_EQ(*ana, (net::StoredPosition{120.5, -340.25, 3, 90}));
  const auto beto = store->lastPosition("guest:beto");
  ASSERT_TRUE(beto);
  EXPECT_EQ(*beto, (net::StoredPosition{-7, 8, 0, 180}));
  EXPECT_FALSE(store->lastPosition("guest:caio"));
  // The tables the later versions add work on the old rows.
  EXPECT_FALSE(store->activeBan("guest:ana", 3000));
  ASSERT_TRUE(store->ban("guest:ana", "teste", 0, 3000));
  EXPECT_TRUE(store->activeBan("guest:ana", 4000));
  // A visit keeps the account's first-visit time.
  ASSERT_TRUE(store->touchAccount("guest:ana", "Ana", "#112233", 5000));
  // The store is destroyed first, so the query below reads what it left in the file through a
  // connection of its own.
  store.reset();
  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open(path_.c_str(), &db), SQLITE_OK);
  sqlite3_stmt* st = nullptr;
  // The subquery puts the total number of accounts in the same row. A total of 2 shows that the
  // visit updated Ana's row and added no third one, while created_ms stays at the 1000 that
  // kVersion1 wrote.
  ASSERT_EQ(sqlite3_prepare_v2(db,
                               "SELECT created_ms, last_seen_ms, (SELECT COUNT(*) FROM accounts) "
                               "FROM accounts WHERE key = 'guest:ana'",
                               -1, &st, nullptr),
            SQLITE_OK);
  ASSERT_EQ(sqlite3_step(st), SQLITE_ROW);
  EXPECT_EQ(sqlite3_column_int64(st, 0), 1000);
  EXPECT_EQ(sqlite3_column_int64(st, 1), 5000);
  EXPECT_EQ(sqlite3_column_int64(st, 2), 2);
  sqlite3_finalize(st);
  sqlite3_close(db);
  // Opening again migrates nothing and loses nothing.
  store = ServerStore::open(path_);
  ASSERT_TRUE(store);
  EXPECT_TRUE(store->lastPosition("guest:beto"));
  EXPECT_TRUE(store->activeBan("guest:ana", 6000));
}

TEST_F(StoreTest, ReservedNumbersFollowOnAcrossReopeningAndNeverRepeat) {
  auto store = ServerStore::open(path_);
  ASSERT_TRUE(store);
  // The first block is 1 to 32, so the next starts at 33 and ends at 64. After the restart the
  // sequence goes on at 65.
  EXPECT_EQ(store->reserveNumbers("traffic", 32), 1);
  EXPECT_EQ(store->reserveNumbers("traffic", 32), 33);
  EXPECT_EQ(store->reserveNumbers("jack", 1), 1);  // each sequence counts on its own
  // An empty block is refused, and the 65 below shows that the refusal used up no number.
  EXPECT_FALSE(store->reserveNumbers("traffic", 0));
  // The new store is opened before the assignment destroys the old one, so both have the file open
  // for a moment.
  store = ServerStore::open(path_);  // a restart
  ASSERT_TRUE(store);
  EXPECT_EQ(store->reserveNumbers("traffic", 8), 65);
  EXPECT_EQ(store->reserveNumbers("jack", 1), 2);
}

TEST_F(StoreTest, ADatabaseNewerThanTheServerIsNotOpened) {
  // One version above the program's own is the smallest that must be refused.
  execRaw("CREATE TABLE future (x INTEGER); PRAGMA user_version = " +
          std::to_string(ServerStore::kSchemaVersion + 1) + ";");
  EXPECT_FALSE(ServerStore::open(path_));
}

}  // namespace
}  // namespace tw::server
