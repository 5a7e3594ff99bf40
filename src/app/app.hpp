// Start-up and the main menu.
#pragma once

namespace kv::app {

void KORVEN();       // the main procedure: prepares the screen, opens the files, runs MAIN
void G_OPENFILES();  // opens the six files, creating and repairing them as needed
void MAIN();         // the main menu

// Runs MAIN, and runs it again on a blank screen each time the colour setting restarts it
// (engine::restart_main()).
void run_main();

// Closes every record file (at the end of the program).
void close_files();

}  // namespace kv::app
