// Bytes on disk per record: the titles and songs files as the store writes them beside a
// plain table of the same fields holding the same rows (no key columns, no indexes), at
// 100,000 titles with 1,000,000 songs and 1,000,000 with 10,000,000. Sizes, not times:
// each is measured once. The search index the titles file holds is left out (its own size
// is the search benchmark's).
#include <benchmark/benchmark.h>

#include <filesystem>
#include <string>

#include "data/schema.hpp"
#include "store_data.hpp"

namespace kvbench {
namespace {

// The size of a plain table of the layout's fields holding the rows of the record file.
template <class R>
double plain_bytes(const fs::path& dir, long long& rows) {
  const Layout& l = R::layout();
  const fs::path plain = fs::temp_directory_path() / ("kvbench-plain-" + l.file + ".db");
  fs::remove(plain);
  sqlite3* db = nullptr;
  sqlite3_open(plain.c_str(), &db);
  std::string cols, defs;
  for (std::size_t i = 0; i < l.columns.size(); ++i) {
    const std::string name = detail::field_column(l, static_cast<int>(i));
    cols += ", " + name;
    defs += ", " + name + (detail::is_text(l.columns[i].kind) ? " TEXT" : " INTEGER");
  }
  const std::string sql = "ATTACH '" + (dir / l.path()).string() + "' AS s; " +
                          "CREATE TABLE records (recno INTEGER PRIMARY KEY" + defs + "); " +
                          "INSERT INTO records SELECT recno" + cols +
                          " FROM s.records ORDER BY recno; DETACH s;";
  sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr);
  sqlite3_stmt* s = nullptr;
  sqlite3_prepare_v2(db, "SELECT count(*) FROM records", -1, &s, nullptr);
  sqlite3_step(s);
  rows = sqlite3_column_int64(s, 0);
  sqlite3_finalize(s);
  sqlite3_close(db);
  const double size = static_cast<double>(fs::file_size(plain));
  fs::remove(plain);
  return size;
}

// The bytes of the search index (its FTS5 tables) inside a record file: the titles file
// holds the index of the titles, their songs and details, which is measured on its own.
double search_index_bytes(const fs::path& file) {
  sqlite3* db = nullptr;
  double bytes = 0;
  if (sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
    sqlite3_stmt* s = nullptr;
    if (sqlite3_prepare_v2(db, "SELECT coalesce(sum(pgsize), 0) FROM dbstat('main') "
                               "WHERE name LIKE 'kv_search%'", -1, &s, nullptr) == SQLITE_OK &&
        sqlite3_step(s) == SQLITE_ROW) {
      bytes = static_cast<double>(sqlite3_column_int64(s, 0));
    }
    sqlite3_finalize(s);
  }
  sqlite3_close(db);
  return bytes;
}

template <class R>
void bytes_per(benchmark::State& state, const Catalogue& c, const char* name) {
  long long rows = 0;
  const double plain = plain_bytes<R>(c.dir, rows);
  const fs::path file = c.dir / R::layout().path();
  const double store = static_cast<double>(fs::file_size(file)) - search_index_bytes(file);
  if (rows == 0) return;
  state.counters[std::string(name) + "_store_B"] = store / static_cast<double>(rows);
  state.counters[std::string(name) + "_plain_B"] = plain / static_cast<double>(rows);
  state.counters[std::string(name) + "_ratio"] = plain > 0 ? store / plain : 0;
}

void DiskPerRecord(benchmark::State& state) {
  const int titles = static_cast<int>(state.range(0));
  const Catalogue& c = catalogue(titles, titles * 10);
  for (auto _ : state) {
    bytes_per<TitleRecord>(state, c, "titles");
    bytes_per<CutRecord>(state, c, "songs");
  }
}

BENCHMARK(DiskPerRecord)->Arg(100000)->Arg(1000000)->Iterations(1)->Unit(benchmark::kSecond);

}  // namespace
}  // namespace kvbench
