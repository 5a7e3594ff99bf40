// What a medium's name says about it.
#pragma once

#include <string_view>

namespace kv::base {

// A medium counts as a tape when the capitals of its 10 characters (blank-padded) hold
// "TAPE", "CASS" or "REEL" at character 1 or 5, or "VHS" at character 1, 4 or 7: each
// word is tried only at the positions 1, 1 + n, 1 + 2n, ... of its own length n. A tape
// is not its own source medium.
bool is_tape(std::string_view media);

}  // namespace kv::base
