// UTIL_MENU: the utilities menu.
#include "engine/menu.hpp"
#include "reports/settings.hpp"
#include "ui/keys.hpp"
#include "ui/screen.hpp"
#include "ui/window.hpp"

namespace kv::reports {

namespace k = ui::key;

namespace {

// Draws a four-item menu and runs it. The layout holds only the texts of the items; what each one
// does is in the function handed to run_menu, and the item number is all that links the two. That
// function calls the chosen screen, waits for it to return and then answers whether the menu goes
// on.
constexpr ui::Colors kTitle{0, 7};    // black on light grey
constexpr ui::Colors kPanel{15, 1};   // white on blue
constexpr ui::Colors kShadow{15, 0};  // white on black
constexpr ui::Colors kBar{0, 7};      // black on light grey

// Counts from 1 in the order the items are listed in menu_screen: " Set Printer Codes " stands
// second, so it is 2. Reordering one list means reordering the other.
enum Choice { kColors = 1, kPrinter, kSpacing, kReturn };

ui::WindowSpec menu_screen() {
  ui::WindowSpec s;
  s.rows = 16;
  s.cols = 38;
  s.colors = {1, 7};  // blue on light grey
  s.help = "HLP_MENU";
  s.add(ui::frame(1, 1, 16, 38))
      .add(ui::tee(3, 1, 38, ui::Line::Double))
      .add(ui::text(2, 14, "Utility", kTitle))
      .add(ui::text(2, 22, "Menu", kTitle))
      .add(ui::text(16, 14, "[ F1 - Help ]"))
      .add(ui::show(16, 31, 5, [] { return ui::memory_text(5); }))
      .add(ui::text(16, 36, "k"))
      .add(ui::area(5, 6, 9, 28, kPanel))
      .add(ui::area(6, 34, 9, 2, kShadow))
      .add(ui::area(14, 8, 1, 26, kShadow))
      .add(ui::menu({{6, 9, " Change Default Colors "},
                     {8, 11, " Set Printer Codes "},
                     {10, 11, " Set Label Spacing "},
                     {12, 10, " Return to Main Menu "}},
                    true, kBar));
  return s;
}

}  // namespace

void UTIL_MENU() {
  ui::Window w(menu_screen());
  w.cursor_off();
  engine::run_menu(w, true, [](int item) {
    switch (item) {
      case kColors:
        SELCOLOR();
        break;
      case kPrinter:
        SET_PRINT();
        break;
      case kSpacing:
        SET_SPACING();
        break;
      case kReturn:
        // The one answer of false; an unknown number falls to default and keeps the menu open.
        return false;
      default:
        break;
    }
    return true;
  });
}

}  // namespace kv::reports
