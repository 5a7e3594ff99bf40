// Table: add, put, remove, the duplicate test, stream/flush and the cache hint.
#include "data/table.hpp"
#include "data/table_impl.hpp"

namespace kv::data {

using detail::Bound;
using detail::guarded;
using detail::KeyVals;
using detail::Stmt;
using detail::valid_key;

namespace {
// A step that finds a row and one that finishes without a row are both successes here; any other
// result is translated by error_of.
int step_code(const Table::Impl& t, int rc) {
  return rc == SQLITE_ROW || rc == SQLITE_DONE ? OK : t.error_of(rc);
}
}  // namespace

// ---------------------------------------------------------------- writes

namespace {

// The row as it is stored, one value per field.
Row stored_row(const Layout& l, const Row& row) {
  // The result has one value for each column whatever the length of row. With 5 columns and a row
  // of 3 values, the last two are made from the empty value; values beyond the columns are
  // ignored.
  Row out(l.columns.size());
  static const Value kEmpty;
  for (std::size_t i = 0; i < l.columns.size(); ++i) {
    out[i] = detail::stored_value(l.columns[i], i < row.size() ? row[i] : kEmpty);
  }
  return out;
}

}  // namespace

// Binds fields to ?1..?N, in table order (SQLite computes the index entries from them).
static int bind_record(Table::Impl& t, sqlite3_stmt* s, const Row& stored) {
  // SQLite numbers parameters from 1 while fields count from 0, so field f goes to ?(f+1). The
  // returned number is the first one free: with 4 columns it is 5, where put binds the record
  // number.
  const Layout& l = t.layout;
  int i = 1;
  for (std::size_t f = 0; f < l.columns.size(); ++f, ++i) {
    if (detail::is_text(l.columns[f].kind)) {
      detail::bind_text(s, i, stored[f].text);
    } else {
      sqlite3_bind_int64(s, i, stored[f].num);
    }
  }
  return i;  // next parameter
}

// The columns come in the same order in which bind_record binds the values; the INSERT relies on
// the two agreeing.
static std::string record_columns(const Layout& l) {
  std::string cols;
  for (std::size_t f = 0; f < l.columns.size(); ++f)
    cols += (f ? ", " : "") + detail::field_column(l, static_cast<int>(f));
  return cols;
}

static int column_total(const Layout& l) {
  return static_cast<int>(l.columns.size());
}

// 40 when a unique key of `stored` is held by a record other than `self`; else 0 or an error.
static int unique_check(Table::Impl& t, const Row& stored, int32_t self) {
  // Keys that allow duplicates are skipped, and the first clash or error ends the search.
  for (std::size_t k = 0; k < t.layout.keys.size(); ++k) {
    if (!t.layout.keys[k].unique) continue;
    int rc = SQLITE_OK;
    sqlite3_stmt* s = t.dup_stmt(static_cast<int>(k), rc);
    if (!s) return t.error_of(rc);
    Table::Impl::bind_key(s, detail::key_of(t.layout, static_cast<int>(k), stored, false), self);
    rc = sqlite3_step(s);
    // Reset before the result is looked at, so that no return path leaves the statement open with
    // its read lock; rc already holds the outcome of the step.
    sqlite3_reset(s);
    if (rc == SQLITE_ROW) return CREATES_DUPLICATE_KEY;
    if (rc != SQLITE_DONE) return t.error_of(rc);
  }
  return OK;
}

Status Table::add(const Row& row) {
  int code = OK;
  guarded(
      [&] {
        if ((code = detail::usable(is_open(), layout_)) != OK) return;
        Row stored = stored_row(layout_, row);
        // Tested before the insert, so that a clash is answered with CREATES_DUPLICATE_KEY and
        // nothing is written. The 0 stands for no record of its own, as the new one has no number
        // yet.
        code = unique_check(*impl_, stored, 0);
        if (code != OK) return;
        int rc = SQLITE_OK;
        // The SQL is built and prepared only when no ready statement exists; later calls bind new
        // values to the same one. For 3 columns the parameters read "?1, ?2, ?3".
        if (!impl_->insert.ready()) {
          std::string params;
          for (int i = 1; i <= column_total(layout_); ++i)
            params += (i > 1 ? ", ?" : "?") + std::to_string(i);
          rc = impl_->prepare(impl_->insert, "INSERT INTO " + impl_->table() + " (" +
                                                 record_columns(layout_) + ") VALUES (" + params +
                                                 ")");
        }
        if (rc != SQLITE_OK) {
          code = impl_->error_of(rc);
          return;
        }
        impl_->conn->quiesce();
        sqlite3_stmt* s = impl_->insert.get();
        bind_record(*impl_, s, stored);
        rc = sqlite3_step(s);
        sqlite3_reset(s);
        if (rc != SQLITE_DONE) {
          code = impl_->error_of(rc);
          return;
        }
        // The new record becomes the current one, so a following put or remove acts on it.
        impl_->current = static_cast<int32_t>(sqlite3_last_insert_rowid(impl_->db()));
        // A negative count is left alone; only a count from 0 up follows the insert.
        if (impl_->count >= 0) ++impl_->count;
      },
      code);
  return fail(code);
}

Status Table::put(const Row& row) {
  int code = OK;
  guarded(
      [&] {
        // put works on the current record, and 0 means there is none, as after a remove.
        if (!is_open() || impl_->current == 0) {
          code = RECORD_NOT_AVAILABLE;
          return;
        }
        Row stored = stored_row(layout_, row);
        // The record's own number is passed, so that keeping its key unchanged does not count as a
        // clash with itself.
        code = unique_check(*impl_, stored, impl_->current);
        if (code != OK) return;
        int rc = SQLITE_OK;
        if (!impl_->update.ready()) {
          std::string set;
          int i = 1;
          for (std::size_t f = 0; f < layout_.columns.size(); ++f, ++i) {
            set += (f ? ", " : "") + detail::field_column(layout_, static_cast<int>(f)) + " = ?" +
                   std::to_string(i);
          }
          // After the loop i is one past the last column: 3 columns take ?1 to ?3 and the record
          // number takes ?4, the number that bind_record returns below.
          rc = impl_->prepare(impl_->update, "UPDATE " + impl_->table() + " SET " + set +
                                                 " WHERE recno = ?" + std::to_string(i));
        }
        if (rc != SQLITE_OK) {
          code = impl_->error_of(rc);
          return;
        }
        impl_->conn->quiesce();
        sqlite3_stmt* s = impl_->update.get();
        int next = bind_record(*impl_, s, stored);
        sqlite3_bind_int64(s, next, impl_->current);
        rc = sqlite3_step(s);
        sqlite3_reset(s);
        // An UPDATE that matches no row still ends in SQLITE_DONE. The count of changed rows is
        // what shows that the current record no longer exists.
        if (rc != SQLITE_DONE) {
          code = impl_->error_of(rc);
        } else if (sqlite3_changes(impl_->db()) == 0) {
          code = RECORD_NOT_AVAILABLE;
        }
      },
      code);
  return fail(code);
}

Status Table::remove() {
  int code = OK;
  guarded(
      [&] {
        if (!is_open() || impl_->current == 0) {
          code = RECORD_NOT_AVAILABLE;
          return;
        }
        int rc =
            impl_->del.ready()
                ? SQLITE_OK
                : impl_->prepare(impl_->del, "DELETE FROM " + impl_->table() + " WHERE recno = ?1");
        if (rc != SQLITE_OK) {
          code = impl_->error_of(rc);
          return;
        }
        impl_->conn->quiesce();
        sqlite3_stmt* s = impl_->del.get();
        sqlite3_bind_int64(s, 1, impl_->current);
        rc = sqlite3_step(s);
        sqlite3_reset(s);
        if (rc != SQLITE_DONE) {
          code = impl_->error_of(rc);
          return;
        }
        // As in put, no changed row means the record was already gone, and the count then stays as
        // it is.
        if (sqlite3_changes(impl_->db()) == 0) {
          code = RECORD_NOT_AVAILABLE;
        } else if (impl_->count > 0) {
          --impl_->count;
        }
        // Cleared whether or not a row was deleted, so a second remove gets RECORD_NOT_AVAILABLE.
        // A failed statement returns earlier and keeps the current record.
        impl_->current = 0;
      },
      code);
  return fail(code);
}

// The status is dropped, so false can also mean that the test failed; callers who need to know the
// difference use the form with a result parameter.
bool Table::duplicate(KeyId key, const Row& row) {
  bool found = false;
  (void)duplicate(key, row, found);
  return found;
}

Status Table::duplicate(KeyId key, const Row& row, bool& result) {
  int code = OK;
  result = false;
  guarded(
      [&] {
        if ((code = detail::usable(is_open(), layout_, key)) != OK) return;
        int rc = SQLITE_OK;
        sqlite3_stmt* s = impl_->dup_stmt(key.index, rc);
        if (!s) {
          code = impl_->error_of(rc);
          return;
        }
        // The key is built from the row as it would be stored, just as add and put do it, and the
        // current record is left out of the search.
        Impl::bind_key(s, detail::key_of(layout_, key.index, stored_row(layout_, row), false),
                       impl_->current);
        rc = sqlite3_step(s);
        sqlite3_reset(s);
        result = rc == SQLITE_ROW;
        code = step_code(*impl_, rc);
      },
      code);
  return fail(code);
}

Status Table::stream() {
  int code = OK;
  guarded(
      [&] {
        if ((code = detail::usable(is_open(), layout_)) != OK) return;
        int rc = impl_->conn->begin();
        if (rc == SQLITE_OK) {
          // Counted only when begin succeeded, so that each counted stream has one end due to it
          // in flush.
          ++impl_->streams;
        } else {
          code = impl_->error_of(rc);
        }
      },
      code);
  return fail(code);
}

Status Table::flush() {
  int code = OK;
  guarded(
      [&] {
        // A flush with no stream open does nothing and returns OK.
        if (!is_open() || impl_->streams == 0) return;
        // Counted down before the end is tried, so a failed end is reported once and not repeated
        // by the next flush.
        --impl_->streams;
        int rc = impl_->conn->end(true);
        if (rc != SQLITE_OK) code = impl_->error_of(rc);
      },
      code);
  return fail(code);
}

// Memory hints that do nothing: every file keeps the page cache it was opened with,
// which is as fast as a larger one for a browse or a report (see connection.hpp) and
// keeps the program's memory flat however far the user pages.
void Table::cache(KeyId, double) {
  (void)fail(OK);
}

void Table::release_cache() {
  (void)fail(OK);
}

}  // namespace kv::data
