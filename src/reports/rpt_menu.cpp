// RPT_MENU: the report menu.
#include "data/records.hpp"
#include "engine/menu.hpp"
#include "reports/reports.hpp"
#include "ui/keys.hpp"
#include "ui/screen.hpp"
#include "ui/window.hpp"

namespace kv::reports {

namespace k = ui::key;

namespace {

constexpr ui::Colors kTitle{0, 7};  // black on light grey
constexpr ui::Colors kBar{15, 1};   // white on blue

enum Choice { kByCategory = 1, kByMedia, kOneCategory, kOneMedia, kCassettes, kReturn };

ui::WindowSpec menu_screen() {
  ui::WindowSpec s;
  s.rows = 20;
  s.cols = 44;
  s.colors = {1, 7};  // blue on light grey
  s.help = "HLP_MENU";
  s.add(ui::frame(1, 1, 20, 44))
      .add(ui::tee(3, 1, 44, ui::Line::Double))
      .add(ui::text(2, 18, "Report", kTitle))
      .add(ui::text(2, 25, "Menu", kTitle))
      .add(ui::text(20, 17, "[ F1 - Help ]"))
      .add(ui::show(20, 37, 5, [] { return ui::memory_text(5); }))
      .add(ui::text(20, 42, "k"))
      .add(ui::invisible(20, 42))
      .add(ui::invisible(20, 42))
      .add(ui::menu({{6, 14, " Print By Category "},
                     {8, 15, " Print By Media "},
                     {10, 13, " Print One Category "},
                     {12, 15, " Print One Media "},
                     {14, 12, " Print Cassettes Only "},
                     {16, 13, " Return to Main Menu "}},
                    true, kBar));
  return s;
}

}  // namespace

void RPT_MENU() {
  ui::Window w(menu_screen());
  w.cursor_off();
  engine::run_menu(w, true, [](int item) {
    switch (item) {
      case kByCategory:
        RPT_CAT();
        break;
      case kByMedia:
        RPT_MEDIA();
        break;
      case kOneCategory:
        RPT_1_CAT();
        break;
      case kOneMedia:
        RPT_1_MEDIA();
        break;
      case kCassettes:
        RPT_CASSETTE();
        break;
      case kReturn:
        return false;
      default:
        break;
    }
    return true;
  });
}

}  // namespace kv::reports
