// Program start-up: the screen, the files, the main menu.
#include <array>
#include <exception>
#include <string>

#include "app/app.hpp"
#include "base/centre.hpp"
#include "engine/session.hpp"
#include "ui/help.hpp"
#include "ui/screen.hpp"
#include "ui/stop.hpp"

namespace kv::app {

namespace {

constexpr ui::Colors kNormal{7, 0};   // light grey on black
constexpr ui::Colors kRebuild{0, 7};  // black on light grey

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

[[noreturn]] void cannot_open(data::Catalogue& cat, const data::Table& file,
                              const data::Status& why) {
  const std::string text = "Cannot Open " + file.failed_file() + " - Error: " + why.text();
  // Said on standard error once the program has ended from the stop box.
  const std::string reason =
      &file == &cat.settings_file.table() && why.code() == data::FILE_NOT_FOUND &&
              file.failed_file() == file.layout().file
          ? "no catalogue in this folder (KVDEF.DAT missing); prepare one with: korven-init DIR"
          : text;
  for (;;) ui::stop(text, reason);  // Esc ends the program
}

// A backup of the catalogue before the run's first change (data/backup.hpp). One that
// cannot be made is told in the stop box; the change goes on.
void keep_backups(data::Catalogue& cat) {
  cat.store().keep_backups(cat.options.backups, [](const data::Status& why) {
    const std::string text = "Cannot Back Up the Catalogue - Error: " + why.text();
    ui::stop_later(text, "the backup before the first change failed: " + why.text());
  });
}

}  // namespace

void open_files(data::Catalogue& cat) {
  std::string rolled_back;
  for (data::Table* file : cat.tables()) {
    const std::string& name = file->layout().file;
    bottom_row("OPENING FILE: " + name);
    ui::refresh();  // shown while a large file opens
    data::Status s = file->open();
    if (s.ok()) {
      if (file->rolled_back()) rolled_back += (rolled_back.empty() ? "" : ", ") + name;
      continue;
    }
    if (s.code() == data::KEY_FILE_MUST_BE_REBUILT) {
      ui::set_colors(kRebuild);
      bottom_row("REBUILDING KEY FILES FOR " + name);
      ui::refresh();
      s = file->build_keys();
      ui::set_colors(kNormal);
      ui::blank(25, 1, 1, 80);
      // Keys that could not be built would lead the lists astray: such a file stops here,
      // as one that cannot be opened.
      if (s.ok()) continue;
    } else if (s.code() == data::FILE_NOT_FOUND && file != &cat.settings_file.table() &&
               file->failed_file() == name) {
      // A file that cannot be made stops here, as one that cannot be opened.
      s = file->create();
      if (s.ok()) continue;
    }
    cannot_open(cat, *file, s);
  }
  tell_rolled_back(rolled_back);
  ui::blank();
}

void run_program(data::Catalogue& cat) {
  ui::set_colors(kNormal);
  ui::blank();
  ui::help_file("KORVEN.HLP");
  open_files(cat);
  keep_backups(cat);
  ui::default_colors();
  run_main(cat);
}

void run_main(data::Catalogue& cat) {
  engine::run_restartable([&cat] { main_menu(cat); });
}

Outcome run_korven(const base::Options& options) {
  Outcome outcome;
  data::Catalogue cat;
  cat.options = options;
  try {
    run_program(cat);
  } catch (const ui::ProgramEnd& end) {
    outcome = {end.status, end.reason, end.signal};
  } catch (const std::exception& e) {
    outcome = {1, e.what(), 0};
  }
  // Every change is on disk when its screen moves on: a failure here would be a run of
  // writes left unfinished, which the program does not end as a success.
  if (const data::Status closed = cat.close(); !closed.ok() && outcome.status == 0)
    outcome = {1, "Closing the catalogue - Error: " + closed.text(), 0};
  return outcome;
}

}  // namespace kv::app
