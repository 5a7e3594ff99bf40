// What SQLite's memory map and page cache buy: the same reads over 1,000,000 titles on
// connections that differ only in their map and cache sizes, interleaved in the same
// iterations: a page of 13 titles at a random title (the browse), and 13 further steps
// of a scan along CAT_KEY (the report). The store sizes its map and cache from these
// figures (the resident memory each costs is measured by the walk of memory_bench).
#include <benchmark/benchmark.h>

#include <random>
#include <string>
#include <vector>

#include "data/schema.hpp"
#include "store_data.hpp"

namespace kvbench {
namespace {

struct Setting {
  const char* name;
  long long map_bytes;
  long long cache_kib;
};
constexpr Setting kSettings[] = {
    {"map_1GiB_cache_2MiB", 1LL << 30, 2048}, {"map_0_cache_16MiB", 0, 16384},
    {"map_0_cache_4MiB", 0, 4096},            {"map_0_cache_2MiB", 0, 2048},
    {"map_0_cache_1MiB", 0, 1024},            {"map_0_cache_256KiB", 0, 256},
};

struct Connection {
  Raw raw;
  sqlite3_stmt* page = nullptr;
  sqlite3_stmt* scan = nullptr;
  double page_ns = 0, scan_ns = 0;
  Connection(const std::string& path, const Setting& s) : raw(path.c_str()) {
    const std::string p = "PRAGMA mmap_size=" + std::to_string(s.map_bytes) +
                          "; PRAGMA cache_size=-" + std::to_string(s.cache_kib);
    sqlite3_exec(raw.db, p.c_str(), nullptr, nullptr, nullptr);
    page = raw.prepare("SELECT " + title_columns() +
                       " FROM records WHERE kv_key(\"TITLE\") >= ?1 ORDER BY kv_key(\"TITLE\"), recno LIMIT 13");
    scan = raw.prepare("SELECT " + title_columns() +
                       " FROM records ORDER BY kv_key(\"CATEGORY\"), kv_key(\"ARTIST\"), recno");
  }
  ~Connection() {
    sqlite3_finalize(page);
    sqlite3_finalize(scan);
  }
};

template <class F>
double timed(F&& f) {
  const auto t = std::chrono::steady_clock::now();
  f();
  return std::chrono::duration<double, std::nano>(std::chrono::steady_clock::now() - t).count();
}

void MapAndCache(benchmark::State& state) {
  const Catalogue& c = catalogue(1000000);
  const std::string path = (c.dir / "KVTITLE.DAT").string();
  std::vector<std::unique_ptr<Connection>> conns;
  for (const auto& s : kSettings) conns.push_back(std::make_unique<Connection>(path, s));
  std::mt19937 rng(7);
  RawRow row;
  std::size_t turn = 0;
  for (auto _ : state) {
    const Sample& at = c.samples[rng() % c.samples.size()];
    const std::string key = detail::key_text(at.title, 40);
    // Each iteration starts with another connection, so that none always comes first.
    ++turn;
    for (std::size_t j = 0; j < conns.size(); ++j) {
      auto& cn = conns[(turn + j) % conns.size()];
      cn->page_ns += timed([&] {
        sqlite3_bind_blob(cn->page, 1, key.data(), static_cast<int>(key.size()), SQLITE_STATIC);
        while (sqlite3_step(cn->page) == SQLITE_ROW) read_all(cn->page, row);
        sqlite3_reset(cn->page);
      });
      cn->scan_ns += timed([&] {
        for (int i = 0; i < 13; ++i) {
          if (sqlite3_step(cn->scan) != SQLITE_ROW) sqlite3_reset(cn->scan);
          read_all(cn->scan, row);
        }
      });
    }
  }
  const double n = static_cast<double>(state.iterations());
  for (std::size_t i = 0; i < conns.size(); ++i) {
    state.counters[std::string(kSettings[i].name) + "_page_ns"] = conns[i]->page_ns / n;
    state.counters[std::string(kSettings[i].name) + "_scan13_ns"] = conns[i]->scan_ns / n;
  }
}

BENCHMARK(MapAndCache)->Iterations(20000)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace kvbench
