// Centring a text in a field of fixed width, as message lines and headings show it.
#pragma once

#include <string>
#include <string_view>

namespace kv::base {

// text without its outer blanks, centred in width columns (the extra blank, if any, on
// the right; a wide character counts two, base/columns.hpp); cut to width when it is
// longer.
std::string centre(std::string_view text, int width);

}  // namespace kv::base
