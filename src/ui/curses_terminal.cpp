// The ncursesw backend. Input is read as raw bytes straight from the terminal (tty_input)
// and decoded by decode_key(), so that the keys do not depend on the terminfo entry and
// the end of the terminal is seen as such. Curses calls name their window
// (wrefresh(stdscr)): a bare refresh() here would be the screen's own.
#include "ui/curses_terminal.hpp"

#include <curses.h>
#include <langinfo.h>
#include <locale.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <exception>
#include <map>
#include <stdexcept>
#include <string>

#include "ui/esc_delay.hpp"
#include "ui/key_decoder.hpp"
#include "ui/keys.hpp"
#include "ui/stop.hpp"
#include "ui/terminfo.hpp"
#include "ui/tty_input.hpp"
#include "ui/wrap.hpp"

namespace kv::ui {

namespace {

constexpr int kCtrlC = 3;
constexpr int kSizeMessageWidth = 40;

// What gives the terminal back from a signal handler, which may only write() and
// tcsetattr(): the terminal's modes from before the program took it over, and the bytes
// that end the full-screen mode (attributes off, cursor shown, the shell's screen back).
struct SavedTerminal {
  termios modes{};
  bool have_modes = false;
  char leave[256] = {};
  std::size_t leave_length = 0;
};
SavedTerminal g_saved;
volatile std::sig_atomic_t g_active = 0;
volatile std::sig_atomic_t g_hangup = 0;
volatile std::sig_atomic_t g_resized = 0;
std::terminate_handler g_previous_terminate = nullptr;

void restore_terminal() {
  if (g_active) {
    g_active = 0;
    endwin();
  }
}

void restore_terminal_from_signal() {
  if (!g_active) return;
  g_active = 0;
  [[maybe_unused]] const ssize_t n = ::write(STDOUT_FILENO, g_saved.leave, g_saved.leave_length);
  if (g_saved.have_modes) ::tcsetattr(STDIN_FILENO, TCSANOW, &g_saved.modes);
}

// Installed with SA_RESETHAND | SA_NODEFER: raise() ends the program by the signal's own
// default action (a core dump for SIGSEGV, say).
void on_ending_signal(int sig) {
  restore_terminal_from_signal();
  ::raise(sig);
}

// A hang-up ends the program at its next key read, so that it ends between changes; a
// second one ends it at once.
void on_hangup(int sig) {
  if (g_hangup) {
    restore_terminal_from_signal();
    ::signal(sig, SIG_DFL);
    ::raise(sig);
    return;
  }
  g_hangup = 1;
  TtyInput::wake();
}

void on_resize(int) {
  g_resized = 1;
  TtyInput::wake();
}

void on_terminate() {
  restore_terminal();
  if (g_previous_terminate) g_previous_terminate();
  std::abort();
}

// Installs the handler, unless the signal was ignored when the program started.
void catch_signal(int sig, void (*handler)(int), int flags, bool keep_ignored) {
  struct sigaction old {};
  if (keep_ignored && ::sigaction(sig, nullptr, &old) == 0 && old.sa_handler == SIG_IGN) return;
  struct sigaction sa {};
  sa.sa_handler = handler;
  sa.sa_flags = flags;
  sigemptyset(&sa.sa_mask);
  ::sigaction(sig, &sa, nullptr);
}

// Installed before initscr(), so that ncurses leaves these signals to us.
void catch_signals() {
  for (int sig : {SIGTERM, SIGINT, SIGQUIT})
    catch_signal(sig, on_ending_signal, SA_RESETHAND | SA_NODEFER, true);
  for (int sig : {SIGSEGV, SIGBUS, SIGABRT, SIGFPE})
    catch_signal(sig, on_ending_signal, SA_RESETHAND | SA_NODEFER, false);
  catch_signal(SIGHUP, on_hangup, 0, true);
  catch_signal(SIGWINCH, on_resize, SA_RESTART, false);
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
  CursesTerminal() : input_(STDIN_FILENO) {
    check_terminal();
    esc_delay_ = esc_delay_ms();
    use_utf8_locale();
    g_saved.have_modes = ::tcgetattr(STDIN_FILENO, &g_saved.modes) == 0;
    g_hangup = 0;
    g_resized = 0;
    catch_signals();
    initscr();
    std::string leave;
    for (const char* cap : {"sgr0", "cnorm", "rmcup"}) leave += capability(cap);
    g_saved.leave_length = std::min(leave.size(), sizeof g_saved.leave);
    std::memcpy(g_saved.leave, leave.data(), g_saved.leave_length);
    g_active = 1;
    static const bool at_exit = std::atexit(restore_terminal) == 0;
    (void)at_exit;
    g_previous_terminate = std::set_terminate(on_terminate);
    raw();
    noecho();
    nonl();
    keypad(stdscr, FALSE);
    meta(stdscr, TRUE);
    intrflush(stdscr, FALSE);
    colors_ = has_colors();
    if (colors_) start_color();
    getmaxyx(stdscr, lines_, cols_);
  }

  ~CursesTerminal() override { restore_terminal(); }

  void present(const Grid& grid, int cursor_row, int cursor_col) override {
    grid_ = grid;
    cursor_row_ = cursor_row;
    cursor_col_ = cursor_col;
    if (!gone_) draw();
  }

  int read_key() override {
    for (;;) {
      take_stock();
      if (!keys_.empty()) {
        const int k = keys_.front();
        keys_.pop_front();
        return k;
      }
      fill(true);
    }
  }

  int peek_key() override {
    take_stock();
    if (keys_.empty()) fill(false);
    return keys_.empty() ? 0 : keys_.front();
  }

  void beep() override { ::beep(); }

 private:
  // Reads bytes and decodes them into keys; waits for the first byte when asked to.
  void fill(bool wait) {
    for (;;) {
      decode();
      take_stock();
      if (!keys_.empty()) return;
      const int timeout = !bytes_.empty() ? esc_delay_ : wait ? -1 : 0;
      TtyInput::Result r = input_.read(timeout);
      switch (r.status) {
        case TtyInput::Status::Bytes:
          bytes_ += r.bytes;
          break;
        case TtyInput::Status::Woken:
          break;
        case TtyInput::Status::Timeout:
          if (!bytes_.empty()) {
            flush_partial();  // a lone Esc is complete once its wait ran out
          } else if (!wait) {
            return;
          }
          break;
        case TtyInput::Status::End:
          lost("end of input");
        case TtyInput::Status::Error:
          lost(std::string("read error: ") + std::strerror(r.error));
      }
    }
  }

  // Before a key is handed on: a hang-up ends the program, a resize redraws, and keys
  // typed while the terminal is too small are held back.
  void take_stock() {
    handle_signals();
    hold_back_keys_while_small();
  }

  [[noreturn]] void lost(const std::string& what) {
    handle_signals();  // a hang-up that came with it ends the program by its signal
    gone_ = true;
    throw ProgramEnd{1, "the terminal is gone (" + what + ")"};
  }

  void handle_signals() {
    if (g_hangup) {
      gone_ = true;
      throw ProgramEnd{1, "", SIGHUP};
    }
    if (g_resized) {
      g_resized = 0;
      resized();
    }
  }

  // Decodes the complete keys in the buffer.
  void decode() {
    while (!bytes_.empty()) {
      const DecodedKey d = decode_key(bytes_, false);
      if (d.length == 0) break;
      bytes_.erase(0, d.length);
      if (d.key != 0) keys_.push_back(d.key);
    }
  }

  // No more bytes came: what is left is decoded as it stands (a lone Esc).
  void flush_partial() {
    const DecodedKey d = decode_key(bytes_, true);
    bytes_.erase(0, d.length == 0 ? bytes_.size() : d.length);
    if (d.key != 0) keys_.push_back(d.key);
  }

  bool too_small() const { return lines_ < kRows || cols_ < kCols; }

  // While the screen cannot be seen whole, no key may act on it unseen.
  void hold_back_keys_while_small() {
    if (!too_small() || keys_.empty()) return;
    for (int k : keys_) {
      if (k == key::CtrlEsc) throw ProgramEnd{0, ""};  // Ctrl-X, as Ctrl-Esc leaves
      if (k == kCtrlC) throw ProgramEnd{130, "", SIGINT};  // interrupted, as by SIGINT
    }
    keys_.clear();
    ::beep();
  }

  void resized() {
    winsize ws{};
    if (::ioctl(STDOUT_FILENO, TIOCGWINSZ, &ws) == 0 && ws.ws_row > 0 && ws.ws_col > 0)
      resize_term(ws.ws_row, ws.ws_col);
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
    if (too_small()) {
      const auto lines = small_terminal_message(cols_, lines_);
      const int top = std::max(0, (lines_ - static_cast<int>(lines.size())) / 2);
      for (std::size_t i = 0; i < lines.size(); ++i) {
        const int width = static_cast<int>(lines[i].size());  // the message is ASCII
        mvwaddnstr(stdscr, top + static_cast<int>(i), std::max(0, (cols_ - width) / 2),
                   lines[i].c_str(), cols_);
      }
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
  int esc_delay_ = kDefaultEscDelayMs;
  TtyInput input_;
  bool gone_ = false;  // the terminal went away: nothing more is drawn on it
};

}  // namespace

std::vector<std::string> small_terminal_message(int cols, int rows) {
  const std::string text = "This terminal is " + std::to_string(cols) + " columns by " +
                           std::to_string(rows) + " rows. Make it at least " +
                           std::to_string(kCols) + " columns by " + std::to_string(kRows) +
                           " rows, or press Ctrl-X to leave.";
  const int width = std::min(kSizeMessageWidth, std::max(cols, 1));
  std::vector<std::string> lines;
  for (const auto& line : wrap(std::u32string(text.begin(), text.end()), width))
    lines.emplace_back(line.begin(), line.end());
  return lines;
}

std::unique_ptr<Backend> make_curses_terminal() { return std::make_unique<CursesTerminal>(); }

}  // namespace kv::ui
