/*
 * Stores string keys and values either in an in-memory map or in a single SQLite table.
 * openPersistentStore tries the database first and falls back to memory, so the caller still gets
 * a working store, but one whose contents end with the session. Opening finishes all database
 * setup before a store object exists. After that each operation takes the store's mutex, prepares
 * its own statement, binds and steps it, and reports failure through its return value.
 */
#include "common/kv_store.h"

#include <sqlite3.h>

#include <cstdlib>

#include "common/log.h"

namespace tw {

// ---- memory ----

std::optional<std::string> MemoryKeyValueStore::get(std::string_view key) const {
  std::lock_guard lock(mutex_);
  auto it = values_.find(key);
  if (it == values_.end()) return std::nullopt;
  return it->second;
}

bool MemoryKeyValueStore::set(std::string_view key, std::string_view value) {
  std::lock_guard lock(mutex_);
  // Simulated failure leaves the map untouched, and reads go on returning the earlier values.
  if (failWrites_) {
    log::warn("[Storage] Falha ao gravar chave " + std::string(key));
    return false;
  }
  values_.insert_or_assign(std::string(key), std::string(value));
  return true;
}

bool MemoryKeyValueStore::remove(std::string_view key) {
  std::lock_guard lock(mutex_);
  if (failWrites_) {
    log::warn("[Storage] Falha ao remover chave " + std::string(key));
    return false;
  }
  auto it = values_.find(key);
  // Removing an absent key still counts as success, matching the SQLite store, where a DELETE that
  // touches no row also finishes normally.
  if (it != values_.end()) values_.erase(it);
  return true;
}

std::vector<std::string> MemoryKeyValueStore::keys() const {
  std::lock_guard lock(mutex_);
  std::vector<std::string> out;
  for (const auto& [k, v] : values_) out.push_back(k);
  return out;
}

// ---- SQLite ----

namespace {
// Owns one prepared statement so that early returns still finalize it. A failed prepare leaves
// stmt null, which callers must test before binding; finalizing null does nothing. Copying is
// disabled because two owners would finalize the same statement.
struct Statement {
  sqlite3_stmt* stmt = nullptr;
  Statement(sqlite3* db, const char* sql) { sqlite3_prepare_v2(db, sql, -1, &stmt, nullptr); }
  ~Statement() { sqlite3_finalize(stmt); }
  Statement(const Statement&) = delete;
  Statement& operator=(const Statement&) = delete;
  explicit operator bool() const { return stmt != nullptr; }
  // Indexes start at 1, matching ?1 in the SQL. SQLITE_TRANSIENT makes SQLite copy the bytes, so
  // the text need not outlive the call, and the explicit length means it needs no terminating NUL.
  void bind(int index, std::string_view text) {
    sqlite3_bind_text(stmt, index, text.data(), static_cast<int>(text.size()), SQLITE_TRANSIENT);
  }
};

// Call it while still holding the store's mutex: the message belongs to the connection, and
// another call on it could replace the text.
void logSqliteError(sqlite3* db, std::string_view what) {
  log::warn("[Storage] " + std::string(what) + ": " + sqlite3_errmsg(db));
}
}  // namespace

std::unique_ptr<SqliteKeyValueStore> SqliteKeyValueStore::open(const std::string& path) {
  sqlite3* db = nullptr;
  const int rc =
      sqlite3_open_v2(path.c_str(), &db,
                      SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_FULLMUTEX, nullptr);
  if (rc != SQLITE_OK) {
    log::error("[Storage] Não foi possível abrir " + path + ": " +
               (db ? sqlite3_errmsg(db) : sqlite3_errstr(rc)));
    // A failed open can still hand back a handle that needs closing, and its message has to be
    // read first. Closing null is harmless.
    sqlite3_close(db);
    return nullptr;
  }
  // Waits up to two seconds for another connection's lock before a call fails as busy.
  sqlite3_busy_timeout(db, 2000);
  char* err = nullptr;
  // IF NOT EXISTS keeps stored rows on later openings. The primary key is also what the upsert in
  // set relies on to detect a conflict.
  const char* setup =
      "PRAGMA journal_mode=WAL;"
      "PRAGMA synchronous=NORMAL;"
      "CREATE TABLE IF NOT EXISTS kv (key TEXT PRIMARY KEY NOT NULL, value TEXT NOT NULL);";
  if (sqlite3_exec(db, setup, nullptr, nullptr, &err) != SQLITE_OK) {
    log::error("[Storage] Não foi possível preparar " + path + ": " + (err ? err : "?"));
    sqlite3_free(err);
    sqlite3_close(db);
    return nullptr;
  }
  return std::unique_ptr<SqliteKeyValueStore>(new SqliteKeyValueStore(db, path));
}

SqliteKeyValueStore::~SqliteKeyValueStore() {
  // Statements live only inside the methods, so none is left open here; sqlite3_close refuses to
  // close a connection that still has some.
  sqlite3_close(db_);
}

std::optional<std::string> SqliteKeyValueStore::get(std::string_view key) const {
  std::lock_guard lock(mutex_);
  // Declared after the lock, so it is finalized before the mutex is released.
  Statement st(db_, "SELECT value FROM kv WHERE key = ?1");
  if (!st) {
    logSqliteError(db_, "Falha ao ler");
    return std::nullopt;
  }
  st.bind(1, key);
  if (sqlite3_step(st.stmt) != SQLITE_ROW) return std::nullopt;
  // The text pointer dies with the statement, hence the copy below. Asking for the text first
  // makes the byte count refer to that same UTF-8 form.
  const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(st.stmt, 0));
  const int size = sqlite3_column_bytes(st.stmt, 0);
  return std::string(text ? text : "", static_cast<size_t>(size));
}

bool SqliteKeyValueStore::set(std::string_view key, std::string_view value) {
  std::lock_guard lock(mutex_);
  Statement st(db_,
               "INSERT INTO kv(key, value) VALUES(?1, ?2) "
               "ON CONFLICT(key) DO UPDATE SET value = excluded.value");
  if (!st) {
    logSqliteError(db_, "Falha ao gravar " + std::string(key));
    return false;
  }
  st.bind(1, key);
  st.bind(2, value);
  if (sqlite3_step(st.stmt) != SQLITE_DONE) {
    logSqliteError(db_, "Falha ao gravar " + std::string(key));
    return false;
  }
  return true;
}

bool SqliteKeyValueStore::remove(std::string_view key) {
  std::lock_guard lock(mutex_);
  Statement st(db_, "DELETE FROM kv WHERE key = ?1");
  if (!st) {
    logSqliteError(db_, "Falha ao remover " + std::string(key));
    return false;
  }
  st.bind(1, key);
  if (sqlite3_step(st.stmt) != SQLITE_DONE) {
    logSqliteError(db_, "Falha ao remover " + std::string(key));
    return false;
  }
  return true;
}

std::vector<std::string> SqliteKeyValueStore::keys() const {
  std::lock_guard lock(mutex_);
  std::vector<std::string> out;
  Statement st(db_, "SELECT key FROM kv ORDER BY key");
  if (!st) return out;
  while (sqlite3_step(st.stmt) == SQLITE_ROW) {
    out.emplace_back(reinterpret_cast<const char*>(sqlite3_column_text(st.stmt, 0)));
  }
  return out;
}

std::string persistentStorePath(std::string_view userDataFolder) {
  // A non-empty variable replaces the whole path, file name included, and the folder is ignored.
  if (const char* env = std::getenv("TIDEWELL_STORE_PATH"); env && *env) return env;
  std::string path(userDataFolder);
  // An empty folder gets no slash, which would point at the root; the result is then relative to
  // the working directory.
  if (!path.empty() && path.back() != '/' && path.back() != '\\') path += '/';
  return path + "tidewell_store.sqlite3";
}

std::unique_ptr<KeyValueStore> openPersistentStore(const std::string& path) {
  if (auto store = SqliteKeyValueStore::open(path)) return store;
  log::warn("[Storage] Usando armazenamento em memória nesta sessão");
  return std::make_unique<MemoryKeyValueStore>();
}

}  // namespace tw
