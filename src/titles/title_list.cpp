// The title lists: every title, in title order or in artist order.
#include "details/details.hpp"
#include "engine/browse.hpp"
#include "engine/more_menu.hpp"
#include "loans/loans.hpp"
#include "reports/labels.hpp"
#include "reports/reports.hpp"
#include "songs/songs.hpp"
#include "tapes/tapes.hpp"
#include "titles/titles.hpp"

namespace kv::titles {

using engine::Browse;
using engine::ListColumn;
using engine::Locator;
using data::Catalogue;
using data::TitleRecord;
namespace k = ui::key;

namespace {

constexpr ui::Colors kFrame{15, 4};   // white on red
constexpr ui::Colors kShaded{0, 7};   // black on light grey

// What differs between the two title lists.
struct TitleListLayout {
  // The order of the list. It has to name the same field that the first column shows and locate
  // fills, or the text typed at the prompt would be looked up in another order than the one on the
  // screen.
  data::KeyId key;
  const char* prompt;  // at row 5, column 5
  // Two blanks after the prompt: "Find by Title:" fills columns 5 to 18, so its locator starts at
  // 21.
  int locator_col;
  // Equal to the width of the first column, 40 for a title and 30 for an artist.
  int locator_limit;
  ListColumn<TitleRecord> first;
  ListColumn<TitleRecord> second;
  int first_heading_col;
  const char* first_heading;
  int second_heading_col;
  const char* second_heading;
  // The shaded areas run from column 4 to gap_col - 1 and from gap_col + 1 to 78. With 46 they are
  // 42 and 32 columns wide, with 36 they are 32 and 42.
  int gap_col;  // the column between the two shaded areas
  // Puts the typed text into the field of the key. As a plain function pointer it takes a lambda
  // without captures.
  void (*locate)(TitleRecord&, std::string_view);
};

// The heading is fetched through a reference to cat inside a lambda, so the catalogue must outlive
// the window. The layout is read while the screen is built; no lambda holds on to it.
ui::WindowSpec title_list_screen(Catalogue& cat, const TitleListLayout& l) {
  ui::WindowSpec s;
  s.row = 1;
  s.col = 1;
  s.colors = kFrame;
  s.help = "HLP_LIS1";
  s.add(ui::frame(1, 1, 25, 80, ui::Line::Double))
      .add(ui::tee(4, 1, 80, ui::Line::Double))
      .add(ui::tee(22, 1, 80, ui::Line::Single))
      .add(ui::text(25, 72, std::string(8, ' ')))
      .add(ui::show(2, 19, 45, [&cat] { return cat.settings.HEADING.str(); }))
      .add(ui::show(3, 37, 8, [] { return ui::today(); }))
      .add(ui::text(5, 5, l.prompt))
      .add(ui::area(7, 4, 15, l.gap_col - 4, kShaded))
      .add(ui::area(7, l.gap_col + 1, 15, 78 - l.gap_col, kShaded))
      .add(ui::text(7, l.first_heading_col, l.first_heading))
      .add(ui::text(7, l.second_heading_col, l.second_heading))
      .add(ui::hfill(8, 4, l.gap_col - 4, "─"))
      .add(ui::hfill(8, l.gap_col + 1, 78 - l.gap_col, "─"))
      .add(ui::text(23, 5, "F1 - Help"))
      .add(ui::text(23, 19, "F6 - More"))
      .add(ui::text(23, 33, "F3 - Print Cassette Labels (Titles Only)"))
      .add(ui::text(24, 5, "F2 - List/Add Song Titles"))
      .add(ui::text(24, 33, "F4 - Print Cassette Labels (Including Songs)"))
      .add(ui::show(25, 73, 5, [] { return ui::memory_text(5); }))
      .add(ui::text(25, 78, "k"));
  return s;
}

// The base class runs the list, and the overrides supply what is particular to titles: the number
// of a new one, its form and the F-keys. Both orders share this class because everything that
// differs comes in with the layout.
class TitleBrowse : public Browse<TitleRecord> {
 public:
  TitleBrowse(Catalogue& cat, const TitleListLayout& l) : Browse(describe(cat, l)), cat_(cat) {}

 private:
  // Static because its result is the argument of the base constructor: it runs before cat_ is set,
  // and so takes the catalogue as a parameter.
  static Description describe(Catalogue& cat, const TitleListLayout& l) {
    Description d;
    d.screen = title_list_screen(cat, l);
    d.file = &cat.titles;
    d.key = l.key;
    // Rows 9 to 21, between the heading rule on row 8 and the line on row 22; columns 4 to 78,
    // across both shaded areas and the gap.
    d.area = {.row = 9, .col = 4, .rows = 13, .cols = 75};
    d.fields = {.row = 25, .col = 78};
    d.columns = {l.first, l.second};
    d.locator = Locator{.row = 5, .col = l.locator_col, .limit = l.locator_limit};
    d.locate_value = l.locate;
    // A key added here also needs a branch in on_key, which ignores those it does not know.
    d.keys = {k::F2, k::F3, k::F4, k::F5, k::F6};
    return d;
  }

  // A new title gets its number here, before the record is handed on.
  void fill_new(TitleRecord& fresh) override { fresh.TITLE_NO = next_title_no(cat_); }

  engine::Outcome<TitleRecord> form(engine::Mode mode, const TitleRecord& title,
                                    int32_t recno) override {
    return title_form(cat_, mode, title, recno);
  }

  // The F-keys work on the highlighted title, read again from the file; without one (an
  // empty list, or the list not yet entered) on a blank title.
  void on_key(int key, bool list_has_control) override {
    std::optional<TitleRecord> title;
    int32_t recno = 0;
    if (list_has_control) {
      recno = highlighted_recno();
      title = load_highlighted();
    }
    // Also reached when the highlighted record could not be loaded. The number then goes back to
    // 0, so that a blank title is never paired with a real record: copy_title returns at once on
    // 0, and F6 gets no items.
    if (!title) {
      title = data::cleared<TitleRecord>();
      recno = 0;
    }
    if (key == k::F5) {
      // When nothing was copied this is the title that was passed in, so the list is placed on it
      // again; otherwise it is the stored copy. A copy deleted on its form comes back with number
      // 0.
      const Shown shown = copy_title(cat_, *title, recno);
      locate(shown.recno, shown.title);
      return;
    }
    if (key == k::F6) {
      engine::more_menu(recno != 0 ? more(*title, recno) : std::vector<engine::MoreItem>{});
      // The chosen item may have changed what the rows show, so the page is read again, as after
      // F2, F3 and F4.
      refresh_page();
      return;
    }
    if (key != k::F2 && key != k::F3 && key != k::F4) return;
    if (key == k::F2) songs::song_list(cat_, *title);
    if (key == k::F3) reports::small_labels(cat_, *title);
    if (key == k::F4) reports::large_label(cat_, *title);
    refresh_page();
  }

  // F6: what more there is to do with the highlighted title (number recno), one item a
  // line.
  // The items outlive this call: each holds its own copy of the title.
  std::vector<engine::MoreItem> more(const TitleRecord& title, int32_t recno) {
    // The title is captured by value since the caller's is a local variable of on_key. The items
    // also hold this, so they must not be used after the browse is gone.
    return {
        {"Details", [this, title] { details::edit_details(cat_, title); }},
        {"Lend/Return", [this, title, recno] { (void)loans::lend_or_return(cat_, title, recno); }},
        {"Loan History", [this, title] { loans::loan_history(cat_, title); }},
        {"Tape Plan", [this, title] { tapes::tape_planner(cat_, title); }},
        {"J-Card", [this, title] { reports::jcard(cat_, title); }},
    };
  }

  Catalogue& cat_;
};

// At column 5 the 40 cells end at 44, before the gap at 46; at column 38 they end at 77, inside
// the right-hand area.
ListColumn<TitleRecord> title_column(int col) {
  return {.col = col, .width = 40, .text = [](const TitleRecord& r) { return r.TITLE.str(); }};
}
// At column 48 the 30 cells end at 77; at column 5 they end at 34, before the gap at 36.
ListColumn<TitleRecord> artist_column(int col) {
  return {.col = col, .width = 30, .text = [](const TitleRecord& r) { return r.ARTIST.str(); }};
}

}  // namespace

// Both layouts are built and one is picked; an order other than ByTitle gives the artist list.
// Returns when the browse ends.
void title_list(Catalogue& cat, TitleOrder order) {
  const TitleListLayout by_title{.key = TitleRecord::TITLE_KEY,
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
                                 .locate = [](TitleRecord& r, std::string_view v) { r.TITLE = v; }};
  const TitleListLayout by_artist{.key = TitleRecord::ARTIST_KEY,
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
                                  .locate = [](TitleRecord& r, std::string_view v) { r.ARTIST = v; }};
  TitleBrowse browse(cat, order == TitleOrder::ByTitle ? by_title : by_artist);
  browse.run();
}

}  // namespace kv::titles
