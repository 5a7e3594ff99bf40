// How many columns of a terminal or a printed line text takes.
//
// A character takes 2 columns when it is wide (East Asian wide and fullwidth characters,
// emoji shown as pictures), 0 when it shows nothing of its own (control characters,
// zero-width and bidirectional controls, combining marks, unassigned code points) and 1
// otherwise. The widths are those of the C library in a UTF-8 locale, the ones the
// terminal library lays its screen out by, whatever the user's own locale is. A byte
// that is not UTF-8 counts as one column, as it counts as one character of a field.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace kv::base {

int columns(char32_t c);
std::size_t columns(std::string_view utf8);

// Text laid out in exactly width columns: as many whole characters as fit, left-aligned;
// a wide character that would straddle the last column is left out, and blanks fill the
// columns that are left.
std::string fit_columns(std::string_view utf8, std::size_t width);

}  // namespace kv::base
