// Find Anything at 1,000,000 titles and 10,000,000 songs: a query's first page beside the
// raw FTS statement that finds the same rows, a keystroke in the search screen beside the
// store reads it makes, and the bytes the index takes per title and per song.
#include <benchmark/benchmark.h>

#include <sqlite3.h>

#include <string>
#include <vector>

#include "data/connection.hpp"
#include "data/records.hpp"
#include "data/search.hpp"
#include "session.hpp"
#include "store_data.hpp"
#include "titles/titles.hpp"
#include "ui/keys.hpp"
#include "ui/virtual_terminal.hpp"

namespace kvbench {
namespace {

namespace k = kv::ui::key;
constexpr int kTitles = 1000000, kSongs = 10000000;
constexpr int kPage = 11;  // the rows of the search screen

kv::data::SearchQuery parsed(const std::string& text) {
  kv::data::SearchQuery q;
  std::string error;
  if (!kv::data::parse_search(text, q, error)) throw std::runtime_error(error);
  return q;
}

// The queries timed: a phrase in the songs, a field with an exclusion, two terms met in
// different records of a title, a range with a field, and one of the fifty words the
// generated titles and songs are made of (in a third of the titles: the worst case).
const char* const kQueries[] = {"\"author 2718\"", "artist:\"artist 4321\" -blue",
                                "\"author 7\" winter", "storm year:1970..1979 artist:\"artist 12\"",
                                "ocean"};

// The raw statement: the one page() runs, its columns read, on the store's connection,
// prepared once; page() parses the query, counts the rows of its words to choose how to
// find the titles, and reads the titles into records.
void BM_SearchFirstPage(benchmark::State& state) {
  const Catalogue& c = catalogue(kTitles, kSongs);
  Opened files(c);
  const std::string text = kQueries[state.range(0)];
  state.SetLabel(text);
  kv::data::TitleSearch search(files.cat);
  // The raw side.
  kv::data::TitleSearch::Statement st = search.statement(parsed(text), false, true);
  const std::string sql = st.sql;
  sqlite3* db = kv::data::detail::Connection::of(files.cat.store())->db();
  sqlite3_stmt* raw = nullptr;
  if (sqlite3_prepare_v2(db, sql.c_str(), -1, &raw, nullptr) != SQLITE_OK)
    throw std::runtime_error(sqlite3_errmsg(db));
  auto raw_page = [&] {
    for (std::size_t i = 0; i < st.texts.size(); ++i)
      sqlite3_bind_text(raw, static_cast<int>(i + 1), st.texts[i].c_str(), -1, SQLITE_STATIC);
    sqlite3_bind_int(raw, 100, kPage);
    int rows = 0;
    std::size_t bytes = 0;
    while (sqlite3_step(raw) == SQLITE_ROW) {
      ++rows;
      for (int col = 0; col < sqlite3_column_count(raw); ++col)
        bytes += static_cast<std::size_t>(sqlite3_column_bytes(raw, col));
    }
    sqlite3_reset(raw);
    benchmark::DoNotOptimize(bytes);
    return rows;
  };
  std::vector<kv::data::SearchHit> hits;
  double ours = 0, theirs = 0;
  int rows = 0;
  for (auto _ : state) {
    // Each side in turn first, so that neither always finds the pages warm.
    const bool raw_first = state.iterations() % 2 == 0;
    double t_raw = 0;
    if (raw_first) {
      const auto t = Clock::now();
      rows = raw_page();
      t_raw = seconds(t);
    }
    const auto t = Clock::now();
    if (!search.page(parsed(text), nullptr, true, kPage, hits).ok()) throw std::runtime_error("page");
    const double t_ours = seconds(t);
    if (!raw_first) {
      const auto t2 = Clock::now();
      rows = raw_page();
      t_raw = seconds(t2);
    }
    if (rows != static_cast<int>(hits.size())) throw std::runtime_error("the sides found other rows");
    ours += t_ours;
    theirs += t_raw;
    state.SetIterationTime(t_ours);
  }
  sqlite3_finalize(raw);
  const double n = static_cast<double>(state.iterations());
  state.counters["rows"] = rows;
  state.counters["search_us"] = ours / n * 1e6;
  state.counters["raw_us"] = theirs / n * 1e6;
  state.counters["ratio"] = theirs > 0 ? ours / theirs : 0;
}

// A keystroke in the search screen: K keys per session (a character, then Backspace, each
// after a pause, so that each searches), beside the store reads one search makes there:
// the first page and what matched for the highlighted title.
void BM_SearchKeystroke(benchmark::State& state) {
  const Catalogue& c = catalogue(kTitles, kSongs);
  Opened files(c);
  constexpr int K = 40;
  constexpr int kPause = kv::ui::VirtualTerminal::kPause;
  std::vector<int> base;
  for (char ch : std::string("artist:\"artist 43")) base.push_back(ch), base.push_back(kPause);
  std::vector<int> with = base;
  for (int i = 0; i < K; ++i) {
    with.push_back(i % 2 ? k::Backspace : '2');
    with.push_back(kPause);
  }
  auto screen = [&] { kv::titles::find_anything(files.cat); };
  kv::data::TitleSearch search(files.cat);
  kv::data::SearchQuery queries[2] = {parsed("artist:\"artist 43"), parsed("artist:\"artist 432")};
  for (auto& q : queries) q.terms.back().prefix = true;  // the word being typed, as the screen has it
  std::vector<kv::data::SearchHit> hits;
  double keys = 0, reads = 0;
  for (auto _ : state) {
    const double per_key = (session(screen, with) - session(screen, base)) / K;
    const auto t = Clock::now();
    for (int i = 0; i < K; ++i) {
      const auto& q = queries[i % 2 ? 0 : 1];
      (void)search.page(q, nullptr, true, kPage, hits);
      if (!hits.empty()) benchmark::DoNotOptimize(search.matched(q, hits[0].title));
    }
    const double per_read = seconds(t) / K;
    keys += per_key;
    reads += per_read;
    state.SetIterationTime(per_key);
  }
  const double n = static_cast<double>(state.iterations());
  state.counters["key_us"] = keys / n * 1e6;
  state.counters["store_us"] = reads / n * 1e6;
  state.counters["ratio"] = reads > 0 ? keys / reads : 0;
}

// The index's bytes (its FTS5 tables in KVTITLE.DAT) per title and per song.
void BM_SearchIndexSize(benchmark::State& state) {
  const Catalogue& c = catalogue(kTitles, kSongs);
  Opened files(c);
  sqlite3* db = kv::data::detail::Connection::of(files.cat.store())->db();
  const std::string schema = schema_of(db, "KVTITLE.DAT");
  long long bytes = 0;
  for (auto _ : state) {
    sqlite3_stmt* s = nullptr;
    const std::string sql = "SELECT coalesce(sum(pgsize), 0) FROM dbstat('" + schema +
                            "') WHERE name LIKE 'kv_search%'";
    if (sqlite3_prepare_v2(db, sql.c_str(), -1, &s, nullptr) != SQLITE_OK)
      throw std::runtime_error(sqlite3_errmsg(db));
    if (sqlite3_step(s) == SQLITE_ROW) bytes = sqlite3_column_int64(s, 0);
    sqlite3_finalize(s);
  }
  state.counters["index_MB"] = static_cast<double>(bytes) / 1e6;
  state.counters["bytes_per_record"] = static_cast<double>(bytes) / (c.titles + c.songs);
  state.counters["bytes_per_title_with_songs"] = static_cast<double>(bytes) / c.titles;
}

BENCHMARK(BM_SearchFirstPage)->DenseRange(0, 4)->UseManualTime()->Iterations(40)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_SearchKeystroke)->UseManualTime()->Iterations(3)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_SearchIndexSize)->Iterations(1);

}  // namespace
}  // namespace kvbench
