// Which characters may enter the grid, and the conversions between UTF-8 and cells.
#include <locale.h>
#include <wchar.h>

#include "ui/screen.hpp"
#include "base/utf8.hpp"

namespace kv::ui {

namespace {

// Character widths are taken from a UTF-8 locale of our own, whatever the process
// locale is, so that the grid's rules do not depend on the user's environment.
locale_t utf8_locale() {
  static const locale_t loc = [] {
    locale_t l = newlocale(LC_CTYPE_MASK, "C.UTF-8", static_cast<locale_t>(nullptr));
    if (l == static_cast<locale_t>(nullptr))
      l = newlocale(LC_CTYPE_MASK, "en_US.UTF-8", static_cast<locale_t>(nullptr));
    return l;
  }();
  return loc;
}

// Format and bidirectional controls that some width tables count as one column.
bool format_control(char32_t c) {
  return c == 0x00AD || c == 0x061C || (c >= 0x200B && c <= 0x200F) ||
         (c >= 0x2028 && c <= 0x202E) || (c >= 0x2060 && c <= 0x206F) || c == 0xFEFF ||
         (c >= 0xFFF9 && c <= 0xFFFB);
}

}  // namespace

bool printable(char32_t c) {
  if (c < 0x20 || (c >= 0x7F && c < 0xA0) || c > 0x10FFFF || format_control(c)) return false;
  if (c < 0x7F) return true;
  const locale_t loc = utf8_locale();
  if (loc == static_cast<locale_t>(nullptr)) return c <= 0xFF;  // Latin-1 is single width
  const locale_t old = uselocale(loc);
  const int width = wcwidth(static_cast<wchar_t>(c));
  uselocale(old);
  return width == 1;
}

std::u32string screen_chars(std::string_view text) {
  std::u32string out;
  out.reserve(text.size());
  for (std::size_t pos = 0; pos < text.size();) {
    const char32_t c = base::utf8::next(text, pos);
    out += (c != base::utf8::kInvalid && printable(c)) ? c : kPlaceholder;
  }
  return out;
}

std::string to_utf8(std::u32string_view s) {
  std::string out;
  out.reserve(s.size());
  for (char32_t c : s) base::utf8::append(out, c);
  return out;
}

}  // namespace kv::ui
