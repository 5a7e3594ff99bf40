// The song list: the songs of one title in song-number order, with their total length.
#include <climits>
#include <string>

#include "base/playing_time.hpp"
#include "engine/browse.hpp"
#include "engine/more_menu.hpp"
#include "songs/songs.hpp"
#include "tapes/tapes.hpp"

namespace kv::songs {

using namespace data;
using engine::Browse;

namespace {

constexpr ui::Colors kWindow{15, 3};  // white on cyan
constexpr ui::Colors kShaded{0, 7};   // black on light grey
constexpr int kHighestNumber = 99;    // the song number entry takes two digits

// A song number right-aligned in two characters (a larger one takes what it needs).
std::string number_text(int n) {
  if (n >= 0 && n < 10) return {' ', static_cast<char>('0' + n)};
  return std::to_string(n);
}

// The running total of the list's songs, in hundredths of a second (the time values of
// base::song_time): the sum of the title's songs when the list opens, and after that the length of
// every song stored through the list in, the length the list showed before out. A base of
// the list, so that it exists before the list's screen, which shows it.
struct RunningTotal {
  long long total = 0;
  void settle(const CutRecord* before, const CutRecord* after) {
    if (before) total -= base::song_time(before->LENGTH);
    if (after) total += base::song_time(after->LENGTH);
  }
};

class SongList : private RunningTotal, public Browse<CutRecord> {
 public:
  // title outlives the list: the caller holds it while the list runs.
  SongList(Catalogue& cat, const TitleRecord& title)
      : Browse(describe(cat, title, total)), cat_(cat), title_(title), title_no_(title.TITLE_NO) {}

 private:
  static Description describe(Catalogue& cat, const TitleRecord& title, const long long& total) {
    Description d;
    ui::WindowSpec& s = d.screen =
        ui::boxed({.rows = 21, .cols = 64, .colors = kWindow, .help = "HLP_LIST"});
    s.add(ui::text(2, 7, "Title:"))
        .add(ui::show(2, 15, 40, [&title] { return title.TITLE.str(); }))
        .add(ui::text(3, 6, "Artist:"))
        .add(ui::show(3, 15, 30, [&title] { return title.ARTIST.str(); }))
        .add(ui::text(4, 4, "Category:"))
        .add(ui::show(4, 15, 20, [&title] { return title.CATEGORY.str(); }))
        .add(ui::text(5, 7, "Media:"))
        .add(ui::show(5, 15, 10, [&title] { return title.MEDIA.str(); }))
        .add(ui::text(5, 38, "Total Length:"))
        .add(ui::show(5, 53, 8, [&total] { return base::time_text(total); }))
        .add(ui::tee(6, 1, 64, ui::Line::Double))
        .add(ui::area(7, 4, 14, 4, kShaded))
        .add(ui::area(7, 9, 14, 42, kShaded))
        .add(ui::area(7, 52, 14, 10, kShaded))
        .add(ui::text(7, 5, "No"))
        .add(ui::text(7, 25, "Song Title"))
        .add(ui::text(7, 54, "Length"))
        .add(ui::hfill(8, 4, 4, "─"))
        .add(ui::hfill(8, 9, 42, "─"))
        .add(ui::hfill(8, 52, 10, "─"))
        .add(ui::text(21, 27, "[ F1 - Help ]"))
        .add(ui::show(21, 57, 5, [] { return ui::memory_text(5); }))
        .add(ui::text(21, 62, "k"));
    d.file = &cat.songs;
    d.key = CutRecord::TITLE_NO_KEY;
    d.first_page = FirstPage::AfterOpening;
    d.keys = {ui::key::F6};  // "More", without a text on the window
    d.area = {.row = 9, .col = 4, .rows = 12, .cols = 58};
    d.fields = {.row = 21, .col = 62};
    d.columns = {
        {.col = 5, .width = 2, .text = [](const CutRecord& r) { return number_text(r.CUT_NO); }},
        {.col = 10, .width = 40, .text = [](const CutRecord& r) { return r.SONG_TITLE.str(); }},
        {.col = 53,
         .width = 8,
         .text = [](const CutRecord& r) { return base::time_text(base::song_time(r.LENGTH)); }},
    };
    return d;
  }

  // The total of all the title's songs, before the first page: summed by the store over
  // the lengths in seconds (each song's base::song_time is its seconds in hundredths plus
  // one), so that no song is read for it.
  void opening() override {
    total = 0;
    int64_t seconds = 0, timed = 0;
    if (cat_.songs.sum_of(CutRecord::TITLE_NO_KEY, edge(Fill::Blank), &CutRecord::LENGTH,
                          Measure::LengthSeconds, seconds, timed)
            .ok()) {
      total = seconds * 100 + timed;
    }
  }

  // The title's own entries, from the lowest or the highest song number on.
  CutRecord edge(Fill fill) const {
    CutRecord r = cleared<CutRecord>(fill);
    r.TITLE_NO = title_no_;
    return r;
  }

  void position_start() override { file().set_at(CutRecord::TITLE_NO_KEY, edge(Fill::Lowest), 0); }

  void position_end() override {
    file().set_at(CutRecord::TITLE_NO_KEY, edge(Fill::Highest), INT32_MAX);
  }

  bool belongs(const CutRecord& song) override { return song.TITLE_NO == title_no_; }

  void stored(const CutRecord* before, const CutRecord* after) override { settle(before, after); }

  void fill_new(CutRecord& fresh) override {
    fresh.TITLE_NO = title_no_;
    fresh.CUT_NO = static_cast<uint8_t>(proposed_number());
  }

  // The highest song number plus one. Past 99 the two-digit entry could not show it, so
  // the lowest free number is proposed instead, or none (0) when all 99 are taken.
  int proposed_number() {
    CutRecord song;
    position_end();
    if (!file().previous(song).ok() || song.TITLE_NO != title_no_) return 1;
    if (song.CUT_NO < kHighestNumber) return song.CUT_NO + 1;
    int expected = 1;
    position_start();
    while (expected <= kHighestNumber) {
      if (!file().next(song).ok() || song.TITLE_NO != title_no_ || song.CUT_NO > expected) break;
      if (song.CUT_NO == expected) ++expected;
    }
    return expected <= kHighestNumber ? expected : 0;
  }

  engine::Outcome<CutRecord> form(engine::Mode mode, const CutRecord& song,
                                  int32_t recno) override {
    return song_form(cat_, mode, song, recno);
  }

  // F6: what more there is to do with the title's songs.
  void on_key(int key, bool /*list_has_control*/) override {
    if (key != ui::key::F6) return;
    if (title_no_ == 0) {
      ui::beep();  // a title not yet stored has no songs to plan
      return;
    }
    engine::more_menu({{"Tape Plan", [this] { tapes::tape_planner(cat_, title_); }}});
    refresh_page();
  }

  Catalogue& cat_;
  const TitleRecord& title_;
  int32_t title_no_;
};

}  // namespace

void song_list(Catalogue& cat, const TitleRecord& title) {
  SongList list(cat, title);
  list.run();
}

}  // namespace kv::songs
