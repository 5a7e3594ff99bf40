// Table: is an opened file one of ours, and are its keys in step with its records?
// Also the rebuild of the keys.
//
// open() runs verify(), which must stay cheap: opening the six files of a catalogue of
// 100,000 titles and 1,000,000 songs takes a few milliseconds, whatever their size.
// (A full comparison of every index with the table, as PRAGMA integrity_check does,
// takes seconds at that size; quick_check does not compare indexes with tables.)
//
// 36 INVALID DATA FILE when
//   - the file is not an SQLite database (SQLite refuses to attach it), or it is shorter
//     than its pages (cut short), or
//   - its application_id is not ours, or it has no meta table, or the meta table names
//     another format, another file or other fields (names, kinds, widths, order), or
//   - the records table lacks a field column.
// 46 KEY FILE MUST BE REBUILT when
//   - the key definitions recorded in meta differ from the layout's (names, components,
//     uniqueness), or the recorded folding rule is not fold_rule() (the rule or
//     the Unicode version of its data changed), or the recorded key form is not
//     kKeyForm (keys stored in another form: a file of an earlier version, converted by
//     the rebuild);
//   - the records table's definition is not the expected one (columns added, such as
//     the key columns earlier versions kept in the row, or of another type) while every
//     field column is there;
//   - an expected index is missing, or its stored definition (sqlite_schema.sql) is not
//     exactly the expected one (other columns, order, collation, a WHERE clause: also
//     when it was altered through writable_schema), or records has an index of its own
//     that is not one of ours;
//   - for any key, one of the first three or last three entries in index order names a
//     record that does not exist, or a record whose fields are not in their stored form,
//     or holds a key value (type and bytes, as stored in the index entry) other than
//     the one recomputed from its record's fields by key_text();
//   - SQLite reports corruption (SQLITE_CORRUPT) while doing any of the above.
// Not caught at open: a wrong key value in the middle of an index (entries written by
// a connection with another kv_key(), or pages edited, to values that still sort among
// the middle entries), index entries missing or left over in the middle of the index, and damaged pages that none
// of the reads above touch. Those show later as entries out of order, missing from a
// sequence, or as an SQLite corruption error on the step that meets them (reported as
// 46 on next/previous). build_keys() repairs all of these as long as the records table
// itself can still be read.
#include <vector>

#include "data/disk.hpp"
#include "data/search_index.hpp"
#include "data/table.hpp"
#include "data/table_impl.hpp"

namespace kv::data {

using detail::KeyVals;
using detail::Stmt;

namespace {

constexpr int kSample = 3;  // entries checked at each end of every index

int corrupt_or(int rc, int otherwise) {
  int primary = rc & 0xFF;
  if (primary == SQLITE_CORRUPT) return KEY_FILE_MUST_BE_REBUILT;
  if (primary == SQLITE_NOTADB) return INVALID_DATA_FILE;
  return otherwise;
}

}  // namespace

int Table::Impl::verify(bool key_ends) {
  const std::string& s = schema;
  // The header as the file stands now, under its lock and after any rollback: ours (its
  // application_id), and not cut short (its pages end before the end its header gives).
  // Read through SQLite's own handle: no statement to prepare, no path to look up.
  if (const int code = detail::check_header(os_file); code != OK) return code;
  // meta, and the records table with exactly our indexes on it, in one statement
  bool keys_differ = false;
  bool schema_differs = false;
  {
    Stmt st;
    // The schema's few rows are sorted out here: a statement without a WHERE clause is
    // cheaper to prepare.
    int rc = prepare(st, "SELECT type, name, tbl_name, sql FROM " + s +
                             ".sqlite_schema UNION ALL SELECT 'meta', name, NULL, value FROM " + s +
                             ".meta");
    if (rc != SQLITE_OK) return corrupt_or(rc, INVALID_DATA_FILE);
    std::string format, file, fields, keysdef, foldrule, keyform;
    bool have_table = false;
    std::vector<bool> have_index(layout.keys.size(), false);
    while ((rc = sqlite3_step(st.get())) == SQLITE_ROW) {
      const std::string_view type = detail::column_bytes(st.get(), 0);
      if (type != "meta" && ((type != "table" && type != "index") ||
                             detail::column_bytes(st.get(), 2) != "records"))
        continue;
      std::string name(detail::column_bytes(st.get(), 1));
      std::string value(detail::column_bytes(st.get(), 3));
      if (type == "meta") {
        if (name == "format") format = value;
        if (name == "file") file = value;
        if (name == "fields") fields = value;
        if (name == "keys") keysdef = value;
        if (name == "fold") foldrule = value;
        if (name == "keyform") keyform = value;
      } else if (type == "table") {
        have_table = true;
        if (value != "CREATE TABLE " + detail::table_tail(layout)) schema_differs = true;
      } else {
        bool ours = false;
        for (std::size_t k = 0; k < layout.keys.size(); ++k) {
          if (name == layout.keys[k].name) {
            ours = value == "CREATE INDEX " + detail::index_tail(layout, static_cast<int>(k));
            have_index[k] = ours;
          }
        }
        if (!ours) schema_differs = true;
      }
    }
    if (rc != SQLITE_DONE) return corrupt_or(rc, INVALID_DATA_FILE);
    if (format != detail::kFormat || file != layout.file || fields != detail::fields_text(layout)) {
      return INVALID_DATA_FILE;
    }
    keys_differ = keysdef != detail::keys_text(layout) || foldrule != detail::fold_rule() ||
                  keyform != detail::kKeyForm;
    if (!have_table) return INVALID_DATA_FILE;
    for (bool h : have_index) schema_differs = schema_differs || !h;
  }
  if (schema_differs) {
    // Repairable only when every field is there.
    Stmt st;
    std::string cols;
    for (std::size_t i = 0; i < layout.columns.size(); ++i)
      cols += ", " + detail::field_column(layout, static_cast<int>(i));
    int rc = prepare(st, "SELECT recno" + cols + " FROM " + s + ".records LIMIT 0");
    if (rc != SQLITE_OK) return corrupt_or(rc, INVALID_DATA_FILE);
    return KEY_FILE_MUST_BE_REBUILT;
  }
  if (keys_differ) return KEY_FILE_MUST_BE_REBUILT;
  // The first and last entries of every index against their records: the entries read
  // with their stored key values in one statement for the whole file, each record by
  // record number, its key computed from its fields and compared with the stored one.
  // Two prepares per file: one per key and direction made most of the cost of opening a
  // catalogue.
  if (layout.keys.empty() || !key_ends) return OK;
  Stmt ends;
  int rc = prepare(ends, detail::key_sample_sql(layout, s, kSample));
  if (rc != SQLITE_OK) return corrupt_or(rc, KEY_FILE_MUST_BE_REBUILT);
  sqlite3_stmt* get = get_stmt(rc);
  if (!get) return corrupt_or(rc, KEY_FILE_MUST_BE_REBUILT);
  const std::size_t nkeys = layout.keys.size(), nfields = layout.columns.size();
  Row row, fields(nfields);
  sqlite3_stmt* e = ends.get();
  while ((rc = sqlite3_step(e)) == SQLITE_ROW) {
    const auto k = static_cast<std::size_t>(sqlite3_column_int(e, 0));
    const int64_t recno = sqlite3_column_int64(e, 1);
    if (k >= nkeys) return KEY_FILE_MUST_BE_REBUILT;
    sqlite3_bind_int64(get, 1, recno);
    const int g = sqlite3_step(get);
    if (g != SQLITE_ROW) {
      sqlite3_reset(get);
      return g == SQLITE_DONE ? KEY_FILE_MUST_BE_REBUILT : corrupt_or(g, KEY_FILE_MUST_BE_REBUILT);
    }
    read_row(get, row);
    sqlite3_reset(get);
    for (std::size_t f = 0; f < nfields; ++f) {
      fields[f] = detail::stored_value(layout.columns[f], row[f]);
      // A field stored in another form than ours (cut, trimmed, in range) is damage too.
      const bool same = detail::is_text(layout.columns[f].kind) ? fields[f].text == row[f].text
                                                                : fields[f].num == row[f].num;
      if (!same) return KEY_FILE_MUST_BE_REBUILT;
    }
    const KeyVals expect = detail::key_of(layout, static_cast<int>(k), fields, false);
    for (std::size_t j = 0; j < expect.size(); ++j) {
      const int c = 2 + static_cast<int>(j);
      const int type = sqlite3_column_type(e, c);
      const bool same =
          expect[j].text ? type == SQLITE_BLOB && expect[j].blob == detail::column_bytes(e, c)
                         : type == SQLITE_INTEGER && expect[j].num == sqlite3_column_int64(e, c);
      if (!same) return KEY_FILE_MUST_BE_REBUILT;
    }
  }
  if (rc != SQLITE_DONE) return corrupt_or(rc, KEY_FILE_MUST_BE_REBUILT);
  return OK;
}

int Table::Impl::rebuild_keys() {
  sqlite3* d = db();
  const std::string& s = schema;
  conn->quiesce();
  finish();  // statements name the old table
  int rc = conn->begin();
  if (rc != SQLITE_OK) return error_of(rc);
  std::string cols;
  for (std::size_t i = 0; i < layout.columns.size(); ++i)
    cols += ", " + detail::field_column(layout, static_cast<int>(i));
  std::string sql =
      "DROP TABLE IF EXISTS temp.kv_rebuild; CREATE TEMP TABLE kv_rebuild AS SELECT recno" + cols +
      " FROM " + s + ".records; DROP TABLE " + s + ".records; CREATE TABLE " + s + "." +
      detail::table_tail(layout) + ";";
  rc = detail::exec(d, sql.c_str());
  if (rc == SQLITE_OK) {
    Stmt read, write;
    std::string params = "?1";
    const int total = 1 + static_cast<int>(layout.columns.size());
    for (int i = 2; i <= total; ++i) params += ", ?" + std::to_string(i);
    const std::string wcols = "recno" + cols;
    rc = prepare(read, "SELECT recno" + cols + " FROM temp.kv_rebuild ORDER BY recno");
    if (rc == SQLITE_OK)
      rc = prepare(write, "INSERT INTO " + s + ".records (" + wcols + ") VALUES (" + params + ")");
    Row row, fields(layout.columns.size());
    while (rc == SQLITE_OK) {
      int r = sqlite3_step(read.get());
      if (r == SQLITE_DONE) break;
      if (r != SQLITE_ROW) {
        rc = r;
        break;
      }
      read_row(read.get(), row);
      for (std::size_t f = 0; f < layout.columns.size(); ++f)
        fields[f] = detail::stored_value(layout.columns[f], row[f]);
      sqlite3_stmt* w = write.get();
      sqlite3_bind_int64(w, 1, sqlite3_column_int64(read.get(), 0));
      int i = 2;
      for (std::size_t f = 0; f < layout.columns.size(); ++f, ++i) {
        if (detail::is_text(layout.columns[f].kind)) {
          detail::bind_text(w, i, fields[f].text);
        } else {
          sqlite3_bind_int64(w, i, fields[f].num);
        }
      }
      r = sqlite3_step(w);
      sqlite3_reset(w);
      if (r != SQLITE_DONE) rc = r;
    }
  }
  if (rc == SQLITE_OK) {
    sql = "DROP TABLE temp.kv_rebuild;";
    for (std::size_t k = 0; k < layout.keys.size(); ++k) {
      sql += "CREATE INDEX " + s + "." + detail::index_tail(layout, static_cast<int>(k)) + ";";
    }
    rc = detail::exec(d, sql.c_str());
  }
  if (rc == SQLITE_OK) {
    Stmt up;
    rc = prepare(up, "INSERT OR REPLACE INTO " + s +
                         ".meta (name, value) VALUES ('keys', ?1), ('fold', ?2), ('keyform', ?3)");
    if (rc == SQLITE_OK) {
      detail::bind_text(up.get(), 1, detail::keys_text(layout));
      detail::bind_text(up.get(), 2, detail::fold_rule());
      detail::bind_text(up.get(), 3, detail::kKeyForm);
      int r = sqlite3_step(up.get());
      rc = r == SQLITE_DONE ? SQLITE_OK : r;
    }
  }
  int end = conn->end(rc == SQLITE_OK);
  if (rc == SQLITE_OK) rc = end;
  detail::exec(d, "DROP TABLE IF EXISTS temp.kv_rebuild");
  if (rc == SQLITE_OK) compact();
  count = -1;
  return rc == SQLITE_OK ? OK : corrupt_or(rc, error_of(rc));
}

// A rebuild leaves the pages of the old table and indexes free inside the file; when they
// are more than an eighth of it (the keys were converted to a shorter form, say: the
// songs of the key-column form lose a fifth), the file is rewritten without them. Its
// outcome changes nothing else: the rebuilt file is sound either way.
void Table::Impl::compact() {
  if (conn->depth() > 0) return;  // VACUUM runs outside transactions only
  auto pragma = [&](const char* name) -> long long {
    Stmt st;
    if (prepare(st, "PRAGMA " + schema + "." + name) != SQLITE_OK) return 0;
    return sqlite3_step(st.get()) == SQLITE_ROW ? sqlite3_column_int64(st.get(), 0) : 0;
  };
  const long long free_pages = pragma("freelist_count");
  if (free_pages * 8 <= pragma("page_count")) return;
  conn->quiesce();
  detail::exec(db(), ("VACUUM " + schema).c_str());
}

Status Table::build_keys() {
  if (!is_open()) return fail(RECORD_NOT_AVAILABLE);
  int code = OK;
  try {
    code = impl_->rebuild_keys();
    if (code == OK) code = detail::search_rebuilt(*impl_);
    impl_->sound = code == OK;
  } catch (const std::bad_alloc&) {
    code = TOO_MANY_OPEN_FILES;
  } catch (...) {
    code = INVALID_DATA_FILE;
  }
  return fail(code);
}

}  // namespace kv::data
