// The grid, the output colours and their translation, the cursor and the keyboard.
#include "ui/screen.hpp"
#include "ui/stop.hpp"

#include <malloc.h>

#include <algorithm>
#include <cstdio>
#include <ctime>

#include "ui/virtual_terminal.hpp"

namespace kv::ui {

namespace {

struct Screen {
  Grid grid{};
  std::unique_ptr<Backend> backend;
  Colors colors;
  std::optional<std::array<int, 32>> table;
  CursorState cursor;
  CursorShape shape = CursorShape::Line;
  int last_key = 0;
};

Screen& made_screen() {
  static Screen s;
  return s;
}

// Every cell drawn asks for the screen: a pointer, once it is made, instead of a call.
Screen* the_screen = nullptr;
inline Screen& screen() {
  if (!the_screen) the_screen = &made_screen();
  return *the_screen;
}

bool on_screen(int row, int col) { return row >= 1 && row <= kRows && col >= 1 && col <= kCols; }

Cell& cell(int row, int col) { return screen().grid[row - 1][col - 1]; }

// Calls f(cell) for every cell of the rectangle that lies on the screen.
template <class F>
void each_cell(int row, int col, int rows, int cols, F f) {
  Grid& g = screen().grid;
  const int c0 = std::max(col, 1), c1 = std::min(col + cols - 1, kCols);
  for (int r = std::max(row, 1); r < row + rows && r <= kRows; ++r)
    for (int c = c0; c <= c1; ++c) f(g[r - 1][c - 1]);
}

bool wide(const Cell& c) { return c.ch != kWideTail && cell_width(c.ch) == 2; }

// The boundary between columns col and col + 1 (0 to 80) of a row: a wide character
// there has both its cells, or neither.
void mend_boundary(int row, int col) {
  const bool lead = col >= 1 && wide(cell(row, col));
  const bool tail = col < kCols && cell(row, col + 1).ch == kWideTail;
  if (lead && !tail) cell(row, col).ch = U' ';
  if (tail && !lead) cell(row, col + 1).ch = U' ';
}

void mend_rows(int row, int col, int rows, int cols) {
  for (int r = std::max(row, 1); r < row + rows && r <= kRows; ++r) mend(r, col, col + cols - 1);
}

}  // namespace

void use_backend(std::unique_ptr<Backend> b) { screen().backend = std::move(b); }

Backend& backend() {
  auto& s = screen();
  if (!s.backend) s.backend = std::make_unique<VirtualTerminal>();  // no device: no input
  return *s.backend;
}

Grid& grid() { return screen().grid; }

void refresh() {
  const auto& c = screen().cursor;
  backend().set_cursor_shape(screen().shape);
  backend().present(screen().grid, c.visible ? c.row : 0, c.visible ? c.col : 0);
}

void set_colors(Colors c) { screen().colors = c; }
void default_colors() { screen().colors = Colors{}; }
Colors current_colors() { return screen().colors; }

void translate(const std::array<int, 32>& table) { screen().table = table; }
void translate_off() { screen().table.reset(); }

Colors translated(Colors c) {
  const auto& t = screen().table;
  if (!t) return c;
  const int fg = std::clamp<int>(c.fg, 0, 15);
  const int bg = std::clamp<int>(c.bg, 0, 15);
  return Colors{static_cast<std::uint8_t>((*t)[fg] & 15),
                static_cast<std::uint8_t>((*t)[16 + bg] & 7), c.blink};
}

const std::array<int, 32>& monochrome() {
  // Foregrounds 0 to 6 become black and 7 to 15 light grey; so do backgrounds (entries
  // 16 to 22 and 23 up). White on blue thus reads light grey on black, and black on light
  // grey keeps its colours.
  static const std::array<int, 32> table = [] {
    std::array<int, 32> t{};
    for (int i = 0; i < 32; ++i) t[i] = (i % 16) < 7 ? 0 : 7;
    return t;
  }();
  return table;
}

void show(int row, int col, std::string_view text) { show(row, col, text, screen().colors); }

void show(int row, int col, std::string_view text, Colors c) {
  put_chars(row, col, screen_chars(text), 1, kCols, translated(c));
}

void show_keep(int row, int col, std::string_view text) {
  put_chars(row, col, screen_chars(text), 1, kCols, std::nullopt);
}

int put_chars(int row, int col, std::u32string_view chars, int first, int last,
              std::optional<Colors> drawn) {
  first = std::max(first, 1);
  last = std::min(last, kCols);
  if (row < 1 || row > kRows || first > last) return col + cells(chars);
  auto& line = screen().grid[row - 1];
  // The common case, in one plain loop: narrow characters that all lie inside the columns.
  const int n = static_cast<int>(chars.size());
  if (col >= first && col + n - 1 <= last &&
      std::all_of(chars.begin(), chars.end(), [](char32_t ch) { return ch < 0x1100; })) {
    for (int i = 0; i < n; ++i) {
      Cell& cl = line[static_cast<std::size_t>(col - 1 + i)];
      cl.ch = chars[static_cast<std::size_t>(i)];
      if (drawn) cl.colors = *drawn;
    }
    if (n > 0) mend(row, col, col + n - 1);
    return col + n;
  }
  auto set = [&](int c, char32_t ch) {
    Cell& cl = line[c - 1];
    cl.ch = ch;
    if (drawn) cl.colors = *drawn;
  };
  int from = kCols + 1, to = 0;  // the columns written
  for (char32_t ch : chars) {
    const int w = ch < 0x1100 ? 1 : cell_width(ch);  // no wide character comes before U+1100
    const int end = col + w - 1;
    if (end >= first && col <= last) {
      const int a = std::max(col, first), b = std::min(end, last);
      from = std::min(from, a);
      to = std::max(to, b);
      if (a == col && b == end) {
        set(col, ch);
        if (w == 2) set(col + 1, kWideTail);
      } else {
        for (int c = a; c <= b; ++c) set(c, U' ');  // does not fit whole: left out
      }
    }
    col += w;
  }
  if (from <= to) mend(row, from, to);
  return col;
}

void mend(int row, int first, int last) {
  if (row < 1 || row > kRows) return;
  mend_boundary(row, std::clamp(first - 1, 0, kCols));
  mend_boundary(row, std::clamp(last, 0, kCols));
}

void paint(int row, int col, int rows, int cols, Colors c) {
  const Colors drawn = translated(c);
  each_cell(row, col, rows, cols, [&](Cell& cl) { cl.colors = drawn; });
}

void blank(int row, int col, int rows, int cols) {
  const Colors drawn = translated(screen().colors);
  each_cell(row, col, rows, cols, [&](Cell& cl) { cl = Cell{U' ', drawn}; });
  mend_rows(row, col, rows, cols);
}

void blank() { blank(1, 1, kRows, kCols); }

void scroll(int row, int col, int rows, int cols, int n) {
  const int top = std::max(row, 1);
  const int bottom = std::min(row + rows - 1, kRows);
  const int left = std::max(col, 1);
  const int right = std::min(col + cols - 1, kCols);
  if (n == 0 || top > bottom || left > right) return;
  const int height = bottom - top + 1;
  Grid& g = screen().grid;
  auto copy_row = [&](int to, int from) {
    std::copy(g[from - 1].begin() + (left - 1), g[from - 1].begin() + right, g[to - 1].begin() + (left - 1));
  };
  auto clear_row = [&](int r) {
    for (int c = left; c <= right; ++c) g[r - 1][c - 1].ch = U' ';
  };
  if (n > 0) {
    const int shift = std::min(n, height);
    for (int r = top; r + shift <= bottom; ++r) copy_row(r, r + shift);
    for (int r = bottom - shift + 1; r <= bottom; ++r) clear_row(r);
  } else {
    const int shift = std::min(-n, height);
    for (int r = bottom; r - shift >= top; --r) copy_row(r, r - shift);
    for (int r = top; r < top + shift; ++r) clear_row(r);
  }
  mend_rows(top, left, height, right - left + 1);
}

void cursor_at(int row, int col) {
  if (!on_screen(row, col)) {
    screen().cursor.visible = false;
    return;
  }
  screen().cursor = CursorState{row, col, true};
}

void cursor_off() { screen().cursor.visible = false; }

CursorState cursor() { return screen().cursor; }

void set_cursor_shape(CursorShape shape) { screen().shape = shape; }
CursorShape cursor_shape() { return screen().shape; }

void set_cursor(CursorState c) {
  c.row = std::clamp(c.row, 1, kRows);
  c.col = std::clamp(c.col, 1, kCols);
  screen().cursor = c;
}

int ask() {
  end_if_asked();  // a stop box left with Esc where the program could not end at once
  refresh();
  const int k = backend().read_key();
  screen().last_key = k;
  return k;
}

int peek_key() { return backend().peek_key(); }
int last_key() { return screen().last_key; }
void set_last_key(int k) { screen().last_key = k; }

void beep() { backend().beep(); }

std::chrono::steady_clock::time_point now() { return backend().now(); }

long long free_memory() {
  // Reading the figure walks the allocator's free lists, which costs more than drawing a
  // key's screen: it is read again at most ten times a second, as a person reads it.
  using std::chrono::steady_clock;
  static long long figure = 0;
  static steady_clock::time_point read{};
  const auto at = steady_clock::now();
  if (read == steady_clock::time_point{} || at - read >= std::chrono::milliseconds(100)) {
    figure = static_cast<long long>(mallinfo2().fordblks);
    read = at;
  }
  return figure;
}

std::string memory_text(int width) {
  if (width <= 0) return {};
  // The largest figure with one decimal that fits: 9...9.9 in width columns.
  long long cap = 0;
  for (int i = 0; i < width - 2; ++i) cap = cap * 10 + 9;
  const long long tenths = std::min(free_memory() / 100, cap * 10 + 9);
  std::string text = std::to_string(tenths / 10) + "." + std::to_string(tenths % 10);
  if (static_cast<int>(text.size()) < width) text.insert(0, width - text.size(), ' ');
  if (static_cast<int>(text.size()) > width) text = text.substr(text.size() - width);
  return text;
}

Date Backend::date() {
  const std::time_t now = std::time(nullptr);
  std::tm tm{};
  localtime_r(&now, &tm);
  return {tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday};
}

Date date_today() { return backend().date(); }

std::string today() {
  const Date d = date_today();
  char buf[16];
  std::snprintf(buf, sizeof buf, "%02d/%02d/%02d", d.month % 100, d.day % 100, d.year % 100);
  return buf;
}

}  // namespace kv::ui
