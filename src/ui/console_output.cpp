#include "ui/console_output.hpp"

#include <algorithm>

#include "base/utf8.hpp"

namespace kv::ui {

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
    } else if (c != base::utf8::kInvalid && c >= 0x20 && c != 0x7F && !(c >= 0x80 && c < 0xA0)) {
      // As on the screens: a wide character takes two cells, a zero-width one the
      // placeholder's one.
      const char32_t shown = printable(c) ? c : kPlaceholder;
      col_ = std::min(put_chars(row_, col_, std::u32string_view(&shown, 1), 1, kCols, std::nullopt),
                      kCols + 1);
    }
  }
  placed_ = CursorState{row_, std::min(col_, kCols), now.visible};
  placed_valid_ = true;
  set_cursor(placed_);
  refresh();
  return true;
}

}  // namespace kv::ui
