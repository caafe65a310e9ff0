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
};
static_assert(std::size(kMigrations) == ServerStore::kSchemaVersion);

// A prepared statement finalised on scope exit.
class Statement {
 public:
  Statement(sqlite3* db, const char* sql) {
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
    sqlite3_close(db);
    return nullptr;
  }
  sqlite3_busy_timeout(db, 2000);
  std::unique_ptr<ServerStore> store(new ServerStore(db));
  store->exec("PRAGMA journal_mode=WAL");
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
  return s.step() == SQLITE_DONE && sqlite3_changes(db_) > 0;
}

}  // namespace tw::server
