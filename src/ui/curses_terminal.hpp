// The terminal of real use: ncursesw, UTF-8, sixteen colours, the 80x25 screen centred
// in a larger terminal. Construction takes over the terminal; destruction gives it back
// as it was.
//
// Construction refuses, with a std::runtime_error whose text is one line for the user,
// when standard input or output is not a terminal, when TERM names no terminal that can
// place the cursor (TERM=dumb, a printing terminal, an unknown type), and when ESCDELAY
// (esc_delay.hpp) is set to something that is not a number of milliseconds.
//
// Keys end the program by throwing ProgramEnd (stop.hpp), never by being read again and
// again: when the terminal is gone (end of input, a read error: status 1) and after a
// hang-up signal (status 1, and the program ends by SIGHUP once it has cleaned up).
// While the terminal is smaller than 80x25 it shows what size it is and what it needs, and
// no key reaches the screens: Ctrl-X leaves the program (status 0, as Ctrl-Esc does) and
// Ctrl-C interrupts it (it ends by SIGINT once it has cleaned up, which a shell reports as
// 130); every other key beeps.
//
// SIGTERM, SIGINT, SIGQUIT and the fatal signals (SIGSEGV, SIGBUS, SIGABRT, SIGFPE) give
// the terminal back at once and then end the program by the same signal. A signal the
// program was started with ignored (nohup) stays ignored.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "ui/screen.hpp"

namespace kv::ui {

// esc_delay: the wait after Esc that the settings give, in milliseconds (ESCDELAY
// overrides it).
std::unique_ptr<Backend> make_curses_terminal(int esc_delay);

// The lines shown while the terminal is too small (cols by rows): its size and the size
// needed, at most 40 columns wide (the terminal's width when that is less).
std::vector<std::string> small_terminal_message(int cols, int rows);

}  // namespace kv::ui
