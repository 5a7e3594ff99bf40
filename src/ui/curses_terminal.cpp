// The ncursesw backend. Input is read as raw bytes straight from the terminal (tty_input)
// and decoded by decode_key(), so that the keys do not depend on the terminfo entry and
// the end of the terminal is seen as such. Curses calls name their window
// (wrefresh(stdscr)): a bare refresh() here would be the screen's own. Curses sets the
// terminal up and gives it back; the screen is drawn by the terminal output
// (term_output.hpp), one write() per update, where curses wrote a line at a time.
#include "ui/curses_terminal.hpp"

#include <curses.h>
#include <langinfo.h>
#include <locale.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <exception>
#include <optional>
#include <stdexcept>
#include <string>

#include "ui/esc_delay.hpp"
#include "ui/key_decoder.hpp"
#include "ui/keys.hpp"
#include "ui/stop.hpp"
#include "ui/term_output.hpp"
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

// Attributes off, written before curses gives the terminal back: the colours the screen
// left on were not set through curses, so it would not reset them.
char g_attributes_off[64] = {};
std::size_t g_attributes_off_length = 0;

// Gives the cursor the terminal's own shape again (Se), once the program set a shape.
char g_unshape[32] = {};
std::size_t g_unshape_length = 0;
volatile std::sig_atomic_t g_shaped = 0;

void unshape_cursor() {
  if (!g_shaped) return;
  g_shaped = 0;
  [[maybe_unused]] const ssize_t n = ::write(STDOUT_FILENO, g_unshape, g_unshape_length);
}

void restore_terminal() {
  if (g_active) {
    g_active = 0;
    unshape_cursor();
    [[maybe_unused]] const ssize_t n =
        ::write(STDOUT_FILENO, g_attributes_off, g_attributes_off_length);
    endwin();
  }
}

void restore_terminal_from_signal() {
  if (!g_active) return;
  g_active = 0;
  unshape_cursor();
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

// Writes all of bytes to the terminal: one write() unless the device takes less.
bool write_all(std::string_view bytes) {
  while (!bytes.empty()) {
    const auto n = ::write(STDOUT_FILENO, bytes.data(), bytes.size());
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    bytes.remove_prefix(static_cast<std::size_t>(n));
  }
  return true;
}

class CursesTerminal : public Backend {
 public:
  explicit CursesTerminal(int esc_delay) : input_(STDIN_FILENO) {
    check_terminal();
    esc_delay_ = esc_delay_ms(esc_delay);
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
    const std::string off = capability("sgr0");
    g_attributes_off_length = std::min(off.size(), sizeof g_attributes_off);
    std::memcpy(g_attributes_off, off.data(), g_attributes_off_length);
    const std::string unshape = capability("Se");
    g_unshape_length = std::min(unshape.size(), sizeof g_unshape);
    std::memcpy(g_unshape, unshape.data(), g_unshape_length);
    g_shaped = 0;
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
    if (has_colors()) start_color();
    getmaxyx(stdscr, lines_, cols_);
    // Curses draws its empty screen once (and after a resize), never the grid; it knows
    // the cursor hidden, and shows it again at the end.
    curs_set(0);
    wrefresh(stdscr);
    output_.emplace(terminfo_caps(), write_all);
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

  void set_cursor_shape(CursorShape shape) override { shape_ = shape; }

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
    // Curses has resized its empty screen: it draws that now, then the grid is drawn over
    // it in full.
    wrefresh(stdscr);
    output_->invalidate();
    draw();
  }

  void draw() {
    if (too_small()) {
      output_->notice(small_terminal_message(cols_, lines_), lines_, cols_);
      return;
    }
    const int top = (lines_ - kRows) / 2, left = (cols_ - kCols) / 2;
    output_->shape(shape_);
    output_->update(grid_, top, left, lines_, cols_, cursor_row_, cursor_col_);
    if (output_->styled()) g_shaped = 1;
  }

  Grid grid_{};
  CursorShape shape_ = CursorShape::Line;
  int cursor_row_ = 0, cursor_col_ = 0;
  int lines_ = 0, cols_ = 0;
  std::string bytes_;
  std::deque<int> keys_;
  std::optional<TermOutput> output_;
  int esc_delay_ = 0;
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

std::unique_ptr<Backend> make_curses_terminal(int esc_delay) {
  return std::make_unique<CursesTerminal>(esc_delay);
}

}  // namespace kv::ui
