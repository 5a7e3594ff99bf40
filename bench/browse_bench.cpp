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
using kv::data::Fill;
using kv::data::KVCUT;
using kv::data::KVTITLE;
using kv::data::TIT;

constexpr int kPause = kv::ui::VirtualTerminal::kPause;

std::vector<int> repeat(std::vector<int> prefix, int key, int n) {
  for (int i = 0; i < n; ++i) prefix.push_back(key);
  return prefix;
}

// One browse key, K times per session, beside the store reads it makes. Every session
// starts from the same place, so the store side reads the same rows in every iteration
// too: start() (untimed) puts it where the keys start, store_reads() is one key's reads.
void browse_key(benchmark::State& state, const std::vector<int>& prefix, int key,
                const std::function<void()>& start, const std::function<void()>& store_reads) {
  const Catalogue& c = catalogue(1000000);
  Opened files(c);
  constexpr int K = 400;
  const std::vector<int> with = repeat(prefix, key, K);
  double browse = 0, store = 0;
  for (auto _ : state) {
    const double base = session(kv::titles::LIST_TITLE, prefix);
    const double full = session(kv::titles::LIST_TITLE, with);
    const double per_key = (full - base) / K;
    start();
    const auto t = Clock::now();
    for (int i = 0; i < K; ++i) store_reads();
    const double per_read = seconds(t) / K;
    browse += per_key;
    store += per_read;
    state.SetIterationTime(per_key);
  }
  // What a browse holds while it waits, from a session of its own, untimed, once the
  // store's statements and caches are set up.
  session(kv::titles::LIST_TITLE, prefix, Measure::Held);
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

Position top_entry() {
  KVTITLE.clear(Fill::Lowest);
  KVTITLE.set(TIT.TITLE_KEY);
  KVTITLE.next();
  return {TIT, KVTITLE.pointer()};
}
Position end_entry() {
  KVTITLE.clear(Fill::Highest);
  KVTITLE.set(TIT.TITLE_KEY);
  KVTITLE.previous();
  return {TIT, KVTITLE.pointer()};
}

// From a position: set at it, read it, then n more reads in one direction.
Position step(const Position& from, bool forward, int n) {
  TIT = from.rec;
  KVTITLE.set_at(TIT.TITLE_KEY, from.recno);
  forward ? KVTITLE.next() : KVTITLE.previous();
  for (int i = 0; i < n; ++i) forward ? KVTITLE.next() : KVTITLE.previous();
  return {TIT, KVTITLE.pointer()};
}

// The keys start on the 13th entry (the bottom row of the first page), and each Down
// reads the entry after the page.
void BM_BrowseDownOnTheBottomRow(benchmark::State& state) {
  Position last;
  browse_key(
      state, repeat({}, k::Down, 12), k::Down, [&] { last = step(top_entry(), true, 12); },
      [&] { last = step(last, true, 1); });
}

void BM_BrowseUpOnTheTopRow(benchmark::State& state) {
  Position first;
  browse_key(
      state, repeat({k::CtrlPgDn}, k::Up, 12), k::Up,
      [&] { first = step(end_entry(), false, 12); }, [&] { first = step(first, false, 1); });
}

void BM_BrowsePgDn(benchmark::State& state) {
  Position last;
  browse_key(
      state, {}, k::PgDn, [&] { last = step(top_entry(), true, 12); },
      [&] { last = step(last, true, 13); });
}

void BM_BrowsePgUp(benchmark::State& state) {
  Position first;
  browse_key(
      state, {k::CtrlPgDn}, k::PgUp, [&] { first = step(end_entry(), false, 12); },
      [&] { first = step(first, false, 13); });
}

void BM_BrowseCtrlPgDn(benchmark::State& state) {
  browse_key(
      state, {}, k::CtrlPgDn, [] {},
      [] {
        KVTITLE.clear(Fill::Highest);
        KVTITLE.set(TIT.TITLE_KEY);
        for (int i = 0; i < 13; ++i) KVTITLE.previous();
      });
}

// A locator search: each typed character followed by a pause causes one search.
void BM_BrowseLocatorSearch(benchmark::State& state) {
  const Catalogue& c = catalogue(1000000);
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
    const double base = session(kv::titles::LIST_TITLE, {});
    const double full = session(kv::titles::LIST_TITLE, with);
    const double per = (full - base) / static_cast<double>(texts.size());
    const auto t = Clock::now();
    for (const auto& text : texts) {
      KVTITLE.clear();
      TIT.TITLE = text;
      KVTITLE.set_at(TIT.TITLE_KEY);
      KVTITLE.next();
      KVTITLE.skip(-1);
      for (int i = 0; i < 13 && !KVTITLE.at_end(); ++i) KVTITLE.next();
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
// beside the reads it needs: the title's songs once for the total, then a page of 12.
void BM_SongListOpen(benchmark::State& state) {
  const Catalogue& c = catalogue(10101, 1000000);
  Opened files(c);
  double list = 0, store = 0;
  int32_t title = 1;
  for (auto _ : state) {
    title = title % 10000 + 1;
    TIT.TITLE_NO = title;
    KVTITLE.get(TIT.TITLE_NO_KEY);
    // The reads of the store side, timed.
    auto reads = [&] {
      const auto t = Clock::now();
      for (int pass : {99 + 1, 12}) {
        KVCUT.clear(Fill::Lowest);
        kv::data::CUT.TITLE_NO = title;
        KVCUT.set_at(kv::data::CUT.TITLE_NO_KEY, 0);
        for (int i = 0; i < pass && !KVCUT.at_end(); ++i) KVCUT.next();
      }
      return seconds(t);
    };
    // Each title is new to the run: whichever side comes first reads its songs cold and
    // the other warm, so the two take turns at coming first. Esc leaves the list as a
    // user does (a script that runs out would end it by unwinding).
    const bool reads_first = title % 2 == 0;
    const double t_store_first = reads_first ? reads() : 0;
    const double t_list = session(kv::songs::LIST_CUT, {k::Esc});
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
