#include "ui/terminfo.hpp"

#include <curses.h>
#include <term.h>
#include <unistd.h>

#include <cstdlib>
#include <stdexcept>

namespace kv::ui {

namespace {

bool present(const char* s) { return s != nullptr && s != reinterpret_cast<const char*>(-1); }

}  // namespace

void check_terminal() {
  if (!::isatty(STDIN_FILENO)) throw std::runtime_error("standard input is not a terminal");
  if (!::isatty(STDOUT_FILENO)) throw std::runtime_error("standard output is not a terminal");
  const char* term = std::getenv("TERM");
  if (!term || !*term) throw std::runtime_error("TERM is not set, so the terminal type is unknown");
  int error = 0;
  if (setupterm(nullptr, STDOUT_FILENO, &error) != OK) {
    throw std::runtime_error(error == 0 ? std::string("terminal type '") + term + "' is not known"
                                        : "no terminal database (terminfo) was found");
  }
  const bool addressing =
      present(tigetstr("cup")) && tigetflag("hc") <= 0 && tigetflag("gn") <= 0;
  del_curterm(cur_term);
  if (!addressing) {
    throw std::runtime_error(std::string("terminal type '") + term +
                             "' cannot place the cursor; a full-screen terminal is needed");
  }
}

std::string capability(const char* name) {
  const char* s = tigetstr(name);
  if (!present(s)) return {};
  std::string out;
  for (; *s; ++s) {
    if (s[0] == '$' && s[1] == '<') {  // padding: a delay, not bytes to send
      while (*s && *s != '>') ++s;
      if (!*s) break;
      continue;
    }
    out += *s;
  }
  return out;
}

}  // namespace kv::ui
