// The city server's storage: one SQLite database in the data folder holding accounts (guests for
// now, keyed by their account key), each account's last plausible position, and bans. The schema
// is versioned with PRAGMA user_version and migrated forward from the first version on open.
// Failures are logged under "[Store]" and reported as false or nullopt; they never stop the city.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "game/net/protocol.h"

struct sqlite3;

namespace tw::server {

class ServerStore {
 public:
  // The schema version this program writes.
  static constexpr int kSchemaVersion = 2;

  // Opens (creating when needed) the database at path and migrates it. nullptr, logged, when the
  // file cannot be opened or a migration fails.
  static std::unique_ptr<ServerStore> open(const std::string& path);
  ~ServerStore();
  ServerStore(const ServerStore&) = delete;
  ServerStore& operator=(const ServerStore&) = delete;

  int schemaVersion() const;

  // Creates the account on its first visit and records the name, colour and visit time.
  bool touchAccount(std::string_view key, std::string_view name, std::string_view color,
                    int64_t nowMs);
  std::optional<net::StoredPosition> lastPosition(std::string_view key) const;
  struct PositionRow {
    std::string key;
    net::StoredPosition position;
  };
  // All rows in one transaction.
  bool savePositions(const std::vector<PositionRow>& rows, int64_t nowMs);

  struct Ban {
    std::string reason;
    int64_t untilMs = 0;  // 0: until lifted
  };
  // The ban in force at nowMs, if any.
  std::optional<Ban> activeBan(std::string_view key, int64_t nowMs) const;
  bool ban(std::string_view key, std::string_view reason, int64_t untilMs, int64_t nowMs);
  // False when there was no ban.
  bool unban(std::string_view key);

 private:
  explicit ServerStore(sqlite3* db) : db_(db) {}
  bool migrate();
  bool exec(const char* sql) const;
  sqlite3* db_;
};

}  // namespace tw::server
