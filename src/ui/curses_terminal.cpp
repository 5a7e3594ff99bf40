// The ncursesw backend. Input is read as raw bytes (keypad off) and decoded by
// decode_key(), so that the keys do not depend on the terminfo entry. Curses calls name
// their window (wrefresh(stdscr)): a bare refresh() here would be the screen's own.
#include "ui/curses_terminal.hpp"

#include <curses.h>
#include <langinfo.h>
#include <locale.h>

#include <csignal>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <exception>
#include <map>
#include <string>

#include "ui/key_decoder.hpp"

namespace kv::ui {

namespace {

constexpr int kEscWaitMs = 25;  // how long the rest of an escape sequence may take
constexpr int kPollMs = 250;    // how often a wait looks for a resized terminal

// The terminal is given back however the program ends.
bool g_active = false;
std::terminate_handler g_previous_terminate = nullptr;

void restore_terminal() {
  if (g_active) {
    g_active = false;
    endwin();
  }
}

void on_fatal_signal(int sig) {
  restore_terminal();
  std::signal(sig, SIG_DFL);
  std::raise(sig);
}

void on_terminate() {
  restore_terminal();
  if (g_previous_terminate) g_previous_terminate();
  std::abort();
}

// Box-drawing characters need a UTF-8 character set, whatever the user's locale.
void use_utf8_locale() {
  setlocale(LC_ALL, "");
  const char* codeset = nl_langinfo(CODESET);
  if (codeset && std::strcmp(codeset, "UTF-8") == 0) return;
  if (!setlocale(LC_CTYPE, "C.UTF-8")) setlocale(LC_CTYPE, "en_US.UTF-8");
}

// PC colour numbers 0 to 7 as curses colours.
constexpr short kCursesColor[8] = {COLOR_BLACK, COLOR_BLUE,    COLOR_GREEN,  COLOR_CYAN,
                                   COLOR_RED,   COLOR_MAGENTA, COLOR_YELLOW, COLOR_WHITE};

class CursesTerminal : public Backend {
 public:
  CursesTerminal() {
    use_utf8_locale();
    initscr();
    g_active = true;
    std::atexit(restore_terminal);
    g_previous_terminate = std::set_terminate(on_terminate);
    for (int sig : {SIGTERM, SIGHUP, SIGINT, SIGQUIT}) std::signal(sig, on_fatal_signal);
    raw();
    noecho();
    nonl();
    keypad(stdscr, FALSE);
    meta(stdscr, TRUE);
    intrflush(stdscr, FALSE);
    set_escdelay(kEscWaitMs);
    colors_ = has_colors();
    if (colors_) start_color();
    getmaxyx(stdscr, lines_, cols_);
  }

  ~CursesTerminal() override { restore_terminal(); }

  void present(const Grid& grid, int cursor_row, int cursor_col) override {
    grid_ = grid;
    cursor_row_ = cursor_row;
    cursor_col_ = cursor_col;
    draw();
  }

  int read_key() override {
    for (;;) {
      if (!keys_.empty()) {
        const int k = keys_.front();
        keys_.pop_front();
        return k;
      }
      fill(true);
    }
  }

  int peek_key() override {
    if (keys_.empty()) fill(false);
    return keys_.empty() ? 0 : keys_.front();
  }

  void beep() override { ::beep(); }

 private:
  // Reads bytes and decodes them into keys; waits for the first byte when asked to.
  void fill(bool wait) {
    for (;;) {
      if (decode() || !keys_.empty()) return;  // a lone Esc is complete once its wait ran out
      const int timeout = !bytes_.empty() ? kEscWaitMs : wait ? kPollMs : 0;
      wtimeout(stdscr, timeout);
      const int ch = wgetch(stdscr);
      if (ch == KEY_RESIZE) {
        resized();
        continue;
      }
      if (ch == ERR) {
        check_size();
        if (!bytes_.empty()) {
          flush_partial();
          continue;
        }
        if (!wait) return;
        continue;
      }
      if (ch >= 0 && ch <= 255) bytes_ += static_cast<char>(ch);
    }
  }

  // Decodes the complete keys in the buffer; true when a key was found.
  bool decode() {
    bool found = false;
    while (!bytes_.empty()) {
      const DecodedKey d = decode_key(bytes_, false);
      if (d.length == 0) break;
      bytes_.erase(0, d.length);
      if (d.key != 0) {
        keys_.push_back(d.key);
        found = true;
      }
    }
    return found;
  }

  // No more bytes came: what is left is decoded as it stands (a lone Esc).
  void flush_partial() {
    const DecodedKey d = decode_key(bytes_, true);
    bytes_.erase(0, d.length == 0 ? bytes_.size() : d.length);
    if (d.key != 0) keys_.push_back(d.key);
  }

  void check_size() {
    int l = 0, c = 0;
    getmaxyx(stdscr, l, c);
    if (l != lines_ || c != cols_) resized();
  }

  void resized() {
    getmaxyx(stdscr, lines_, cols_);
    clearok(curscr, TRUE);
    draw();
  }

  short pair_for(int fg, int bg) {
    const int id = fg * 8 + bg;
    if (auto it = pairs_.find(id); it != pairs_.end()) return it->second;
    if (next_pair_ >= COLOR_PAIRS) return 0;
    const short f = static_cast<short>(kCursesColor[fg & 7] + (COLORS >= 16 && fg >= 8 ? 8 : 0));
    const short pair = static_cast<short>(next_pair_++);
    init_pair(pair, f, kCursesColor[bg & 7]);
    pairs_[id] = pair;
    return pair;
  }

  void put_cell(int y, int x, const Cell& cell) {
    attr_t attrs = cell.colors.blink ? A_BLINK : A_NORMAL;
    short pair = 0;
    const int fg = cell.colors.fg & 15, bg = cell.colors.bg & 7;
    if (colors_) {
      pair = pair_for(fg, bg);
      if (COLORS < 16 && fg >= 8) attrs |= A_BOLD;  // bright foregrounds on eight colours
    } else {
      if (bg != 0) attrs |= A_REVERSE;
      if (fg >= 8) attrs |= A_BOLD;
    }
    wchar_t text[2] = {static_cast<wchar_t>(cell.ch), L'\0'};
    cchar_t cc;
    setcchar(&cc, text, attrs, pair, nullptr);
    mvwadd_wch(stdscr, y, x, &cc);
  }

  void draw() {
    werase(stdscr);
    if (lines_ < kRows || cols_ < kCols) {
      const std::string msg = "Please make the terminal at least 80 columns by 25 rows (it is " +
                              std::to_string(cols_) + " by " + std::to_string(lines_) + ")";
      mvwaddnstr(stdscr, 0, 0, msg.c_str(), cols_);
      curs_set(0);
      wrefresh(stdscr);
      return;
    }
    const int top = (lines_ - kRows) / 2, left = (cols_ - kCols) / 2;
    // A wide character fills its second cell itself; the grid's kWideTail is not drawn.
    for (int r = 0; r < kRows; ++r)
      for (int c = 0; c < kCols; ++c)
        if (grid_[r][c].ch != kWideTail) put_cell(top + r, left + c, grid_[r][c]);
    if (cursor_row_ > 0) {
      curs_set(1);
      wmove(stdscr, top + cursor_row_ - 1, left + cursor_col_ - 1);
    } else {
      curs_set(0);
    }
    wrefresh(stdscr);
  }

  Grid grid_{};
  int cursor_row_ = 0, cursor_col_ = 0;
  int lines_ = 0, cols_ = 0;
  bool colors_ = false;
  std::string bytes_;
  std::deque<int> keys_;
  std::map<int, short> pairs_;
  int next_pair_ = 1;
};

}  // namespace

std::unique_ptr<Backend> make_curses_terminal() { return std::make_unique<CursesTerminal>(); }

}  // namespace kv::ui
