/*
 * Builds the escaped copy in one pass, a character at a time; whatever needs no escape is copied
 * byte for byte.
 */
#include "base/shown.hpp"

#include <algorithm>

#include "base/utf8.hpp"

namespace kv::base {

namespace {

constexpr char kHex[] = "0123456789abcdef";

void hex_byte(std::string& out, unsigned b) {
  out += "\\x";
  out += kHex[(b >> 4) & 0xF];
  out += kHex[b & 0xF];
}

}  // namespace

std::string shown(std::string_view text, std::size_t max_chars) {
  std::string out;
  out.reserve(std::min(text.size(), max_chars) + 8);
  std::size_t chars = 0;
  for (std::size_t pos = 0; pos < text.size();) {
    // Tested before a character is taken, so text of exactly max_chars characters gets no dots.
    if (chars == max_chars) {
      out += "...";
      break;
    }
    ++chars;
    const std::size_t at = pos;
    const auto b = static_cast<unsigned char>(text[pos]);
    if (b < 0x80) {
      ++pos;
      if (b < 0x20 || b == 0x7F) {
        hex_byte(out, b);
      } else {
        out += static_cast<char>(b);
      }
      continue;
    }
    const char32_t c = utf8::next(text, pos);
    if (c == utf8::kInvalid) {
      // Here next() moved pos by one byte, so b is all that is escaped and decoding resumes right
      // after it.
      hex_byte(out, b);
    } else if (c >= 0x80 && c <= 0x9F) {
      out += "\\u00";
      out += kHex[(c >> 4) & 0xF];
      out += kHex[c & 0xF];
    } else {
      out.append(text.substr(at, pos - at));
    }
  }
  return out;
}

}  // namespace kv::base
