// Start-up and the main menu.
#pragma once

#include <string>

#include "base/options.hpp"

namespace kv::app {

void KORVEN();       // the main procedure: prepares the screen, opens the files, runs MAIN
void G_OPENFILES();  // opens the six files, creating and repairing them as needed
void MAIN();         // the main menu

// Runs MAIN, and runs it again on a blank screen each time the colour setting restarts it
// (engine::restart_main()) and after an unexpected failure shown in the stop box.
void run_main();

// How the program ended: its exit status (0 only after Quit or Ctrl-Esc), one line for
// standard error ("" for none) and a signal to end by once the terminal is given back
// (0 for none).
struct Outcome {
  int status = 0;
  std::string reason;
  int signal = 0;
};

// Runs KORVEN to its end with the settings read at start-up, whichever way the program
// ends, and closes the files.
Outcome run_korven(const base::Options& options);

// Closes every record file (at the end of the program).
void close_files();

}  // namespace kv::app
