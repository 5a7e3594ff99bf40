// Text from outside (a file's field, a path) as a message may show it on a terminal.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace kv::base {

inline constexpr std::size_t kShownMax = 4096;  // a whole message
inline constexpr std::size_t kExcerpt = 200;    // a value quoted in a message

// text with every control character escaped, so that it cannot drive a terminal: C0
// controls and DEL as "\x1b", C1 controls as "\u009b", a byte that is not UTF-8 as "\xe9".
// At most max_chars characters of text are kept (an escape counts as one), then "...".
std::string shown(std::string_view text, std::size_t max_chars = kShownMax);

}  // namespace kv::base
