#include "ui/console_output.hpp"

#include <algorithm>

#include "base/columns.hpp"
#include "base/nfc.hpp"
#include "base/utf8.hpp"

namespace kv::ui {

namespace {

// A combining mark takes no column, as the report counted it: it goes over the cell before
// it on the line. Over a character it composes with, that cell shows the one accented
// character; over another character it is left out (a cell holds one character). Standing
// alone (after a blank, or at column 1 with nothing before it) it shows as the placeholder,
// as on the other screens, in the blank before it or in column 1, which the next
// character covers.
void put_mark(int row, int col, char32_t mark) {
  if (row < 1 || row > kRows) return;
  auto& line = grid()[row - 1];
  int at = std::min(col, kCols + 1) - 1;  // the cell before it
  if (at >= 1 && line[at - 1].ch == kWideTail) --at;
  if (at < 1) {
    put_chars(row, 1, std::u32string_view(&kPlaceholder, 1), 1, 1, std::nullopt);
    return;
  }
  const char32_t before = line[at - 1].ch;
  if (before == U' ') {
    put_chars(row, at, std::u32string_view(&kPlaceholder, 1), at, at, std::nullopt);
  } else if (const char32_t one = base::composed(before, mark);
             one != 0 && printable(one) && cell_width(one) == cell_width(before)) {
    put_chars(row, at, std::u32string_view(&one, 1), at, at + cell_width(one) - 1, std::nullopt);
  }
}

}  // namespace

bool ConsoleOutput::write(std::string_view bytes) {
  const CursorState now = cursor();
  // Go on where the last write ended, unless the cursor has been put elsewhere since.
  if (!placed_valid_ || now.row != placed_.row || now.col != placed_.col) {
    row_ = now.row;
    col_ = now.col;
  }
  std::string text = pending_ + std::string(bytes);
  const std::size_t cut = base::utf8::incomplete_tail(text);
  pending_ = text.substr(text.size() - cut);
  text.resize(text.size() - cut);
  for (std::size_t pos = 0; pos < text.size();) {
    const std::size_t at = pos;
    const char32_t c = base::utf8::next(text, pos);
    if (c == U'\r') {
      col_ = 1;
    } else if (c == U'\n') {
      if (++row_ > kRows) {
        scroll(1, 1, kRows, kCols, 1);
        row_ = kRows;
      }
    } else if (c == U'\f') {
      for (int r = 1; r <= kRows; ++r) show_keep(r, 1, std::string(kCols, ' '));
      row_ = col_ = 1;
    } else if (c != base::utf8::kInvalid && c >= 0x20 && c != 0x7F) {
      // Each character takes the columns the report's layout counted for it: a wide one
      // two cells, as on the screens; a combining mark, a zero-width or a bidirectional
      // control none; one that cannot be shown (a C1 control) the placeholder's one.
      const std::string_view one(text.data() + at, pos - at);
      if (base::line_columns(one) == 0) {
        if (base::combining_mark(c)) put_mark(row_, col_, c);
      } else {
        const char32_t shown = printable(c) ? c : kPlaceholder;
        col_ =
            std::min(put_chars(row_, col_, std::u32string_view(&shown, 1), 1, kCols, std::nullopt),
                     kCols + 1);
      }
    }
  }
  placed_ = CursorState{row_, std::min(col_, kCols), now.visible};
  placed_valid_ = true;
  set_cursor(placed_);
  refresh();
  return true;
}

}  // namespace kv::ui
