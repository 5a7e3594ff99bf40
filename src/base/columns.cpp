#include "base/columns.hpp"

#include <locale.h>
#include <utf8proc.h>
#include <wchar.h>

#include <cstdint>

#include "base/utf8.hpp"

namespace kv::base {

namespace {

// The widths come from a UTF-8 locale of our own, so that they do not depend on the
// user's environment.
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

// A character's columns on a printed line; a byte that is not UTF-8 is one character.
std::size_t line_width(char32_t c) {
  if (c == utf8::kInvalid) return 1;
  if (c < 0x300) return c == 0x00AD ? 0 : 1;  // the soft hyphen is a format control
  switch (utf8proc_category(static_cast<utf8proc_int32_t>(c))) {
    case UTF8PROC_CATEGORY_MN:
    case UTF8PROC_CATEGORY_ME:
    case UTF8PROC_CATEGORY_CF:
      return 0;
    default:
      return wide(c) ? 2 : 1;
  }
}

// A character's columns from the C library (or utf8proc when no UTF-8 locale exists).
int library_columns(char32_t c) {
  int width = 0;
  if (const locale_t loc = utf8_locale(); loc != static_cast<locale_t>(nullptr)) {
    const locale_t old = uselocale(loc);
    width = wcwidth(static_cast<wchar_t>(c));
    uselocale(old);
  } else {
    width = utf8proc_charwidth(static_cast<utf8proc_int32_t>(c));
  }
  return width == 1 || width == 2 ? width : 0;
}

}  // namespace

namespace detail {

std::int8_t known_columns[kKnownTo - kKnownFrom];  // only the pages used are ever touched

int columns_asked(char32_t c) {
  if (c < 0x20 || (c >= 0x7F && c < 0xA0) || c > 0x10FFFF) return 0;
  if (c < kKnownFrom) return c == 0x00AD ? 0 : 1;  // Latin-1, the Latin, IPA and modifier letters
  // A lookup of the library switches the thread's locale twice: done once per character.
  const int width = format_control(c) ? 0 : library_columns(c);
  if (c < kKnownTo) known_columns[c - kKnownFrom] = static_cast<std::int8_t>(width + 1);
  return width;
}

}  // namespace detail

std::size_t line_columns(std::string_view text) {
  std::size_t n = 0;
  for (std::size_t pos = 0; pos < text.size();) n += line_width(utf8::next(text, pos));
  return n;
}

std::string fit_columns(std::string_view text, std::size_t width) {
  std::string out;
  out.reserve(width + 8);
  append_columns(out, text, width);
  return out;
}

void append_columns(std::string& out, std::string_view text, std::size_t width) {
  // A run of ASCII takes a column a byte (control codes count one, as line_width says):
  // copied at once.
  std::size_t pos = 0;
  while (pos < text.size() && pos < width && static_cast<unsigned char>(text[pos]) < 0x80) ++pos;
  out.append(text.substr(0, pos));
  std::size_t used = pos;
  while (pos < text.size()) {
    const std::size_t at = pos;
    const char32_t c = utf8::next(text, pos);
    const std::size_t w = line_width(c);
    if (used + w > width) break;
    out.append(text.substr(at, pos - at));
    used += w;
  }
  out.append(width - used, ' ');
}

}  // namespace kv::base
