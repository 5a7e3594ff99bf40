// Reads along keys at 1,000, 100,000 and 1,000,000 titles: each store operation timed
// beside the raw SQLite statement that reads the same rows, interleaved in the same
// iterations on the store's own connection (same page cache, same locks).
#include <benchmark/benchmark.h>

#include "support/bound_file.hpp"
#include "data/schema.hpp"
#include "store_data.hpp"

namespace kvbench {

using kv::test::BoundFile;
namespace {

// The titles file opened through the store, and raw statements on its connection.
struct Titles {
  InDir in;
  TitleRecord tit;
  BoundFile<TitleRecord> f{tit};
  sqlite3* db = nullptr;
  std::string table;
  explicit Titles(const Catalogue& c) : in(c.dir) {
    f.open();
    db = store_db();
    table = schema_of(db, "KVTITLE.DAT") + ".records";
  }
  ~Titles() { f.close(); }
  sqlite3_stmt* raw(const std::string& where_order) const {
    sqlite3_stmt* s = nullptr;
    std::string sql = "SELECT " + title_columns() + " FROM " + table + " " + where_order;
    if (sqlite3_prepare_v3(db, sql.c_str(), -1, SQLITE_PREPARE_PERSISTENT, &s, nullptr) !=
        SQLITE_OK) {
      std::fprintf(stderr, "%s: %s\n", sql.c_str(), sqlite3_errmsg(db));
    }
    return s;
  }
};

// A text key value as the store keeps it.
std::string key_text(const std::string& s, int width) {
  return detail::key_text(s, width);
}

void bind_blob(sqlite3_stmt* s, int i, const std::string& b) {
  sqlite3_bind_blob(s, i, b.data(), static_cast<int>(b.size()), SQLITE_STATIC);
}

int size_of(const benchmark::State& state) {
  return static_cast<int>(state.range(0));
}

// ---------------------------------------------------------------- next / previous

void step(benchmark::State& state, bool back) {
  const Catalogue& c = catalogue(size_of(state));
  Titles t(c);
  const char* d = back ? " DESC" : "";
  sqlite3_stmt* s = t.raw(std::string("ORDER BY kv_key(\"TITLE\")") + d + ", recno" + d);
  RawRow row;
  SideBySide sb;
  // The raw statement walks from the middle: reading the very rows the store just read
  // would find them in the page cache.
  for (int k = 0; k < c.titles / 2; ++k) sqlite3_step(s);
  t.f.set(TitleRecord::TITLE_KEY);
  for (auto _ : state) {
    sb.store([&] {
      back ? t.f.previous() : t.f.next();
      if (t.f.error_code()) {
        t.f.set(TitleRecord::TITLE_KEY);
        back ? t.f.previous() : t.f.next();
      }
      benchmark::DoNotOptimize(t.tit.TITLE_NO);
    });
    sb.raw([&] {
      if (sqlite3_step(s) != SQLITE_ROW) {
        sqlite3_reset(s);
        sqlite3_step(s);
      }
      read_all(s, row);
      benchmark::DoNotOptimize(row);
    });
  }
  sb.report(state);
  sqlite3_finalize(s);
}
void Next(benchmark::State& state) {
  step(state, false);
}
void Previous(benchmark::State& state) {
  step(state, true);
}

// ---------------------------------------------------------------- positioning

// At a sampled title's value and record number, reading that entry. The raw statement
// is the form that seeks inside a group of equal values.
void SetAtRecord(benchmark::State& state) {
  const Catalogue& c = catalogue(size_of(state));
  Titles t(c);
  sqlite3_stmt* s = t.raw("WHERE kv_key(\"TITLE\") = ?1 AND recno >= ?2 ORDER BY recno LIMIT 1");
  RawRow row;
  SideBySide sb;
  std::size_t i = 0;
  for (auto _ : state) {
    // The raw statement reads another sampled entry (the same one would be cached).
    const Sample& x = c.samples[i % c.samples.size()];
    const Sample& y = c.samples[(i++ + c.samples.size() / 2) % c.samples.size()];
    sb.store([&] {
      t.tit.TITLE = x.title;
      t.f.set_at(TitleRecord::TITLE_KEY, x.recno);
      t.f.next();
      benchmark::DoNotOptimize(t.tit.TITLE_NO);
    });
    sb.raw([&] {
      std::string k = key_text(y.title, 40);
      bind_blob(s, 1, k);
      sqlite3_bind_int64(s, 2, y.recno);
      sqlite3_step(s);
      read_all(s, row);
      sqlite3_reset(s);
    });
  }
  sb.report(state);
  sqlite3_finalize(s);
}

// At a sampled title's value only, reading the first entry of that value.
void SetAtValue(benchmark::State& state) {
  const Catalogue& c = catalogue(size_of(state));
  Titles t(c);
  sqlite3_stmt* s = t.raw("WHERE kv_key(\"TITLE\") >= ?1 ORDER BY kv_key(\"TITLE\"), recno LIMIT 1");
  RawRow row;
  SideBySide sb;
  std::size_t i = 0;
  for (auto _ : state) {
    // The raw statement reads another sampled entry (the same one would be cached).
    const Sample& x = c.samples[i % c.samples.size()];
    const Sample& y = c.samples[(i++ + c.samples.size() / 2) % c.samples.size()];
    sb.store([&] {
      t.tit.TITLE = x.title;
      t.f.set_at(TitleRecord::TITLE_KEY);
      t.f.next();
      benchmark::DoNotOptimize(t.tit.TITLE_NO);
    });
    sb.raw([&] {
      std::string k = key_text(y.title, 40);
      bind_blob(s, 1, k);
      sqlite3_step(s);
      read_all(s, row);
      sqlite3_reset(s);
    });
  }
  sb.report(state);
  sqlite3_finalize(s);
}

// Inside a group of many equal titles (10,000 from 100,000 titles up).
void SetAtRecordInGroup(benchmark::State& state) {
  const Catalogue& c = catalogue(size_of(state));
  Titles t(c);
  sqlite3_stmt* s = t.raw("WHERE kv_key(\"TITLE\") = ?1 AND recno >= ?2 ORDER BY recno LIMIT 1");
  RawRow row;
  SideBySide sb;
  std::size_t i = 0;
  const std::string key = key_text(kGroupTitle, 40);
  for (auto _ : state) {
    int32_t n = c.group[(i * 7919) % c.group.size()];
    int32_t m = c.group[(i++ * 7919 + c.group.size() / 2) % c.group.size()];
    sb.store([&] {
      t.tit.TITLE = kGroupTitle;
      t.f.set_at(TitleRecord::TITLE_KEY, n);
      t.f.next();
      benchmark::DoNotOptimize(t.tit.TITLE_NO);
    });
    sb.raw([&] {
      std::string k = key_text(kGroupTitle, 40);
      bind_blob(s, 1, k);
      sqlite3_bind_int64(s, 2, m);
      sqlite3_step(s);
      read_all(s, row);
      sqlite3_reset(s);
    });
  }
  sb.report(state);
  sqlite3_finalize(s);
}

// A composite key (CAT_KEY: category, artist) inside its groups of equal values.
void SetAtCompositeInGroup(benchmark::State& state) {
  const Catalogue& c = catalogue(size_of(state));
  Titles t(c);
  std::vector<std::pair<std::string, int32_t>> at;
  for (int32_t n : c.group) {
    t.f.get(n);
    at.push_back({t.tit.CATEGORY.str(), n});
  }
  sqlite3_stmt* s = t.raw(
      "WHERE kv_key(\"CATEGORY\") = ?1 AND kv_key(\"ARTIST\") = ?2 AND recno >= ?3 ORDER BY recno "
      "LIMIT 1");
  RawRow row;
  SideBySide sb;
  std::size_t i = 0;
  for (auto _ : state) {
    const auto& [cat, n] = at[(i * 7919) % at.size()];
    const auto& [rcat, rn] = at[(i++ * 7919 + at.size() / 2) % at.size()];
    // Structured bindings are captured by name: clang before 16 cannot capture them implicitly.
    sb.store([&, &cat = cat, n = n] {
      t.tit.CATEGORY = cat;
      t.tit.ARTIST = kGroupArtist;
      t.f.set_at(TitleRecord::CAT_KEY, n);
      t.f.next();
      benchmark::DoNotOptimize(t.tit.TITLE_NO);
    });
    sb.raw([&, &rcat = rcat, rn = rn] {
      std::string k1 = key_text(rcat, 20), k2 = key_text(kGroupArtist, 30);
      bind_blob(s, 1, k1);
      bind_blob(s, 2, k2);
      sqlite3_bind_int64(s, 3, rn);
      sqlite3_step(s);
      read_all(s, row);
      sqlite3_reset(s);
    });
  }
  sb.report(state);
  sqlite3_finalize(s);
}

// ---------------------------------------------------------------- pages and whole keys

// A page: positioning at a sampled entry and reading 13 entries on. The raw side is the
// rest of the entry's group, then the entries after it: two seeks.
void Page13(benchmark::State& state) {
  const Catalogue& c = catalogue(size_of(state));
  Titles t(c);
  sqlite3_stmt* s1 = t.raw("WHERE kv_key(\"TITLE\") = ?1 AND recno >= ?2 ORDER BY recno LIMIT 13");
  sqlite3_stmt* s2 = t.raw("WHERE kv_key(\"TITLE\") > ?1 ORDER BY kv_key(\"TITLE\"), recno LIMIT ?2");
  RawRow row;
  SideBySide sb;
  std::size_t i = 0;
  for (auto _ : state) {
    const Sample& x = c.samples[i % c.samples.size()];
    const Sample& y = c.samples[(i++ + c.samples.size() / 2) % c.samples.size()];
    sb.store([&] {
      t.tit.TITLE = x.title;
      t.f.set_at(TitleRecord::TITLE_KEY, x.recno);
      for (int k = 0; k < 13 && !t.f.at_end(); ++k) {
        t.f.next();
        benchmark::DoNotOptimize(t.tit.TITLE_NO);
      }
    });
    sb.raw([&] {
      std::string k = key_text(y.title, 40);
      bind_blob(s1, 1, k);
      sqlite3_bind_int64(s1, 2, y.recno);
      int n = 0;
      while (sqlite3_step(s1) == SQLITE_ROW) {
        read_all(s1, row);
        ++n;
      }
      sqlite3_reset(s1);
      if (n < 13) {
        bind_blob(s2, 1, k);
        sqlite3_bind_int64(s2, 2, 13 - n);
        while (sqlite3_step(s2) == SQLITE_ROW) read_all(s2, row);
        sqlite3_reset(s2);
      }
    });
  }
  sb.report(state);
  sqlite3_finalize(s1);
  sqlite3_finalize(s2);
}

// Reads TITLE_KEY from first to last; the counters are per row.
void WholeKey(benchmark::State& state) {
  const Catalogue& c = catalogue(size_of(state));
  Titles t(c);
  sqlite3_stmt* s = t.raw("ORDER BY kv_key(\"TITLE\"), recno");
  RawRow row;
  SideBySide sb;
  int64_t rows = 0;
  for (auto _ : state) {
    sb.store([&] {
      t.f.set(TitleRecord::TITLE_KEY);
      while (!t.f.at_end()) {
        t.f.next();
        ++rows;
      }
    });
    sb.raw([&] {
      while (sqlite3_step(s) == SQLITE_ROW) read_all(s, row);
      sqlite3_reset(s);
    });
  }
  sb.report(state, static_cast<double>(c.titles));
  state.SetItemsProcessed(rows);
  sqlite3_finalize(s);
}

// ---------------------------------------------------------------- songs key (TITLE_NO, CUT_NO)

void SongSetAt(benchmark::State& state) {
  const Catalogue& c = catalogue(100000, 1000000);
  InDir in(c.dir);
  CutRecord cut;
  BoundFile<CutRecord> f(cut);
  f.open();
  sqlite3* db = store_db();
  std::string sql =
      "SELECT recno, \"TITLE_NO\", \"CUT_NO\", \"SONG_TITLE\", \"AUTHOR\", \"LENGTH\", "
      "\"COUNTER\" FROM " +
      schema_of(db, "KVCUT.DAT") +
      ".records WHERE (\"TITLE_NO\", \"CUT_NO\") >= (?1, ?2) ORDER BY \"TITLE_NO\", \"CUT_NO\", recno LIMIT 1";
  sqlite3_stmt* s = nullptr;
  sqlite3_prepare_v3(db, sql.c_str(), -1, SQLITE_PREPARE_PERSISTENT, &s, nullptr);
  RawRow row;
  SideBySide sb;
  uint32_t i = 0;
  for (auto _ : state) {
    ++i;
    auto title = static_cast<int32_t>(1 + (i * 7919u) % 100000u);
    auto no = static_cast<uint8_t>(1 + i % 10);
    sb.store([&] {
      cut.TITLE_NO = title;
      cut.CUT_NO = no;
      f.set_at(CutRecord::TITLE_NO_KEY);
      f.next();
      benchmark::DoNotOptimize(cut.LENGTH);
    });
    sb.raw([&] {
      sqlite3_bind_int64(s, 1, 1 + (title + 49999) % 100000);
      sqlite3_bind_int64(s, 2, no);
      sqlite3_step(s);
      read_all(s, row);
      sqlite3_reset(s);
    });
  }
  sb.report(state);
  sqlite3_finalize(s);
  f.close();
}

// A warm-up run first: the first touches of the file's pages would fall on one side.
#define SIZES Arg(1000)->Arg(100000)->Arg(1000000)->MinWarmUpTime(0.2)
BENCHMARK(Next)->SIZES;
BENCHMARK(Previous)->SIZES;
BENCHMARK(SetAtRecord)->SIZES;
BENCHMARK(SetAtValue)->SIZES;
BENCHMARK(SetAtRecordInGroup)->SIZES;
BENCHMARK(SetAtCompositeInGroup)->SIZES;
BENCHMARK(Page13)->SIZES;
BENCHMARK(WholeKey)->Arg(1000)->Arg(100000)->MinWarmUpTime(0.2)->Unit(benchmark::kMillisecond);
BENCHMARK(WholeKey)->Arg(1000000)->Iterations(2)->Unit(benchmark::kMillisecond);
BENCHMARK(SongSetAt)->MinWarmUpTime(0.2);

}  // namespace
}  // namespace kvbench
