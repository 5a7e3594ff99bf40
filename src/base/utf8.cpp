/*
 * Decodes and encodes UTF-8 one character at a time, with no state between calls. Decoding takes
 * the length from the lead byte and checks the whole sequence before moving past it, so a bad one
 * costs a single byte and the next call tries the byte after it. Encoding does no checks and
 * relies on the caller for a valid code point.
 */
#include "base/utf8.hpp"

namespace kv::base::utf8 {

namespace {

// Length of the sequence a lead byte starts, 0 for a byte that cannot lead.
int sequence_length(unsigned char b) {
  if (b < 0x80) return 1;
  // C0 and C1 could lead only overlong forms, which is why next() tests just lengths 3 and 4 for
  // those.
  if (b >= 0xC2 && b <= 0xDF) return 2;
  if (b >= 0xE0 && b <= 0xEF) return 3;
  if (b >= 0xF0 && b <= 0xF4) return 4;
  return 0;
}

bool continuation(unsigned char b) { return (b & 0xC0) == 0x80; }

}  // namespace

// pos must be below s.size(), as the lead byte is read without a test.
char32_t next(std::string_view s, std::size_t& pos) {
  const auto lead = static_cast<unsigned char>(s[pos]);
  const int len = sequence_length(lead);
  if (len == 1) {
    ++pos;
    return lead;
  }
  if (len == 0 || pos + len > s.size()) {
    ++pos;
    return kInvalid;
  }
  // Keeps the payload bits of the lead byte, four for length 3: E2 82 AC starts from 2 and ends as
  // U+20AC.
  char32_t cp = lead & (0xFF >> (len + 1));
  for (int i = 1; i < len; ++i) {
    const auto b = static_cast<unsigned char>(s[pos + i]);
    if (!continuation(b)) {
      ++pos;
      return kInvalid;
    }
    cp = (cp << 6) | (b & 0x3F);
  }
  const bool overlong = (len == 3 && cp < 0x800) || (len == 4 && cp < 0x10000);
  if (overlong || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) {
    ++pos;
    return kInvalid;
  }
  pos += len;
  return cp;
}

std::size_t incomplete_tail(std::string_view s) {
  // A lead byte within the last three bytes whose sequence runs past the end.
  for (std::size_t back = 1; back <= 3 && back <= s.size(); ++back) {
    const auto b = static_cast<unsigned char>(s[s.size() - back]);
    if (continuation(b)) continue;
    const int len = sequence_length(b);
    // For a text ending in E2 82 the lead is found two bytes back and wants three, so the result
    // is 2.
    return len > static_cast<int>(back) ? back : 0;
  }
  return 0;
}

void append(std::string& out, char32_t c) {
  if (c < 0x80) {
    out += static_cast<char>(c);
  } else if (c < 0x800) {
    out += static_cast<char>(0xC0 | (c >> 6));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else if (c < 0x10000) {
    out += static_cast<char>(0xE0 | (c >> 12));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (c >> 18));
    out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  }
}

}  // namespace kv::base::utf8
