// The list field: repeated rows with a highlight bar, moved over the rows that show an
// entry.
#include <algorithm>

#include "ui/keys.hpp"
#include "ui/window_impl.hpp"

namespace kv::ui {

ListField::ListField(int row, int col, int rows, int width, int* bar_row,
                     std::function<int()> entries, std::optional<Colors> bar)
    : Kind(row, col), rows_(rows), width_(width), bar_row_(bar_row), entries_(std::move(entries)),
      bar_(bar) {}

ListField list(int row, int col, int rows, int width, int* bar_row, std::function<int()> entries,
               std::optional<Colors> bar) {
  return ListField(row, col, rows, width, bar_row, std::move(entries), bar);
}

void ListField::opened(Surface& s) {
  under_.resize(static_cast<std::size_t>(std::max(rows_, 0)) * std::max(width_, 0));
  const bool on_screen = s.srow(row) >= 1 && s.srow(row + rows_ - 1) <= kRows && s.scol(col) >= 1 &&
                         s.scol(col + width_ - 1) <= kCols;
  for (int r = 0; r < rows_; ++r) {
    Colors* out = &under_[static_cast<std::size_t>(r) * width_];
    if (on_screen) {  // the usual case: straight from the grid's row
      const auto& line = grid()[s.srow(row + r) - 1];
      for (int c = 0; c < width_; ++c) out[c] = line[s.scol(col + c) - 1].colors;
    } else {
      for (int c = 0; c < width_; ++c) out[c] = s.colors_at(row + r, col + c);
    }
  }
}

// Rows get back the colours they had under the bar, and the bar row the bar's. Only the
// rows the bar leaves and reaches are drawn, unless a scroll moved the colours.
void ListField::draw(Surface& s) {
  const int entries = entries_ ? entries_() : 0;
  const int bar = bar_row_ && *bar_row_ <= entries ? *bar_row_ : 0;
  if (!redraw_ && drawn_bar_ == bar) return;
  Grid& g = grid();
  // The columns of the list that lie inside the window and on the screen.
  int c0 = 0, c1 = width_;
  while (c0 < c1 && (s.scol(col + c0) < 1 || s.scol(col + c0) > kCols || col + c0 > s.cols)) ++c0;
  while (c1 > c0 && (s.scol(col + c1 - 1) < 1 || s.scol(col + c1 - 1) > kCols || col + c1 - 1 > s.cols))
    --c1;
  const std::optional<Colors> own = drawn_colors(bar_);  // the bar's own colours, translated
  for (int r = 0; r < rows_; ++r) {
    if (!redraw_ && r + 1 != bar && r + 1 != drawn_bar_) continue;
    const int sr = s.srow(row + r);
    if (sr < 1 || sr > kRows || row + r > s.rows) continue;
    const Colors* under = &under_[static_cast<std::size_t>(r) * width_];
    auto& line = g[sr - 1];
    const int base = s.scol(col) - 1;  // line[base + c] is column c of the list
    if (r + 1 != bar) {
      for (int c = c0; c < c1; ++c) line[base + c].colors = under[c];
    } else if (own) {
      for (int c = c0; c < c1; ++c) line[base + c].colors = *own;
    } else {
      for (int c = c0; c < c1; ++c) line[base + c].colors = bar_colors(std::nullopt, under[c]);
    }
  }
  drawn_bar_ = bar;
  redraw_ = false;
}

Result ListField::edit(Surface& window) {
  int& bar = bar_row_ ? *bar_row_ : own_bar_;
  const int entries = entries_ ? std::min(entries_(), rows_) : 0;
  if (entries <= 0) {
    draw(window);
    set_last_key(0);
    return {Outcome::Stay, 0};
  }
  if (bar < 1 || bar > entries) bar = 1;
  for (;;) {
    draw(window);
    const int k = window.read_key();
    if (window.registered(k)) return {Outcome::Registered, k};
    if (k == key::Esc) return {Outcome::Backward, k};
    if (k == key::Up) {
      if (bar == 1) return {Outcome::Stay, k};
      --bar;
    } else if (k == key::Down) {
      if (bar == entries) return {Outcome::Stay, k};
      ++bar;
    } else if (k == key::Home) {
      bar = 1;
    } else if (k == key::End) {
      bar = entries;
    } else {
      return {Outcome::Stay, k};
    }
    if (highlight) highlight(bar);
  }
}

}  // namespace kv::ui
