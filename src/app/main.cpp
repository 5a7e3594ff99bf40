// The entry point of korven: works on the catalogue of the current directory.
#include <csignal>
#include <cstdio>
#include <exception>

#include "app/app.hpp"
#include "app/command_line.hpp"
#include "ui/curses_terminal.hpp"
#include "ui/screen.hpp"

namespace {

// Takes no operands: a directory given as an argument is bad usage, not a catalogue to open.
const kv::app::ProgramInfo kProgram{
    "korven", "korven [OPTION]...",
    "Keeps the catalogue of an audio collection (titles and their songs, artists,\n"
    "categories, media) on an 80x25 text screen. It works on the catalogue of the\n"
    "current directory; prepare one first with korven-init.\n"
    "\n"
    "  -h, --help     show this help and exit\n"
    "  -V, --version  show the version and exit\n"
    "\n"
    "KORVEN.INI in the catalogue directory may set \"printer = <command>\",\n"
    "\"printer = file:<path>\" and \"escdelay = <ms>\" (the wait after Esc for the rest\n"
    "of a key, 100 ms by default); the ESCDELAY environment variable overrides it.\n"
    "\n"
    "Exit status: 0 after Quit or Ctrl-Esc, 1 when the program stopped (the stop box,\n"
    "no terminal, the terminal gone), 2 for a wrong command line.\n"
    "See korven(1).\n",
    KORVEN_VERSION, 0};

}  // namespace

int main(int argc, char** argv) {
  const auto line = kv::app::read_command_line(argc, argv, kProgram);
  if (line.exit_status) return *line.exit_status;
  try {
    // Needed before run_korven, which draws from its first step. A failure here can still be told
    // as plain text, as no screen is up yet.
    kv::ui::use_backend(kv::ui::make_curses_terminal());
  } catch (const std::exception& e) {
    std::fprintf(stderr, "korven: %s\n", e.what());
    return 1;
  }
  // Exceptions derived from std::exception, and the program's own end, come back as an Outcome
  // with the catalogue files closed.
  const kv::app::Outcome outcome = kv::app::run_korven();
  kv::ui::use_backend(nullptr);  // gives the terminal back as it was
  if (!outcome.reason.empty()) std::fprintf(stderr, "korven: %s\n", outcome.reason.c_str());
  // Ends the process by the signal itself, so that the parent sees that and not an ordinary exit:
  // after SIGTERM a shell reports 143. It stands last because raise normally does not return here.
  if (outcome.signal != 0) {
    std::signal(outcome.signal, SIG_DFL);
    std::raise(outcome.signal);
  }
  return outcome.status;
}
