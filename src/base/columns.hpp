// How many columns of a terminal or a printed line text takes.
//
// On a terminal a character takes 2 columns when it is wide (East Asian wide and
// fullwidth characters, emoji shown as pictures), 0 when it shows nothing of its own
// (control characters, zero-width and bidirectional controls, combining marks,
// unassigned code points) and 1 otherwise. The widths are those of the C library in a
// UTF-8 locale, the ones the terminal library lays its screen out by, whatever the
// user's own locale is.
//
// On a printed line (the bytes of a report or a label, as the printer-stream renderer lays
// them out) a character counts one column, as a field's width in characters says; a wide
// character two; a combining mark, which prints over the character before it, and a
// zero-width or bidirectional control, which does not print, none. Control codes and bytes
// that are not UTF-8 count one, as they count one character of a field, so that a field
// of printer codes keeps its bytes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace kv::base {

namespace detail {
// The columns of U+0300 up to the end of plane 3, kept as they are first asked: 0 not yet
// known, else the columns plus one.
inline constexpr char32_t kKnownFrom = 0x300;
inline constexpr char32_t kKnownTo = 0x40000;
extern std::int8_t known_columns[kKnownTo - kKnownFrom];
int columns_asked(char32_t c);  // works it out (and keeps it when it is in the table)
}  // namespace detail

// Drawing asks this for every character it puts on the screen: ASCII and characters
// already asked are answered here, without a call.
inline int columns(char32_t c) {
  if (c >= 0x20 && c < 0x7F) return 1;
  if (c >= detail::kKnownFrom && c < detail::kKnownTo) {
    const std::int8_t k = detail::known_columns[c - detail::kKnownFrom];
    if (k != 0) return k - 1;
  }
  return detail::columns_asked(c);
}
inline bool wide(char32_t c) { return c >= 0x1100 && columns(c) == 2; }

// The columns text takes on a printed line.
std::size_t line_columns(std::string_view utf8);

// Text laid out in exactly width columns of a printed line: as many whole characters as
// fit, left-aligned; a wide character that would straddle the last column is left out,
// and blanks fill the columns that are left.
std::string fit_columns(std::string_view utf8, std::size_t width);
// The same, appended to out.
void append_columns(std::string& out, std::string_view utf8, std::size_t width);

}  // namespace kv::base
