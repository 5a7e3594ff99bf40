// Which characters may enter the grid, their cells, and the conversions from UTF-8.
#include "base/columns.hpp"
#include "base/utf8.hpp"
#include "ui/screen.hpp"

namespace kv::ui {

int cells(std::u32string_view chars) {
  int n = 0;
  for (char32_t c : chars) n += cell_width(c);
  return n;
}

std::u32string screen_chars(std::string_view text) {
  std::u32string out;
  screen_chars(text, out);
  return out;
}

void screen_chars(std::string_view text, std::u32string& out) {
  out.resize(text.size());  // a character takes a byte at least
  char32_t* o = out.data();
  for (std::size_t pos = 0; pos < text.size();) {
    const auto byte = static_cast<unsigned char>(text[pos]);
    if (byte >= 0x20 && byte < 0x7F) {  // printable ASCII, the usual text
      *o++ = byte;
      ++pos;
      continue;
    }
    const char32_t c = base::utf8::next(text, pos);
    *o++ = (c != base::utf8::kInvalid && printable(c)) ? c : kPlaceholder;
  }
  out.resize(static_cast<std::size_t>(o - out.data()));
}

std::string to_utf8(std::u32string_view s) {
  std::string out;
  out.reserve(s.size());
  for (char32_t c : s) base::utf8::append(out, c);
  return out;
}

}  // namespace kv::ui
