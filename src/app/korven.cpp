// KORVEN and G_OPENFILES: program start-up.
#include <array>
#include <exception>
#include <string>

#include "app/app.hpp"
#include "base/centre.hpp"
#include "data/records.hpp"
#include "engine/session.hpp"
#include "ui/help.hpp"
#include "ui/screen.hpp"
#include "ui/stop.hpp"

namespace kv::app {

namespace {

constexpr ui::Colors kNormal{7, 0};   // light grey on black
constexpr ui::Colors kRebuild{0, 7};  // black on light grey

// The files in the order they are opened.
std::array<data::Table*, 6> files() {
  return {&data::KVDEF.table(),  &data::KVTITLE.table(), &data::KVCUT.table(),
          &data::KVART.table(),  &data::KVCAT.table(),   &data::KVMEDIA.table()};
}

void bottom_row(const std::string& text) { ui::show(25, 1, base::centre(text, 80)); }

// Tells the user which files had an interrupted change undone when they were opened.
void tell_rolled_back(const std::string& names) {
  if (names.empty()) return;
  ui::set_colors(kRebuild);
  bottom_row("UNFINISHED CHANGE UNDONE IN " + names + " - PRESS ANY KEY");
  ui::ask();
  ui::set_colors(kNormal);
  ui::blank(25, 1, 1, 80);
}

[[noreturn]] void cannot_open(const data::Table& file) {
  const std::string text = "Cannot Open " + file.failed_file() + " - Error: " + file.error_text();
  // Said on standard error once the program has ended from the stop box.
  const std::string reason =
      &file == &data::KVDEF.table() && file.error_code() == data::FILE_NOT_FOUND &&
              file.failed_file() == file.layout().file
          ? "no catalogue in this folder (KVDEF.DAT missing); prepare one with: korven-init DIR"
          : text;
  for (;;) ui::stop(text, reason);  // Esc ends the program
}

}  // namespace

void G_OPENFILES() {
  std::string rolled_back;
  for (data::Table* file : files()) {
    const std::string& name = file->layout().file;
    bottom_row("OPENING FILE: " + name);
    ui::refresh();  // shown while a large file opens
    (void)file->open();
    if (file->error_code() == 0) {
      if (file->rolled_back()) rolled_back += (rolled_back.empty() ? "" : ", ") + name;
      continue;
    }
    if (file->error_code() == data::KEY_FILE_MUST_BE_REBUILT) {
      ui::set_colors(kRebuild);
      bottom_row("REBUILDING KEY FILES FOR " + name);
      ui::refresh();
      (void)file->build_keys();
      ui::set_colors(kNormal);
      ui::blank(25, 1, 1, 80);
      continue;
    }
    if (file->error_code() == data::FILE_NOT_FOUND && file != &data::KVDEF.table() &&
        file->failed_file() == name) {
      // A file that cannot be made stops here, as one that cannot be opened.
      (void)file->create();
      if (file->error_code() == 0) continue;
    }
    cannot_open(*file);
  }
  tell_rolled_back(rolled_back);
  ui::blank();
}

void KORVEN() {
  ui::set_colors(kNormal);
  ui::blank();
  ui::help_file("KORVEN.HLP");
  G_OPENFILES();
  ui::default_colors();
  run_main();
}

void run_main() { engine::run_restartable(MAIN); }

Outcome run_korven() {
  Outcome outcome;
  try {
    KORVEN();
  } catch (const ui::ProgramEnd& end) {
    outcome = {end.status, end.reason, end.signal};
  } catch (const std::exception& e) {
    outcome = {1, e.what(), 0};
  }
  close_files();
  return outcome;
}

void close_files() {
  for (data::Table* file : files()) {
    if (file->is_open()) (void)file->close();
  }
}

}  // namespace kv::app
