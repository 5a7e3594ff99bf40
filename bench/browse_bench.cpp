// The title browse and the song list on large catalogues, driven by scripted keys with
// nothing presented, each beside the store reads the same work needs without a screen.
//
// A browse runs on the virtual terminal of the tests and is timed for a whole session
// (open, keys, leave) with K keys and again with the keys left out; the difference divided by K is the cost of one key. The store side
// runs the reads that the key's page routine makes, on the same open files.
#include <benchmark/benchmark.h>

#include <chrono>
#include <climits>
#include <functional>
#include <memory>
#include <vector>

#include "app/app.hpp"
#include "data/records.hpp"
#include "engine/session.hpp"
#include "songs/songs.hpp"
#include "session.hpp"
#include "store_data.hpp"
#include "titles/titles.hpp"
#include "ui/keys.hpp"
#include "ui/screen.hpp"
#include "ui/virtual_terminal.hpp"
#include "ui/window.hpp"

namespace kvbench {
namespace {

namespace k = kv::ui::key;
using kv::data::Catalogue;
using kv::data::CutRecord;
using kv::data::Fill;
using kv::data::TitleRecord;
using kv::data::cleared;

// The title list in title order, as the main menu opens it.
std::function<void()> by_title(Catalogue& cat) {
  return [&cat] { kv::titles::title_list(cat, kv::titles::TitleOrder::ByTitle); };
}

constexpr int kPause = kv::ui::VirtualTerminal::kPause;

std::vector<int> repeat(std::vector<int> prefix, int key, int n) {
  for (int i = 0; i < n; ++i) prefix.push_back(key);
  return prefix;
}

// One browse key, K times per session, beside the store reads it makes. Every session
// starts from the same place, so the store side reads the same rows in every iteration
// too: start() (untimed) puts it where the keys start, store_reads() is one key's reads.
using StoreSide = std::function<void(Catalogue&)>;
void browse_key(benchmark::State& state, const std::vector<int>& prefix, int key,
                const StoreSide& start, const StoreSide& store_reads) {
  const kvbench::Catalogue& c = catalogue(1000000);
  Opened files(c);
  constexpr int K = 400;
  const std::vector<int> with = repeat(prefix, key, K);
  double browse = 0, store = 0;
  for (auto _ : state) {
    const double base = session(by_title(files.cat), prefix);
    const double full = session(by_title(files.cat), with);
    const double per_key = (full - base) / K;
    start(files.cat);
    const auto t = Clock::now();
    for (int i = 0; i < K; ++i) store_reads(files.cat);
    const double per_read = seconds(t) / K;
    browse += per_key;
    store += per_read;
    state.SetIterationTime(per_key);
  }
  // What a browse holds while it waits, from a session of its own, untimed, once the
  // store's statements and caches are set up.
  session(by_title(files.cat), prefix, Measure::Held);
  const long long held = backend().held();
  const double n = static_cast<double>(state.iterations());
  state.counters["browse_ns"] = browse / n * 1e9;
  state.counters["store_ns"] = store / n * 1e9;
  state.counters["ratio"] = store > 0 ? browse / store : 0;
  state.counters["held_bytes"] = static_cast<double>(held);
}

// Store reads of the page routines, following a position as the browse does.
struct Position {
  kv::data::TitleRecord rec;
  int32_t recno = 0;
};

Position top_entry(Catalogue& cat) {
  Position p;
  cat.titles.set(TitleRecord::TITLE_KEY);
  (void)cat.titles.next(p.rec);
  p.recno = cat.titles.pointer();
  return p;
}
Position end_entry(Catalogue& cat) {
  Position p;
  cat.titles.set(TitleRecord::TITLE_KEY);
  (void)cat.titles.previous(p.rec);
  p.recno = cat.titles.pointer();
  return p;
}

// From a position: set at it, read it, then n more reads in one direction.
Position step(Catalogue& cat, const Position& from, bool forward, int n) {
  Position p = from;
  cat.titles.set_at(TitleRecord::TITLE_KEY, from.rec, from.recno);
  for (int i = 0; i <= n; ++i) (void)(forward ? cat.titles.next(p.rec) : cat.titles.previous(p.rec));
  p.recno = cat.titles.pointer();
  return p;
}

// The keys start on the 13th entry (the bottom row of the first page), and each Down
// reads the entry after the page.
void BM_BrowseDownOnTheBottomRow(benchmark::State& state) {
  Position last;
  browse_key(
      state, repeat({}, k::Down, 12), k::Down,
      [&](Catalogue& cat) { last = step(cat, top_entry(cat), true, 12); },
      [&](Catalogue& cat) { last = step(cat, last, true, 1); });
}

void BM_BrowseUpOnTheTopRow(benchmark::State& state) {
  Position first;
  browse_key(
      state, repeat({k::CtrlPgDn}, k::Up, 12), k::Up,
      [&](Catalogue& cat) { first = step(cat, end_entry(cat), false, 12); },
      [&](Catalogue& cat) { first = step(cat, first, false, 1); });
}

void BM_BrowsePgDn(benchmark::State& state) {
  Position last;
  browse_key(
      state, {}, k::PgDn, [&](Catalogue& cat) { last = step(cat, top_entry(cat), true, 12); },
      [&](Catalogue& cat) { last = step(cat, last, true, 13); });
}

void BM_BrowsePgUp(benchmark::State& state) {
  Position first;
  browse_key(
      state, {k::CtrlPgDn}, k::PgUp,
      [&](Catalogue& cat) { first = step(cat, end_entry(cat), false, 12); },
      [&](Catalogue& cat) { first = step(cat, first, false, 13); });
}

void BM_BrowseCtrlPgDn(benchmark::State& state) {
  browse_key(
      state, {}, k::CtrlPgDn, [](Catalogue&) {},
      [](Catalogue& cat) {
        TitleRecord t;
        cat.titles.set(TitleRecord::TITLE_KEY);
        for (int i = 0; i < 13; ++i) (void)cat.titles.previous(t);
      });
}

// A locator search: each typed character followed by a pause causes one search.
void BM_BrowseLocatorSearch(benchmark::State& state) {
  const kvbench::Catalogue& c = catalogue(1000000);
  Opened files(c);
  constexpr int K = 400;
  std::vector<int> with;
  std::vector<std::string> texts;
  std::string typed;
  for (int i = 0; i < K; ++i) {
    // Backspace and a new letter keep the text short and different at every search.
    if (typed.size() == 3) {
      with.push_back(k::Backspace);
      with.push_back(kPause);
      typed.pop_back();
      texts.push_back(typed);
    }
    const char letter = static_cast<char>('a' + (i * 7) % 26);
    with.push_back(letter);
    with.push_back(kPause);
    typed += letter;
    texts.push_back(typed);
  }
  double browse = 0, store = 0;
  for (auto _ : state) {
    const double base = session(by_title(files.cat), {});
    const double full = session(by_title(files.cat), with);
    const double per = (full - base) / static_cast<double>(texts.size());
    const auto t = Clock::now();
    for (const auto& text : texts) {
      TitleRecord t = cleared<TitleRecord>();
      t.TITLE = text;
      files.cat.titles.set_at(TitleRecord::TITLE_KEY, t);
      (void)files.cat.titles.next(t);
      files.cat.titles.skip(-1);
      for (int i = 0; i < 13 && !files.cat.titles.at_end(); ++i) (void)files.cat.titles.next(t);
    }
    const double per_read = seconds(t) / static_cast<double>(texts.size());
    browse += per;
    store += per_read;
    state.SetIterationTime(per);
  }
  const double n = static_cast<double>(state.iterations());
  state.counters["browse_ns"] = browse / n * 1e9;
  state.counters["store_ns"] = store / n * 1e9;
  state.counters["ratio"] = store > 0 ? browse / store : 0;
}

// Opening the song list of a title with 99 songs among 1,000,000 songs (and leaving it),
// beside the reads it needs: the total of the title's songs summed by the store, then a
// page of 12.
void BM_SongListOpen(benchmark::State& state) {
  const kvbench::Catalogue& c = catalogue(10101, 1000000);
  Opened files(c);
  Catalogue& cat = files.cat;
  double list = 0, store = 0;
  int32_t title = 1;
  for (auto _ : state) {
    title = title % 10000 + 1;
    TitleRecord t = cleared<TitleRecord>();
    t.TITLE_NO = title;
    (void)cat.titles.get(TitleRecord::TITLE_NO_KEY, t);
    // The reads of the store side, timed.
    auto reads = [&] {
      const auto t = Clock::now();
      CutRecord song = cleared<CutRecord>(Fill::Lowest);
      song.TITLE_NO = title;
      int64_t sum = 0, timed = 0;
      (void)cat.songs.sum_of(CutRecord::TITLE_NO_KEY, song, &CutRecord::LENGTH,
                             kv::data::Measure::LengthSeconds, sum, timed);
      cat.songs.set_at(CutRecord::TITLE_NO_KEY, song, 0);
      for (int i = 0; i < 12 && !cat.songs.at_end(); ++i) (void)cat.songs.next(song);
      return seconds(t);
    };
    // Each title is new to the run: whichever side comes first reads its songs cold and
    // the other warm, so the two take turns at coming first. Esc leaves the list as a
    // user does (a script that runs out would end it by unwinding).
    const bool reads_first = title % 2 == 0;
    const double t_store_first = reads_first ? reads() : 0;
    const double t_list = session([&] { kv::songs::song_list(cat, t); }, {k::Esc});
    const double t_store = reads_first ? t_store_first : reads();
    list += t_list;
    store += t_store;
    state.SetIterationTime(t_list);
  }
  const double n = static_cast<double>(state.iterations());
  state.counters["browse_ns"] = list / n * 1e9;
  state.counters["store_ns"] = store / n * 1e9;
  state.counters["ratio"] = store > 0 ? list / store : 0;
}

BENCHMARK(BM_BrowseDownOnTheBottomRow)->UseManualTime()->Iterations(20)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_BrowseUpOnTheTopRow)->UseManualTime()->Iterations(20)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_BrowsePgDn)->UseManualTime()->Iterations(20)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_BrowsePgUp)->UseManualTime()->Iterations(20)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_BrowseCtrlPgDn)->UseManualTime()->Iterations(20)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_BrowseLocatorSearch)->UseManualTime()->Iterations(20)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_SongListOpen)->UseManualTime()->Iterations(500)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace kvbench
