// Durable writes, a batch inside stream/flush, and opening a whole catalogue.
#include <benchmark/benchmark.h>

#include <chrono>
#include <ctime>
#include <vector>

#include "support/bound_file.hpp"
#include "data/schema.hpp"
#include "store_data.hpp"

namespace kvbench {

using kv::test::BoundFile;
namespace {

// The benchmarks below all work on this one catalogue, so rows that one of them leaves behind are
// still on file for those that run after it.
const Catalogue& big() {
  return catalogue(100000, 1000000);
}

// Record numbers that DurableAdd pushes and DurableRemove pops. The vector is static, so it
// carries them over from one benchmark function to the other and between repeated calls of the
// same one.
std::vector<int32_t>& added() {
  static std::vector<int32_t> v;
  return v;
}
// The first number handed out is 50000001. The counter is static, so a benchmark that is called
// again goes on counting and does not repeat a number within the process.
int32_t next_title_no() {
  static int32_t n = 50000000;
  return ++n;
}

// Each add stands outside stream/flush, so it is a durable write of its own.
void DurableAdd(benchmark::State& state) {
  InDir in(big().dir);
  TitleRecord tit;
  BoundFile<TitleRecord> f(tit);
  f.open();
  for (auto _ : state) {
    f.clear();
    tit.TITLE = "Added title";
    tit.TITLE_NO = next_title_no();
    f.add();
    // The pointer is read straight after the add, while it still refers to the new record.
    added().push_back(f.pointer());
  }
  f.close();
}

// Times a read and a rewrite together, going round the sampled records. COMMENT is not among the
// key columns that RebuildTitleKeys lists, so those keys keep their values.
void DurablePut(benchmark::State& state) {
  const Catalogue& c = big();
  InDir in(c.dir);
  TitleRecord tit;
  BoundFile<TitleRecord> f(tit);
  f.open();
  std::size_t i = 0;
  for (auto _ : state) {
    f.get(c.samples[i++ % c.samples.size()].recno);
    // The index was already advanced in the line above, so the first text is "Changed 1". As it
    // keeps growing, a sample that comes round again within the same call gets a different text.
    tit.COMMENT = "Changed " + std::to_string(i);
    f.put();
  }
  f.close();
}

void DurableRemove(benchmark::State& state) {
  InDir in(big().dir);
  TitleRecord tit;
  BoundFile<TitleRecord> f(tit);
  f.open();
  for (auto _ : state) {
    // Once the added records are used up, 100 new ones are written as one batch with the timer
    // stopped, so only the get and the remove are measured. This also lets the benchmark run
    // without DurableAdd before it.
    if (added().empty()) {
      state.PauseTiming();
      f.stream();
      for (int k = 0; k < 100; ++k) {
        f.clear();
        tit.TITLE_NO = next_title_no();
        f.add();
        added().push_back(f.pointer());
      }
      f.flush();
      state.ResumeTiming();
    }
    f.get(added().back());
    added().pop_back();
    f.remove();
  }
  f.close();
}

// The relative file name needs the directory change first. Destruction runs in reverse, so the
// connection closes before the old directory is restored.
void RawDurableInsert(benchmark::State& state) {
  InDir in(big().dir);
  Raw r("KVART.DAT");
  sqlite3_exec(r.db, "PRAGMA synchronous=FULL", nullptr, nullptr, nullptr);
  sqlite3_stmt* s = r.prepare("INSERT INTO records (\"ARTIST\") VALUES (?1)");
  int i = 0;
  for (auto _ : state) {
    std::string a = "Raw artist " + std::to_string(i++);
    // A reset keeps the bindings, so SQLite takes its own copy of the text, which would otherwise
    // outlive the string of this iteration.
    sqlite3_bind_text(s, 1, a.data(), static_cast<int>(a.size()), SQLITE_TRANSIENT);
    sqlite3_step(s);
    sqlite3_reset(s);
  }
  sqlite3_finalize(s);
  // Takes the inserted rows out again by their prefix, as the catalogue is shared with the other
  // benchmarks.
  sqlite3_exec(r.db, "DELETE FROM records WHERE \"ARTIST\" LIKE 'Raw artist %'", nullptr, nullptr,
               nullptr);
}

void StreamBatch1000Songs(benchmark::State& state) {
  InDir in(big().dir);
  CutRecord cut;
  BoundFile<CutRecord> f(cut);
  f.open();
  int32_t title = 20000000;
  for (auto _ : state) {
    ++title;
    f.stream();
    for (int k = 0; k < 1000; ++k) {
      f.clear();
      // Spreads the batch over five title numbers with 200 songs each: the first batch uses
      // 20000001 to 20000005 and the next starts at 20000007. CUT_NO runs from 0 to 199, which
      // fits the uint8_t cast.
      cut.TITLE_NO = title + k / 200;
      cut.CUT_NO = static_cast<uint8_t>(k % 200);
      cut.SONG_TITLE = "Batch song";
      f.add();
    }
    f.flush();
    title += 5;
  }
  state.SetItemsProcessed(state.iterations() * 1000);
  f.close();
}

// The six files of a catalogue of 100,000 titles and 1,000,000 songs, in start-up order.
void OpenSixFiles(benchmark::State& state) {
  InDir in(big().dir);
  SettingsRecord def;
  TitleRecord tit;
  CutRecord cut;
  ArtistRecord art;
  CategoryRecord cat;
  MediaRecord med;
  BoundFile<SettingsRecord> f1(def);
  BoundFile<TitleRecord> f2(tit);
  BoundFile<CutRecord> f3(cut);
  BoundFile<ArtistRecord> f4(art);
  BoundFile<CategoryRecord> f5(cat);
  BoundFile<MediaRecord> f6(med);
  int errors = 0;
  for (auto _ : state) {
    f1.open();
    f2.open();
    f3.open();
    f4.open();
    f5.open();
    f6.open();
    errors += f1.error_code() + f2.error_code() + f3.error_code() + f4.error_code() +
              f5.error_code() + f6.error_code();
    // Closing is left out of the time, but all six must be closed so that the next iteration again
    // starts with no file open.
    state.PauseTiming();
    f6.close();
    f5.close();
    f4.close();
    f3.close();
    f2.close();
    f1.close();
    state.ResumeTiming();
  }
  if (errors) state.SkipWithError("an open failed");
}


// A durable add of a title (a song) beside a raw INSERT of the same kind of row (every
// field and key column, the keys computed beforehand) on the store's own connection, each
// committed on its own, interleaved: the processor time of each (the thread's), without
// the time spent waiting for the disk's syncs.
double thread_cpu_ns() {
  timespec ts{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
  return static_cast<double>(ts.tv_sec) * 1e9 + static_cast<double>(ts.tv_nsec);
}

// Fills the record for the i-th add; its unique number comes after `number`.
void fill(TitleRecord& t, int i, int32_t number) {
  t.TITLE = "Added title " + std::to_string(i);
  t.TITLE_NO = number;
  t.ARTIST = "Artist " + std::to_string(i % 5000);
  t.CATEGORY = "Rock";
  t.MEDIA = "CD";
  t.COMMENT = "Bought second hand.";
}
void fill(CutRecord& c, int i, int32_t number) {
  // CUT_NO is the same for each song, so the key (TITLE_NO, CUT_NO) is unique through the number
  // alone.
  c.TITLE_NO = number;
  c.CUT_NO = 1;
  c.SONG_TITLE = "Added song " + std::to_string(i);
  c.AUTHOR = "Author " + std::to_string(i % 3000);
  c.LENGTH = 345;
}
// The overloads let add_beside_raw pick the key by record type.
KeyId unique_key(const TitleRecord&) { return TitleRecord::TITLE_NO_KEY; }
KeyId unique_key(const CutRecord&) { return CutRecord::TITLE_NO_KEY; }

// Each iteration adds one record through the store and one by the raw statement, each with its own
// number, and notes both record numbers so that they can be removed at the end.
template <class R>
void add_beside_raw(benchmark::State& state) {
  InDir in(big().dir);
  R rec;
  BoundFile<R> f(rec);
  f.open();
  sqlite3* db = store_db();
  const Layout& l = R::layout();
  const std::string table = schema_of(db, l.path()) + ".records";
  std::string cols, params;
  int n = 0;
  for (std::size_t i = 0; i < l.columns.size(); ++i) {
    cols += (n ? ", " : "") + detail::field_column(l, static_cast<int>(i));
    // Parameters are numbered in column order, giving "?1, ?2, ...", which the bind loop below
    // relies on. The record number is not in the list, so SQLite assigns it.
    params += (n ? ", ?" : "?") + std::to_string(n + 1);
    ++n;
  }
  sqlite3_stmt* raw = nullptr;
  sqlite3_prepare_v3(db, ("INSERT INTO " + table + " (" + cols + ") VALUES (" + params + ")").c_str(),
                     -1, SQLITE_PREPARE_PERSISTENT, &raw, nullptr);
  double store_cpu = 0, raw_cpu = 0, store_wall = 0, raw_wall = 0;
  std::vector<int32_t> ours;
  // Numbers above every record on file, also those an interrupted run left.
  f.clear(Fill::Highest);
  f.set(unique_key(rec));
  f.previous();
  // If no entry can be read, counting starts from 0. With a highest number of 100000, the store's
  // first add gets 100001 and the raw one 100002.
  int32_t number = f.error_code() == 0 ? rec.TITLE_NO : 0;
  int i = 0;
  for (auto _ : state) {
    ++i;
    f.clear();
    fill(rec, i, ++number);
    // The record is filled before the clocks start, and the processor clock is read inside the
    // wall clock's span.
    auto w = std::chrono::steady_clock::now();
    double c = thread_cpu_ns();
    f.add();
    store_cpu += thread_cpu_ns() - c;
    store_wall += std::chrono::duration<double, std::nano>(std::chrono::steady_clock::now() - w).count();
    if (f.error_code() != 0) {
      state.SkipWithError(("add: " + f.error_text()).c_str());
      // Leaving the loop rather than returning lets the removal below still run for what was added
      // so far.
      break;
    }
    ours.push_back(f.pointer());
    // The same kind of row, raw: the fields as stored, bound beforehand (SQLite computes
    // the index entries from them, as it does for the store).
    f.clear();
    fill(rec, i, ++number);
    // Turns the record into its stored values, in the order of the layout's columns, so row[k]
    // belongs to parameter k + 1.
    Row row;
    detail::ToRow to{row};
    rec.fields(to);
    int p = 1;
    for (std::size_t k = 0; k < row.size(); ++k, ++p) {
      if (detail::is_text(l.columns[k].kind)) {
        sqlite3_bind_text(raw, p, row[k].text.data(), static_cast<int>(row[k].text.size()), SQLITE_TRANSIENT);
      } else {
        sqlite3_bind_int64(raw, p, row[k].num);
      }
    }
    w = std::chrono::steady_clock::now();
    c = thread_cpu_ns();
    // The result is kept before the reset, which is timed too because the statement must be reset
    // before it can run again.
    const int rc = sqlite3_step(raw);
    sqlite3_reset(raw);
    raw_cpu += thread_cpu_ns() - c;
    raw_wall += std::chrono::duration<double, std::nano>(std::chrono::steady_clock::now() - w).count();
    if (rc != SQLITE_DONE) {
      state.SkipWithError(sqlite3_errmsg(db));
      break;
    }
    // Read before the next add, since another insert on this connection would replace the value.
    ours.push_back(static_cast<int32_t>(sqlite3_last_insert_rowid(db)));
  }
  sqlite3_finalize(raw);
  // Removes the store's and the raw statement's records alike, in one batch instead of a durable
  // write for each.
  f.stream();
  for (int32_t r : ours) {
    f.get(r);
    f.remove();
  }
  f.flush();
  f.close();
  const double it = static_cast<double>(state.iterations());
  state.counters["store_ns"] = store_cpu / it;
  state.counters["raw_ns"] = raw_cpu / it;
  // The ratio compares processor times; the wall times, which include waiting for the disk, are
  // reported only as separate counters.
  state.counters["ratio"] = raw_cpu > 0 ? store_cpu / raw_cpu : 0;
  state.counters["store_wall_ns"] = store_wall / it;
  state.counters["raw_wall_ns"] = raw_wall / it;
}

void DurableAddTitleCpuBesideRaw(benchmark::State& state) { add_beside_raw<TitleRecord>(state); }
void DurableAddSongCpuBesideRaw(benchmark::State& state) { add_beside_raw<CutRecord>(state); }

// Benchmarks run in the order they are registered, so DurableRemove first uses up the records
// DurableAdd left.
BENCHMARK(DurableAdd)->Unit(benchmark::kMicrosecond);
BENCHMARK(DurablePut)->Unit(benchmark::kMicrosecond);
BENCHMARK(DurableRemove)->Unit(benchmark::kMicrosecond);
BENCHMARK(RawDurableInsert)->Unit(benchmark::kMicrosecond);
// A fixed count makes 300 iterations, so up to 600 added records to remove afterwards.
BENCHMARK(DurableAddTitleCpuBesideRaw)->Iterations(300)->Unit(benchmark::kMicrosecond);
BENCHMARK(DurableAddSongCpuBesideRaw)->Iterations(300)->Unit(benchmark::kMicrosecond);
BENCHMARK(StreamBatch1000Songs)->Unit(benchmark::kMillisecond);
BENCHMARK(OpenSixFiles)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace kvbench
