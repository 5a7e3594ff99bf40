// The restart of the main menu, which every screen of a session may ask for.
#pragma once

#include <functional>

namespace kv::engine {

// Leaves every open screen (their windows close as it unwinds) and starts the main menu
// afresh, which applies the stored colour mode (the colour setting does this).
struct RestartMain {};
[[noreturn]] void restart_main();

// Runs main, and runs it again on a blank screen, in the default colours, each time
// restart_main() is called inside it, and after a failure nobody foresaw (a
// standard-library exception) that the user has seen in the stop box.
void run_restartable(const std::function<void()>& main);

}  // namespace kv::engine
