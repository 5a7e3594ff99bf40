/*
 * Shows the short-lived windows around a print and tries the output with one byte before the real
 * text follows; each window is a local object that closes when its function returns.
 */
#include "engine/print_windows.hpp"

#include "base/centre.hpp"
#include "ui/keys.hpp"
#include "ui/screen.hpp"

namespace kv::engine {

bool ready_to_print(ui::Colors c) {
  ui::WindowSpec s = ui::boxed({.rows = 8, .cols = 34, .row = 9, .col = 24, .colors = c});
  s.add(ui::text(3, 10, "Ready to Print..."))
      .add(ui::text(5, 8, "Press <ESC> to Abort,"))
      .add(ui::text(6, 7, "or any key to continue."));
  ui::Window w(std::move(s));
  w.cursor_off();
  return ui::ask() != ui::key::Esc;
}

std::unique_ptr<base::Output> probe_output(data::Catalogue& cat, const std::string& device,
                                           Labels labels, std::string& error) {
  auto out = open_print_output(cat, device, labels, error);
  // Flushing matters as much as writing, since buffered bytes may fail only then. The reason is
  // copied before out is destroyed.
  if (out && !(out->write("\r") && out->flush())) {
    out->close();
    error = out->error();
    return nullptr;
  }
  return out;
}

int message(const std::string& text) {
  ui::WindowSpec s{.rows = 1, .cols = 80, .row = 25, .col = 1, .colors = {0, 7}};  // black on grey
  s.add(ui::text(1, 1, base::centre(text, 80)));
  ui::Window w(std::move(s));
  return ui::ask();
}

}  // namespace kv::engine
