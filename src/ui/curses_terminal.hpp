// The terminal of real use: ncursesw, UTF-8, sixteen colours, the 80x25 screen centred
// in a larger terminal. Construction takes over the terminal; destruction gives it back
// as it was.
#pragma once

#include <memory>

#include "ui/screen.hpp"

namespace kv::ui {

std::unique_ptr<Backend> make_curses_terminal();

}  // namespace kv::ui
