// Widths of UTF-8 text in characters (code points), the measure of every fixed-width
// field, screen column and report column of the catalogue.
//
// A byte that is not part of a valid UTF-8 sequence counts as one character, so any
// bytes can be measured, cut and padded without losing or merging a byte.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace kv::base {

// Number of characters in s.
std::size_t char_count(std::string_view s);

// s cut to at most n characters, at a character boundary.
std::string cut(std::string_view s, std::size_t n);

// The number of bytes of s that cut(s, n) keeps.
std::size_t cut_size(std::string_view s, std::size_t n);

// s without trailing blanks.
std::string_view trim_right(std::string_view s);

// s cut or blank-padded to exactly n characters.
std::string pad(std::string_view s, std::size_t n);

}  // namespace kv::base
