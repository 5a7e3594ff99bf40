// A small program on the real terminal for the screen-services end-to-end test: a window
// with an entry, a menu and a list. Ctrl-Enter ends it writing what was entered and
// chosen to the file named by its argument; Ctrl-Esc ends it writing only how it ended.
// Every key that completes the list is shown on the bottom row as its code.
#include <fstream>
#include <iostream>
#include <string>
#include <vector>

#include "base/options.hpp"
#include "ui/curses_terminal.hpp"
#include "ui/keys.hpp"
#include "ui/screen.hpp"
#include "ui/stop.hpp"
#include "ui/window.hpp"

namespace ui = kv::ui;

namespace {

const std::vector<std::string> kItems{" Red ", " Green ", " Blue "};
const std::vector<std::string> kRows{"Apple", "Banana", "Cherry", "Damson"};

struct Result {
  std::string end, name, choice, row;
};

Result run() {
  Result r;
  std::string name, last = "none";
  int bar = 1;
  ui::WindowSpec layout;
  layout.rows = 16;
  layout.cols = 50;
  layout.colors = ui::Colors{15, 1};
  layout.add(ui::frame(1, 1, 16, 50))
      .add(ui::text(2, 20, "UI Demo", ui::Colors{14, 1}))
      .add(ui::text(4, 4, "Name:"))
      .add(ui::area(6, 4, 5, 12, ui::Colors{0, 7}))
      .add(ui::area(6, 20, 6, 20, ui::Colors{0, 3}))
      .add(ui::show(14, 4, 30, [&] { return "Last key: " + last; }));
  layout.add(ui::entry(4, 10, 20, ui::bind_text(name)));
  std::vector<ui::Item> items;
  for (int i = 0; i < 3; ++i) items.push_back({6 + i * 2, 5, kItems[i]});
  layout.add(ui::menu(items, true, ui::Colors{15, 4}));
  layout.add(ui::list(6, 20, 6, 20, &bar, [] { return static_cast<int>(kRows.size()); },
                    ui::Colors{15, 0}));
  ui::Window w(std::move(layout));
  for (int i = 0; i < static_cast<int>(kRows.size()); ++i) w.show(6 + i, 21, kRows[i]);
  w.register_key(ui::key::CtrlEnter);
  w.register_key(ui::key::CtrlEsc);
  for (;;) {
    w.display();
    w.accept();
    if (w.keycode() == ui::key::CtrlEsc) {
      r.end = "ctrl-esc";
      return r;
    }
    if (w.keycode() == ui::key::CtrlEnter) {
      w.update();
      r = {"ctrl-enter", name, w.choice() > 0 ? kItems[w.choice() - 1] : "", kRows[bar - 1]};
      return r;
    }
    if (w.field() == 2 && w.choice() > 0) r.choice = kItems[w.choice() - 1];
    if (w.field() == 3) last = std::to_string(w.keycode());
  }
}

}  // namespace

int main(int argc, char** argv) {
  Result r;
  kv::base::Options options;  // the Esc wait of KORVEN.INI, as korven reads it
  std::string error;
  if (!kv::base::read_options_file("KORVEN.INI", options, error)) {
    std::cerr << "ui_demo: " << error << "\n";
    return 1;
  }
  try {
    ui::use_backend(ui::make_curses_terminal(options.escdelay));
    r = run();
  } catch (const ui::ProgramEnd&) {
    r.end = "stop";
  }
  ui::use_backend(nullptr);  // gives the terminal back before writing
  std::ofstream file;
  if (argc > 1) file.open(argv[1]);
  std::ostream& out = argc > 1 ? static_cast<std::ostream&>(file) : std::cout;
  out << "end=" << r.end << "\nname=" << r.name << "\nchoice=" << r.choice << "\nrow=" << r.row
      << "\n";
  return out ? 0 : 1;
}
