// Table: opening, record access by number and key, writes, transactions.
// The sequence operations are in cursor.cpp, the key checks and rebuild in check.cpp.
#include "data/table.hpp"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <new>

#include "data/table_impl.hpp"

namespace kv::data {

using detail::Bound;
using detail::KeyVals;
using detail::Stmt;

namespace {

// Runs f, turning any exception into an error code: nothing throws out of the store.
template <class F>
void guarded(F&& f, int& code) {
  try {
    f();
  } catch (const std::bad_alloc&) {
    code = TOO_MANY_OPEN_FILES;
  } catch (...) {
    code = INVALID_DATA_FILE;
  }
}

int step_code(int rc) { return rc == SQLITE_ROW || rc == SQLITE_DONE ? OK : detail::error_of(rc); }

}  // namespace

// ---------------------------------------------------------------- Impl: statements

Table::Impl::Impl(const Layout& l) : layout(l) {
  for (std::size_t k = 0; k <= l.keys.size(); ++k) {
    detail::KeyStmts ks;
    ks.key = k < l.keys.size() ? static_cast<int>(k) : -1;
    if (k < l.keys.size()) ks.parts = l.keys[k].parts;
    for (auto& st : ks.stage) st.resize(ks.parts.size() + 1);
    keys.push_back(std::move(ks));
  }
  seq = record_order();
}

Table::Impl::~Impl() { finish(); }

void Table::Impl::finish() {
  for (auto& c : cur) c = detail::Cursor{};
  for (auto& ks : keys) {
    for (auto& st : ks.stage)
      for (auto& s : st) s.finalize();
    for (auto& s : ks.all) s.finalize();
    ks.find.finalize();
    ks.dup.finalize();
    ks.entry.finalize();
    ks.count_before.finalize();
    ks.values_of.finalize();
  }
  get_rec.finalize();
  insert.finalize();
  update.finalize();
  del.finalize();
  count_all.finalize();
}

int Table::Impl::prepare(Stmt& s, const std::string& sql) { return s.prepare(db(), sql); }

std::string Table::Impl::select_list(int k) const {
  std::string s = "recno";
  for (std::size_t i = 0; i < layout.columns.size(); ++i) {
    s += ", " + detail::field_column(layout, static_cast<int>(i));
  }
  const auto& ks = keys[static_cast<std::size_t>(k)];
  for (std::size_t j = 0; j < ks.parts.size(); ++j) s += ", " + detail::key_column(ks.key, static_cast<int>(j));
  return s;
}

std::string Table::Impl::order_by(int k, bool back) const {
  const auto& ks = keys[static_cast<std::size_t>(k)];
  const char* d = back ? " DESC" : "";
  std::string s = " ORDER BY ";
  for (std::size_t j = 0; j < ks.parts.size(); ++j) s += detail::key_column(ks.key, static_cast<int>(j)) + d + ", ";
  return s + "recno" + d;
}

sqlite3_stmt* Table::Impl::stage_stmt(int k, int dir, int stage, int& rc) {
  auto& ks = keys[static_cast<std::size_t>(k)];
  Stmt& st = ks.stage[dir][static_cast<std::size_t>(stage)];
  if (!st.ready()) {
    int m = static_cast<int>(ks.parts.size());
    const char* op = dir == 0 ? " > " : " < ";
    std::string w;
    int eq = m - stage;  // leading components held equal
    for (int j = 0; j < eq; ++j) w += detail::key_column(ks.key, j) + " = ?" + std::to_string(j + 1) + " AND ";
    if (stage == 0) {
      w += std::string("recno") + op + "?" + std::to_string(m + 1);
    } else {
      w += detail::key_column(ks.key, eq) + op + "?" + std::to_string(eq + 1);
    }
    rc = prepare(st, "SELECT " + select_list(k) + " FROM " + table() + " WHERE " + w + order_by(k, dir == 1));
    if (rc != SQLITE_OK) return nullptr;
  }
  rc = SQLITE_OK;
  return st.get();
}

sqlite3_stmt* Table::Impl::all_stmt(int k, int dir, int& rc) {
  Stmt& st = keys[static_cast<std::size_t>(k)].all[dir];
  rc = st.ready() ? SQLITE_OK : prepare(st, "SELECT " + select_list(k) + " FROM " + table() + order_by(k, dir == 1));
  return rc == SQLITE_OK ? st.get() : nullptr;
}

namespace {
std::string equal_all(const detail::KeyStmts& ks) {
  std::string w;
  for (std::size_t j = 0; j < ks.parts.size(); ++j) {
    if (j) w += " AND ";
    w += detail::key_column(ks.key, static_cast<int>(j)) + " = ?" + std::to_string(j + 1);
  }
  return w;
}
}  // namespace

sqlite3_stmt* Table::Impl::find_stmt(int k, int& rc) {
  auto& ks = keys[static_cast<std::size_t>(k)];
  rc = ks.find.ready() ? SQLITE_OK
                       : prepare(ks.find, "SELECT " + select_list(k) + " FROM " + table() + " WHERE " +
                                              equal_all(ks) + " ORDER BY recno LIMIT 1");
  return rc == SQLITE_OK ? ks.find.get() : nullptr;
}

sqlite3_stmt* Table::Impl::dup_stmt(int k, int& rc) {
  auto& ks = keys[static_cast<std::size_t>(k)];
  rc = ks.dup.ready() ? SQLITE_OK
                      : prepare(ks.dup, "SELECT recno FROM " + table() + " WHERE " + equal_all(ks) +
                                            " AND recno <> ?" + std::to_string(ks.parts.size() + 1) +
                                            " LIMIT 1");
  return rc == SQLITE_OK ? ks.dup.get() : nullptr;
}

sqlite3_stmt* Table::Impl::entry_stmt(int k, int& rc) {
  auto& ks = keys[static_cast<std::size_t>(k)];
  rc = ks.entry.ready() ? SQLITE_OK
                        : prepare(ks.entry, "SELECT " + select_list(k) + " FROM " + table() +
                                                order_by(k, false) + " LIMIT 1 OFFSET ?" +
                                                std::to_string(ks.parts.size() + 1));
  return rc == SQLITE_OK ? ks.entry.get() : nullptr;
}

sqlite3_stmt* Table::Impl::count_before_stmt(int k, int& rc) {
  auto& ks = keys[static_cast<std::size_t>(k)];
  if (!ks.count_before.ready()) {
    int m = static_cast<int>(ks.parts.size());
    std::string sql;
    std::string r = "?" + std::to_string(m + 1);
    if (m == 0) {
      sql = "SELECT count(*) FROM " + table() + " WHERE recno < " + r;
    } else {
      std::string cols, params;
      for (int j = 0; j < m; ++j) {
        cols += (j ? ", " : "") + detail::key_column(ks.key, j);
        params += (j ? ", ?" : "?") + std::to_string(j + 1);
      }
      std::string less = m == 1 ? cols + " < " + params : "(" + cols + ") < (" + params + ")";
      sql = "SELECT (SELECT count(*) FROM " + table() + " WHERE " + less + ") + (SELECT count(*) FROM " +
            table() + " WHERE " + equal_all(ks) + " AND recno < " + r + ")";
    }
    rc = prepare(ks.count_before, sql);
    if (rc != SQLITE_OK) return nullptr;
  }
  rc = SQLITE_OK;
  return ks.count_before.get();
}

sqlite3_stmt* Table::Impl::values_of_stmt(int k, int& rc) {
  auto& ks = keys[static_cast<std::size_t>(k)];
  if (!ks.values_of.ready()) {
    std::string cols = "recno";
    for (std::size_t j = 0; j < ks.parts.size(); ++j) cols += ", " + detail::key_column(ks.key, static_cast<int>(j));
    rc = prepare(ks.values_of, "SELECT " + cols + " FROM " + table() + " WHERE recno = ?1");
    if (rc != SQLITE_OK) return nullptr;
  }
  rc = SQLITE_OK;
  return ks.values_of.get();
}

void Table::Impl::bind_key(sqlite3_stmt* s, const KeyVals& kv, int64_t r) {
  int n = sqlite3_bind_parameter_count(s);
  int m = static_cast<int>(kv.size());
  for (int i = 1; i <= n; ++i) {
    if (i <= m) {
      const auto& p = kv[static_cast<std::size_t>(i - 1)];
      if (p.text) {
        detail::bind_blob(s, i, p.blob);
      } else {
        sqlite3_bind_int64(s, i, p.num);
      }
    } else {
      sqlite3_bind_int64(s, i, r);
    }
  }
}

void Table::Impl::read_row(sqlite3_stmt* s, Row& row) const {
  std::size_t n = layout.columns.size();
  row.resize(n);
  for (std::size_t i = 0; i < n; ++i) {
    Value& v = row[i];
    v.mark = Mark::Value;
    int c = static_cast<int>(i) + 1;
    if (detail::is_text(layout.columns[i].kind)) {
      const unsigned char* t = sqlite3_column_text(s, c);
      v.text.assign(t ? reinterpret_cast<const char*>(t) : "", static_cast<std::size_t>(sqlite3_column_bytes(s, c)));
      v.num = 0;
    } else {
      v.num = sqlite3_column_int64(s, c);
      v.text.clear();
    }
  }
}

void Table::Impl::read_key(sqlite3_stmt* s, int k, KeyVals& kv) const {
  const auto& ks = keys[static_cast<std::size_t>(k)];
  kv.resize(ks.parts.size());
  int base = static_cast<int>(layout.columns.size()) + 1;
  for (std::size_t j = 0; j < ks.parts.size(); ++j) {
    auto& p = kv[j];
    int c = base + static_cast<int>(j);
    p.text = detail::is_text(layout.columns[static_cast<std::size_t>(ks.parts[j])].kind);
    if (p.text) {
      p.blob.assign(detail::column_bytes(s, c));
    } else {
      p.num = sqlite3_column_int64(s, c);
    }
  }
}

// ---------------------------------------------------------------- Impl: files

int Table::Impl::attach() {
  int code = OK;
  conn = detail::Connection::acquire(code);
  if (!conn) return code;
  auto give_up = [&](int c) {
    conn->release();
    conn = nullptr;
    schema.clear();
    return c;
  };
  if (conn->depth() > 0) return give_up(ACCESS_DENIED);  // SQLite attaches outside transactions only
  if (conn->attached() >= sqlite3_limit(db(), SQLITE_LIMIT_ATTACHED, -1)) return give_up(TOO_MANY_OPEN_FILES);
  schema = conn->new_schema();
  {
    Stmt a;
    int rc = a.prepare(db(), "ATTACH ?1 AS " + schema);
    if (rc == SQLITE_OK) {
      detail::bind_text(a.get(), 1, layout.path());
      rc = sqlite3_step(a.get());
    }
    if (rc != SQLITE_DONE) {
      int c = detail::error_of(rc);
      if (c == OK) c = INVALID_DATA_FILE;
      return give_up(c);
    }
  }
  conn->enlist(this);
  auto fail_attached = [&](int c) {
    detach();
    return c;
  };
  if (sqlite3_db_readonly(db(), schema.c_str()) == 1) return fail_attached(ACCESS_DENIED);
  // Take the file's lock now (kept: exclusive locking mode), so that a file another
  // program holds fails at once instead of at the first write.
  int rc = detail::exec(db(), "BEGIN EXCLUSIVE");
  if (rc == SQLITE_OK) rc = detail::exec(db(), "COMMIT");
  if (rc != SQLITE_OK) {
    detail::exec(db(), "ROLLBACK");
    int c = detail::error_of(rc);
    return fail_attached(c == OK ? ACCESS_DENIED : c);
  }
  std::string p = "PRAGMA " + schema + ".journal_mode=DELETE; PRAGMA " + schema + ".synchronous=FULL; PRAGMA " +
                  schema + ".mmap_size=1073741824";
  rc = detail::exec(db(), p.c_str());
  if (rc != SQLITE_OK) return fail_attached(detail::error_of(rc));
  return OK;
}

void Table::Impl::detach() {
  if (!conn) return;
  drop_cursors();
  finish();
  conn->delist(this);
  Stmt d;
  bool done = false;
  if (d.prepare(db(), "DETACH ?1") == SQLITE_OK) {
    detail::bind_text(d.get(), 1, schema);
    done = sqlite3_step(d.get()) == SQLITE_DONE;
  }
  d.finalize();
  if (!done) conn->detach_later(schema);
  conn->release();
  conn = nullptr;
  schema.clear();
  current = 0;
  count = -1;
  streams = 0;
  seq = record_order();
  fb = bb = Bound::Open;
}

int Table::Impl::make_schema() {
  const std::string& s = schema;
  std::string sql = "BEGIN EXCLUSIVE;";
  sql += "PRAGMA " + s + ".application_id=" + std::to_string(detail::kApplicationId) + ";";
  sql += "PRAGMA " + s + ".user_version=1;";
  sql += "CREATE TABLE " + s + ".meta (name TEXT PRIMARY KEY, value TEXT NOT NULL);";
  sql += "CREATE TABLE " + s + "." + detail::table_tail(layout) + ";";
  for (std::size_t k = 0; k < layout.keys.size(); ++k) {
    sql += "CREATE INDEX " + s + "." + detail::index_tail(layout, static_cast<int>(k)) + ";";
  }
  int rc = detail::exec(db(), sql.c_str());
  if (rc == SQLITE_OK) {
    Stmt ins;
    rc = prepare(ins, "INSERT INTO " + s + ".meta (name, value) VALUES (?1, ?2)");
    const std::pair<const char*, std::string> rows[] = {{"format", detail::kFormat},
                                                        {"file", layout.file},
                                                        {"fields", detail::fields_text(layout)},
                                                        {"keys", detail::keys_text(layout)},
                                                        {"fold", detail::kFoldRule}};
    for (const auto& [name, value] : rows) {
      if (rc != SQLITE_OK) break;
      detail::bind_text(ins.get(), 1, name);
      detail::bind_text(ins.get(), 2, value);
      rc = sqlite3_step(ins.get()) == SQLITE_DONE ? SQLITE_OK : sqlite3_errcode(db());
      sqlite3_reset(ins.get());
    }
  }
  if (rc == SQLITE_OK) rc = detail::exec(db(), "COMMIT");
  if (rc != SQLITE_OK) detail::exec(db(), "ROLLBACK");
  return rc == SQLITE_OK ? OK : detail::error_of(rc);
}

// ---------------------------------------------------------------- Table

Table::Table(const Layout& layout) : layout_(layout), impl_(std::make_unique<Impl>(layout)) {}

Table::~Table() { close(); }

void Table::fail(int code) {
  code_ = code;
  if (code == OK) {
    text_.clear();
  } else {
    text_ = data::error_text(code);
  }
}

bool Table::is_open() const { return impl_->conn != nullptr; }

void Table::open() {
  int code = OK;
  guarded(
      [&] {
        if (is_open()) return;
        struct stat st {};
        if (::stat(layout_.path().c_str(), &st) != 0) {
          code = errno == ENOENT || errno == ENOTDIR ? FILE_NOT_FOUND : ACCESS_DENIED;
          return;
        }
        if (!S_ISREG(st.st_mode)) {
          code = INVALID_DATA_FILE;
          return;
        }
        code = impl_->attach();
        if (code != OK) return;
        code = impl_->verify();
        // A file whose keys must be rebuilt stays open, for build_keys().
        if (code != OK && code != KEY_FILE_MUST_BE_REBUILT) impl_->detach();
      },
      code);
  fail(code);
}

void Table::create() {
  int code = OK;
  guarded(
      [&] {
        if (is_open()) close();
        struct stat st {};
        if (::stat(layout_.path().c_str(), &st) == 0 || errno != ENOENT) {
          code = ACCESS_DENIED;  // replaces nothing
          return;
        }
        // Removes what a failed create left behind: an empty file only.
        auto discard = [&] {
          struct stat left {};
          if (::stat(layout_.path().c_str(), &left) == 0 && left.st_size == 0) ::unlink(layout_.path().c_str());
        };
        code = impl_->attach();
        if (code != OK) {
          discard();
          return;
        }
        code = impl_->make_schema();
        if (code != OK) {
          impl_->detach();
          discard();
          return;
        }
        impl_->count = 0;
      },
      code);
  fail(code);
}

void Table::close() {
  int code = OK;
  guarded(
      [&] {
        while (impl_->conn && impl_->streams > 0) flush();
        impl_->detach();
      },
      code);
  fail(code);
}

void Table::get(int32_t recno, Row& row) {
  int code = OK;
  guarded(
      [&] {
        impl_->current = 0;
        if (!is_open()) {
          code = RECORD_NOT_AVAILABLE;
          return;
        }
        int rc = SQLITE_OK;
        if (!impl_->get_rec.ready()) {
          rc = impl_->prepare(impl_->get_rec, "SELECT " + impl_->select_list(impl_->record_order()) + " FROM " +
                                                  impl_->table() + " WHERE recno = ?1");
        }
        if (rc != SQLITE_OK) {
          code = detail::error_of(rc);
          return;
        }
        sqlite3_stmt* s = impl_->get_rec.get();
        sqlite3_bind_int64(s, 1, recno);
        rc = sqlite3_step(s);
        if (rc == SQLITE_ROW) {
          impl_->read_row(s, row);
          impl_->current = recno;
        } else {
          code = rc == SQLITE_DONE ? RECORD_NOT_FOUND : detail::error_of(rc);
        }
        sqlite3_reset(s);
      },
      code);
  fail(code);
}

namespace {
bool valid_key(const Layout& l, KeyId key) {
  return key.index >= 0 && static_cast<std::size_t>(key.index) < l.keys.size();
}
}  // namespace

void Table::get(KeyId key, Row& row) {
  int code = OK;
  guarded(
      [&] {
        impl_->current = 0;
        if (!is_open()) {
          code = RECORD_NOT_AVAILABLE;
          return;
        }
        if (!valid_key(layout_, key)) {
          code = INVALID_KEY_FILE;
          return;
        }
        int rc = SQLITE_OK;
        sqlite3_stmt* s = impl_->find_stmt(key.index, rc);
        if (!s) {
          code = detail::error_of(rc);
          return;
        }
        Impl::bind_key(s, detail::key_of(layout_, key.index, row, true), 0);
        rc = sqlite3_step(s);
        if (rc == SQLITE_ROW) {
          impl_->current = static_cast<int32_t>(sqlite3_column_int64(s, 0));
          impl_->read_row(s, row);
        } else {
          code = rc == SQLITE_DONE ? RECORD_NOT_FOUND : detail::error_of(rc);
        }
        sqlite3_reset(s);
      },
      code);
  fail(code);
}

void Table::get_entry(KeyId key, int64_t n, Row& row) {
  int code = OK;
  guarded(
      [&] {
        impl_->current = 0;
        if (!is_open()) {
          code = RECORD_NOT_AVAILABLE;
          return;
        }
        if (!valid_key(layout_, key)) {
          code = INVALID_KEY_FILE;
          return;
        }
        if (n < 1) {
          code = RECORD_NOT_FOUND;
          return;
        }
        int rc = SQLITE_OK;
        sqlite3_stmt* s = impl_->entry_stmt(key.index, rc);
        if (!s) {
          code = detail::error_of(rc);
          return;
        }
        sqlite3_bind_int64(s, sqlite3_bind_parameter_count(s), n - 1);
        rc = sqlite3_step(s);
        if (rc == SQLITE_ROW) {
          impl_->drop_cursors();
          impl_->seq = key.index;
          int64_t r = sqlite3_column_int64(s, 0);
          impl_->read_key(s, key.index, impl_->pos);
          impl_->fb = impl_->bb = Bound::At;
          impl_->fr = impl_->br = r;
          impl_->current = static_cast<int32_t>(r);
          impl_->read_row(s, row);
        } else {
          code = rc == SQLITE_DONE ? RECORD_NOT_FOUND : detail::error_of(rc);
        }
        sqlite3_reset(s);
      },
      code);
  fail(code);
}

int32_t Table::pointer() const { return impl_->current; }

int64_t Table::key_pointer(KeyId key) {
  int code = OK;
  int64_t result = 0;
  guarded(
      [&] {
        if (!is_open()) {
          code = RECORD_NOT_AVAILABLE;
          return;
        }
        if (!valid_key(layout_, key)) {
          code = INVALID_KEY_FILE;
          return;
        }
        if (impl_->current == 0) {
          code = RECORD_NOT_AVAILABLE;
          return;
        }
        int rc = SQLITE_OK;
        sqlite3_stmt* v = impl_->values_of_stmt(key.index, rc);
        sqlite3_stmt* c = v ? impl_->count_before_stmt(key.index, rc) : nullptr;
        if (!c) {
          code = detail::error_of(rc);
          return;
        }
        sqlite3_bind_int64(v, 1, impl_->current);
        rc = sqlite3_step(v);
        if (rc != SQLITE_ROW) {
          sqlite3_reset(v);
          code = rc == SQLITE_DONE ? RECORD_NOT_AVAILABLE : detail::error_of(rc);
          return;
        }
        KeyVals kv(impl_->keys[static_cast<std::size_t>(key.index)].parts.size());
        for (std::size_t j = 0; j < kv.size(); ++j) {
          int col = static_cast<int>(j) + 1;
          kv[j].text = sqlite3_column_type(v, col) == SQLITE_BLOB;
          if (kv[j].text) {
            kv[j].blob.assign(detail::column_bytes(v, col));
          } else {
            kv[j].num = sqlite3_column_int64(v, col);
          }
        }
        sqlite3_reset(v);
        Impl::bind_key(c, kv, impl_->current);
        rc = sqlite3_step(c);
        if (rc == SQLITE_ROW) {
          result = sqlite3_column_int64(c, 0) + 1;
        } else {
          code = detail::error_of(rc);
        }
        sqlite3_reset(c);
      },
      code);
  fail(code);
  return result;
}

int64_t Table::records() {
  int code = OK;
  int64_t result = 0;
  guarded(
      [&] {
        if (!is_open()) {
          code = RECORD_NOT_AVAILABLE;
          return;
        }
        if (impl_->count < 0) {
          int rc = impl_->count_all.ready()
                       ? SQLITE_OK
                       : impl_->prepare(impl_->count_all, "SELECT count(*) FROM " + impl_->table());
          if (rc != SQLITE_OK) {
            code = detail::error_of(rc);
            return;
          }
          sqlite3_stmt* s = impl_->count_all.get();
          rc = sqlite3_step(s);
          if (rc == SQLITE_ROW) impl_->count = sqlite3_column_int64(s, 0);
          sqlite3_reset(s);
          if (rc != SQLITE_ROW) {
            code = detail::error_of(rc);
            return;
          }
        }
        result = impl_->count;
      },
      code);
  fail(code);
  return result;
}

// ---------------------------------------------------------------- writes

namespace {

// The row as it is stored, one value per field.
Row stored_row(const Layout& l, const Row& row) {
  Row out(l.columns.size());
  static const Value kEmpty;
  for (std::size_t i = 0; i < l.columns.size(); ++i) {
    out[i] = detail::stored_value(l.columns[i], i < row.size() ? row[i] : kEmpty);
  }
  return out;
}

}  // namespace

// Binds fields to ?1..?N and key columns after them, in table order.
static int bind_record(Table::Impl& t, sqlite3_stmt* s, const Row& stored) {
  const Layout& l = t.layout;
  int i = 1;
  for (std::size_t f = 0; f < l.columns.size(); ++f, ++i) {
    if (detail::is_text(l.columns[f].kind)) {
      detail::bind_text(s, i, stored[f].text);
    } else {
      sqlite3_bind_int64(s, i, stored[f].num);
    }
  }
  for (std::size_t k = 0; k < l.keys.size(); ++k) {
    for (const auto& p : detail::key_of(l, static_cast<int>(k), stored, false)) {
      if (p.text) {
        detail::bind_blob(s, i++, p.blob);
      } else {
        sqlite3_bind_int64(s, i++, p.num);
      }
    }
  }
  return i;  // next parameter
}

static std::string record_columns(const Layout& l) {
  std::string cols;
  for (std::size_t f = 0; f < l.columns.size(); ++f) cols += (f ? ", " : "") + detail::field_column(l, static_cast<int>(f));
  for (std::size_t k = 0; k < l.keys.size(); ++k) {
    for (std::size_t j = 0; j < l.keys[k].parts.size(); ++j) {
      cols += ", " + detail::key_column(static_cast<int>(k), static_cast<int>(j));
    }
  }
  return cols;
}

static int column_total(const Layout& l) {
  int n = static_cast<int>(l.columns.size());
  for (const auto& k : l.keys) n += static_cast<int>(k.parts.size());
  return n;
}

// 40 when a unique key of `stored` is held by a record other than `self`; else 0 or an error.
static int unique_check(Table::Impl& t, const Row& stored, int32_t self) {
  for (std::size_t k = 0; k < t.layout.keys.size(); ++k) {
    if (!t.layout.keys[k].unique) continue;
    int rc = SQLITE_OK;
    sqlite3_stmt* s = t.dup_stmt(static_cast<int>(k), rc);
    if (!s) return detail::error_of(rc);
    Table::Impl::bind_key(s, detail::key_of(t.layout, static_cast<int>(k), stored, false), self);
    rc = sqlite3_step(s);
    sqlite3_reset(s);
    if (rc == SQLITE_ROW) return CREATES_DUPLICATE_KEY;
    if (rc != SQLITE_DONE) return detail::error_of(rc);
  }
  return OK;
}

void Table::add(const Row& row) {
  int code = OK;
  guarded(
      [&] {
        if (!is_open()) {
          code = RECORD_NOT_AVAILABLE;
          return;
        }
        Row stored = stored_row(layout_, row);
        code = unique_check(*impl_, stored, 0);
        if (code != OK) return;
        int rc = SQLITE_OK;
        if (!impl_->insert.ready()) {
          std::string params;
          for (int i = 1; i <= column_total(layout_); ++i) params += (i > 1 ? ", ?" : "?") + std::to_string(i);
          rc = impl_->prepare(impl_->insert, "INSERT INTO " + impl_->table() + " (" + record_columns(layout_) +
                                                 ") VALUES (" + params + ")");
        }
        if (rc != SQLITE_OK) {
          code = detail::error_of(rc);
          return;
        }
        impl_->conn->quiesce();
        sqlite3_stmt* s = impl_->insert.get();
        bind_record(*impl_, s, stored);
        rc = sqlite3_step(s);
        sqlite3_reset(s);
        if (rc != SQLITE_DONE) {
          code = detail::error_of(rc);
          return;
        }
        impl_->current = static_cast<int32_t>(sqlite3_last_insert_rowid(impl_->db()));
        if (impl_->count >= 0) ++impl_->count;
      },
      code);
  fail(code);
}

void Table::put(const Row& row) {
  int code = OK;
  guarded(
      [&] {
        if (!is_open() || impl_->current == 0) {
          code = RECORD_NOT_AVAILABLE;
          return;
        }
        Row stored = stored_row(layout_, row);
        code = unique_check(*impl_, stored, impl_->current);
        if (code != OK) return;
        int rc = SQLITE_OK;
        if (!impl_->update.ready()) {
          std::string set;
          int i = 1;
          for (std::size_t f = 0; f < layout_.columns.size(); ++f, ++i) {
            set += (f ? ", " : "") + detail::field_column(layout_, static_cast<int>(f)) + " = ?" + std::to_string(i);
          }
          for (std::size_t k = 0; k < layout_.keys.size(); ++k) {
            for (std::size_t j = 0; j < layout_.keys[k].parts.size(); ++j, ++i) {
              set += ", " + detail::key_column(static_cast<int>(k), static_cast<int>(j)) + " = ?" + std::to_string(i);
            }
          }
          rc = impl_->prepare(impl_->update, "UPDATE " + impl_->table() + " SET " + set + " WHERE recno = ?" +
                                                 std::to_string(i));
        }
        if (rc != SQLITE_OK) {
          code = detail::error_of(rc);
          return;
        }
        impl_->conn->quiesce();
        sqlite3_stmt* s = impl_->update.get();
        int next = bind_record(*impl_, s, stored);
        sqlite3_bind_int64(s, next, impl_->current);
        rc = sqlite3_step(s);
        sqlite3_reset(s);
        if (rc != SQLITE_DONE) {
          code = detail::error_of(rc);
        } else if (sqlite3_changes(impl_->db()) == 0) {
          code = RECORD_NOT_AVAILABLE;
        }
      },
      code);
  fail(code);
}

void Table::remove() {
  int code = OK;
  guarded(
      [&] {
        if (!is_open() || impl_->current == 0) {
          code = RECORD_NOT_AVAILABLE;
          return;
        }
        int rc = impl_->del.ready() ? SQLITE_OK
                                    : impl_->prepare(impl_->del, "DELETE FROM " + impl_->table() + " WHERE recno = ?1");
        if (rc != SQLITE_OK) {
          code = detail::error_of(rc);
          return;
        }
        impl_->conn->quiesce();
        sqlite3_stmt* s = impl_->del.get();
        sqlite3_bind_int64(s, 1, impl_->current);
        rc = sqlite3_step(s);
        sqlite3_reset(s);
        if (rc != SQLITE_DONE) {
          code = detail::error_of(rc);
          return;
        }
        if (sqlite3_changes(impl_->db()) == 0) {
          code = RECORD_NOT_AVAILABLE;
        } else if (impl_->count > 0) {
          --impl_->count;
        }
        impl_->current = 0;
      },
      code);
  fail(code);
}

bool Table::duplicate(KeyId key, const Row& row) {
  int code = OK;
  bool result = false;
  guarded(
      [&] {
        if (!is_open()) {
          code = RECORD_NOT_AVAILABLE;
          return;
        }
        if (!valid_key(layout_, key)) {
          code = INVALID_KEY_FILE;
          return;
        }
        int rc = SQLITE_OK;
        sqlite3_stmt* s = impl_->dup_stmt(key.index, rc);
        if (!s) {
          code = detail::error_of(rc);
          return;
        }
        Impl::bind_key(s, detail::key_of(layout_, key.index, stored_row(layout_, row), false), impl_->current);
        rc = sqlite3_step(s);
        sqlite3_reset(s);
        result = rc == SQLITE_ROW;
        code = step_code(rc);
      },
      code);
  fail(code);
  return result;
}

void Table::stream() {
  int code = OK;
  guarded(
      [&] {
        if (!is_open()) {
          code = RECORD_NOT_AVAILABLE;
          return;
        }
        int rc = impl_->conn->begin();
        if (rc == SQLITE_OK) {
          ++impl_->streams;
        } else {
          code = detail::error_of(rc);
        }
      },
      code);
  fail(code);
}

void Table::flush() {
  int code = OK;
  guarded(
      [&] {
        if (!is_open() || impl_->streams == 0) return;
        --impl_->streams;
        int rc = impl_->conn->end(true);
        if (rc != SQLITE_OK) code = detail::error_of(rc);
      },
      code);
  fail(code);
}

void Table::cache(KeyId key, double share) {
  (void)key;
  int code = OK;
  guarded(
      [&] {
        if (!is_open()) return;
        // A hint only: a larger page cache for this file (share of 64 MiB, at least 2 MiB).
        long kib = static_cast<long>(65536.0 * (share > 0 && share <= 1 ? share : 0.25));
        if (kib < 2048) kib = 2048;
        std::string p = "PRAGMA " + impl_->schema + ".cache_size=-" + std::to_string(kib);
        detail::exec(impl_->db(), p.c_str());
      },
      code);
  fail(code);
}

void Table::release_cache() {
  int code = OK;
  guarded(
      [&] {
        if (!is_open()) return;
        std::string p = "PRAGMA " + impl_->schema + ".cache_size=-2000";
        detail::exec(impl_->db(), p.c_str());
      },
      code);
  fail(code);
}

}  // namespace kv::data
