// Start-up and the main menu.
#pragma once

#include <string>
#include <vector>

#include "base/options.hpp"
#include "data/catalogue.hpp"
#include "engine/more_menu.hpp"

namespace kv::app {

// The program on an opened screen: prepares the screen, opens the files, runs the main
// menu until the user quits.
void run_program(data::Catalogue& cat);
// Opens the six files, creating and repairing them as needed; a file that cannot be opened
// stops the program in the stop box.
void open_files(data::Catalogue& cat);
// The main menu. Its layout is as it has always been; F6 opens its More menu.
void main_menu(data::Catalogue& cat);
// What the main menu's More menu (F6) offers: the catalogue's lists and reports that have
// no item of the menu's own, one item a line.
std::vector<engine::MoreItem> more_actions(data::Catalogue& cat);

// Runs the main menu, and runs it again on a blank screen each time the colour setting
// restarts it (engine::restart_main()) and after an unexpected failure shown in the stop box.
void run_main(data::Catalogue& cat);

// How the program ended: its exit status (0 only after Quit or Ctrl-Esc), one line for
// standard error ("" for none) and a signal to end by once the terminal is given back
// (0 for none).
struct Outcome {
  int status = 0;
  std::string reason;
  int signal = 0;
};

// Runs the program on the catalogue of the current directory to its end, with the settings
// read at start-up, whichever way it ends, and closes the files.
Outcome run_korven(const base::Options& options);

}  // namespace kv::app
