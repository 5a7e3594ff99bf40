// Table: figures over a record file, from a key's index or one pass over the records.
#include <sqlite3.h>

#include <algorithm>
#include <map>
#include <unordered_map>

#include "base/playing_time.hpp"
#include "data/groups.hpp"
#include "data/table.hpp"
#include "data/table_impl.hpp"

namespace kv::data {

using detail::guarded;
using detail::Stmt;

// Both measures end in the same step: a song length is first turned into a time value, which loses
// its offset of one and then its hundredths. A time of 12345 gives 12344 / 100 = 123; 0 or less
// gives 0.
int64_t measured(Measure m, int64_t stored) {
  if (m == Measure::LengthSeconds) {
    // The clamp must come before the narrowing cast, or a value outside 32 bits would wrap round
    // to an unrelated length.
    stored = base::song_time(static_cast<int32_t>(std::clamp<int64_t>(stored, INT32_MIN, INT32_MAX)));
  }
  return stored > 0 ? (stored - 1) / 100 : 0;
}

// The distinct values of the first component: the lowest from the start of the index,
// each next one by a seek past the one before; each value's records counted along the
// index (a range of equal entries, read from the index alone).
Status Table::key_groups(KeyId key, int64_t min_count, std::vector<Group>& out) {
  out.clear();
  int code = OK;
  guarded(
      [&] {
        if ((code = detail::usable(is_open(), layout_, key)) != OK) return;
        const std::string c0 = impl_->key_expr(key.index, 0);
        // INDEXED BY makes the prepare fail when the key's index cannot serve the query, instead
        // of letting SQLite scan the records.
        const std::string from = " FROM " + impl_->table() + " INDEXED BY " +
                                 detail::index_name(layout_, key.index);
        Stmt first, after, count;
        int rc = impl_->prepare(first, "SELECT " + c0 + from + " ORDER BY " + c0 + " LIMIT 1");
        if (rc == SQLITE_OK) {
          rc = impl_->prepare(after, "SELECT " + c0 + from + " WHERE " + c0 + " > ?1 ORDER BY " +
                                         c0 + " LIMIT 1");
        }
        if (rc == SQLITE_OK) {
          rc = impl_->prepare(count, "SELECT min(recno), count(*)" + from + " WHERE " + c0 + " = ?1");
        }
        if (rc != SQLITE_OK) {
          code = impl_->error_of(rc);
          return;
        }
        // The first lookup has no lower bound; later rounds use the statement bound to the value
        // just handled. N distinct values take N + 1 lookups and N counts.
        sqlite3_stmt* seek = first.get();
        for (;;) {
          rc = sqlite3_step(seek);
          if (rc != SQLITE_ROW) break;
          // The column's value belongs to the statement and does not outlive the reset below, yet
          // the count and the next seek both need it, hence a copy that has to be freed.
          sqlite3_value* value = sqlite3_value_dup(sqlite3_column_value(seek, 0));
          if (!value) {
            rc = SQLITE_NOMEM;
            break;
          }
          Group g;
          if (sqlite3_value_type(value) == SQLITE_BLOB) {
            const auto* p = static_cast<const char*>(sqlite3_value_blob(value));
            // SQLite returns a null pointer for a blob of length zero, which assign must not be
            // given.
            g.key.assign(p ? p : "", static_cast<std::size_t>(sqlite3_value_bytes(value)));
          } else {
            g.bucket = sqlite3_value_int64(value);
          }
          // SQLite refuses to bind to a statement that was stepped and not reset, and from the
          // second round on this is the statement bound again below.
          sqlite3_reset(seek);
          sqlite3_bind_value(count.get(), 1, value);
          rc = sqlite3_step(count.get());
          if (rc == SQLITE_ROW) {
            g.first = static_cast<int32_t>(sqlite3_column_int64(count.get(), 0));
            g.count = sqlite3_column_int64(count.get(), 1);
          }
          sqlite3_reset(count.get());
          seek = after.get();
          sqlite3_bind_value(seek, 1, value);
          sqlite3_value_free(value);
          // Tested after the free, so a failed count does not leak the copy; rc carries the error
          // out of the loop.
          if (rc != SQLITE_ROW) break;
          // A value below min_count is left out, but it is already bound as the next lower bound,
          // so the walk continues past it.
          if (g.count >= min_count) out.push_back(std::move(g));
        }
        sqlite3_reset(seek);
        if (rc != SQLITE_DONE) code = impl_->error_of(rc);
      },
      code);
  return fail(code);
}

namespace {

// A group while the pass runs: by the exact stored text (or bucket); merged by key value
// at the end, where each distinct text is folded once.
struct Partial {
  int32_t first = 0;
  int64_t count = 0;
  int64_t sum = 0;
  void add(int32_t recno, int64_t value) {
    // count tells whether first has been set; its default of 0 would otherwise pass for the lowest
    // record number.
    if (count == 0 || recno < first) first = recno;
    ++count;
    sum += value;
  }
  void merge(Group& g) const {
    if (g.count == 0 || first < g.first) g.first = first;
    g.count += count;
    g.sum += sum;
  }
};

// C++ division rounds toward zero, so one is taken off when there is a remainder and the signs
// differ: floor_div(-7, 10) is 0 - 1 = -1, which keeps -7 out of the bucket of 7. b must not be 0.
int64_t floor_div(int64_t a, int64_t b) {
  return a / b - ((a % b != 0) && ((a < 0) != (b < 0)));
}

}  // namespace

namespace {

// The SQL of measured(m, column): whole seconds, 0 for none.
std::string measured_sql(Measure m, const std::string& c) {
  if (m == Measure::TimeSeconds) return "CASE WHEN " + c + " > 0 THEN (" + c + " - 1) / 100 ELSE 0 END";
  // A song length: the first four characters of the number as written, a minus sign
  // counting as 0, read as MMSS (base::song_time); seconds of 60 or more carry.
  const std::string v = "(CASE WHEN " + c + " BETWEEN 1 AND 9999 THEN " + c +
                        " ELSE CAST(replace(substr(CAST(" + c +
                        " AS TEXT), 1, 4), '-', '0') AS INTEGER) END)";
  // 345 gives 3 * 60 + 45 = 225 seconds; 12345 is cut to 1234 and gives 720 + 34 = 754; -345 is
  // read as 0345 and gives 225 too.
  return "CASE WHEN " + c + " = 0 THEN 0 ELSE " + v + " / 100 * 60 + " + v + " % 100 END";
}

}  // namespace

// Covers the records whose first key component equals the one in value. The prepared statement
// stays in impl_ with its SQL text, so a repeated call for the same key, field and measure only
// binds and steps.
Status Table::sum_of(KeyId key, const Row& value, int measured_field, Measure m, int64_t& sum,
                     int64_t& counted) {
  sum = counted = 0;
  int code = OK;
  guarded(
      [&] {
        if ((code = detail::usable(is_open(), layout_, key)) != OK) return;
        if (measured_field < 0 || static_cast<std::size_t>(measured_field) >= layout_.columns.size() ||
            detail::is_text(layout_.columns[static_cast<std::size_t>(measured_field)].kind)) {
          code = INVALID_KEY_FILE;
          return;
        }
        const std::string c = detail::field_column(layout_, measured_field);
        // The condition for a record to be counted; a comparison in SQLite yields 0 or 1, so its
        // sum is a count. Lengths 345, 0 and 415 give sum 225 + 0 + 255 = 480 and counted 2.
        const std::string none = m == Measure::TimeSeconds ? c + " > 0" : c + " <> 0";
        const std::string sql = "SELECT coalesce(sum(" + measured_sql(m, c) + "), 0), coalesce(sum(" +
                                none + "), 0) FROM " + impl_->table() + " WHERE " +
                                impl_->key_expr(key.index, 0) + " = ?1";
        Stmt& s = impl_->sum;
        if (impl_->sum_sql != sql || !s.ready()) {
          // Cleared first and set again only after a successful prepare, so the text does not
          // describe a statement that failed to prepare.
          impl_->sum_sql.clear();
          s.finalize();
          const int prepared = impl_->prepare(s, sql);
          if (prepared != SQLITE_OK) {
            code = impl_->error_of(prepared);
            return;
          }
          impl_->sum_sql = sql;
        }
        detail::KeyVals kv = detail::key_of(layout_, key.index, value, true);
        // The SQL has one parameter, for the first component, so the key's further components are
        // dropped.
        kv.resize(1);
        Table::Impl::bind_key(s.get(), kv, 0);
        const int rc = sqlite3_step(s.get());
        if (rc == SQLITE_ROW) {
          sum = sqlite3_column_int64(s.get(), 0);
          counted = sqlite3_column_int64(s.get(), 1);
        } else {
          code = impl_->error_of(rc);
        }
        sqlite3_reset(s.get());
      },
      code);
  return fail(code);
}

// Requests are checked before any reading, and the groups in by are replaced only once the pass
// has reached its end; a failed check or read leaves them as they were.
Status Table::tally(std::vector<Tally>& by, int measured_field, Measure m, int64_t& total) {
  total = 0;
  int code = OK;
  guarded(
      [&] {
        if ((code = detail::usable(is_open(), layout_)) != OK) return;
        const auto ncols = static_cast<int>(layout_.columns.size());
        if (measured_field < 0 || measured_field >= ncols) {
          code = INVALID_KEY_FILE;
          return;
        }
        std::string sql = "SELECT recno, " + detail::field_column(layout_, measured_field);
        for (const Tally& t : by) {
          // Text fields need bucket 0 and numeric fields a width other than 0, which also rules
          // out a division by zero in floor_div.
          if (t.field < 0 || t.field >= ncols ||
              (t.bucket == 0) != detail::is_text(layout_.columns[static_cast<std::size_t>(t.field)].kind)) {
            code = INVALID_KEY_FILE;
            return;
          }
          sql += ", " + detail::field_column(layout_, t.field);
        }
        Stmt s;
        int rc = impl_->prepare(s, sql + " FROM " + impl_->table());
        if (rc != SQLITE_OK) {
          code = impl_->error_of(rc);
          return;
        }
        std::vector<std::unordered_map<std::string, Partial>> texts(by.size());
        std::vector<std::unordered_map<int64_t, Partial>> buckets(by.size());
        std::string text;
        while ((rc = sqlite3_step(s.get())) == SQLITE_ROW) {
          const auto recno = static_cast<int32_t>(sqlite3_column_int64(s.get(), 0));
          // Hundredths are dropped record by record: two times of 151 add up to 1 + 1 = 2 seconds,
          // not 3.
          const int64_t value = measured(m, sqlite3_column_int64(s.get(), 1));
          total += value;
          for (std::size_t i = 0; i < by.size(); ++i) {
            const int col = static_cast<int>(i) + 2;
            if (by[i].bucket == 0) {
              text.assign(detail::column_bytes(s.get(), col));
              texts[i][text].add(recno, value);
            } else {
              buckets[i][floor_div(sqlite3_column_int64(s.get(), col), by[i].bucket)].add(recno, value);
            }
          }
        }
        if (rc != SQLITE_DONE) {
          code = impl_->error_of(rc);
          return;
        }
        for (std::size_t i = 0; i < by.size(); ++i) {
          by[i].groups.clear();
          if (by[i].bucket == 0) {
            std::map<std::string, Group> merged;
            for (const auto& [t, p] : texts[i]) {
              // Partials for Abba and ABBA meet here under one folded key, and the ordered map
              // sorts the groups by the bytes of that key.
              const std::string k = detail::key_text(t, 0);
              Group& g = merged[k];
              g.key = k;
              p.merge(g);
            }
            for (auto& [k, g] : merged) by[i].groups.push_back(std::move(g));
          } else {
            std::map<int64_t, Group> merged;
            for (const auto& [b, p] : buckets[i]) {
              Group& g = merged[b];
              g.bucket = b;
              p.merge(g);
            }
            for (auto& [b, g] : merged) by[i].groups.push_back(g);
          }
        }
      },
      code);
  return fail(code);
}

}  // namespace kv::data
