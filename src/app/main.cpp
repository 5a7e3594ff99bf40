// The entry point of korven: works on the catalogue of the current directory.
#include <csignal>
#include <cstdio>
#include <exception>
#include <string>

#include "app/app.hpp"
#include "app/command_line.hpp"
#include "base/options.hpp"
#include "ui/curses_terminal.hpp"
#include "ui/screen.hpp"

namespace {

// The help, with the settings of KORVEN.INI as their table gives them.
std::string help() {
  return "Keeps the catalogue of an audio collection (titles and their songs, artists,\n"
         "categories, media) on an 80x25 text screen. It works on the catalogue of the\n"
         "current directory; prepare one first with korven-init.\n"
         "\n"
         "  -h, --help     show this help and exit\n"
         "  -V, --version  show the version and exit\n"
         "\n"
         "KORVEN.INI in the catalogue directory may hold settings, one \"name = value\"\n"
         "a line (# or ; starts a comment):\n" +
         kv::base::options_help() +
         "The ESCDELAY environment variable overrides escdelay. A setting that is not\n"
         "one of these, or a value it does not take, stops the program at its start.\n"
         "\n"
         "Exit status: 0 after Quit or Ctrl-Esc, 1 when the program stopped (the stop box,\n"
         "no terminal, the terminal gone, a bad setting), 2 for a wrong command line.\n"
         "See korven(1).\n";
}

}  // namespace

int main(int argc, char** argv) {
  const std::string text = help();
  const kv::app::ProgramInfo program{"korven", "korven [OPTION]...", text.c_str(), KORVEN_VERSION,
                                     0};
  const auto line = kv::app::read_command_line(argc, argv, program);
  if (line.exit_status) return *line.exit_status;
  // The settings are read once, here, and handed to whatever needs one.
  kv::base::Options options;
  std::string error;
  if (!kv::base::read_options_file("KORVEN.INI", options, error)) {
    std::fprintf(stderr, "korven: %s\n", error.c_str());
    return 1;
  }
  try {
    kv::ui::use_backend(kv::ui::make_curses_terminal(options.escdelay));
  } catch (const std::exception& e) {
    std::fprintf(stderr, "korven: %s\n", e.what());
    return 1;
  }
  const kv::app::Outcome outcome = kv::app::run_korven(options);
  kv::ui::use_backend(nullptr);  // gives the terminal back as it was
  if (!outcome.reason.empty()) std::fprintf(stderr, "korven: %s\n", outcome.reason.c_str());
  if (outcome.signal != 0) {
    std::signal(outcome.signal, SIG_DFL);
    std::raise(outcome.signal);
  }
  return outcome.status;
}
