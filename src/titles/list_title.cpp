// LIST_TITLE and LIST_ART: every title, in title order or in artist order.
#include "data/records.hpp"
#include "engine/browse.hpp"
#include "reports/labels.hpp"
#include "songs/songs.hpp"
#include "titles/titles.hpp"

namespace kv::titles {

using engine::Browse;
using engine::ListColumn;
using engine::Locator;
using data::TIT;
using data::TitleRecord;
namespace k = ui::key;

namespace {

constexpr ui::Colors kFrame{15, 4};   // white on red
constexpr ui::Colors kShaded{0, 7};   // black on light grey

// What differs between the two title lists.
struct TitleListLayout {
  // The order the list runs in. It has to be the key of the field that locate fills, or typed text
  // would lead to the wrong place.
  data::KeyId key;
  const char* prompt;  // at row 5, column 5
  int locator_col;
  int locator_limit;
  ListColumn<TitleRecord> first;
  ListColumn<TitleRecord> second;
  int first_heading_col;
  const char* first_heading;
  int second_heading_col;
  const char* second_heading;
  // With 46 the shaded areas cover columns 4 to 45 and 47 to 78, so the text has to stay clear of
  // it: title 5 to 44, artist 48 to 77.
  int gap_col;  // the column between the two shaded areas
  void (*locate)(TitleRecord&, std::string_view);
};

ui::WindowSpec title_list_screen(const TitleListLayout& l) {
  ui::WindowSpec s;
  s.row = 1;
  s.col = 1;
  s.colors = kFrame;
  s.help = "HLP_LIS1";
  s.add(ui::frame(1, 1, 25, 80, ui::Line::Double))
      .add(ui::tee(4, 1, 80, ui::Line::Double))
      .add(ui::tee(22, 1, 80, ui::Line::Single))
      .add(ui::text(25, 72, std::string(8, ' ')))
      .add(ui::show(2, 19, 45, [] { return data::DEF.HEADING.str(); }))
      .add(ui::show(3, 37, 8, [] { return ui::today(); }))
      .add(ui::text(5, 5, l.prompt))
      .add(ui::area(7, 4, 15, l.gap_col - 4, kShaded))
      .add(ui::area(7, l.gap_col + 1, 15, 78 - l.gap_col, kShaded))
      .add(ui::text(7, l.first_heading_col, l.first_heading))
      .add(ui::text(7, l.second_heading_col, l.second_heading))
      .add(ui::hfill(8, 4, l.gap_col - 4, "─"))
      .add(ui::hfill(8, l.gap_col + 1, 78 - l.gap_col, "─"))
      .add(ui::text(23, 5, "F1 - Help"))
      .add(ui::text(23, 33, "F3 - Print Cassette Labels (Titles Only)"))
      .add(ui::text(24, 5, "F2 - List/Add Song Titles"))
      .add(ui::text(24, 33, "F4 - Print Cassette Labels (Including Songs)"))
      .add(ui::show(25, 73, 5, [] { return ui::memory_text(5); }))
      .add(ui::text(25, 78, "k"));
  return s;
}

class TitleBrowse : public Browse<TitleRecord> {
 public:
  explicit TitleBrowse(const TitleListLayout& l) : Browse(describe(l)) {}

 private:
  static Description describe(const TitleListLayout& l) {
    Description d;
    d.screen = title_list_screen(l);
    d.file = &data::KVTITLE;
    d.key = l.key;
    // Rows 9 to 21, columns 4 to 78: the part of the shaded areas under the headings and above the
    // line at row 22. Moving either side means changing title_list_screen too.
    d.area = {.row = 9, .col = 4, .rows = 13, .cols = 75};
    d.fields = {.row = 25, .col = 78};
    d.columns = {l.first, l.second};
    d.locator = Locator{.row = 5, .col = l.locator_col, .limit = l.locator_limit};
    d.locate_value = l.locate;
    d.keys = {k::F2, k::F3, k::F4, k::F5};
    return d;
  }

  // NEXT_TITLE_NO reads KVTITLE and so changes TIT and the file's position; the number is stored
  // in the record only after it returns.
  void fill_new(TitleRecord& fresh) override { fresh.TITLE_NO = NEXT_TITLE_NO(); }

  void form() override { ADD_TITLE(); }

  void on_key(int key, bool list_has_control) override {
    if (key == k::F5) {
      // KVCOPY takes its source from TIT and the record number from KVTITLE, so the highlighted
      // row has to be loaded before it.
      if (list_has_control) LOAD_HIGHLIGHTED();
      KVCOPY();
      // By now KVTITLE stands on the stored copy, or on the source when the copy was given up or
      // failed, and the list goes to that record.
      locate(file().pointer());
      return;
    }
    if (key != k::F2 && key != k::F3 && key != k::F4) return;
    // LIST_CUT lists the songs of the title in TIT, so the row is loaded first here too.
    if (list_has_control) LOAD_HIGHLIGHTED();
    if (key == k::F2) songs::LIST_CUT();
    if (key == k::F3) reports::CAS_TITLE();
    if (key == k::F4) reports::CAS_LABEL();
    REFRESH_PAGE();
  }
};

// Reads the record passed in, not TIT, so each row shows its own title.
ListColumn<TitleRecord> title_column(int col) {
  return {.col = col, .width = 40, .text = [](const TitleRecord& r) { return r.TITLE.str(); }};
}
ListColumn<TitleRecord> artist_column(int col) {
  return {.col = col, .width = 30, .text = [](const TitleRecord& r) { return r.ARTIST.str(); }};
}

}  // namespace

void LIST_TITLE() {
  // The layout is a temporary that ends with this declaration. That is enough: describe has copied
  // its numbers and function pointers by then, and the captions are literals.
  TitleBrowse browse({.key = TIT.TITLE_KEY,
                      .prompt = "Find by Title:",
                      .locator_col = 21,
                      .locator_limit = 40,
                      .first = title_column(5),
                      .second = artist_column(48),
                      .first_heading_col = 22,
                      .first_heading = "Title",
                      .second_heading_col = 61,
                      .second_heading = "Artist",
                      .gap_col = 46,
                      .locate = [](TitleRecord& r, std::string_view v) { r.TITLE = v; }});
  browse.run();
}

void LIST_ART() {
  // Here the gap at 36 leaves columns 4 to 35 for the artist (5 to 34) and 37 to 78 for the title
  // (38 to 77).
  TitleBrowse browse({.key = TIT.ARTIST_KEY,
                      .prompt = "Find by Artist:",
                      .locator_col = 22,
                      .locator_limit = 30,
                      .first = artist_column(5),
                      .second = title_column(38),
                      .first_heading_col = 16,
                      .first_heading = "Artist",
                      .second_heading_col = 56,
                      .second_heading = "Title",
                      .gap_col = 36,
                      .locate = [](TitleRecord& r, std::string_view v) { r.ARTIST = v; }});
  browse.run();
}

}  // namespace kv::titles
