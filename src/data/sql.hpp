// Small helpers over the SQLite C API, private to the record store.
#pragma once

#include <sqlite3.h>

#include <string>
#include <string_view>

namespace kv::data::detail {

// A prepared statement, finalized on destruction. Prepared once and kept.
class Stmt {
 public:
  Stmt() = default;
  ~Stmt() { finalize(); }
  Stmt(const Stmt&) = delete;
  Stmt& operator=(const Stmt&) = delete;
  Stmt(Stmt&& o) noexcept : s_(o.s_) { o.s_ = nullptr; }
  Stmt& operator=(Stmt&& o) noexcept {
    if (this != &o) {
      finalize();
      s_ = o.s_;
      o.s_ = nullptr;
    }
    return *this;
  }

  // Prepares sql once; later calls return the kept statement. SQLITE_OK or an error.
  int prepare(sqlite3* db, const std::string& sql) {
    if (s_) return SQLITE_OK;
    return sqlite3_prepare_v3(db, sql.c_str(), static_cast<int>(sql.size()),
                              SQLITE_PREPARE_PERSISTENT, &s_, nullptr);
  }
  bool ready() const { return s_ != nullptr; }
  sqlite3_stmt* get() const { return s_; }
  void reset() {
    if (s_) sqlite3_reset(s_);
  }
  void finalize() {
    if (s_) sqlite3_finalize(s_);
    s_ = nullptr;
  }

 private:
  sqlite3_stmt* s_ = nullptr;
};

// Binds a blob, copied by SQLite.
inline int bind_blob(sqlite3_stmt* s, int i, std::string_view b) {
  return sqlite3_bind_blob(s, i, b.data(), static_cast<int>(b.size()), SQLITE_TRANSIENT);
}
inline int bind_text(sqlite3_stmt* s, int i, std::string_view t) {
  return sqlite3_bind_text(s, i, t.data(), static_cast<int>(t.size()), SQLITE_TRANSIENT);
}
inline std::string_view column_bytes(sqlite3_stmt* s, int i) {
  const void* p = sqlite3_column_blob(s, i);
  int n = sqlite3_column_bytes(s, i);
  return p ? std::string_view(static_cast<const char*>(p), static_cast<std::size_t>(n))
           : std::string_view();
}

// Runs sql without results (no parameters). SQLITE_OK or an error.
inline int exec(sqlite3* db, const char* sql) {
  return sqlite3_exec(db, sql, nullptr, nullptr, nullptr);
}

// The store's error code for an SQLite result code, with the system error (errno) of
// the failure where SQLite reports one, of a catalogue in `folder` (whose disk may be
// full). Connection::error_of() gives it for a result of a store's connection.
int error_of(int rc, int sys_errno, const std::string& folder);
// The store's error code for a failed system call's errno.
int error_of_system(int sys_errno);

}  // namespace kv::data::detail
