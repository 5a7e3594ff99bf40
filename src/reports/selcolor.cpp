// SELCOLOR: colour or monochrome screens.
#include <string>

#include "data/records.hpp"
#include "engine/session.hpp"
#include "engine/turn.hpp"
#include "reports/settings.hpp"
#include "ui/keys.hpp"
#include "ui/screen.hpp"
#include "ui/stop.hpp"
#include "ui/window.hpp"

namespace kv::reports {

using data::DEF;
namespace k = ui::key;

namespace {

constexpr ui::Colors kChoices{7, 4};  // light grey on red
constexpr ui::Colors kBar{0, 7};      // black on light grey

enum Field { kStart = 1, kMenu, kPrompt, kEnd };

ui::WindowSpec color_screen(std::string& chosen) {
  ui::WindowSpec s;
  s.rows = 9;
  s.cols = 42;
  s.colors = {15, 4};  // white on red
  s.add(ui::frame(1, 1, 9, 42))
      .add(ui::tee(3, 1, 42, ui::Line::Double))
      .add(ui::tee(7, 1, 42, ui::Line::Double))
      .add(ui::text(2, 16, "Select Color"))
      .add(ui::area(5, 6, 1, 19, kChoices))
      .add(ui::text(5, 12, "or"))
      .add(ui::text(8, 8, "Press Enter to change colors."))
      .add(ui::invisible(2, 28))
      .add(ui::choice(5, {{5, 6, "Color"}, {5, 15, "Monochrome"}}, ui::bind_text(chosen), kBar))
      .add(ui::pause(8, 37))
      .add(ui::invisible(8, 37));
  return s;
}

}  // namespace

void SELCOLOR() {
  // The mark starts on the stored mode; the mode itself changes only when the choice is
  // completed forward, so Esc on it leaves the setting as it was.
  std::string chosen = DEF.COLOR_MODE == "M" ? "Monochrome" : "Color";
  ui::Window w(color_screen(chosen));
  w.cursor_off();
  w.display();
  for (;;) {
    const int key = engine::accept_turn(w);
    if (key == k::CtrlEsc) return;
    if (key == k::CtrlEnter) continue;
    switch (w.field()) {
      case kStart:
        if (key == k::Esc) return;
        break;
      case kMenu:
        if (key != k::Esc && key != k::Up) DEF.COLOR_MODE = chosen.substr(0, 1);
        break;
      case kPrompt:
        if (key != 0 && key != k::Enter && key != k::Esc && key != k::Up) {
          ui::beep();
          w.select(kPrompt);
        }
        break;
      case kEnd:
        data::KVDEF.put();
        if (data::KVDEF.error_code() != 0) ui::stop(data::KVDEF.error_text());
        GLO.ACTION = action::Done;
        engine::restart_main();
      default:
        break;
    }
  }
}

}  // namespace kv::reports
