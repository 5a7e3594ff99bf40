#include "engine/print_windows.hpp"

#include "base/centre.hpp"
#include "ui/keys.hpp"
#include "ui/screen.hpp"

namespace kv::engine {

ui::WindowSpec framed(int rows, int cols, int row, int col, ui::Colors c) {
  ui::WindowSpec s;
  s.rows = rows;
  s.cols = cols;
  s.row = row;
  s.col = col;
  s.colors = c;
  s.add(ui::frame(1, 1, rows, cols));
  return s;
}

bool ready_to_print(ui::Colors c) {
  ui::WindowSpec s = framed(8, 34, 9, 24, c);
  s.add(ui::text(3, 10, "Ready to Print..."))
      .add(ui::text(5, 8, "Press <ESC> to Abort,"))
      .add(ui::text(6, 7, "or any key to continue."));
  ui::Window w(std::move(s));
  w.cursor_off();
  return ui::ask() != ui::key::Esc;
}

std::unique_ptr<ui::Output> probe_output(const std::string& device, Labels labels, std::string& error) {
  auto out = open_print_output(device, labels, error);
  if (out && !(out->write("\r") && out->flush())) {
    out->close();
    error = out->error();
    return nullptr;
  }
  return out;
}

int message(const std::string& text) {
  ui::WindowSpec s;
  s.rows = 1;
  s.cols = 80;
  s.row = 25;
  s.col = 1;
  s.colors = {0, 7};  // black on light grey
  s.add(ui::text(1, 1, base::centre(text, 80)));
  ui::Window w(std::move(s));
  return ui::ask();
}

}  // namespace kv::engine
