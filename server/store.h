// The city server's storage: one SQLite database in the data folder holding accounts (guests by
// their name, signed-in players by their user id), each account's last plausible position, bans,
// the sign-in records (users, refresh tokens, password resets), and each signed-in account's
// purse (cash, bank, backpack) with the ledger of the requests that changed it, and the running
// numbers of ids that must never repeat (traffic cars, vehicles taken from traffic). The schema
// is versioned with PRAGMA user_version and migrated forward from the first version on open.
// Failures are logged under "[Store]" and reported as false or nullopt; they never stop the city.
#pragma once

#include <cstdint>
#include <functional>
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
  static constexpr int kSchemaVersion = 4;

  // Opens (creating when needed) the database at path and migrates it. nullptr, logged, when the
  // file cannot be opened or a migration fails.
  static std::unique_ptr<ServerStore> open(const std::string& path);
  ~ServerStore();
  ServerStore(const ServerStore&) = delete;
  ServerStore& operator=(const ServerStore&) = delete;

  int schemaVersion() const;

  // Reserves `count` numbers of the sequence `name` (created at 1 on first use) and returns the
  // first: the block [first, first + count) is never handed out again, whatever happens to this
  // process. nullopt, logged, when the database fails.
  std::optional<int64_t> reserveNumbers(std::string_view name, int64_t count);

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

  // ---- sign-in ----
  struct User {
    std::string uid, email, passwordHash, displayName;
    bool disabled = false;
  };
  enum class CreateResult { kCreated, kDuplicateEmail, kFailed };
  CreateResult createUser(const User& u, int64_t nowMs);
  // By the e-mail as stored (lower case).
  std::optional<User> userByEmail(std::string_view email) const;
  std::optional<User> userById(std::string_view uid) const;
  bool setDisplayName(std::string_view uid, std::string_view name);
  bool setPasswordHash(std::string_view uid, std::string_view hash);

  // Single-use secrets kept by their hash: refresh tokens ("refresh") and reset links ("reset").
  bool addSecret(std::string_view kind, std::string_view hash, std::string_view uid,
                 int64_t expiresMs, int64_t nowMs);
  // Removes the secret and returns its user, when it exists and has not expired; one caller
  // only ever gets it.
  std::optional<std::string> takeSecret(std::string_view kind, std::string_view hash,
                                        int64_t nowMs);
  // Every secret of that kind of the user (sign-out everywhere, a password reset).
  bool dropSecrets(std::string_view kind, std::string_view uid);

  // ---- the purse and its ledger ----
  struct Purse {
    int64_t cash = 0, bank = 0, version = 0;
    std::string backpack;   // the entries as JSON text
    int64_t starterMs = 0;  // when starter ammunition was last handed out
  };
  // The account's purse, created as `fresh` when it has none.
  std::optional<Purse> purse(std::string_view key, const Purse& fresh, int64_t nowMs);
  struct Outcome {
    std::string result;    // what the request answered, kept in the ledger
    bool changed = false;  // the purse is written (and its version raised) only then
  };
  struct Applied {
    std::string result;
    bool replayed = false;  // the request id was seen before; nothing ran
    Purse purse;            // as it stands after the request
  };
  // One request in one transaction: when the ledger already holds (key, requestId), its result
  // comes back and nothing runs; otherwise `change` sees the purse (created as `fresh` when
  // missing), and the purse and the ledger row are written together. nullopt when the database
  // fails (nothing is written then).
  std::optional<Applied> apply(std::string_view key, std::string_view requestId, const Purse& fresh,
                               int64_t nowMs, const std::function<Outcome(Purse&)>& change);

 private:
  explicit ServerStore(sqlite3* db) : db_(db) {}
  bool migrate();
  bool exec(const char* sql) const;
  std::optional<Purse> readPurse(std::string_view key) const;
  bool insertPurse(std::string_view key, const Purse& p, int64_t nowMs);
  sqlite3* db_;
};

}  // namespace tw::server
