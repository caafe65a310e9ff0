/*
 * Keeps accounts, positions, bans, sign-in users, one-time secrets, purses and number sequences in
 * one SQLite database. open() sets up the connection and brings the schema up to date before
 * handing the store out, so the other methods can rely on the tables. Queries go through a
 * short-lived Statement on the shared connection, and SQLite errors come back as false, an empty
 * optional or a result code rather than exceptions. Batches of positions and purse changes run in
 * explicit transactions; the other writes are single statements that commit by themselves.
 */
#include "server/store.h"

#include <sqlite3.h>

#include "common/log.h"

namespace tw::server {

namespace {

// Each entry moves the schema from version i to i + 1; entries are never edited once shipped.
constexpr const char* kMigrations[] = {
    // 1: accounts and their last positions.
    "CREATE TABLE accounts (key TEXT PRIMARY KEY, name TEXT NOT NULL, color TEXT NOT NULL,"
    " created_ms INTEGER NOT NULL, last_seen_ms INTEGER NOT NULL);"
    "CREATE TABLE positions (account_key TEXT PRIMARY KEY, x REAL NOT NULL, y REAL NOT NULL,"
    " elevation REAL NOT NULL, angle REAL NOT NULL, updated_ms INTEGER NOT NULL);",
    // 2: bans.
    "CREATE TABLE bans (account_key TEXT PRIMARY KEY, reason TEXT NOT NULL,"
    " until_ms INTEGER NOT NULL, created_ms INTEGER NOT NULL);",
    // 3: sign-in, purses and the ledger.
    "CREATE TABLE users (uid TEXT PRIMARY KEY, email TEXT NOT NULL UNIQUE,"
    " password_hash TEXT NOT NULL, display_name TEXT NOT NULL, disabled INTEGER NOT NULL DEFAULT 0,"
    " created_ms INTEGER NOT NULL);"
    "CREATE TABLE secrets (hash TEXT PRIMARY KEY, kind TEXT NOT NULL, uid TEXT NOT NULL,"
    " expires_ms INTEGER NOT NULL, created_ms INTEGER NOT NULL);"
    "CREATE INDEX secrets_by_user ON secrets (uid, kind);"
    "CREATE TABLE purses (account_key TEXT PRIMARY KEY, cash INTEGER NOT NULL CHECK (cash >= 0),"
    " bank INTEGER NOT NULL CHECK (bank >= 0), version INTEGER NOT NULL, backpack TEXT NOT NULL,"
    " starter_ms INTEGER NOT NULL, updated_ms INTEGER NOT NULL);"
    "CREATE TABLE ledger (account_key TEXT NOT NULL, request_id TEXT NOT NULL,"
    " result TEXT NOT NULL, created_ms INTEGER NOT NULL, PRIMARY KEY (account_key, request_id));",
    // 4: running numbers for ids that are never handed out twice.
    "CREATE TABLE sequences (name TEXT PRIMARY KEY, next INTEGER NOT NULL);",
};
// Adding a migration without raising kSchemaVersion stops the build; a mismatch would make
// migrate() skip the last entry or read past the array.
static_assert(std::size(kMigrations) == ServerStore::kSchemaVersion);

// A prepared statement finalised on scope exit.
class Statement {
 public:
  Statement(sqlite3* db, const char* sql) {
    // A failed prepare is logged and leaves the statement null, so callers test it before binding.
    // Only the first statement of the text is compiled; scripts go through exec().
    if (sqlite3_prepare_v2(db, sql, -1, &stmt_, nullptr) != SQLITE_OK) {
      log::error(std::string("[Store] Erro ao preparar consulta: ") + sqlite3_errmsg(db));
      stmt_ = nullptr;
    }
  }
  ~Statement() { sqlite3_finalize(stmt_); }
  Statement(const Statement&) = delete;
  Statement& operator=(const Statement&) = delete;
  explicit operator bool() const { return stmt_ != nullptr; }
  void bind(int i, std::string_view s) {
    // Parameters count from 1, result columns from 0. SQLITE_TRANSIENT makes SQLite copy the
    // bytes, so the view need not outlive this call.
    sqlite3_bind_text(stmt_, i, s.data(), static_cast<int>(s.size()), SQLITE_TRANSIENT);
  }
  void bind(int i, int64_t v) { sqlite3_bind_int64(stmt_, i, v); }
  void bind(int i, double v) { sqlite3_bind_double(stmt_, i, v); }
  int step() { return sqlite3_step(stmt_); }
  void reset() {
    sqlite3_reset(stmt_);
    sqlite3_clear_bindings(stmt_);
  }
  double real(int col) const { return sqlite3_column_double(stmt_, col); }
  int64_t integer(int col) const { return sqlite3_column_int64(stmt_, col); }
  std::string text(int col) const {
    const auto* p = sqlite3_column_text(stmt_, col);
    return p ? std::string(reinterpret_cast<const char*>(p)) : std::string();
  }

 private:
  sqlite3_stmt* stmt_ = nullptr;
};

}  // namespace

std::unique_ptr<ServerStore> ServerStore::open(const std::string& path) {
  sqlite3* db = nullptr;
  if (sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr) !=
      SQLITE_OK) {
    log::error("[Store] Não foi possível abrir o banco " + path + ": " +
               (db ? sqlite3_errmsg(db) : "sem memória"));
    // SQLite can hand back a handle even when opening fails, and it has to be closed; closing null
    // does nothing.
    sqlite3_close(db);
    return nullptr;
  }
  sqlite3_busy_timeout(db, 2000);
  // The store owns the handle from here, so its destructor closes it when the migration fails.
  std::unique_ptr<ServerStore> store(new ServerStore(db));
  store->exec("PRAGMA journal_mode=WAL");
  // With WAL, NORMAL skips the sync at each commit: a power cut can lose the latest commits but
  // does not corrupt the database.
  store->exec("PRAGMA synchronous=NORMAL");
  if (!store->migrate()) return nullptr;
  return store;
}

ServerStore::~ServerStore() {
  sqlite3_close(db_);
}

bool ServerStore::exec(const char* sql) const {
  char* err = nullptr;
  if (sqlite3_exec(db_, sql, nullptr, nullptr, &err) != SQLITE_OK) {
    log::error(std::string("[Store] Erro no banco: ") + (err ? err : "?"));
    sqlite3_free(err);
    return false;
  }
  return true;
}

int ServerStore::schemaVersion() const {
  // A new database reports 0, which makes migrate() run every entry; -1 stands for a failed read.
  Statement s(db_, "PRAGMA user_version");
  if (!s || s.step() != SQLITE_ROW) return -1;
  return static_cast<int>(s.integer(0));
}

bool ServerStore::migrate() {
  const int from = schemaVersion();
  if (from < 0) return false;
  if (from > kSchemaVersion) {
    log::error("[Store] O banco tem o esquema " + std::to_string(from) +
               ", mais novo que o deste servidor (" + std::to_string(kSchemaVersion) + ")");
    return false;
  }
  for (int v = from; v < kSchemaVersion; ++v) {
    // Each step commits together with its new version number, so a failure leaves the database at
    // the last finished version and the next start resumes there. A database at version 2 runs
    // entries 2 and 3, ending at 4. The pieces are joined as plain text, so every entry has to end
    // with a semicolon.
    const std::string sql = std::string("BEGIN;") + kMigrations[v] +
                            "PRAGMA user_version=" + std::to_string(v + 1) + ";COMMIT;";
    if (!exec(sql.c_str())) {
      exec("ROLLBACK");
      return false;
    }
    log::info("[Store] Esquema migrado para a versão " + std::to_string(v + 1));
  }
  return true;
}

// Returns the first number of a block of `count`; sequences.next is the first number not yet given
// out. For a new name, 10 stores 11 and returns 1 (block 1 to 10); a following 5 stores 16 and
// returns 11.
std::optional<int64_t> ServerStore::reserveNumbers(std::string_view name, int64_t count) {
  // A count below zero would move next back and give numbers out again.
  if (count < 1) return std::nullopt;
  // One statement: the row is created or moved on and the block's end read back atomically.
  Statement s(db_,
              "INSERT INTO sequences (name, next) VALUES (?1, 1 + ?2) ON CONFLICT(name) DO "
              "UPDATE SET next = next + ?2 RETURNING next");
  if (!s) return std::nullopt;
  s.bind(1, name);
  s.bind(2, count);
  if (s.step() != SQLITE_ROW) {
    log::error(std::string("[Store] Erro ao reservar números: ") + sqlite3_errmsg(db_));
    return std::nullopt;
  }
  const int64_t end = s.integer(0);
  s.step();  // finishes the statement so that the write is committed
  return end - count;
}

// On a known key the name, colour and last-seen time are replaced, while created_ms keeps its
// first value.
bool ServerStore::touchAccount(std::string_view key, std::string_view name, std::string_view color,
                               int64_t nowMs) {
  Statement s(db_,
              "INSERT INTO accounts (key, name, color, created_ms, last_seen_ms) VALUES "
              "(?1, ?2, ?3, ?4, ?4) ON CONFLICT(key) DO UPDATE SET name = ?2, color = ?3, "
              "last_seen_ms = ?4");
  if (!s) return false;
  s.bind(1, key);
  s.bind(2, name);
  s.bind(3, color);
  s.bind(4, nowMs);
  return s.step() == SQLITE_DONE;
}

std::optional<net::StoredPosition> ServerStore::lastPosition(std::string_view key) const {
  Statement s(db_, "SELECT x, y, elevation, angle FROM positions WHERE account_key = ?1");
  if (!s) return std::nullopt;
  s.bind(1, key);
  if (s.step() != SQLITE_ROW) return std::nullopt;
  return net::StoredPosition{s.real(0), s.real(1), s.real(2), s.real(3)};
}

// One transaction and one reused statement for the whole batch: a row that fails undoes those
// before it. When a key appears twice, the later row wins.
bool ServerStore::savePositions(const std::vector<PositionRow>& rows, int64_t nowMs) {
  if (rows.empty()) return true;
  if (!exec("BEGIN")) return false;
  Statement s(db_,
              "INSERT INTO positions (account_key, x, y, elevation, angle, updated_ms) VALUES "
              "(?1, ?2, ?3, ?4, ?5, ?6) ON CONFLICT(account_key) DO UPDATE SET x = ?2, y = ?3, "
              "elevation = ?4, angle = ?5, updated_ms = ?6");
  bool ok = static_cast<bool>(s);
  for (const PositionRow& r : rows) {
    if (!ok) break;
    s.bind(1, r.key);
    s.bind(2, r.position.x);
    s.bind(3, r.position.y);
    s.bind(4, r.position.elevation);
    s.bind(5, r.position.angle);
    s.bind(6, nowMs);
    ok = s.step() == SQLITE_DONE;
    s.reset();
  }
  if (!ok) {
    exec("ROLLBACK");
    return false;
  }
  return exec("COMMIT");
}

std::optional<ServerStore::Ban> ServerStore::activeBan(std::string_view key, int64_t nowMs) const {
  Statement s(db_, "SELECT reason, until_ms FROM bans WHERE account_key = ?1");
  if (!s) return std::nullopt;
  s.bind(1, key);
  if (s.step() != SQLITE_ROW) return std::nullopt;
  Ban b{s.text(0), s.integer(1)};
  // untilMs 0 is a ban without end. Otherwise it is over at the very instant: until 5000 is active
  // at 4999 and not at 5000. This read leaves the expired row in place.
  if (b.untilMs != 0 && b.untilMs <= nowMs) return std::nullopt;
  return b;
}

bool ServerStore::ban(std::string_view key, std::string_view reason, int64_t untilMs,
                      int64_t nowMs) {
  Statement s(db_,
              "INSERT INTO bans (account_key, reason, until_ms, created_ms) VALUES (?1, ?2, ?3, "
              "?4) ON CONFLICT(account_key) DO UPDATE SET reason = ?2, until_ms = ?3, "
              "created_ms = ?4");
  if (!s) return false;
  s.bind(1, key);
  s.bind(2, reason);
  s.bind(3, untilMs);
  s.bind(4, nowMs);
  return s.step() == SQLITE_DONE;
}

bool ServerStore::unban(std::string_view key) {
  Statement s(db_, "DELETE FROM bans WHERE account_key = ?1");
  if (!s) return false;
  s.bind(1, key);
  // Deleting nothing is still SQLITE_DONE, so the change count tells whether a ban existed.
  return s.step() == SQLITE_DONE && sqlite3_changes(db_) > 0;
}

// ---- sign-in ----

namespace {

// Reads columns by position: both user queries must keep the order uid, email, password_hash,
// display_name, disabled.
ServerStore::User userRow(const Statement& s) {
  return ServerStore::User{s.text(0), s.text(1), s.text(2), s.text(3), s.integer(4) != 0};
}

}  // namespace

ServerStore::CreateResult ServerStore::createUser(const User& u, int64_t nowMs) {
  Statement s(db_,
              "INSERT INTO users (uid, email, password_hash, display_name, disabled, created_ms) "
              "VALUES (?1, ?2, ?3, ?4, 0, ?5)");
  if (!s) return CreateResult::kFailed;
  s.bind(1, u.uid);
  s.bind(2, u.email);
  s.bind(3, u.passwordHash);
  s.bind(4, u.displayName);
  s.bind(5, nowMs);
  const int rc = s.step();
  if (rc == SQLITE_DONE) return CreateResult::kCreated;
  // The UNIQUE on email does the check inside the insert, so two sign-ups for one address cannot
  // both succeed and no lookup is needed first.
  if (rc == SQLITE_CONSTRAINT) return CreateResult::kDuplicateEmail;
  log::error(std::string("[Store] Erro ao criar conta: ") + sqlite3_errmsg(db_));
  return CreateResult::kFailed;
}

// The match is byte for byte, so the address must be passed in the form it was stored in.
std::optional<ServerStore::User> ServerStore::userByEmail(std::string_view email) const {
  Statement s(
      db_, "SELECT uid, email, password_hash, display_name, disabled FROM users WHERE email = ?1");
  if (!s) return std::nullopt;
  s.bind(1, email);
  if (s.step() != SQLITE_ROW) return std::nullopt;
  return userRow(s);
}

std::optional<ServerStore::User> ServerStore::userById(std::string_view uid) const {
  Statement s(db_,
              "SELECT uid, email, password_hash, display_name, disabled FROM users WHERE uid = ?1");
  if (!s) return std::nullopt;
  s.bind(1, uid);
  if (s.step() != SQLITE_ROW) return std::nullopt;
  return userRow(s);
}

bool ServerStore::setDisplayName(std::string_view uid, std::string_view name) {
  Statement s(db_, "UPDATE users SET display_name = ?2 WHERE uid = ?1");
  if (!s) return false;
  s.bind(1, uid);
  s.bind(2, name);
  return s.step() == SQLITE_DONE && sqlite3_changes(db_) > 0;
}

bool ServerStore::setPasswordHash(std::string_view uid, std::string_view hash) {
  Statement s(db_, "UPDATE users SET password_hash = ?2 WHERE uid = ?1");
  if (!s) return false;
  s.bind(1, uid);
  s.bind(2, hash);
  return s.step() == SQLITE_DONE && sqlite3_changes(db_) > 0;
}

bool ServerStore::addSecret(std::string_view kind, std::string_view hash, std::string_view uid,
                            int64_t expiresMs, int64_t nowMs) {
  Statement s(db_,
              "INSERT INTO secrets (hash, kind, uid, expires_ms, created_ms) VALUES "
              "(?1, ?2, ?3, ?4, ?5)");
  if (!s) return false;
  s.bind(1, hash);
  s.bind(2, kind);
  s.bind(3, uid);
  s.bind(4, expiresMs);
  s.bind(5, nowMs);
  return s.step() == SQLITE_DONE;
}

std::optional<std::string> ServerStore::takeSecret(std::string_view kind, std::string_view hash,
                                                   int64_t nowMs) {
  // A secret works once: finding and deleting it are one statement, so two callers cannot both get
  // the uid. A hash stored under another kind is left alone.
  Statement s(db_, "DELETE FROM secrets WHERE hash = ?1 AND kind = ?2 RETURNING uid, expires_ms");
  if (!s) return std::nullopt;
  s.bind(1, hash);
  s.bind(2, kind);
  if (s.step() != SQLITE_ROW) return std::nullopt;
  // Both values are copied out before the loop steps on, which invalidates the row but is needed
  // to finish the delete.
  std::string uid = s.text(0);
  const int64_t expires = s.integer(1);
  while (s.step() == SQLITE_ROW) {
  }
  // Checked after the delete, so an expired secret is removed as well.
  if (expires <= nowMs) return std::nullopt;
  return uid;
}

bool ServerStore::dropSecrets(std::string_view kind, std::string_view uid) {
  Statement s(db_, "DELETE FROM secrets WHERE uid = ?1 AND kind = ?2");
  if (!s) return false;
  s.bind(1, uid);
  s.bind(2, kind);
  return s.step() == SQLITE_DONE;
}

// ---- the purse and its ledger ----

std::optional<ServerStore::Purse> ServerStore::readPurse(std::string_view key) const {
  Statement s(
      db_, "SELECT cash, bank, version, backpack, starter_ms FROM purses WHERE account_key = ?1");
  if (!s) return std::nullopt;
  s.bind(1, key);
  if (s.step() != SQLITE_ROW) return std::nullopt;
  return Purse{s.integer(0), s.integer(1), s.integer(2), s.text(3), s.integer(4)};
}

// The version is written as given, so raising it is up to the caller. No transaction is opened
// here, which lets apply() call it inside its own. The table's CHECKs refuse a negative balance.
bool ServerStore::insertPurse(std::string_view key, const Purse& p, int64_t nowMs) {
  Statement s(db_,
              "INSERT INTO purses (account_key, cash, bank, version, backpack, starter_ms, "
              "updated_ms) VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7) ON CONFLICT(account_key) DO UPDATE "
              "SET cash = ?2, bank = ?3, version = ?4, backpack = ?5, starter_ms = ?6, "
              "updated_ms = ?7");
  if (!s) return false;
  s.bind(1, key);
  s.bind(2, p.cash);
  s.bind(3, p.bank);
  s.bind(4, p.version);
  s.bind(5, p.backpack);
  s.bind(6, p.starterMs);
  s.bind(7, nowMs);
  return s.step() == SQLITE_DONE;
}

std::optional<ServerStore::Purse> ServerStore::purse(std::string_view key, const Purse& fresh,
                                                     int64_t nowMs) {
  if (std::optional<Purse> p = readPurse(key)) return p;
  if (!insertPurse(key, fresh, nowMs)) return std::nullopt;
  return fresh;
}

// Applies one change per request id. In a single transaction it looks the id up in the ledger,
// runs `change` on a copy of the purse, and stores purse and result together, so a repeated
// request gets the first answer without being applied twice. `change` must not call a method that
// begins a transaction on this store, since SQLite does not nest BEGIN.
std::optional<ServerStore::Applied> ServerStore::apply(
    std::string_view key, std::string_view requestId, const Purse& fresh, int64_t nowMs,
    const std::function<Outcome(Purse&)>& change) {
  // IMMEDIATE takes the write lock before the first read, so no other connection can alter the
  // purse between reading and writing it.
  if (!exec("BEGIN IMMEDIATE")) return std::nullopt;
  auto fail = [&]() -> std::optional<Applied> {
    exec("ROLLBACK");
    return std::nullopt;
  };
  Applied applied;
  {
    Statement seen(db_, "SELECT result FROM ledger WHERE account_key = ?1 AND request_id = ?2");
    if (!seen) return fail();
    seen.bind(1, key);
    seen.bind(2, requestId);
    // The comma keeps both assignments under the if. A replay returns the stored result but the
    // purse as it is now.
    if (seen.step() == SQLITE_ROW) applied.result = seen.text(0), applied.replayed = true;
  }
  std::optional<Purse> current = readPurse(key);
  if (!current) current = fresh;
  applied.purse = *current;
  if (!applied.replayed) {
    Outcome o = change(applied.purse);
    if (o.changed) {
      // With cash 50, a change that takes 80 leaves -30: everything is rolled back and no ledger
      // row is kept, so the same request id can be tried again.
      if (applied.purse.cash < 0 || applied.purse.bank < 0) return fail();
      // Counted from the purse as it was read, so a version set by `change` has no effect.
      applied.purse.version = current->version + 1;
      if (!insertPurse(key, applied.purse, nowMs)) return fail();
    } else {
      // Edits made by a change that reports changed = false are thrown away; an account without a
      // row still gets its starting purse.
      applied.purse = *current;
      if (!readPurse(key) && !insertPurse(key, applied.purse, nowMs)) return fail();
    }
    // Outcomes that changed nothing are recorded too, so repeating such a request gives the same
    // answer even if the purse has changed since.
    Statement row(db_,
                  "INSERT INTO ledger (account_key, request_id, result, created_ms) VALUES "
                  "(?1, ?2, ?3, ?4)");
    if (!row) return fail();
    row.bind(1, key);
    row.bind(2, requestId);
    row.bind(3, o.result);
    row.bind(4, nowMs);
    if (row.step() != SQLITE_DONE) return fail();
    applied.result = std::move(o.result);
  }
  if (!exec("COMMIT")) return fail();
  return applied;
}

}  // namespace tw::server
