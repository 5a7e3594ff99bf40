// Table: the SQL statements of a record file, built from its layout and prepared once.
#include "data/table.hpp"
#include "data/table_impl.hpp"

namespace kv::data {

using detail::Bound;
using detail::guarded;
using detail::KeyVals;
using detail::Stmt;
using detail::valid_key;

// ---------------------------------------------------------------- Impl: statements

Table::Impl::Impl(const Layout& l, Store& s) : layout(l), store(s) {
  // Runs one step past the layout's keys: the extra last entry, with key -1 and no parts, orders
  // by recno alone. With two keys in the layout, keys[2] is that entry.
  for (std::size_t k = 0; k <= l.keys.size(); ++k) {
    detail::KeyStmts ks;
    ks.key = k < l.keys.size() ? static_cast<int>(k) : -1;
    if (k < l.keys.size()) ks.parts = l.keys[k].parts;
    // A key of m parts is walked in stages 0 to m, one more than it has parts; the entry without
    // parts gets stage 0 alone.
    for (auto& st : ks.stage) st.resize(ks.parts.size() + 1);
    keys.push_back(std::move(ks));
  }
  seq = record_order();
}

Table::Impl::~Impl() {
  finish();
}

// Finalizing leaves each Stmt empty, so this may run more than once, as when the destructor
// follows an earlier call, and a statement asked for later is prepared anew.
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
  }
  get_rec.finalize();
  insert.finalize();
  update.finalize();
  del.finalize();
  count_all.finalize();
  sum.finalize();
  sum_sql.clear();
}

int Table::Impl::prepare(Stmt& s, const std::string& sql) {
  return s.prepare(db(), sql);
}

// recno comes first, so field i of the layout is result column i + 1. read_row(), read_key() and
// hold_key() count on that.
std::string Table::Impl::select_list() const {
  std::string s = "recno";
  for (std::size_t i = 0; i < layout.columns.size(); ++i) {
    s += ", " + detail::field_column(layout, static_cast<int>(i));
  }
  return s;
}

// A column left out by the mask is selected as NULL to keep its place: of three columns with the
// middle one masked, the list is recno, first, NULL, third. Such a column reads back as empty text
// or 0, also where it is part of a key.
std::string Table::Impl::sequence_list() const {
  if (read_mask.empty()) return select_list();
  std::string s = "recno";
  for (std::size_t i = 0; i < layout.columns.size(); ++i) {
    s += ", " + (read_mask[i] ? detail::field_column(layout, static_cast<int>(i)) : "NULL");
  }
  return s;
}

// Only the stage and all statements are built from sequence_list(), so only they are finalized;
// they are prepared again under the new mask at their next use. The others select whole records
// and stay.
void Table::Impl::use_read_mask(std::vector<bool> mask) {
  if (mask == read_mask) return;
  drop_cursors();
  for (auto& ks : keys) {
    for (auto& st : ks.stage)
      for (auto& s : st) s.finalize();
    for (auto& s : ks.all) s.finalize();
  }
  read_mask = std::move(mask);
}

std::string Table::Impl::key_expr(int k, int part) const {
  return detail::key_expr(layout, keys[static_cast<std::size_t>(k)].key, part);
}

// The closing recno gives entries with equal keys a fixed order. DESC goes on every component,
// recno included, so that backward is the exact reverse of forward.
std::string Table::Impl::order_by(int k, bool back, int from) const {
  const auto& ks = keys[static_cast<std::size_t>(k)];
  const char* d = back ? " DESC" : "";
  std::string s = " ORDER BY ";
  for (int j = from; j < static_cast<int>(ks.parts.size()); ++j) s += key_expr(k, j) + d + ", ";
  return s + "recno" + d;
}

// The entries beyond a position, found by running stages 0 to m in turn. For a key of two parts
// going forward, stage 0 takes both parts equal and recno > ?3, stage 1 the first equal and the
// second > ?2, stage 2 the first > ?1. Together they give the rest of the order without a gap or a
// repeat. A failed prepare leaves the slot empty, so the next call tries again.
sqlite3_stmt* Table::Impl::stage_stmt(int k, int dir, int stage, int& rc) {
  auto& ks = keys[static_cast<std::size_t>(k)];
  Stmt& st = ks.stage[dir][static_cast<std::size_t>(stage)];
  if (!st.ready()) {
    int m = static_cast<int>(ks.parts.size());
    const char* op = dir == 0 ? " > " : " < ";
    std::string w;
    int eq = m - stage;  // leading components held equal
    for (int j = 0; j < eq; ++j) w += key_expr(k, j) + " = ?" + std::to_string(j + 1) + " AND ";
    if (stage == 0) {
      w += std::string("recno") + op + "?" + std::to_string(m + 1);
    } else {
      w += key_expr(k, eq) + op + "?" + std::to_string(eq + 1);
    }
    // The order names only the components not held equal: SQLite does not see that an
    // expression held equal is constant, and would sort the rows of the group.
    rc = prepare(st, "SELECT " + sequence_list() + " FROM " + table() + " WHERE " + w +
                         order_by(k, dir == 1, eq));
    if (rc != SQLITE_OK) return nullptr;
  }
  rc = SQLITE_OK;
  return st.get();
}

// Selects every column whatever the read mask, so a record fetched by number is whole.
sqlite3_stmt* Table::Impl::get_stmt(int& rc) {
  rc = get_rec.ready() ? SQLITE_OK
                       : prepare(get_rec, "SELECT " + select_list() + " FROM " +
                                              table() + " WHERE recno = ?1");
  return rc == SQLITE_OK ? get_rec.get() : nullptr;
}

// Takes no parameters: it starts at the first entry for dir 0 and at the last for dir 1.
sqlite3_stmt* Table::Impl::all_stmt(int k, int dir, int& rc) {
  Stmt& st = keys[static_cast<std::size_t>(k)].all[dir];
  rc = st.ready()
           ? SQLITE_OK
           : prepare(st, "SELECT " + sequence_list() + " FROM " + table() + order_by(k, dir == 1));
  return rc == SQLITE_OK ? st.get() : nullptr;
}

// Holds the first n parts equal, numbered from ?1 as bind_key() binds them. For n = 0 the text is
// empty, so a caller must not join an AND to it.
std::string Table::Impl::equal_all(int k, int n) const {
  std::string w;
  for (int j = 0; j < n; ++j) {
    if (j) w += " AND ";
    w += key_expr(k, j) + " = ?" + std::to_string(j + 1);
  }
  return w;
}

// Of several records with the same key it gives the one with the lowest recno. The key must have
// parts, or the WHERE clause would be empty and SQLite would refuse the statement.
sqlite3_stmt* Table::Impl::find_stmt(int k, int& rc) {
  auto& ks = keys[static_cast<std::size_t>(k)];
  rc = ks.find.ready()
           ? SQLITE_OK
           : prepare(ks.find, "SELECT " + select_list() + " FROM " + table() + " WHERE " +
                                  equal_all(k) + " ORDER BY recno LIMIT 1");
  return rc == SQLITE_OK ? ks.find.get() : nullptr;
}

// The recno bound after the parts is left out of the search, so a record does not count as a
// duplicate of itself.
sqlite3_stmt* Table::Impl::dup_stmt(int k, int& rc) {
  auto& ks = keys[static_cast<std::size_t>(k)];
  rc = ks.dup.ready() ? SQLITE_OK
                      : prepare(ks.dup, "SELECT recno FROM " + table() + " WHERE " + equal_all(k) +
                                            " AND recno <> ?" +
                                            std::to_string(ks.parts.size() + 1) + " LIMIT 1");
  return rc == SQLITE_OK ? ks.dup.get() : nullptr;
}

// The offset is numbered after the parts, though no part is used here, so that bind_key() puts its
// r there. It counts from 0: offset 0 is the first entry.
sqlite3_stmt* Table::Impl::entry_stmt(int k, int& rc) {
  auto& ks = keys[static_cast<std::size_t>(k)];
  rc = ks.entry.ready() ? SQLITE_OK
                        : prepare(ks.entry, "SELECT " + select_list() + " FROM " + table() +
                                                order_by(k, false) + " LIMIT 1 OFFSET ?" +
                                                std::to_string(ks.parts.size() + 1));
  return rc == SQLITE_OK ? ks.entry.get() : nullptr;
}

// If 10 entries lie below v1, 3 share v1 but lie below v2, and 1 has the same key and a lower
// recno, the sum is 14, which is also the offset at which entry_stmt() finds the entry itself.
sqlite3_stmt* Table::Impl::count_before_stmt(int k, int& rc) {
  auto& ks = keys[static_cast<std::size_t>(k)];
  if (!ks.count_before.ready()) {
    // The entries before (v1..vm, r): those below v1, those equal to v1 and below v2, ...,
    // and those equal to all of v1..vm below r. Each count is one seek: a row-value
    // comparison on the index expressions would scan.
    const int m = static_cast<int>(ks.parts.size());
    const std::string r = "?" + std::to_string(m + 1);
    // The 0 lets each count be added with a plus sign, the first one too.
    std::string sql = "SELECT 0";
    for (int eq = 0; eq <= m; ++eq) {
      std::string w = equal_all(k, eq);
      if (eq) w += " AND ";
      w += eq < m ? key_expr(k, eq) + " < ?" + std::to_string(eq + 1) : "recno < " + r;
      sql += " + (SELECT count(*) FROM " + table() + " WHERE " + w + ")";
    }
    rc = prepare(ks.count_before, sql);
    if (rc != SQLITE_OK) return nullptr;
  }
  rc = SQLITE_OK;
  return ks.count_before.get();
}

// Parameters up to the number of parts take the parts, and one after them takes r. A statement
// with fewer parameters, such as a late stage, gets just the leading parts. The statement must be
// reset before this, as SQLite refuses to bind while one is being stepped.
void Table::Impl::bind_key(sqlite3_stmt* s, const KeyVals& kv, int64_t r) {
  int n = sqlite3_bind_parameter_count(s);
  int m = static_cast<int>(kv.size());
  for (int i = 1; i <= n; ++i) {
    if (i <= m) {
      const auto& p = kv[static_cast<std::size_t>(i - 1)];
      if (p.text) {
        // Bound as a blob because SQLite compares blobs byte by byte and never finds a TEXT value
        // equal to a BLOB.
        detail::bind_blob(s, i, p.blob);
      } else {
        sqlite3_bind_int64(s, i, p.num);
      }
    } else {
      sqlite3_bind_int64(s, i, r);
    }
  }
}

// Sets both text and num of each value, so that a Row used again keeps nothing of the record
// before.
void Table::Impl::read_row(sqlite3_stmt* s, Row& row) const {
  std::size_t n = layout.columns.size();
  row.resize(n);
  for (std::size_t i = 0; i < n; ++i) {
    Value& v = row[i];
    v.mark = Mark::Value;
    int c = static_cast<int>(i) + 1;
    if (detail::is_text(layout.columns[i].kind)) {
      // The text is fetched before its length, since fetching may convert the value and change the
      // byte count. A NULL gives a null pointer and length 0, hence the empty string.
      const unsigned char* t = sqlite3_column_text(s, c);
      v.text.assign(t ? reinterpret_cast<const char*>(t) : "",
                    static_cast<std::size_t>(sqlite3_column_bytes(s, c)));
      v.num = 0;
    } else {
      v.num = sqlite3_column_int64(s, c);
      v.text.clear();
    }
  }
}

// Builds the key of the current row for key k in the form bind_key() takes; p.text tells which of
// blob and num counts.
void Table::Impl::read_key(sqlite3_stmt* s, int k, KeyVals& kv) const {
  const auto& ks = keys[static_cast<std::size_t>(k)];
  kv.resize(ks.parts.size());
  for (std::size_t j = 0; j < ks.parts.size(); ++j) {
    const auto f = static_cast<std::size_t>(ks.parts[j]);
    const int c = static_cast<int>(f) + 1;
    auto& p = kv[j];
    p.text = detail::is_text(layout.columns[f].kind);
    if (p.text) {
      p.blob = detail::key_text(detail::column_bytes(s, c), layout.columns[f].width);
    } else {
      p.num = sqlite3_column_int64(s, c);
    }
  }
}

// Copies the raw key columns of the row, so the statement may move on, and leaves the conversion
// to position(). In a walk over 1000 rows that asks for the position once at the end, only the
// last row is converted.
void Table::Impl::hold_key(sqlite3_stmt* s) {
  const auto& ks = keys[static_cast<std::size_t>(seq)];
  pos_src.resize(ks.parts.size());
  for (std::size_t j = 0; j < ks.parts.size(); ++j) {
    const auto f = static_cast<std::size_t>(ks.parts[j]);
    const int c = static_cast<int>(f) + 1;
    if (detail::is_text(layout.columns[f].kind)) {
      pos_src[j].text.assign(detail::column_bytes(s, c));
    } else {
      pos_src[j].num = sqlite3_column_int64(s, c);
    }
  }
  pos_held = true;
}

// Converts what hold_key() kept, once, and returns the same result until another row is held. seq
// must still be the order it was held under, since its parts say how to read pos_src.
const KeyVals& Table::Impl::position() {
  if (pos_held) {
    const auto& ks = keys[static_cast<std::size_t>(seq)];
    pos.resize(ks.parts.size());
    for (std::size_t j = 0; j < ks.parts.size(); ++j)
      pos[j] = detail::stored_key_part(layout.columns[static_cast<std::size_t>(ks.parts[j])],
                                       pos_src[j]);
    pos_held = false;
  }
  return pos;
}

}  // namespace kv::data
