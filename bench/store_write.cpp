// Durable writes, a batch inside stream/flush, and opening a whole catalogue.
#include <benchmark/benchmark.h>

#include "data/schema.hpp"
#include "store_data.hpp"

namespace kvbench {
namespace {

const Catalogue& big() {
  return catalogue(100000, 1000000);
}

std::vector<int32_t>& added() {
  static std::vector<int32_t> v;
  return v;
}
int32_t next_title_no() {
  static int32_t n = 50000000;
  return ++n;
}

void DurableAdd(benchmark::State& state) {
  InDir in(big().dir);
  TitleRecord tit;
  File<TitleRecord> f(tit);
  f.open();
  for (auto _ : state) {
    f.clear();
    tit.TITLE = "Added title";
    tit.TITLE_NO = next_title_no();
    f.add();
    added().push_back(f.pointer());
  }
  f.close();
}

void DurablePut(benchmark::State& state) {
  const Catalogue& c = big();
  InDir in(c.dir);
  TitleRecord tit;
  File<TitleRecord> f(tit);
  f.open();
  std::size_t i = 0;
  for (auto _ : state) {
    f.get(c.samples[i++ % c.samples.size()].recno);
    tit.COMMENT = "Changed " + std::to_string(i);
    f.put();
  }
  f.close();
}

void DurableRemove(benchmark::State& state) {
  InDir in(big().dir);
  TitleRecord tit;
  File<TitleRecord> f(tit);
  f.open();
  for (auto _ : state) {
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

void RawDurableInsert(benchmark::State& state) {
  InDir in(big().dir);
  Raw r("KVART.DAT");
  sqlite3_exec(r.db, "PRAGMA synchronous=FULL", nullptr, nullptr, nullptr);
  sqlite3_stmt* s = r.prepare("INSERT INTO records (\"ARTIST\", \"K0_0\") VALUES (?1, ?2)");
  int i = 0;
  for (auto _ : state) {
    std::string a = "Raw artist " + std::to_string(i++);
    std::string k = detail::key_text(a, 30);
    sqlite3_bind_text(s, 1, a.data(), static_cast<int>(a.size()), SQLITE_TRANSIENT);
    sqlite3_bind_blob(s, 2, k.data(), static_cast<int>(k.size()), SQLITE_TRANSIENT);
    sqlite3_step(s);
    sqlite3_reset(s);
  }
  sqlite3_finalize(s);
  sqlite3_exec(r.db, "DELETE FROM records WHERE \"ARTIST\" LIKE 'Raw artist %'", nullptr, nullptr,
               nullptr);
}

void StreamBatch1000Songs(benchmark::State& state) {
  InDir in(big().dir);
  CutRecord cut;
  File<CutRecord> f(cut);
  f.open();
  int32_t title = 20000000;
  for (auto _ : state) {
    ++title;
    f.stream();
    for (int k = 0; k < 1000; ++k) {
      f.clear();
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
  File<SettingsRecord> f1(def);
  File<TitleRecord> f2(tit);
  File<CutRecord> f3(cut);
  File<ArtistRecord> f4(art);
  File<CategoryRecord> f5(cat);
  File<MediaRecord> f6(med);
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

BENCHMARK(DurableAdd)->Unit(benchmark::kMicrosecond);
BENCHMARK(DurablePut)->Unit(benchmark::kMicrosecond);
BENCHMARK(DurableRemove)->Unit(benchmark::kMicrosecond);
BENCHMARK(RawDurableInsert)->Unit(benchmark::kMicrosecond);
BENCHMARK(StreamBatch1000Songs)->Unit(benchmark::kMillisecond);
BENCHMARK(OpenSixFiles)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace kvbench
