// The Unicode normal form C, in which everything is stored: a letter and the accents
// typed or pasted after it become the one precomposed character where Unicode has one
// (e followed by U+0301 is é), and canonically equivalent texts become the same text.
// A byte that is not UTF-8 is kept as it is.
#pragma once

#include <string>
#include <string_view>

namespace kv::base {

std::string nfc(std::string_view text);
std::u32string nfc(std::u32string_view text);

// A combining mark (Unicode general category M): it belongs with the character before it.
bool combining_mark(char32_t c);

// The one character that base followed by the combining mark composes to, or 0.
char32_t composed(char32_t base, char32_t mark);

}  // namespace kv::base
