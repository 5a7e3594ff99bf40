// The inside of a Table, private to the store: its schema, statements and sequence.
//
// Sequence state. A position is the key value `pos` of one entry or search value plus a
// bound for each direction: next() reads the first entry (key, recno) > (pos, fwd.r),
// previous() the last entry < (pos, bwd.r); a bound may also be Open (no limit: the
// first or last entry) or None (nothing that way). So:
//   set(key)           fwd Open, bwd Open
//   set_at(key, v)     fwd (v, INT64_MIN), bwd (v, INT64_MAX)
//   set_at(key, v, n)  fwd (v, n - 1),     bwd (v, n + 1)
//   on entry (v, n)    fwd (v, n),         bwd (v, n)
//   run off the end    fwd None, bwd Open (and the mirror at the start)
//
// Steps. A bounded step is split into stages, each a single seek that stays a seek
// inside any group of equal key values (a row-value comparison with the record number
// as its last member does not: it scans the group). For a key (c1, c2):
//   stage 0: c1 = ? AND c2 = ? AND recno > ?   ORDER BY recno
//   stage 1: c1 = ? AND c2 > ?                 ORDER BY c2, recno
//   stage 2: c1 > ?                            ORDER BY c1, c2, recno
// where each ci is the expression of the key's index (kv_key("TITLE"), "TITLE_NO")
// and the mirror for previous(). Each stage is prepared once and kept. The statement
// that produced the current entry stays live: the next step in the same direction is
// one sqlite3_step() on it. Any write or transaction boundary on the connection resets
// every live cursor (Connection::quiesce); the position itself survives, and the next
// step seeks again from it. A step keeps the key fields of the entry it read; their key
// value is computed only when a seek needs it (position()).
#pragma once

#include <optional>

#include <sqlite3.h>

#include <cstdint>
#include <new>
#include <string>
#include <vector>

#include "data/connection.hpp"
#include "data/layout.hpp"
#include "data/schema.hpp"
#include "data/sql.hpp"
#include "data/table.hpp"

namespace kv::data::detail {

enum class Bound { Open, None, At };

struct Cursor {
  bool valid = false;   // its state matches the current position
  bool peeked = false;  // a row is pending in `cur`: the one the next read returns
  bool done = false;    // nothing more in this direction
  int stage = 0;
  sqlite3_stmt* cur = nullptr;
};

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

inline bool valid_key(const Layout& l, KeyId key) {
  return key.index >= 0 && static_cast<std::size_t>(key.index) < l.keys.size();
}

// Whether an operation can run: 33 when the file is not open, 38 for a key its layout does
// not have, 0 otherwise.
inline int usable(bool open, const Layout& l, std::optional<KeyId> key = std::nullopt) {
  if (!open) return RECORD_NOT_AVAILABLE;
  if (key && !valid_key(l, *key)) return INVALID_KEY_FILE;
  return OK;
}

// Statements of one key; the last entry of Impl::keys is the record-number order.
// The private side of a Table, for the store's code beside the record files.
struct TableAccess {
  static Table::Impl& of(Table& t) { return *t.impl_; }
};

struct KeyStmts {
  int key = -1;                // layout key index, -1 = record order
  std::vector<int> parts;      // field indexes of the components
  std::vector<Stmt> stage[2];  // [0] forward, [1] backward; parts.size()+1 each
  Stmt all[2];
  Stmt find, dup, entry, count_before;
};

}  // namespace kv::data::detail

namespace kv::data {

struct Table::Impl {
  Impl(const Layout& l, Store& s);
  ~Impl();

  const Layout& layout;
  Store& store;
  detail::Connection* conn = nullptr;  // the store's, while the file is attached
  std::string schema;  // "kv3": the schema the file is attached as
  sqlite3_file* os_file = nullptr;  // SQLite's handle of the file while it is attached
  std::vector<detail::KeyStmts> keys;
  detail::Stmt get_rec, insert, update, del, count_all;
  detail::Stmt sum;       // the last sum_of's statement, kept for the next of its kind
  std::string sum_sql;    // its SQL

  int seq = 0;  // index into keys
  detail::KeyVals pos;       // the key value of the position, unless pos_held
  Row pos_src;               // while pos_held: the key fields it is computed from
  bool pos_held = false;
  detail::Bound fb = detail::Bound::Open, bb = detail::Bound::Open;
  int64_t fr = 0, br = 0;
  detail::Cursor cur[2];

  int32_t current = 0;  // record number last read or added
  int64_t count = -1;   // records, when known
  int streams = 0;      // stream() levels this file opened
  std::vector<int> deferred;  // keys whose indexes defer_keys() dropped
  std::vector<bool> read_mask;  // the fields the sequence reads; empty: every field
  bool anchor_failed = false;  // the last open or create failed on the anchor file
  bool rolled_back = false;    // opening rolled back a change a crash interrupted
  bool searched = false;       // opened sound: its records are in the search index
  bool key_ends_read = false;  // the last open read the ends of the keys (see verify())
  bool sound = false;          // keys in step since open, no failure met: a clean close

  sqlite3* db() const { return conn->db(); }
  // The store's code for an SQLite result code of the file's connection.
  int error_of(int rc) const { return conn->error_of(rc); }
  int record_order() const { return static_cast<int>(keys.size()) - 1; }
  std::string table() const { return schema + ".records"; }

  // SQL pieces.
  std::string select_list() const;  // recno, fields...
  // The same for the sequence's statements: a field read_mask leaves out is NULL, which
  // reads as blank (zero) without SQLite decoding the column.
  std::string sequence_list() const;
  // Makes the sequence read the fields of mask (empty: every field); its statements are
  // prepared again when the mask changes, the position is kept.
  void use_read_mask(std::vector<bool> mask);
  std::string key_expr(int k, int part) const;
  // ORDER BY the components of key k from `from` on, and recno.
  std::string order_by(int k, bool back, int from = 0) const;
  // "c1 = ?1 AND ... cn = ?n" over the first n components of key k.
  std::string equal_all(int k, int n) const;
  std::string equal_all(int k) const {
    return equal_all(k, static_cast<int>(keys[static_cast<std::size_t>(k)].parts.size()));
  }
  int prepare(detail::Stmt& s, const std::string& sql);  // SQLite result code

  // The record with record number ?1, prepared on first use; nullptr with rc on failure.
  sqlite3_stmt* get_stmt(int& rc);
  // Statements of key k, prepared on first use; nullptr with rc on failure.
  sqlite3_stmt* stage_stmt(int k, int dir, int stage, int& rc);
  sqlite3_stmt* all_stmt(int k, int dir, int& rc);
  sqlite3_stmt* find_stmt(int k, int& rc);
  sqlite3_stmt* dup_stmt(int k, int& rc);
  sqlite3_stmt* entry_stmt(int k, int& rc);
  sqlite3_stmt* count_before_stmt(int k, int& rc);

  // Binds key value kv to ?1..?m and r to ?m+1, as far as the statement has parameters.
  static void bind_key(sqlite3_stmt* s, const detail::KeyVals& kv, int64_t r);
  // Reads the fields (columns 1..N) of a result row.
  void read_row(sqlite3_stmt* s, Row& row) const;
  // Computes the key value of key k from the fields (columns 1..N) of a result row.
  void read_key(sqlite3_stmt* s, int k, detail::KeyVals& kv) const;
  // Keeps the key fields of the sequence's key from a result row as the position's.
  void hold_key(sqlite3_stmt* s);
  // The key value of the position.
  const detail::KeyVals& position();

  // Cursor machinery (cursor.cpp).
  void drop_cursors();  // reset live statements, forget their state
  int peek(int dir);    // make cur[dir] hold the next row or done
  void take(int dir);   // the pending row of cur[dir] becomes the position
  void finish();        // finalize every statement

  // Files (table.cpp, check.cpp).
  // Attach the file at path as schema and take its locks: an error code. A failure of
  // the connection itself (the anchor file) sets anchor_failed.
  int attach(const std::string& path);
  void detach();
  int make_schema();   // lay out a new, empty file
  // 0, 36 not ours, 46 keys out of step (see check.cpp); the ends of the keys are read
  // only when key_ends is set.
  int verify(bool key_ends = true);
  int rebuild_keys();  // rewrite the records table in the current form, and its indexes
  void compact();      // rewrites the file when much of it is free pages
};

}  // namespace kv::data
