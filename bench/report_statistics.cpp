// The collection's statistics over 1,000,000 titles and 10,000,000 songs beside their
// floor: plain SQL GROUP BY statements on the store's own connection that give the same
// counts and playing times (per category, medium, decade and artist, in the keys' folded
// values) and the songs' count and playing time. Both in milliseconds; the ratio is statistics / floor.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>

#include "data/connection.hpp"
#include "data/records.hpp"
#include "data/schema.hpp"
#include "reports/collection.hpp"
#include "session.hpp"

namespace kvbench {
namespace {

// Rows of the statement, read through; their count.
long long drain(sqlite3* db, const std::string& sql) {
  sqlite3_stmt* s = nullptr;
  if (sqlite3_prepare_v2(db, sql.c_str(), -1, &s, nullptr) != SQLITE_OK) {
    std::fprintf(stderr, "%s: %s\n", sql.c_str(), sqlite3_errmsg(db));
    return -1;
  }
  long long rows = 0;
  while (sqlite3_step(s) == SQLITE_ROW) {
    for (int c = 0; c < sqlite3_column_count(s); ++c) (void)sqlite3_column_int64(s, c);
    ++rows;
  }
  sqlite3_finalize(s);
  return rows;
}

// The same figures as plain GROUP BY statements: counts and seconds per folded value.
long long floor_run(sqlite3* db) {
  const std::string titles = schema_of(db, "KVTITLE.DAT") + ".records";
  const std::string songs = schema_of(db, "KVCUT.DAT") + ".records";
  const std::string seconds =
      "sum(CASE WHEN TOTAL_LENGTH > 0 THEN (TOTAL_LENGTH - 1) / 100 ELSE 0 END)";
  long long rows = 0;
  for (const char* field : {"CATEGORY", "MEDIA", "ARTIST"}) {
    rows += drain(db, std::string("SELECT min(recno), count(*), ") + seconds + " FROM " + titles +
                          " GROUP BY kv_key(" + field + ")");
  }
  rows += drain(db, "SELECT COPYRIGHT, count(*), " + seconds + " FROM " + titles +
                        " GROUP BY COPYRIGHT");
  rows += drain(db, "SELECT count(*), " + seconds + " FROM " + titles);
  rows += drain(db, "SELECT count(*), sum(LENGTH / 100 * 60 + LENGTH % 100) FROM " + songs);
  return rows;
}

void BM_Statistics(benchmark::State& state) {
  const Catalogue& c = catalogue(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
  Opened files(c);
  const auto* connection = kv::data::detail::Connection::of(files.cat.store());
  sqlite3* db = connection ? connection->db() : nullptr;
  SideBySide sides;
  long long titles = 0;
  for (auto _ : state) {
    sides.store([&] {
      std::string error;
      const auto s = kv::reports::statistics(files.cat, error);
      if (!s) state.SkipWithError(error.c_str());
      titles = s ? s->titles : 0;
    });
    sides.raw([&] {
      if (floor_run(db) <= 0) state.SkipWithError("the floor read nothing");
    });
  }
  if (titles != c.titles) state.SkipWithError("the statistics counted another number of titles");
  // As the other screen-level figures: browse_ns the statistics, store_ns their floor.
  sides.report(state);
  state.counters["browse_ns"] = state.counters["store_ns"];
  state.counters["store_ns"] = state.counters["raw_ns"];
  state.counters.erase("raw_ns");
  state.counters["statistics_ms"] = state.counters["browse_ns"] / 1e6;
  state.counters["group_by_ms"] = state.counters["store_ns"] / 1e6;
}

// The titles alone, then with ten songs a title (as the memory figures' catalogue): the
// songs' playing time is one pass over every song, which no key can answer.
BENCHMARK(BM_Statistics)->Args({1000000, 0})->Iterations(3)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Statistics)->Args({100000, 1000000})->Iterations(5)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Statistics)->Args({1000000, 10000000})->Iterations(3)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace kvbench
