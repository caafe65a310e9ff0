// Key-value stores: the persistent store (SQLite in the user data folder) that keeps settings and
// the saved session between runs, and the per-window store that lives as long as the window.
// Failures are logged under "[Storage]" and reported as false; they never stop the game.
#pragma once

#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

struct sqlite3;

namespace tw {

class KeyValueStore {
 public:
  virtual ~KeyValueStore() = default;
  virtual std::optional<std::string> get(std::string_view key) const = 0;
  virtual bool set(std::string_view key, std::string_view value) = 0;
  virtual bool remove(std::string_view key) = 0;
  virtual std::vector<std::string> keys() const = 0;
};

class MemoryKeyValueStore final : public KeyValueStore {
 public:
  std::optional<std::string> get(std::string_view key) const override;
  bool set(std::string_view key, std::string_view value) override;
  bool remove(std::string_view key) override;
  std::vector<std::string> keys() const override;
  // Makes every later write fail, as a full disk or a locked database would (for tests).
  void failWrites(bool fail) { failWrites_ = fail; }

 private:
  mutable std::mutex mutex_;
  std::map<std::string, std::string, std::less<>> values_;
  bool failWrites_ = false;
};

class SqliteKeyValueStore final : public KeyValueStore {
 public:
  // Opens (creating when needed) the database at path in WAL mode with a busy time-out.
  // Returns nullptr, with a logged error, when it cannot be opened.
  static std::unique_ptr<SqliteKeyValueStore> open(const std::string& path);
  ~SqliteKeyValueStore() override;

  std::optional<std::string> get(std::string_view key) const override;
  bool set(std::string_view key, std::string_view value) override;
  bool remove(std::string_view key) override;
  std::vector<std::string> keys() const override;
  const std::string& path() const { return path_; }

 private:
  SqliteKeyValueStore(sqlite3* db, std::string path) : db_(db), path_(std::move(path)) {}
  sqlite3* db_;
  std::string path_;
  mutable std::mutex mutex_;
};

// Where the persistent store lives: $TIDEWELL_STORE_PATH when set and not empty, else
// "<user data folder>/tidewell_store.sqlite3".
std::string persistentStorePath(std::string_view userDataFolder);

// Opens the persistent store at path; when that fails the game keeps its settings in memory for
// this run (logged), so a broken disk never stops it.
std::unique_ptr<KeyValueStore> openPersistentStore(const std::string& path);

}  // namespace tw
