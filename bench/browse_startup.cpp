// Start-up to the drawn main menu (KORVEN on the virtual terminal: the six files opened
// and checked, the settings read, the menu drawn) beside its floor: six raw SQLite
// connections opened with the store's exclusive locking and one row read from each.
// Start-up ends when the menu first waits for a key; neither side's closing is timed (nor
// the menu's, when the script of keys runs out). At 100,000 titles with 1,000,000 songs
// and at 1,000,000 with 10,000,000.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

#include "app/app.hpp"
#include "session.hpp"

namespace kvbench {
namespace {

constexpr const char* kFiles[] = {"KVDEF.DAT", "KVTITLE.DAT", "KVCUT.DAT",
                                  "KVART.DAT", "KVCAT.DAT",   "KVMEDIA.DAT"};

// The six connections are returned open, to be closed outside the time.
std::vector<std::unique_ptr<Raw>> raw_start() {
  std::vector<std::unique_ptr<Raw>> open;
  for (const char* f : kFiles) {
    open.push_back(std::make_unique<Raw>(f));
    sqlite3_stmt* s = open.back()->prepare("SELECT * FROM records LIMIT 1");
    if (sqlite3_step(s) != SQLITE_ROW) std::fprintf(stderr, "%s: no row\n", f);
    sqlite3_finalize(s);
  }
  return open;
}

void BM_StartUpToTheMainMenu(benchmark::State& state) {
  const int titles = static_cast<int>(state.range(0));
  const Catalogue& c = catalogue(titles, titles * 10);
  InDir in(c.dir);
  double ours = 0, floor = 0;
  for (auto _ : state) {
    kv::data::Catalogue cat;
    const double whole = session([&cat] { kv::app::run_program(cat); }, {});
    const double t_ours = whole - seconds(backend().first_wait());
    (void)cat.close();  // opened and read only
    const auto f = Clock::now();
    auto open = raw_start();
    const double t_floor = seconds(f);
    open.clear();
    ours += t_ours;
    floor += t_floor;
    state.SetIterationTime(t_ours);
  }
  const double n = static_cast<double>(state.iterations());
  state.counters["browse_ns"] = ours / n * 1e9;
  state.counters["store_ns"] = floor / n * 1e9;
  state.counters["ratio"] = floor > 0 ? ours / floor : 0;
}

BENCHMARK(BM_StartUpToTheMainMenu)
    ->Arg(100000)
    ->Arg(1000000)
    ->Iterations(50)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace kvbench
