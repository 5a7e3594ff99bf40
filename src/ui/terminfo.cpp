/*
 * Checks that the program runs on a terminal it can draw on, and reads that terminal's
 * capabilities into the TermCaps that TermOutput works with. check_terminal() throws a
 * runtime_error giving the reason, and frees the entry it loaded, so curses has to be started
 * between it and terminfo_caps(). Colours have to be started as well, because COLORS is set by
 * start_color(). An absent string capability ends up as an empty string or, for the cursor style
 * and colours, an empty function.
 */
#include "ui/terminfo.hpp"

#include <curses.h>
#include <term.h>
#include <unistd.h>

#include <cstdlib>
#include <stdexcept>

namespace kv::ui {

namespace {

// tigetstr() gives null for an absent capability and -1 for a name that is not a string
// capability.
bool present(const char* s) { return s != nullptr && s != reinterpret_cast<const char*>(-1); }

}  // namespace

void check_terminal() {
  if (!::isatty(STDIN_FILENO)) throw std::runtime_error("standard input is not a terminal");
  if (!::isatty(STDOUT_FILENO)) throw std::runtime_error("standard output is not a terminal");
  const char* term = std::getenv("TERM");
  if (!term || !*term) throw std::runtime_error("TERM is not set, so the terminal type is unknown");
  int error = 0;
  // Given a place for the error, setupterm() returns on failure instead of printing a message and
  // exiting.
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
      // An unclosed "$<" stops at the terminator, which the outer loop's ++s would otherwise step
      // past.
      if (!*s) break;
      continue;
    }
    out += *s;
  }
  return out;
}

TermCaps terminfo_caps() {
  TermCaps c;
  c.clear = capability("clear");
  if (c.clear.empty()) c.clear = "\x1B[H\x1B[J";
  const std::string cup = capability("cup");  // check_terminal() made sure there is one
  c.cup = [cup](int row, int col) {
    // tiparm() returns a buffer that a later call reuses, hence the copy into a string.
    const char* s = tiparm(cup.c_str(), row, col);
    return s ? std::string(s) : std::string();
  };
  c.sgr0 = capability("sgr0");
  c.bold = capability("bold");
  c.blink = capability("blink");
  c.rev = capability("rev");
  c.cnorm = capability("cnorm");
  c.civis = capability("civis");
  c.cvvis = capability("cvvis");
  const std::string ss = capability("Ss");
  if (!ss.empty()) {
    c.cursor_style = [ss](int n) {
      const char* s = tiparm(ss.c_str(), n);
      return s ? std::string(s) : std::string();
    };
  }
  const std::string setaf = capability("setaf"), setab = capability("setab");
  // Unless both sequences exist colors stays 0, and TermOutput::attributes() uses bold and reverse
  // instead.
  if (has_colors() && !setaf.empty() && !setab.empty()) {
    c.colors = COLORS;
    c.setaf = [setaf](int n) {
      const char* s = tiparm(setaf.c_str(), n);
      return s ? std::string(s) : std::string();
    };
    c.setab = [setab](int n) {
      const char* s = tiparm(setab.c_str(), n);
      return s ? std::string(s) : std::string();
    };
  }
  // tigetflag() gives -1 for a name that is not a flag, so only a positive value counts as set.
  c.auto_margin = tigetflag("am") > 0;
  c.eat_newline = tigetflag("xenl") > 0;
  return c;
}

}  // namespace kv::ui
