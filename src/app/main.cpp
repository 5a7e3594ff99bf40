// The entry point of korven: takes no arguments and runs in the current directory.
#include <cstdio>
#include <exception>

#include "app/app.hpp"
#include "ui/curses_terminal.hpp"
#include "ui/screen.hpp"
#include "ui/stop.hpp"

int main() {
  int status = 0;
  try {
    kv::ui::use_backend(kv::ui::make_curses_terminal());
    try {
      kv::app::KORVEN();
    } catch (const kv::ui::ProgramEnd&) {
    }
  } catch (const std::exception& e) {
    kv::ui::use_backend(nullptr);
    std::fprintf(stderr, "korven: %s\n", e.what());
    status = 1;
  }
  kv::app::close_files();
  kv::ui::use_backend(nullptr);  // gives the terminal back as it was
  return status;
}
