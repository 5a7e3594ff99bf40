// Windows: opening and closing, drawing into the grid, and the fields' variables.
#include "ui/window.hpp"

#include <algorithm>

#include "ui/window_impl.hpp"

namespace kv::ui {

std::optional<Colors> drawn_colors(const std::optional<Colors>& c) {
  if (!c) return std::nullopt;
  return translated(*c);
}

Colors bar_colors(const std::optional<Colors>& bar, Colors under) {
  if (bar) return translated(*bar);
  return Colors{under.bg, static_cast<std::uint8_t>(under.fg & 7), false};
}

WindowSpec boxed(WindowSpec s) {
  s.add(frame(1, 1, s.rows, s.cols));
  return s;
}

// ---- the surface ----

void Surface::put(int row, int col, std::u32string_view t, std::optional<Colors> drawn) {
  if (row < 1 || row > rows) return;
  put_chars(srow(row), scol(col), t, scol(1), scol(cols), drawn);
}

void Surface::put_field(int row, int col, int width, std::u32string_view t,
                        std::optional<Colors> drawn) {
  if (row < 1 || row > rows || width <= 0) return;
  const int first = std::max(scol(col), scol(1));
  const int last = std::min(scol(col + width - 1), scol(cols));
  const int end = put_chars(srow(row), scol(col), t, first, last, drawn);
  if (end <= last) {
    static const std::u32string blanks(kCols, U' ');
    const auto n = static_cast<std::size_t>(last - std::max(end, first) + 1);
    put_chars(srow(row), std::max(end, first), std::u32string_view(blanks).substr(0, n), first,
              last, drawn);
  }
}

// The usual field, printable ASCII that fits inside the window and the screen, written
// straight into its cells: what put_field() would write for its characters.
bool Surface::put_plain_field(int row, int col, int width, std::string_view t) {
  if (row < 1 || row > rows || col < 1 || width <= 0 || col + width - 1 > cols) return false;
  if (t.size() > static_cast<std::size_t>(width)) return false;
  const int sr = srow(row), first = scol(col), last = scol(col + width - 1);
  if (sr < 1 || sr > kRows || first < 1 || last > kCols) return false;
  for (const char ch : t)
    if (ch < 0x20 || ch > 0x7E) return false;
  auto& line = grid()[sr - 1];
  std::size_t i = 0;
  for (; i < t.size(); ++i) line[first - 1 + i].ch = static_cast<unsigned char>(t[i]);
  for (int c = first + static_cast<int>(i); c <= last; ++c) line[c - 1].ch = U' ';
  mend(sr, first, last);
  return true;
}

void Surface::paint_cells(int row, int col, int nrows, int ncols, Colors drawn) {
  Grid& g = grid();
  // The rectangle inside the window and on the screen.
  const int r0 = std::max({row, 1, 2 - top}),
            r1 = std::min({row + nrows - 1, rows, kRows + 1 - top});
  const int c0 = std::max({col, 1, 2 - left}),
            c1 = std::min({col + ncols - 1, cols, kCols + 1 - left});
  for (int r = r0; r <= r1; ++r) {
    auto& line = g[srow(r) - 1];
    for (int c = c0; c <= c1; ++c) line[scol(c) - 1].colors = drawn;
  }
}

Colors Surface::colors_at(int row, int col) const {
  const int r = std::clamp(srow(row), 1, kRows);
  const int c = std::clamp(scol(col), 1, kCols);
  return grid()[r - 1][c - 1].colors;
}

namespace {
// Calls f(cell) for the cells of width columns from window position (row, col) that lie
// inside the window and on the screen, left to right.
template <class F>
void each_cell_of(const Surface& s, int row, int col, int width, F f) {
  if (row < 1 || row > s.rows) return;
  const int sr = s.srow(row);
  if (sr < 1 || sr > kRows) return;
  const int c0 = std::max({col, 1, 2 - s.left});
  const int c1 = std::min({col + width - 1, s.cols, kCols + 1 - s.left});
  auto& line = grid()[sr - 1];
  for (int c = c0; c <= c1; ++c) f(line[s.scol(c) - 1]);
}
}  // namespace

void Surface::copy_cells(int row, int col, int width, std::vector<Cell>& out) const {
  out.clear();
  each_cell_of(*this, row, col, width, [&](const Cell& c) { out.push_back(c); });
}

bool Surface::holds(int row, int col, int width, const std::vector<Cell>& cells) const {
  std::size_t i = 0;
  bool same = true;
  each_cell_of(*this, row, col, width, [&](const Cell& c) {
    same = same && i < cells.size() && cells[i] == c;
    ++i;
  });
  return same && i == cells.size();
}

// ---- the window ----

// A wide character that straddles the window's left or right edge loses its outer half
// when the window opens (the cell beside the window becomes a blank): that cell is kept,
// and given back on closing when nothing else was drawn there meanwhile.
void Window::Impl::save_beside() {
  beside.clear();
  for (int r = 1; r <= rows; ++r) {
    const int sr = srow(r);
    for (const int sc : {scol(0), scol(cols + 1)}) {
      const bool on = sr >= 1 && sr <= kRows && sc >= 1 && sc <= kCols;
      beside.push_back(on ? grid()[sr - 1][sc - 1] : Cell{});
    }
    if (sr >= 1 && sr <= kRows) mend(sr, scol(1), scol(cols));
  }
}

void Window::Impl::restore_beside() {
  for (int r = 1; r <= rows; ++r) {
    const int sr = srow(r);
    if (sr < 1 || sr > kRows) continue;
    const int outer[2] = {scol(0), scol(cols + 1)};
    for (int side = 0; side < 2; ++side) {
      const int sc = outer[side];
      if (sc < 1 || sc > kCols) continue;
      const Cell& was = beside[static_cast<std::size_t>((r - 1) * 2 + side)];
      const bool outer_half = side == 0 ? was.ch != kWideTail && cell_width(was.ch) == 2
                                        : was.ch == kWideTail;
      Cell& now = grid()[sr - 1][sc - 1];
      if (outer_half && now == Cell{U' ', was.colors}) now = was;
    }
    mend(sr, scol(1), scol(cols));
  }
}

Window::Window(WindowSpec layout) : impl_(std::make_unique<Impl>()) {
  Impl& m = *impl_;
  m.layout = std::move(layout);
  m.rows = std::clamp(m.layout.rows, 1, kRows);
  m.cols = std::clamp(m.layout.cols, 1, kCols);
  m.top = m.layout.row > 0 ? m.layout.row : (kRows - m.rows) / 2 + 1;
  m.left = m.layout.col > 0 ? m.layout.col : (kCols - m.cols) / 2 + 1;
  m.help = m.layout.help;
  m.saved_cursor = cursor();
  Grid& g = grid();
  const Cell background{U' ', translated(m.layout.colors)};
  // What lies under the window, row by row (a cell off the screen saved as a blank), and
  // the window's rectangle filled with its background.
  m.saved.clear();
  m.saved.reserve(static_cast<std::size_t>(m.rows) * static_cast<std::size_t>(m.cols));
  const auto [c0, c1] = m.on_screen_cols();
  for (int r = 1; r <= m.rows; ++r) {
    const int sr = m.srow(r);
    if (sr < 1 || sr > kRows || c0 > c1) {
      m.saved.insert(m.saved.end(), static_cast<std::size_t>(m.cols), Cell{});
      continue;
    }
    auto from = g[sr - 1].begin() + (m.scol(c0) - 1), to = g[sr - 1].begin() + m.scol(c1);
    m.saved.insert(m.saved.end(), static_cast<std::size_t>(c0 - 1), Cell{});
    m.saved.insert(m.saved.end(), from, to);
    m.saved.insert(m.saved.end(), static_cast<std::size_t>(m.cols - c1), Cell{});
    std::fill(from, to, background);
  }
  m.save_beside();
  for (const Element& e : m.layout.elements) {
    Piece* p = e.get();
    if (!p) continue;
    if (Field* f = p->as_field()) {
      m.inputs.push_back(f);
    } else {
      p->draw(m);
    }
  }
  // What lies under bars is taken once the window's own drawing is done.
  for (Field* f : m.inputs) f->opened(m);
  for (Field* f : m.inputs) f->display(m);
  // A new window starts without a key of its own: its first zero-width field must not
  // take the key that opened the window (Ctrl-Enter in a list, say) for its own.
  set_last_key(0);
}

Window::~Window() {
  Impl& m = *impl_;
  Grid& g = grid();
  const auto [c0, c1] = m.on_screen_cols();
  for (int r = 1; r <= m.rows && c0 <= c1; ++r) {
    const int sr = m.srow(r);
    if (sr < 1 || sr > kRows) continue;
    const auto from = m.saved.begin() + (r - 1) * m.cols;
    std::copy(from + (c0 - 1), from + c1, g[sr - 1].begin() + (m.scol(c0) - 1));
  }
  m.restore_beside();
  set_cursor(m.saved_cursor);
}

int Window::top() const { return impl_->top; }
int Window::left() const { return impl_->left; }

void Window::display() {
  Impl& m = *impl_;
  for (const Element& e : m.layout.elements)
    if (Piece* p = e.get(); p && p->shows_variable()) p->draw(m);
  for (Field* f : m.inputs) f->display(m);
}

void Window::display(int f) {
  if (f >= 1 && f <= impl_->count()) impl_->input(f).display(*impl_);
}

void Window::update() {
  for (Field* f : impl_->inputs) f->take();
}

void Window::update(int f) {
  if (f >= 1 && f <= impl_->count()) impl_->input(f).take();
}

namespace {
// The characters of a text being drawn, in one buffer kept for every call.
std::u32string_view chars_of(std::string_view t) {
  static std::u32string chars;
  screen_chars(t, chars);
  return chars;
}
}  // namespace

void Window::show(int row, int col, std::string_view t) { impl_->put(row, col, chars_of(t), {}); }

void Window::show(int row, int col, std::string_view t, Colors c) {
  impl_->put(row, col, chars_of(t), translated(c));
}

void Window::show(int row, int col, int width, std::string_view t) {
  if (impl_->put_plain_field(row, col, width, t)) return;
  impl_->put_field(row, col, width, chars_of(t), {});
}

void Window::blank(int row, int col, int rows, int cols) {
  static const std::u32string blanks(kCols, U' ');
  const std::u32string_view line(blanks.data(), static_cast<std::size_t>(std::clamp(cols, 0, kCols)));
  for (int r = row; r < row + rows; ++r) impl_->put(r, col, line, {});
}

void Window::scroll(int row, int col, int rows, int cols, int n) {
  ui::scroll(impl_->srow(row), impl_->scol(col), rows, cols, n);
  for (Field* f : impl_->inputs) f->scrolled();
}

void Window::cursor_at(int row, int col) { impl_->Surface::cursor_at(row, col); }
void Window::cursor_off() { ui::cursor_off(); }

int Window::field_row(int f) const { return impl_->input(f).row; }
int Window::field_col(int f) const { return impl_->input(f).col; }
int Window::field_height(int f) const { return impl_->input(f).height(); }

}  // namespace kv::ui
