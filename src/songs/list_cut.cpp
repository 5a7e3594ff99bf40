// LIST_CUT: the songs of one title in song-number order, with their total length.
#include <climits>
#include <cstdio>

#include "base/playing_time.hpp"
#include "data/records.hpp"
#include "engine/browse.hpp"
#include "songs/songs.hpp"
#include "titles/titles.hpp"

namespace kv::songs {

using namespace data;
using engine::Browse;

namespace {

// Lists the songs of the title held in TIT and keeps their total length in step with adds, changes
// and deletes. Reading goes through the shared record CUT, which each file step overwrites, so the
// overrides put the title number back whenever a read runs past the title. The opening pass adds
// up all the songs; after that the total is only corrected, with pending_ marking that one length
// is still to be added.
constexpr ui::Colors kWindow{15, 3};  // white on cyan
constexpr ui::Colors kShaded{0, 7};   // black on light grey
constexpr int kHighestNumber = 99;    // the song number entry takes two digits

// Pads to two places so that the numbers line up on the right: 7 gives " 7" and 12 gives "12".
std::string number_text(int n) {
  char text[8];
  std::snprintf(text, sizeof text, "%2d", n);
  return text;
}

class SongList : public Browse<CutRecord> {
 public:
  SongList() : Browse(describe()), title_no_(TIT.TITLE_NO) {
    // Added here and not in describe(), which is static and runs before the object exists, so it
    // has no total_ to refer to.
    description().screen.add(ui::show(5, 53, 8, [this] { return base::time_text(total_); }));
  }

 private:
  static Description describe() {
    Description d;
    ui::WindowSpec& s = d.screen;
    s.rows = 21;
    s.cols = 64;
    s.colors = kWindow;
    s.help = "HLP_LIST";
    s.add(ui::frame(1, 1, 21, 64))
        .add(ui::text(2, 7, "Title:"))
        .add(ui::show(2, 15, 40, [] { return TIT.TITLE.str(); }))
        .add(ui::text(3, 6, "Artist:"))
        .add(ui::show(3, 15, 30, [] { return TIT.ARTIST.str(); }))
        .add(ui::text(4, 4, "Category:"))
        .add(ui::show(4, 15, 20, [] { return TIT.CATEGORY.str(); }))
        .add(ui::text(5, 7, "Media:"))
        .add(ui::show(5, 15, 10, [] { return TIT.MEDIA.str(); }))
        .add(ui::text(5, 38, "Total Length:"))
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
    d.file = &KVCUT;
    d.key = CUT.TITLE_NO_KEY;
    d.area = {9, 4, 12, 58};
    d.fields = {21, 62};
    d.columns = {
        {5, 2, [](const CutRecord& r) { return number_text(r.CUT_NO); }},
        {10, 40, [](const CutRecord& r) { return r.SONG_TITLE.str(); }},
        {53, 8, [](const CutRecord& r) { return base::time_text(base::song_time(r.LENGTH)); }},
    };
    return d;
  }

  // Reads may have left another title's number in CUT; the list's own is restored.
  void refresh() override { CUT.TITLE_NO = title_no_; }

  void first_page() override {}  // built by the opening pass

  // Field 1 on opening: total the title's songs, then show the first page.
  void start_field() override {
    total_ = 0;
    position_start();
    while (!file().at_end()) {
      file().next();
      if (file().error_code() != 0) break;
      // The key runs by title number, so the first song of another title ends the pass. CUT gets
      // the list's number back before anything else uses it.
      if (CUT.TITLE_NO != title_no_) {
        CUT.TITLE_NO = title_no_;
        break;
      }
      // SETTLE_TOTAL adds one length and then clears the mark, so it has to be set again for every
      // song.
      pending_ = 1;
      SETTLE_TOTAL(titles::KVTIME());
    }
    file().release_cache();
    // The pass moved through the whole title, so the page is built afresh from the top, with the
    // bar on the first row.
    table().clear();
    bar_row() = 1;
    TOP_PAGE();
    records_flag() = 1;
  }

  // With all other fields at their lowest, the key stands before the title's first song, and
  // next() reads that song.
  void position_start() override {
    file().clear(Fill::Lowest);
    CUT.TITLE_NO = title_no_;
    file().set_at(CUT.TITLE_NO_KEY, 0);
  }

  // The mirror of position_start: the key stands after the title's last song, and previous() reads
  // it.
  void position_end() override {
    file().clear(Fill::Highest);
    CUT.TITLE_NO = title_no_;
    file().set_at(CUT.TITLE_NO_KEY, INT32_MAX);
  }

  bool belongs() override {
    if (CUT.TITLE_NO == title_no_) return true;
    CUT.TITLE_NO = title_no_;
    return false;
  }

  void painted_target(const Entry& e) override { SETTLE_TOTAL(base::song_time(e.rec.LENGTH)); }

  // Adds the length at most once for each time pending_ is set, so repainting a row leaves the
  // total alone.
  void SETTLE_TOTAL(long long length) {
    if (pending_ == 0) return;
    total_ += length;
    pending_ = 0;
  }

  void prepare_add() override {
    file().clear();
    GLO.ACTION = action::Add;
    const int proposed = proposed_number();
    // proposed_number() read songs into CUT, so the record is cleared again before the new song's
    // fields are set.
    file().clear();
    CUT.TITLE_NO = title_no_;
    CUT.CUT_NO = static_cast<uint8_t>(proposed);
    pending_ = GLO.ACTION;
    file().get(0);
  }

  // The highest song number plus one. Past 99 the two-digit entry could not show it, so
  // the lowest free number is proposed instead, or none (0) when all 99 are taken.
  int proposed_number() {
    position_end();
    file().previous();
    // No song before the end position, or one of another title, means this title has none yet:
    // start at 1.
    if (file().error_code() != 0 || CUT.TITLE_NO != title_no_) return 1;
    if (CUT.CUT_NO < kHighestNumber) return CUT.CUT_NO + 1;
    // Walks up from 1 to the first gap: with 1, 2, 4 and 99 taken, expected reaches 3, the song
    // numbered 4 is past it, and 3 is proposed. A repeated number is simply passed over.
    int expected = 1;
    position_start();
    while (expected <= kHighestNumber) {
      file().next();
      if (file().error_code() != 0 || CUT.TITLE_NO != title_no_ || CUT.CUT_NO > expected) break;
      if (CUT.CUT_NO == expected) ++expected;
    }
    return expected <= kHighestNumber ? expected : 0;
  }

  void form() override { ADD_CUT(); }

  void before_form(int code) override {
    pending_ = code;
    const Entry* e = highlighted();
    // The length before the edit, kept because the form may change the record; 0 when no row is
    // highlighted.
    old_length_ = e ? base::song_time(e->rec.LENGTH) : 0;
  }

  void after_form(int code) override {
    // Takes the old length out; painted_target puts the new one in. With a total of 600, a song
    // changed from 180 to 200 gives 420, then 620. After a delete there is nothing to put in, so
    // pending_ is cleared and the next row painted is not counted.
    total_ -= old_length_;
    if (code == action::Delete) pending_ = 0;
  }

  // Copied when the list is built, so the list keeps to its title even if TIT changes.
  int32_t title_no_;
  long long total_ = 0;
  int pending_ = 0;
  long long old_length_ = 0;
};

}  // namespace

// TIT must hold the wanted title before the call: its number selects the songs and its fields fill
// the heading.
void LIST_CUT() {
  SongList list;
  list.run();
}

}  // namespace kv::songs
