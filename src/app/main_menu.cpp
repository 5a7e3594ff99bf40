// The main menu.
#include "app/app.hpp"
#include "engine/menu.hpp"
#include "engine/more_menu.hpp"
#include "loans/loans.hpp"
#include "reports/reports.hpp"
#include "reports/settings.hpp"
#include "songs/songs.hpp"
#include "titles/titles.hpp"
#include "ui/keys.hpp"
#include "ui/screen.hpp"
#include "ui/window.hpp"

namespace kv::app {

namespace {

// Describes the main menu as data, a screen, its items and its keys, and lets the menu engine run
// it. Before that the settings are read and the colour translation is set from them. The actions
// hold the catalogue by reference, so it has to outlive the menu's run.
constexpr ui::Colors kPanel{0, 7};   // black on light grey
constexpr ui::Colors kShadow{15, 0};  // white on black

engine::Menu describe_menu(data::Catalogue& cat) {
  engine::Menu m;
  // s refers to the screen inside m, so what is added below lands in the menu that is returned.
  ui::WindowSpec& s = m.screen =
      ui::boxed({.rows = 21, .cols = 49, .colors = {15, 1}, .help = "HLP_MENU"});  // white on blue
  // The areas are given as row, column, height and width. The panel covers rows 6 to 18 and
  // columns 9 to 41; its shadow is row 19 below and columns 42 and 43 on the right, starting one
  // row lower. Moving the panel means moving both shadow areas and the items.
  s.add(ui::tee(4, 1, 49, ui::Line::Double))
      .add(ui::text(21, 19, "[ F1 - Help ]"))
      .add(ui::show(2, 3, 45, [&cat] { return cat.settings.HEADING.str(); }))
      .add(ui::show(3, 5, 8, [] { return ui::today(); }))
      .add(ui::show(3, 39, 6, [] { return ui::memory_text(6); }))
      .add(ui::text(3, 45, "k"))
      .add(ui::area(6, 9, 13, 33, kPanel))
      .add(ui::area(19, 11, 1, 31, kShadow))
      .add(ui::area(7, 42, 13, 2, kShadow));
  m.before = {ui::invisible(3, 45), ui::invisible(3, 45)};
  // Columns are worked out by hand to centre each text in the panel: the 23 characters of the
  // artist item at column 14 end at 36, leaving 5 columns on either side. Quit is the one item
  // without an action.
  m.items = {
      {.row = 7, .col = 15, .text = " List Titles by Title ", .action = [&cat] { titles::title_list(cat, titles::TitleOrder::ByTitle); }},
      {.row = 9, .col = 14, .text = " List Titles by Artist ", .action = [&cat] { titles::title_list(cat, titles::TitleOrder::ByArtist); }},
      {.row = 11, .col = 16, .text = " Find by Song Title ", .action = [&cat] { songs::find_by_song(cat); }},
      {.row = 13, .col = 18, .text = " Print Reports ", .action = [&cat] { reports::report_menu(cat); }},
      {.row = 15, .col = 17, .text = " System Utilities ", .action = [&cat] { reports::utilities_menu(cat); }},
      {.row = 17, .col = 23, .text = " Quit "},
  };
  m.bar = {15, 1};         // white on blue
  m.esc_leaves = false;  // only Quit and Ctrl-Esc leave the main menu
  m.keys = {{.key = ui::key::F6, .action = [&cat] { engine::more_menu(more_actions(cat)); }}};
  return m;
}

}  // namespace

std::vector<engine::MoreItem> more_actions(data::Catalogue& cat) {
  return {
      {"Titles on Loan", [&cat] { loans::loans_list(cat); }},
      {"Loans Report", [&cat] { loans::loans_report(cat); }},
      {"J-Cards of a Category", [&cat] { reports::category_jcards(cat); }},
      {"J-Cards of a Medium", [&cat] { reports::medium_jcards(cat); }},
  };
}

// Start-up runs this through run_restartable, so a fresh entry reads the settings again before it
// draws.
void main_menu(data::Catalogue& cat) {
  (void)cat.read_settings();
  if (cat.settings.COLOR_MODE == "M") {
    ui::translate(ui::monochrome());
  } else {
    // Switched off explicitly, since an earlier entry may have left the monochrome translation on.
    // Any mode other than "M" ends up here.
    ui::translate_off();
  }
  engine::run_menu(describe_menu(cat));
}

}  // namespace kv::app
