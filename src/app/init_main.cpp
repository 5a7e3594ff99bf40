// korven-init [DIR]: prepares a catalogue directory (the current one by default) by writing
// its settings file KVDEF.DAT. An existing settings file is never overwritten.
#include <cstdio>
#include <string>

#include "app/command_line.hpp"
#include "app/settings_defaults.hpp"

namespace {

// At most one operand; min_operands keeps its default of 0, which makes DIR optional.
const kv::app::ProgramInfo kProgram{
    "korven-init", "korven-init [OPTION]... [DIR]",
    "Prepares DIR (the current directory by default) as a catalogue of korven: writes\n"
    "its settings file KVDEF.DAT, never replacing one, and creates DIR when it is\n"
    "missing. Then start korven in DIR.\n"
    "\n"
    "  -h, --help     show this help and exit\n"
    "  -V, --version  show the version and exit\n"
    "\n"
    "A directory whose name starts with \"-\" is named after \"--\".\n"
    "Exit status: 0 when the catalogue was prepared, 1 when it could not be, 2 for a\n"
    "wrong command line.\n"
    "See korven-init(1).\n",
    KORVEN_VERSION, 1};

}  // namespace

int main(int argc, char** argv) {
  const auto line = kv::app::read_command_line(argc, argv, kProgram);
  if (line.exit_status) return *line.exit_status;
  // front() is reached only when an operand exists, since it must not be called on an empty
  // vector.
  const std::string dir = line.operands.empty() ? "." : line.operands.front();
  // An existing KVDEF.DAT comes back as a message too, so a second run on the same directory ends
  // with status 1 and leaves the file alone. The call returns to the starting directory by itself,
  // so a relative dir still fits in the text below.
  const std::string message = kv::app::prepare_catalogue(dir);
  if (!message.empty()) {
    std::fprintf(stderr, "korven-init: %s\n", message.c_str());
    return 1;
  }
  std::printf("Catalogue prepared in %s: start korven there.\n", dir.c_str());
  return 0;
}
