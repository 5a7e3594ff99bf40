// The inside of a window: the surface its pieces draw on and read keys through, and the
// state of its accept loop.
#pragma once

#include <algorithm>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "ui/window.hpp"

namespace kv::ui {

// The window as its pieces see it: its place on the screen, output clipped to it, and
// the keys of the field being edited.
class Surface {
 public:
  // Screen position of window position (row, col).
  int srow(int row) const { return top + row - 1; }
  int scol(int col) const { return left + col - 1; }
  // The first and last window columns that lie on the screen (first > last: none).
  std::pair<int, int> on_screen_cols() const {
    return {std::max(1, 2 - left), std::min(cols, kCols + 1 - left)};
  }

  // Window-relative text, clipped to the window. drawn: the cells' final colours
  // (already translated); none keeps the colours of the cells.
  void put(int row, int col, std::u32string_view text, std::optional<Colors> drawn);
  // The same in exactly width cells from col: whole characters, blanks after them.
  void put_field(int row, int col, int width, std::u32string_view text,
                 std::optional<Colors> drawn);
  // put_field() of UTF-8 text keeping the cells' colours, done at once when the text is
  // printable ASCII that fits whole inside the window and the screen; false otherwise
  // (nothing written).
  bool put_plain_field(int row, int col, int width, std::string_view utf8);
  void paint_cells(int row, int col, int rows, int cols, Colors drawn);
  Colors colors_at(int row, int col) const;
  // The cells of width columns from (row, col) that lie inside the window and on the
  // screen, and whether the grid still holds the cells such a copy took.
  void copy_cells(int row, int col, int width, std::vector<Cell>& out) const;
  bool holds(int row, int col, int width, const std::vector<Cell>& cells) const;
  void cursor_at(int row, int col) { ui::cursor_at(srow(row), scol(col)); }

  // One key for the field being edited: F1 shows help and is never returned.
  int read_key();
  bool registered(int k) const;

  int top = 1;
  int left = 1;
  int rows = kRows;
  int cols = kCols;
  std::string help;
  std::vector<int> keys;  // registered keys
};

struct Window::Impl : Surface {
  WindowSpec layout;
  std::vector<Cell> saved;  // the rectangle under the window, row by row
  std::vector<Cell> beside;  // per row, the cells just left and right of the window
  void save_beside();
  void restore_beside();
  CursorState saved_cursor;
  std::vector<Field*> inputs;  // the input fields among the layout's pieces
  int next = 1;
  int field = 0;
  int keycode = 0;
  int choice = 0;
  bool all_pass = false;

  Field& input(int f) { return *inputs[f - 1]; }
  const Field& input(int f) const { return *inputs[f - 1]; }
  int count() const { return static_cast<int>(inputs.size()); }
};

// Restores the cursor the caller had when an editor ends, however it ends, in its usual
// shape (an entry shows its typing mode with the shape while it is edited).
struct CursorGuard {
  CursorState saved = cursor();
  ~CursorGuard() {
    set_cursor(saved);
    set_cursor_shape(CursorShape::Line);
  }
};

// The keys that complete an entry-like field, and in which direction.
std::optional<Outcome> completion(int k);

// Screen text of numbers, times and lengths, and back. parse_* give nullopt for a text
// that is no value (a number too large to show is shown as asterisks; a time or length
// whose seconds, or a time whose minutes, pass 59).
std::u32string number_text(long long v, int width);
std::optional<long long> parse_number(std::u32string_view text);
std::u32string time_text(long long v);
std::optional<long long> parse_time(std::u32string_view text);
std::u32string length_text(long long v);
std::optional<long long> parse_length(std::u32string_view text);

// The translated colours of an element, if it has its own.
std::optional<Colors> drawn_colors(const std::optional<Colors>& c);
// A bar's colours over cells of the given colours: its own, or the reverse of the cells'.
Colors bar_colors(const std::optional<Colors>& bar, Colors under);

}  // namespace kv::ui
