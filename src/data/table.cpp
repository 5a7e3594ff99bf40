// Table: opening and closing files, record access by number, key and entry.
// The statements are built in statements.cpp, writes are in writes.cpp, the sequence
// operations in cursor.cpp, the key checks and rebuild in check.cpp.
#include "data/table.hpp"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <new>

#include "data/disk.hpp"
#include "data/search_index.hpp"
#include "data/table_impl.hpp"

namespace kv::data {

using detail::Bound;
using detail::KeyVals;
using detail::Stmt;

using detail::guarded;
using detail::valid_key;

// ---------------------------------------------------------------- Impl: files

int Table::Impl::attach(const std::string& path) {
  int code = OK;
  anchor_failed = false;
  bool held = false;
  conn = detail::Connection::acquire(store, code, &held);
  if (!conn) {
    anchor_failed = !held;  // a catalogue held by another copy is told on the file
    return code;
  }
  auto give_up = [&](int c) {
    conn->release();
    conn = nullptr;
    schema.clear();
    return c;
  };
  if (conn->depth() > 0)
    return give_up(ACCESS_DENIED);  // SQLite attaches outside transactions only
  if (conn->attached() >= sqlite3_limit(db(), SQLITE_LIMIT_ATTACHED, -1))
    return give_up(TOO_MANY_OPEN_FILES);
  schema = conn->new_schema();
  {
    Stmt a;
    int rc = a.prepare(db(), "ATTACH ?1 AS " + schema);
    if (rc == SQLITE_OK) {
      detail::bind_text(a.get(), 1, path);
      rc = sqlite3_step(a.get());
    }
    if (rc != SQLITE_DONE) {
      int c = error_of(rc);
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
  int rc = sqlite3_file_control(db(), schema.c_str(), SQLITE_FCNTL_FILE_POINTER, &os_file);
  if (rc == SQLITE_OK) rc = detail::lock_exclusively(os_file, conn->anchor().c_str());
  if (rc != SQLITE_OK) {
    os_file = nullptr;
    int c = error_of(rc);
    return fail_attached(c == OK ? ACCESS_DENIED : c);
  }
  // No memory map (the connection's).
  std::string p = "PRAGMA " + schema + ".journal_mode=DELETE; PRAGMA " + schema +
                  ".synchronous=FULL; PRAGMA " + schema + ".cache_size=-" +
                  std::to_string(detail::Connection::kCacheKiB);
  rc = detail::exec(db(), p.c_str());
  if (rc != SQLITE_OK) return fail_attached(error_of(rc));
  return OK;
}

void Table::Impl::detach() {
  if (!conn) return;
  drop_cursors();
  finish();
  detail::search_closing(*this);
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
  os_file = nullptr;
  schema.clear();
  current = 0;
  count = -1;
  streams = 0;
  deferred.clear();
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
                                                        {"fold", detail::fold_rule()},
                                                        {"keyform", detail::kKeyForm}};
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
  return rc == SQLITE_OK ? OK : error_of(rc);
}

// ---------------------------------------------------------------- Table

Table::Table(const Layout& layout, Store& store)
    : layout_(layout), store_(store), impl_(std::make_unique<Impl>(layout, store)) {}

Table::Table(const Layout& layout) : Table(layout, Store::current_directory()) {}

Table::~Table() {
  (void)close();
}

Status Table::fail(int code) {
  code_ = code;
  // A failure (not an outcome such as the end of a sequence) dooms the open transaction.
  const bool outcome = code == OK || code == RECORD_NOT_AVAILABLE || code == END_OF_FILE ||
                       code == RECORD_NOT_FOUND || code == CREATES_DUPLICATE_KEY;
  if (!outcome && impl_->conn) impl_->conn->note_fault(code);
  if (!outcome) impl_->sound = false;  // checked in full at the next open
  if (code == OK) {
    text_.clear();
  } else {
    text_ = data::error_text(code);
  }
  return Status(code);
}

// Names the catalogue's anchor instead of the record file when attach() got no connection for a
// reason other than another holder.
std::string Table::failed_file() const {
  return impl_->anchor_failed ? detail::Connection::kAnchor : layout_.file;
}

bool Table::rolled_back() const {
  return impl_->rolled_back;
}

bool Table::key_ends_read() const {
  return impl_->key_ends_read;
}

bool Table::is_open() const {
  return impl_->conn != nullptr;
}

Status Table::open() {
  int code = OK;
  guarded(
      [&] {
        if (is_open()) return;
        impl_->anchor_failed = impl_->rolled_back = false;
        const std::string path = store_.path(layout_.path());
        struct stat st {};
        if (::stat(path.c_str(), &st) != 0) {
          code = errno == ENOENT || errno == ENOTDIR ? FILE_NOT_FOUND : ACCESS_DENIED;
          return;
        }
        if (!S_ISREG(st.st_mode)) {
          code = INVALID_DATA_FILE;
          return;
        }
        // Refused before the file is read: closing what was read would drop the locks of
        // the store that holds it.
        if (detail::Connection::held_elsewhere(store_)) {
          code = ACCESS_DENIED;
          return;
        }
        // A file is looked at before SQLite may write to it; one with a crashed commit
        // to roll back is recovered first and judged afterwards.
        const bool hot = detail::hot_journal(path, st.st_size);
        if (!hot && (code = detail::check_header(path)) != OK) return;
        code = impl_->attach(path);
        if (code != OK) return;
        // A file as the program last closed it cleanly (its state taken under its lock)
        // has its keys as they were then: their ends are not read again.
        const auto now = detail::file_state(impl_->os_file, path);
        impl_->key_ends_read =
            hot || !now || !impl_->conn->clean_closes().unchanged(layout_.path(), *now);
        code = impl_->verify(impl_->key_ends_read);
        // A file whose keys must be rebuilt stays open, for build_keys().
        if (code != OK && code != KEY_FILE_MUST_BE_REBUILT) {
          impl_->detach();
          return;
        }
        impl_->sound = code == OK;
        impl_->rolled_back = hot;
        impl_->conn->remove_stale_super_journals();
        if (code == OK && (code = detail::search_opened(*impl_)) != OK) impl_->detach();
      },
      code);
  return fail(code);
}

Status Table::create() {
  int code = OK;
  guarded(
      [&] {
        if (is_open()) (void)close();  // its file exists: refused below
        impl_->anchor_failed = impl_->rolled_back = false;
        const std::string path = store_.path(layout_.path());
        struct stat st {};
        if (::lstat(path.c_str(), &st) == 0) {
          // Replaces nothing; a link to a missing file is not followed to make one.
          code = S_ISLNK(st.st_mode) && ::stat(path.c_str(), &st) != 0 ? FILE_NOT_FOUND
                                                                        : ACCESS_DENIED;
          return;
        }
        if (errno != ENOENT) {
          code = detail::error_of_system(errno);
          return;
        }
        // What another store of this process is making there is not ours to discard.
        if (detail::Connection::held_elsewhere(store_)) {
          code = ACCESS_DENIED;
          return;
        }
        // The file is laid out under a name of its own and then moved into place, so
        // that a crash never leaves a half-made file under the file's name.
        const std::string made = path + "-new";
        const auto discard = [&] {
          ::unlink(made.c_str());
          ::unlink((made + "-journal").c_str());
        };
        discard();  // what a crashed creation left
        code = impl_->attach(made);
        if (code != OK) {
          if (!impl_->anchor_failed) discard();
          return;
        }
        code = impl_->make_schema();
        impl_->detach();
        if (code == OK) code = detail::move_into_place(made, path);
        if (code != OK) {
          discard();
          return;
        }
        code = impl_->attach(path);
        if (code == OK) code = impl_->verify();
        if (code == OK) code = detail::search_opened(*impl_);
        if (code != OK) {
          impl_->detach();
          return;
        }
        // A file made in this session is checked at its next open: a clean close is
        // recorded only for files opened, so that what a failed import made and removed
        // again leaves the record as it was.
        impl_->key_ends_read = true;
        impl_->sound = false;
        impl_->count = 0;
      },
      code);
  return fail(code);
}

Status Table::close() {
  int code = OK;
  guarded(
      [&] {
        while (impl_->conn && impl_->streams > 0) {
          const Status flushed = flush();
          if (code == OK) code = flushed.code();
        }
        // A clean close (keys in step, nothing failed, every write committed) is recorded
        // with the file's state; any other close leaves the file to be checked at its next
        // open.
        if (impl_->conn) {
          CleanClose& closes = impl_->conn->clean_closes();
          const auto state =
              impl_->sound && code == OK && impl_->conn->depth() == 0 && impl_->deferred.empty()
                  ? detail::file_state(impl_->os_file, store_.path(layout_.path()))
                  : std::nullopt;
          if (state) {
            closes.record(layout_.path(), *state);
          } else {
            closes.forget(layout_.path());
          }
        }
        impl_->sound = false;
        impl_->detach();
      },
      code);
  return fail(code);
}

Status Table::get(int32_t recno, Row& row) {
  int code = OK;
  guarded(
      [&] {
        impl_->current = 0;
        if ((code = detail::usable(is_open(), layout_)) != OK) return;
        int rc = SQLITE_OK;
        sqlite3_stmt* s = impl_->get_stmt(rc);
        if (!s) {
          code = impl_->error_of(rc);
          return;
        }
        sqlite3_bind_int64(s, 1, recno);
        rc = sqlite3_step(s);
        if (rc == SQLITE_ROW) {
          impl_->read_row(s, row);
          impl_->current = recno;
        } else {
          code = rc == SQLITE_DONE ? RECORD_NOT_FOUND : impl_->error_of(rc);
        }
        sqlite3_reset(s);
      },
      code);
  return fail(code);
}

Status Table::get(KeyId key, Row& row) {
  int code = OK;
  guarded(
      [&] {
        impl_->current = 0;
        if ((code = detail::usable(is_open(), layout_, key)) != OK) return;
        int rc = SQLITE_OK;
        sqlite3_stmt* s = impl_->find_stmt(key.index, rc);
        if (!s) {
          code = impl_->error_of(rc);
          return;
        }
        Impl::bind_key(s, detail::key_of(layout_, key.index, row, true), 0);
        rc = sqlite3_step(s);
        if (rc == SQLITE_ROW) {
          impl_->current = static_cast<int32_t>(sqlite3_column_int64(s, 0));
          impl_->read_row(s, row);
        } else {
          code = rc == SQLITE_DONE ? RECORD_NOT_FOUND : impl_->error_of(rc);
        }
        sqlite3_reset(s);
      },
      code);
  return fail(code);
}

Status Table::get_entry(KeyId key, int64_t n, Row& row) {
  int code = OK;
  guarded(
      [&] {
        impl_->current = 0;
        if ((code = detail::usable(is_open(), layout_, key)) != OK) return;
        if (n < 1) {
          code = RECORD_NOT_FOUND;
          return;
        }
        int rc = SQLITE_OK;
        sqlite3_stmt* s = impl_->entry_stmt(key.index, rc);
        if (!s) {
          code = impl_->error_of(rc);
          return;
        }
        sqlite3_bind_int64(s, sqlite3_bind_parameter_count(s), n - 1);
        rc = sqlite3_step(s);
        if (rc == SQLITE_ROW) {
          impl_->use_read_mask({});
          impl_->drop_cursors();
          impl_->seq = key.index;
          int64_t r = sqlite3_column_int64(s, 0);
          impl_->hold_key(s);
          impl_->fb = impl_->bb = Bound::At;
          impl_->fr = impl_->br = r;
          impl_->current = static_cast<int32_t>(r);
          impl_->read_row(s, row);
        } else {
          code = rc == SQLITE_DONE ? RECORD_NOT_FOUND : impl_->error_of(rc);
        }
        sqlite3_reset(s);
      },
      code);
  return fail(code);
}

int32_t Table::pointer() const {
  return impl_->current;
}

int64_t Table::key_pointer(KeyId key) {
  int64_t position = 0;
  (void)key_pointer(key, position);
  return position;
}

Status Table::key_pointer(KeyId key, int64_t& result) {
  int code = OK;
  result = 0;
  guarded(
      [&] {
        if ((code = detail::usable(is_open(), layout_, key)) != OK) return;
        if (impl_->current == 0) {
          code = RECORD_NOT_AVAILABLE;
          return;
        }
        int rc = SQLITE_OK;
        sqlite3_stmt* v = impl_->get_stmt(rc);
        sqlite3_stmt* c = v ? impl_->count_before_stmt(key.index, rc) : nullptr;
        if (!c) {
          code = impl_->error_of(rc);
          return;
        }
        sqlite3_bind_int64(v, 1, impl_->current);
        rc = sqlite3_step(v);
        if (rc != SQLITE_ROW) {
          sqlite3_reset(v);
          code = rc == SQLITE_DONE ? RECORD_NOT_AVAILABLE : impl_->error_of(rc);
          return;
        }
        KeyVals kv;
        impl_->read_key(v, key.index, kv);
        sqlite3_reset(v);
        Impl::bind_key(c, kv, impl_->current);
        rc = sqlite3_step(c);
        if (rc == SQLITE_ROW) {
          result = sqlite3_column_int64(c, 0) + 1;
        } else {
          code = impl_->error_of(rc);
        }
        sqlite3_reset(c);
      },
      code);
  return fail(code);
}

int64_t Table::records() {
  int64_t count = 0;
  (void)records(count);
  return count;
}

Status Table::records(int64_t& result) {
  int code = OK;
  result = 0;
  guarded(
      [&] {
        if ((code = detail::usable(is_open(), layout_)) != OK) return;
        if (impl_->count < 0) {
          int rc = impl_->count_all.ready()
                       ? SQLITE_OK
                       : impl_->prepare(impl_->count_all, "SELECT count(*) FROM " + impl_->table());
          if (rc != SQLITE_OK) {
            code = impl_->error_of(rc);
            return;
          }
          sqlite3_stmt* s = impl_->count_all.get();
          rc = sqlite3_step(s);
          if (rc == SQLITE_ROW) impl_->count = sqlite3_column_int64(s, 0);
          sqlite3_reset(s);
          if (rc != SQLITE_ROW) {
            code = impl_->error_of(rc);
            return;
          }
        }
        result = impl_->count;
      },
      code);
  return fail(code);
}

const char* anchor_file() { return detail::Connection::kAnchor; }

}  // namespace kv::data
