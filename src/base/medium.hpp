// What a medium's name says about it.
#pragma once

#include <string_view>

namespace kv::base {

// Whether the capitals of the medium's 10 characters (blank-padded) hold word at one of
// the positions 1, 1 + n, 1 + 2n, ... of the word's own length n: "CASS" only at
// character 1 or 5, "VHS" only at character 1, 4 or 7.
bool holds_word(std::string_view media, std::string_view word);

// A tape holds "TAPE", "CASS", "REEL" or "VHS" so; a tape is not its own source medium.
bool is_tape(std::string_view media);
// A cassette holds "CASS" so (the cassette report).
bool is_cassette(std::string_view media);

}  // namespace kv::base
