// The 80x25 text screen as a grid of cells, and the screen services the procedures use.
//
// Everything is drawn into the grid; a Backend puts the grid on a device and turns input
// into key codes. Only printable characters enter the grid: control characters,
// zero-width and bidirectional controls, combining marks and invalid UTF-8 are stored as
// the placeholder U+00B7 (a middle dot), so stored text can never drive the terminal.
// A wide character (East Asian wide or fullwidth, an emoji) takes two cells: its own and
// the next, which holds kWideTail. The grid never holds half of one: a character that
// would straddle the edge of where it is drawn is left out and its cell is blank, and a
// wide character partly overwritten leaves a blank, so columns never shift.
// Rows and columns are 1-based, as on the screens of the catalogue.
#pragma once

#include <array>
#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/columns.hpp"

namespace kv::ui {

constexpr int kRows = 25;
constexpr int kCols = 80;
constexpr char32_t kPlaceholder = U'\u00B7';
constexpr char32_t kWideTail = 0x110000;  // the second cell of a wide character (no character)

// A byte per colour keeps a cell at 8 bytes: the grid, the windows' saved cells and every
// copy of the screen are moved in cells. The spare byte makes the colours one whole word
// (and a cell two), which a copy moves at once instead of in overlapping pieces.
struct Colors {
  std::uint8_t fg = 7;  // 0 to 15
  std::uint8_t bg = 0;  // 0 to 7
  bool blink = false;
  std::uint8_t spare = 0;  // always 0
  friend bool operator==(const Colors&, const Colors&) = default;
};

struct Cell {
  char32_t ch = U' ';
  Colors colors;
  friend bool operator==(const Cell&, const Cell&) = default;
};

using Grid = std::array<std::array<Cell, kCols>, kRows>;

// The cursor's shape: a line under the character (the usual one) or a block over it.
enum class CursorShape { Line, Block };

// A day of the calendar.
struct Date {
  int year = 0;
  int month = 0;  // 1 to 12
  int day = 0;    // 1 to 31
  friend bool operator==(const Date&, const Date&) = default;
};

// A device for the grid: a real terminal or the virtual one of the tests.
class Backend {
 public:
  virtual ~Backend() = default;
  // Show the grid, with the cursor at (row, col) or hidden when row is 0.
  virtual void present(const Grid& grid, int cursor_row, int cursor_col) = 0;
  // The cursor's shape from the next present() on; a device that cannot change it
  // ignores this.
  virtual void set_cursor_shape(CursorShape /*shape*/) {}
  // The next key code, waiting for it.
  virtual int read_key() = 0;
  // The next key code if one is waiting, without taking it; 0 otherwise.
  virtual int peek_key() = 0;
  virtual void beep() = 0;
  // The time of the screen's clock, which paces what is redrawn now and then (the
  // counters of a running report). The virtual terminal's clock is scripted.
  virtual std::chrono::steady_clock::time_point now() { return std::chrono::steady_clock::now(); }
  // Today on the machine's calendar (local time); the virtual terminal's may be set.
  virtual Date date();
};

// Installs the backend that the screen draws on (the screen owns it).
void use_backend(std::unique_ptr<Backend> backend);
Backend& backend();

// Characters that may enter the grid: printable, one or two columns wide.
inline bool printable(char32_t c) { return base::columns(c) > 0; }
// The characters of UTF-8 text as they enter the grid (placeholders included).
std::u32string screen_chars(std::string_view utf8);
// The same into out (its storage kept, so that drawing allocates nothing).
void screen_chars(std::string_view utf8, std::u32string& out);
// UTF-8 of a character string.
std::string to_utf8(std::u32string_view s);
// Cells a character of the grid takes (2 for a wide one, else 1), and a string of them.
inline int cell_width(char32_t c) { return base::wide(c) ? 2 : 1; }
int cells(std::u32string_view chars);

// Writes characters as screen_chars() gives them on row `row` from column `col`, each in
// its cells, into the screen columns first to last only: a character that does not fit
// whole there is left out, its cells blank. drawn: the colours of the cells written; none
// keeps theirs. Returns the column after the last character (counting those not
// written). The cells beside the ones written are mended (see mend()).
int put_chars(int row, int col, std::u32string_view chars, int first, int last,
              std::optional<Colors> drawn);
// After columns first to last of a row were replaced: a wide character that lost one of
// its cells just outside them becomes a blank (keeping its colours).
void mend(int row, int first, int last);

// The grid itself, for tests and for windows that save what lies under them.
Grid& grid();
void refresh();  // present the grid now (waits and key reads present it too)

// Output colours of later show() calls; default_colors() goes back to the defaults
// (light grey on black).
void set_colors(Colors c);
void default_colors();
Colors current_colors();

// Colour translation: every foreground and background number is mapped through the table
// (foregrounds by their number 0 to 15, backgrounds by 16 + their number) as it is drawn.
void translate(const std::array<int, 32>& table);
void translate_off();
Colors translated(Colors c);
// The monochrome table: foregrounds 0 to 6 become 0 and 7 to 15 become 7; backgrounds
// likewise by their own number (entries 16 to 22 are 0, 23 up 7), so that white on blue
// reads light grey on black and black on light grey keeps its colours.
const std::array<int, 32>& monochrome();

// Absolute screen output (rows 1 to 25, columns 1 to 80), clipped to the screen.
// show() writes text in the current colours; show_keep() keeps the cells' colours.
void show(int row, int col, std::string_view text);
void show(int row, int col, std::string_view text, Colors c);
void show_keep(int row, int col, std::string_view text);
void paint(int row, int col, int rows, int cols, Colors c);  // colours only
void blank(int row, int col, int rows, int cols);            // blanks in the current colours
void blank();                                                // the whole screen
// Scroll a rectangle by n lines: n > 0 moves the contents up and brings blank lines in at
// the bottom, n < 0 moves them down. Blank lines keep the colours of the rectangle.
void scroll(int row, int col, int rows, int cols, int n);

void cursor_at(int row, int col);
void cursor_off();
// The cursor as a whole: its place is kept while it is hidden, so that output that
// follows the cursor (the "CON" report device) goes on where it was put.
struct CursorState {
  int row = 1;
  int col = 1;
  bool visible = false;
};
CursorState cursor();
void set_cursor(CursorState c);
// The shape the cursor is shown in (entries show their typing mode with it).
void set_cursor_shape(CursorShape shape);
CursorShape cursor_shape();

// Keyboard.
int ask();         // wait for one key and return it
int peek_key();    // the key waiting, or 0
int last_key();    // the code of the last key read
void set_last_key(int k);

void beep();

// The screen's clock (the backend's).
std::chrono::steady_clock::time_point now();

// Free memory in bytes, and its figure in thousands of bytes with one decimal,
// right-aligned in width columns (never wider).
// The figure is the free space inside the program's own heap (what the allocator holds
// ready for new records, pages and windows), not the free memory of the machine, which
// cannot fit the screens' five or six columns. A figure too large for the width shows as
// the largest one that fits (999.9 in five columns). It is read afresh at most ten times
// a second.
long long free_memory();
std::string memory_text(int width);

// Today (the backend's date), and as the screens and reports show it: mm/dd/yy.
Date date_today();
std::string today();

}  // namespace kv::ui
