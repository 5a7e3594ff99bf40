// korven-demo CSV DIR: fills the catalogue in DIR (prepared by korven-init) with the
// titles and songs of a track list, for the demo of `make run`.
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>

#include "app/app.hpp"
#include "app/command_line.hpp"
#include "app/demo_catalogue.hpp"
#include "data/records.hpp"

namespace {

// The closing 2, 2 are the most and the fewest operands, so operands[0] and operands[1] both exist
// once the command line is accepted.
const kv::app::ProgramInfo kProgram{
    "korven-demo", "korven-demo [OPTION]... CSV DIR",
    "Fills the empty catalogue in DIR (prepared by korven-init) with the albums and\n"
    "songs of the track list CSV, whose columns are album_id, album, artist, genre,\n"
    "track_no, track, composer and milliseconds. `make run` uses it for its demo.\n"
    "\n"
    "  -h, --help     show this help and exit\n"
    "  -V, --version  show the version and exit\n"
    "\n"
    "Exit status: 0 when the catalogue was filled, 1 when it could not be (it already\n"
    "holds titles, or a file could not be read or written), 2 for a wrong command line.\n",
    KORVEN_VERSION, 2, 2};

}  // namespace

int main(int argc, char** argv) {
  const auto line = kv::app::read_command_line(argc, argv, kProgram);
  if (line.exit_status) return *line.exit_status;
  const std::string& dir = line.operands[1];
  std::error_code ec;
  // Made absolute before the change into DIR below; a relative CSV path would otherwise be looked
  // up inside DIR.
  const std::string csv = std::filesystem::absolute(line.operands[0], ec).string();
  if (ec) {
    std::fprintf(stderr, "korven-demo: cannot read %s: %s\n", line.operands[0].c_str(),
                 ec.message().c_str());
    return 1;
  }
  // An unreadable track list stops before any file is made, so that `make run` tries again.
  if (!std::ifstream(csv, std::ios::binary)) {
    std::fprintf(stderr, "korven-demo: cannot read %s: %s\n", csv.c_str(), std::strerror(errno));
    return 1;
  }
  std::filesystem::current_path(dir, ec);
  if (ec) {
    std::fprintf(stderr, "korven-demo: cannot enter %s: %s\n", dir.c_str(), ec.message().c_str());
    return 1;
  }
  using namespace kv::data;
  Catalogue cat;
  // The tables are opened by way of the current directory, hence after the change into DIR. The
  // settings file is left out, since the import does not use it.
  for (Table* t : cat.tables()) {
    if (t == &cat.settings_file.table()) continue;
    Status s = t->open();
    // Only a missing file is created. Any other failure to open ends the run, so an existing file
    // is not replaced by an empty one.
    if (s.code() == FILE_NOT_FOUND) s = t->create();
    if (!s.ok()) {
      std::fprintf(stderr, "korven-demo: %s: %s\n", t->layout().path().c_str(), s.text().c_str());
      (void)cat.close();
      return 1;
    }
  }
  // Album ids become title numbers unchanged, so importing beside existing titles could give two
  // titles the same number.
  if (cat.titles.records() > 0) {
    std::fprintf(stderr, "korven-demo: the catalogue already holds titles\n");
    (void)cat.close();
    return 1;
  }
  std::string message = kv::app::import_tracks(cat, csv);
  // The catalogue is closed even after a failed import. A closing error is reported only if the
  // import had none, so the first cause is the one shown.
  if (const Status closed = cat.close(); !closed.ok() && message.empty()) message = closed.text();
  if (!message.empty()) {
    std::fprintf(stderr, "korven-demo: %s\n", message.c_str());
    return 1;
  }
  return 0;
}
