// UTF-8 decoding and encoding, shared by the record store, the screen and the reports.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace kv::base::utf8 {

// Marks a byte that does not start a valid UTF-8 sequence.
constexpr char32_t kInvalid = 0xFFFFFFFF;

// Decodes the character at s[pos] and moves pos past it. An invalid byte (a stray
// continuation byte, an overlong or surrogate form, a cut sequence) gives kInvalid and
// moves pos by one byte.
char32_t next(std::string_view s, std::size_t& pos);

// The number of bytes at the end of s that begin a sequence not yet complete (0 to 3).
std::size_t incomplete_tail(std::string_view s);

// Appends the UTF-8 form of c.
void append(std::string& out, char32_t c);

}  // namespace kv::base::utf8
