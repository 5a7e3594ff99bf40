/*
 * Builds the bytes that take the terminal from what it shows to what the grid holds. update()
 * compares the cells with the copy kept from the last update, and move(), attributes() and the
 * cursor methods append a sequence only when the terminal's remembered state differs from the one
 * wanted. The remembered fields must therefore change together with the bytes, and where the state
 * is in doubt they are set to -1 or marked unknown. notice() shows plain lines instead of the
 * grid, so the update after it starts from a cleared terminal.
 */
#include "ui/term_output.hpp"

#include <algorithm>

#include "base/utf8.hpp"

namespace kv::ui {

namespace {

// The PC's colour numbers 0 to 7 as ANSI colour numbers.
constexpr int kAnsi[8] = {0, 4, 2, 6, 1, 5, 3, 7};

}  // namespace

TermOutput::TermOutput(TermCaps caps, std::function<bool(std::string_view)> write)
    : caps_(std::move(caps)), write_(std::move(write)) {}

void TermOutput::move(int row, int col) {
  if (row == at_row_ && col == at_col_) return;
  out_ += caps_.cup(row, col);
  at_row_ = row;
  at_col_ = col;
}

void TermOutput::attributes(const Colors& c) {
  if (attrs_known_ && c == attrs_) return;
  const int fg = c.fg & 15, bg = c.bg & 7;
  // The sequences for bold, blink and reverse only add to what is set, so everything is put off
  // first.
  out_ += caps_.sgr0;
  if (caps_.colors > 0 && caps_.setaf && caps_.setab) {
    if (fg >= 8 && caps_.colors < 16) out_ += caps_.bold;
    if (c.blink) out_ += caps_.blink;
    // Colour 12 gives 12 & 7 = 4, which kAnsi turns into 1: with 16 colours 9 is sent, with 8
    // colours bold and 1.
    out_ += caps_.setaf(kAnsi[fg & 7] + (fg >= 8 && caps_.colors >= 16 ? 8 : 0));
    out_ += caps_.setab(kAnsi[bg]);
  } else {
    if (fg >= 8) out_ += caps_.bold;
    if (c.blink) out_ += caps_.blink;
    if (bg != 0) out_ += caps_.rev;
  }
  attrs_ = c;
  attrs_known_ = true;
}

void TermOutput::cursor(bool visible) {
  if (cursor_visible_ == static_cast<int>(visible)) return;
  out_ += visible ? caps_.cnorm : caps_.civis;
  cursor_visible_ = visible;
  if (!caps_.cursor_style) shown_shape_ = -1;  // cnorm is the line again
}

void TermOutput::shape_cursor() {
  if (shown_shape_ == static_cast<int>(shape_)) return;
  const bool block = shape_ == CursorShape::Block;
  if (caps_.cursor_style) {
    out_ += caps_.cursor_style(block ? 2 : 4);
    styled_ = true;
  } else if (block) {
    out_ += caps_.cvvis;
  } else if (shown_shape_ != -1) {
    // At -1 the cnorm sent by cursor() has already given the line, so it is sent again only to
    // leave a block.
    out_ += caps_.cnorm;
  }
  shown_shape_ = static_cast<int>(shape_);
}

void TermOutput::update(const Grid& grid, int top, int left, int lines, int cols, int row,
                        int col) {
  out_.clear();
  if (!known_) {
    out_ += caps_.sgr0;
    out_ += caps_.clear;
    attrs_known_ = false;
    at_row_ = at_col_ = 0;
  }
  for (int r = 0; r < kRows; ++r) {
    for (int c = 0; c < kCols; ++c) {
      const Cell& cell = grid[r][c];
      if (cell.ch == kWideTail) continue;  // drawn with its first cell
      const bool wide = c + 1 < kCols && grid[r][c + 1].ch == kWideTail;
      // A wide character is compared by both its cells, since a change in the second alone also
      // means drawing it again.
      if (known_ && cell == shown_[r][c] && (!wide || grid[r][c + 1] == shown_[r][c + 1]))
        continue;
      const int width = wide ? 2 : 1;
      const int y = top + r, x = left + c;
      const bool last = y == lines - 1 && x + width == cols;
      // The last cell of the terminal: writing it scrolls a terminal whose margin wraps at
      // once; there it stays as it was.
      if (last && caps_.auto_margin && !caps_.eat_newline) continue;
      move(y, x);
      attributes(cell.colors);
      base::utf8::append(out_, cell.ch);
      if (x + width < cols) {
        // The terminal's cursor moved on by the width written, so a changed cell right after this
        // one needs no cup.
        at_col_ += width;
      } else {
        at_row_ = at_col_ = -1;  // at the margin: where the cursor is depends on the terminal
      }
    }
  }
  shown_ = grid;
  known_ = true;
  if (row > 0) {
    move(top + row - 1, left + col - 1);
    // Shown first and shaped after: cnorm would undo a block set by cvvis.
    cursor(true);
    shape_cursor();
  } else {
    cursor(false);
  }
  // shown_ already holds the new grid, so after a failed write it must not be relied on.
  if (!out_.empty() && !write_(out_)) invalidate();
}

void TermOutput::notice(const std::vector<std::string>& text, int lines, int cols) {
  out_.clear();
  out_ += caps_.sgr0;
  out_ += caps_.clear;
  attrs_known_ = false;
  const int first = std::max(0, (lines - static_cast<int>(text.size())) / 2);
  for (std::size_t i = 0; i < text.size(); ++i) {
    const int width = static_cast<int>(text[i].size());  // the notices are ASCII
    out_ += caps_.cup(first + static_cast<int>(i), std::max(0, (cols - width) / 2));
    // Cut one column short of the width, so that the text never reaches the margin and cannot
    // wrap.
    out_ += text[i].substr(0, static_cast<std::size_t>(std::max(cols - 1, 0)));
  }
  at_row_ = at_col_ = -1;
  cursor_visible_ = -1;
  cursor(false);
  known_ = false;  // the grid is drawn afresh when it fits again
  write_(out_);
}

}  // namespace kv::ui
