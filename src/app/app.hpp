// Start-up and the main menu.
#pragma once

namespace kv::app {

void KORVEN();       // the main procedure: prepares the screen, opens the files, runs MAIN
void G_OPENFILES();  // opens the six files, creating and repairing them as needed
void MAIN();         // the main menu

// Thrown by the colour setting to leave every open procedure (their windows close as it
// unwinds) and start MAIN afresh, which applies the stored colour mode.
struct RestartMain {};

// Runs MAIN, and runs it again on a blank screen each time the colour setting restarts it.
void run_main();

// Closes every record file (at the end of the program).
void close_files();

}  // namespace kv::app
