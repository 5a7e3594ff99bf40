// MAIN: the main menu.
#include "app/app.hpp"
#include "data/records.hpp"
#include "engine/menu.hpp"
#include "engine/session.hpp"
#include "reports/reports.hpp"
#include "reports/settings.hpp"
#include "songs/songs.hpp"
#include "titles/titles.hpp"
#include "ui/keys.hpp"
#include "ui/screen.hpp"
#include "ui/window.hpp"

namespace kv::app {

using data::DEF;
namespace k = ui::key;

namespace {

constexpr ui::Colors kPanel{0, 7};   // black on light grey
constexpr ui::Colors kShadow{15, 0};  // white on black
constexpr ui::Colors kBar{15, 1};     // white on blue

enum Choice { kByTitle = 1, kByArtist, kFindSong, kReports, kUtilities, kQuit };

ui::WindowSpec menu_screen() {
  ui::WindowSpec s;
  s.rows = 21;
  s.cols = 49;
  s.colors = {15, 1};  // white on blue
  s.help = "HLP_MENU";
  s.add(ui::frame(1, 1, 21, 49))
      .add(ui::tee(4, 1, 49, ui::Line::Double))
      .add(ui::text(21, 19, "[ F1 - Help ]"))
      .add(ui::show(2, 3, 45, [] { return DEF.HEADING.str(); }))
      .add(ui::show(3, 5, 8, [] { return ui::today(); }))
      .add(ui::show(3, 39, 6, [] { return ui::memory_text(6); }))
      .add(ui::text(3, 45, "k"))
      .add(ui::area(6, 9, 13, 33, kPanel))
      .add(ui::area(19, 11, 1, 31, kShadow))
      .add(ui::area(7, 42, 13, 2, kShadow))
      .add(ui::invisible(3, 45))
      .add(ui::invisible(3, 45))
      .add(ui::menu({{7, 15, " List Titles by Title "},
                     {9, 14, " List Titles by Artist "},
                     {11, 16, " Find by Song Title "},
                     {13, 18, " Print Reports "},
                     {15, 17, " System Utilities "},
                     {17, 23, " Quit "}},
                    true, kBar));
  return s;
}

}  // namespace

void MAIN() {
  data::KVDEF.get(1);
  if (DEF.COLOR_MODE == "M") {
    ui::translate(ui::monochrome());
  } else {
    ui::translate_off();
  }
  ui::Window w(menu_screen());
  w.cursor_off();
  // Esc never leaves the main menu: only Quit and Ctrl-Esc do.
  engine::run_menu(w, false, [](int item) {
    switch (item) {
      case kByTitle:
        titles::LIST_TITLE();
        break;
      case kByArtist:
        titles::LIST_ART();
        break;
      case kFindSong:
        songs::FIND_BY_CUT();
        break;
      case kReports:
        reports::RPT_MENU();
        break;
      case kUtilities:
        reports::UTIL_MENU();
        break;
      case kQuit:
        return false;
      default:
        break;
    }
    return true;
  });
}

}  // namespace kv::app
