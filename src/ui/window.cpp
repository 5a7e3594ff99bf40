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
  return Colors{under.bg, under.fg & 7, false};
}

// ---- the surface ----

void Surface::put(int row, int col, std::u32string_view t, std::optional<Colors> drawn) {
  if (row < 1 || row > rows) return;
  const int r = srow(row);
  if (r < 1 || r > kRows) return;
  auto& line = grid()[r - 1];
  for (std::size_t i = 0; i < t.size(); ++i) {
    const int c = col + static_cast<int>(i);
    if (c < 1 || c > cols || scol(c) < 1 || scol(c) > kCols) continue;
    Cell& cell = line[scol(c) - 1];
    cell.ch = t[i];
    if (drawn) cell.colors = *drawn;
  }
}

void Surface::paint_cells(int row, int col, int nrows, int ncols, Colors drawn) {
  Grid& g = grid();
  for (int r = std::max(row, 1); r < row + nrows && r <= rows; ++r)
    for (int c = std::max(col, 1); c < col + ncols && c <= cols; ++c)
      if (srow(r) >= 1 && srow(r) <= kRows && scol(c) >= 1 && scol(c) <= kCols)
        g[srow(r) - 1][scol(c) - 1].colors = drawn;
}

Colors Surface::colors_at(int row, int col) const {
  const int r = std::clamp(srow(row), 1, kRows);
  const int c = std::clamp(scol(col), 1, kCols);
  return grid()[r - 1][c - 1].colors;
}

// ---- the window ----

Window::Window(WindowSpec layout) : impl_(std::make_unique<Impl>()) {
  Impl& m = *impl_;
  m.layout = std::move(layout);
  m.rows = std::clamp(m.layout.rows, 1, kRows);
  m.cols = std::clamp(m.layout.cols, 1, kCols);
  m.top = m.layout.row > 0 ? m.layout.row : (kRows - m.rows) / 2 + 1;
  m.left = m.layout.col > 0 ? m.layout.col : (kCols - m.cols) / 2 + 1;
  m.help = m.layout.help;
  m.saved_cursor = cursor();
  for (int r = 1; r <= m.rows; ++r)
    for (int c = 1; c <= m.cols; ++c) {
      const int sr = m.srow(r), sc = m.scol(c);
      const bool on = sr >= 1 && sr <= kRows && sc >= 1 && sc <= kCols;
      m.saved.push_back(on ? grid()[sr - 1][sc - 1] : Cell{});
      if (on) grid()[sr - 1][sc - 1] = Cell{U' ', translated(m.layout.colors)};
    }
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
  std::size_t i = 0;
  for (int r = 1; r <= m.rows; ++r)
    for (int c = 1; c <= m.cols; ++c, ++i) {
      const int sr = m.srow(r), sc = m.scol(c);
      if (sr >= 1 && sr <= kRows && sc >= 1 && sc <= kCols) grid()[sr - 1][sc - 1] = m.saved[i];
    }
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

void Window::show(int row, int col, std::string_view t) { impl_->put(row, col, screen_chars(t), {}); }

void Window::show(int row, int col, std::string_view t, Colors c) {
  impl_->put(row, col, screen_chars(t), translated(c));
}

void Window::blank(int row, int col, int rows, int cols) {
  for (int r = row; r < row + rows; ++r) impl_->put(r, col, std::u32string(std::max(cols, 0), U' '), {});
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
