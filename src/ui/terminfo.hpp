// What the terminfo database says about the user's terminal (kept apart from the curses
// backend: <term.h> defines a macro for every capability name, "lines" among them).
#pragma once

#include <string>

#include "ui/term_output.hpp"

namespace kv::ui {

// Throws std::runtime_error, with one line for the user, when the program cannot draw its
// screen here: standard input or output is not a terminal, TERM is unset or unknown, or
// the terminal cannot place the cursor (TERM=dumb, a printing terminal).
void check_terminal();

// The bytes of a string capability of the current terminal (after initscr), without
// padding; "" when the terminal has none.
std::string capability(const char* name);

// What the terminal output needs of the current terminal (after initscr() and, when the
// terminal has colours, start_color()).
TermCaps terminfo_caps();

}  // namespace kv::ui
