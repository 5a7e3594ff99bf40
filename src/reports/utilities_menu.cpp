// The utilities menu.
#include "engine/menu.hpp"
#include "reports/settings.hpp"
#include "ui/screen.hpp"
#include "ui/window.hpp"

namespace kv::reports {

namespace {

// Describes a menu as data and runs it. Each item carries its own position, text and action, so
// the order of the items can change without touching a separate list of numbers. The actions pass
// on the catalogue given to utilities_menu, which is how the screens they open come to work on it.
constexpr ui::Colors kTitle{0, 7};    // black on light grey
constexpr ui::Colors kPanel{15, 1};   // white on blue
constexpr ui::Colors kShadow{15, 0};  // white on black

// The actions hold cat by reference, so the catalogue must outlive the menu returned. The last
// item has no action: there is nothing to call on the way back.
engine::Menu utility_menu(data::Catalogue& cat) {
  engine::Menu m;
  // s refers to the screen inside m, so what is added below lands in the menu returned.
  ui::WindowSpec& s = m.screen = ui::boxed(
      {.rows = 16, .cols = 38, .colors = {1, 7}, .help = "HLP_UTIL"});  // blue on light grey
  s.add(ui::tee(3, 1, 38, ui::Line::Double))
      .add(ui::text(2, 14, "Utility", kTitle))
      .add(ui::text(2, 22, "Menu", kTitle))
      .add(ui::text(16, 14, "[ F1 - Help ]"))
      .add(ui::show(16, 31, 5, [] { return ui::memory_text(5); }))
      .add(ui::text(16, 36, "k"))
      .add(ui::area(5, 6, 9, 28, kPanel))
      .add(ui::area(6, 34, 9, 2, kShadow))
      .add(ui::area(14, 8, 1, 26, kShadow));
  m.items = {
      {.row = 6, .col = 9, .text = " Change Default Colors ", .action = [&cat] { colour_setting(cat); }},
      {.row = 8, .col = 11, .text = " Set Printer Codes ", .action = [&cat] { printer_codes(cat); }},
      {.row = 10, .col = 11, .text = " Set Label Spacing ", .action = [&cat] { label_spacing(cat); }},
      {.row = 12, .col = 10, .text = " Return to Main Menu "},
  };
  m.bar = {0, 7};  // black on light grey
  return m;
}

}  // namespace

void utilities_menu(data::Catalogue& cat) { engine::run_menu(utility_menu(cat)); }

}  // namespace kv::reports
