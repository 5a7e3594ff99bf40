// What the name of a medium says about it: the search for the words that mark a tape,
// shared by the title form (a medium that is not a tape is its own source) and the
// cassette report.
#pragma once

#include <string_view>

#include "data/text.hpp"

namespace kv::titles {

// Whether the medium, in capitals and blank-padded to its 10 characters, holds word at
// one of the places 1, 1 + n, 1 + 2n, ... where n is the word's length ("CASS" is found
// at character 1 or 5 only, "VHS" at 1, 4 or 7).
bool media_holds(const data::Str<10>& media, std::u32string_view word);

// A tape holds "TAPE", "CASS", "REEL" or "VHS" so; a cassette holds "CASS".
bool is_tape(const data::Str<10>& media);
bool is_cassette(const data::Str<10>& media);

}  // namespace kv::titles
