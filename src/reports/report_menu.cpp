// The report menu.
#include "engine/menu.hpp"
#include "engine/more_menu.hpp"
#include "reports/collection.hpp"
#include "reports/reports.hpp"
#include "ui/keys.hpp"
#include "ui/screen.hpp"
#include "ui/window.hpp"

namespace kv::reports {

namespace {

constexpr ui::Colors kTitle{0, 7};  // black on light grey

// The actions hold the catalogue by reference and run after this function has returned, so the
// catalogue must outlive the menu.
engine::Menu describe_menu(data::Catalogue& cat) {
  engine::Menu m;
  ui::WindowSpec& s = m.screen = ui::boxed(
      {.rows = 20, .cols = 44, .colors = {1, 7}, .help = "HLP_RPT"});  // blue on light grey
  s.add(ui::tee(3, 1, 44, ui::Line::Double))
      .add(ui::text(2, 18, "Report", kTitle))
      .add(ui::text(2, 25, "Menu", kTitle))
      .add(ui::text(20, 17, "[ F1 - Help ]"))
      .add(ui::show(20, 37, 5, [] { return ui::memory_text(5); }))
      .add(ui::text(20, 42, "k"));
  m.before = {ui::invisible(20, 42), ui::invisible(20, 42)};
  // Each column is worked out by hand to centre the text with its blanks in the 44 columns: 20
  // characters from column 13 end at 32, leaving 12 on each side. A changed text needs a new
  // column. The last item has no action of its own.
  m.items = {
      {.row = 6, .col = 14, .text = " Print By Category ", .action = [&cat] { category_report(cat); }},
      {.row = 8, .col = 15, .text = " Print By Media ", .action = [&cat] { media_report(cat); }},
      {.row = 10, .col = 13, .text = " Print One Category ", .action = [&cat] { one_category_report(cat); }},
      {.row = 12, .col = 15, .text = " Print One Media ", .action = [&cat] { one_medium_report(cat); }},
      {.row = 14, .col = 12, .text = " Print Cassettes Only ", .action = [&cat] { cassette_report(cat); }},
      {.row = 16, .col = 13, .text = " Return to Main Menu "},
  };
  m.bar = {15, 1};  // white on blue
  // Reports beyond the menu's items, behind F6, so that its layout stays as it is.
  m.keys = {{.key = ui::key::F6, .action = [&cat] {
               // The second menu is put together anew at each press of F6, and its actions refer
               // to the same catalogue.
               engine::more_menu({{"Statistics Report", [&cat] { statistics_report(cat); }},
                                  {"Duplicates Report", [&cat] { duplicates_report(cat); }}});
             }}};
  return m;
}

}  // namespace

// The description is a temporary that lives until run_menu returns, so its actions stay valid
// while the menu is up.
void report_menu(data::Catalogue& cat) { engine::run_menu(describe_menu(cat)); }

}  // namespace kv::reports
