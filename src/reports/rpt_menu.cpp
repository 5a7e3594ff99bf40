// RPT_MENU: the report menu.
#include "engine/menu.hpp"
#include "reports/reports.hpp"
#include "ui/screen.hpp"
#include "ui/window.hpp"

namespace kv::reports {

namespace {

constexpr ui::Colors kTitle{0, 7};  // black on light grey

engine::Menu report_menu() {
  engine::Menu m;
  ui::WindowSpec& s = m.screen = ui::boxed(
      {.rows = 20, .cols = 44, .colors = {1, 7}, .help = "HLP_RPT"});  // blue on light grey
  // Rows and columns count within the 20 by 44 box. The memory figure takes columns 37 to 41, so
  // the "k" at 42 stands right behind it.
  s.add(ui::tee(3, 1, 44, ui::Line::Double))
      .add(ui::text(2, 18, "Report", kTitle))
      .add(ui::text(2, 25, "Menu", kTitle))
      .add(ui::text(20, 17, "[ F1 - Help ]"))
      .add(ui::show(20, 37, 5, [] { return ui::memory_text(5); }))
      .add(ui::text(20, 42, "k"));
  m.before = {ui::invisible(20, 42), ui::invisible(20, 42)};
  // Items stand on every second row from 6 to 16, each starting at a column that roughly centres
  // its text. The last one has no action, where the others name the report procedure to run.
  m.items = {
      {.row = 6, .col = 14, .text = " Print By Category ", .action = RPT_CAT},
      {.row = 8, .col = 15, .text = " Print By Media ", .action = RPT_MEDIA},
      {.row = 10, .col = 13, .text = " Print One Category ", .action = RPT_1_CAT},
      {.row = 12, .col = 15, .text = " Print One Media ", .action = RPT_1_MEDIA},
      {.row = 14, .col = 12, .text = " Print Cassettes Only ", .action = RPT_CASSETTE},
      {.row = 16, .col = 13, .text = " Return to Main Menu "},
  };
  m.bar = {15, 1};  // white on blue
  return m;
}

}  // namespace

// The menu is built afresh for each call, so no state is kept here between two visits.
void RPT_MENU() { engine::run_menu(report_menu()); }

}  // namespace kv::reports
