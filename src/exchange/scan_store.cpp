/*
 * Defines how a scan's records are stored and turns paths into text and back. encode_path gives a
 * form that decode_path can undo exactly, for the catalogue; shown_path gives one for messages
 * only. Both go through the bytes with utf8_at, which tells valid characters from stray bytes.
 */
#include "exchange/scan_store.hpp"

#include <cstdio>

namespace kv::exchange {

using data::Column;
using data::Kind;

const data::Layout& ScanRecord::layout() {
  // The keys name columns by position, counted from 0: {0, 5} is KIND and PATH. Columns must keep
  // the order of ScanRecord::fields, and keys the order of its KeyId numbers.
  static const data::Layout l{"KVSCAN",
                              "SCN",
                              {{"KIND", Kind::Byte, 0},
                               {"TITLE_NO", Kind::Long, 0},
                               {"CUT_NO", Kind::Byte, 0},
                               {"DISC", Kind::Byte, 0},
                               {"TRACK", Kind::Short, 0},
                               {"PATH", Kind::Text, 1000},
                               {"STAMP", Kind::Text, 40},
                               {"GROUP", Kind::Text, 420},
                               {"TITLE", Kind::Text, 40}},
                              {{"PATH_KEY", {0, 5}, false},
                               {"TITLE_NO_KEY", {1, 0, 2}, false},
                               {"GROUP_KEY", {0, 7}, false}}};
  return l;
}

namespace {

// The length of the valid UTF-8 sequence at s[i] (a code point that is not a surrogate and
// not above U+10FFFF, in its shortest form), or 0.
std::size_t utf8_at(std::string_view s, std::size_t i) {
  const auto b = [&](std::size_t k) { return static_cast<unsigned char>(s[k]); };
  const unsigned char c = b(i);
  if (c < 0x80) return 1;
  std::size_t n;
  unsigned cp;
  // C0 and C1 are left out because they could only begin a longer form of an ASCII character.
  if (c >= 0xC2 && c <= 0xDF) {
    n = 2;
    cp = c & 0x1Fu;
  } else if (c >= 0xE0 && c <= 0xEF) {
    n = 3;
    cp = c & 0x0Fu;
  } else if (c >= 0xF0 && c <= 0xF4) {
    n = 4;
    cp = c & 0x07u;
  } else {
    return 0;
  }
  if (i + n > s.size()) return 0;
  for (std::size_t k = 1; k < n; ++k) {
    if ((b(i + k) & 0xC0u) != 0x80u) return 0;
    cp = (cp << 6) | (b(i + k) & 0x3Fu);
  }
  // Refuses longer forms than needed, such as E0 80 80 for 0, and surrogates. A valid E2 82 AC
  // gives 0x20AC and passes.
  if ((n == 3 && cp < 0x800) || (n == 4 && cp < 0x10000) || cp > 0x10FFFF ||
      (cp >= 0xD800 && cp <= 0xDFFF))
    return 0;
  return n;
}

void hex(std::string& out, const char* form, unsigned char c) {
  char code[8];
  std::snprintf(code, sizeof code, form, c);
  out += code;
}

int hex_digit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

}  // namespace

std::string encode_path(std::string_view bytes) {
  std::string out;
  out.reserve(bytes.size());
  for (std::size_t i = 0; i < bytes.size();) {
    const auto c = static_cast<unsigned char>(bytes[i]);
    const std::size_t n = utf8_at(bytes, i);
    const bool c1 = n == 2 && c == 0xC2 && static_cast<unsigned char>(bytes[i + 1]) <= 0x9F;
    // '%' itself is written as %25, so any % in the result begins a code. Of a C1 control only the
    // first byte is written here; the second is then invalid alone and gets its own code, so C2 85
    // becomes %C2%85.
    if (n == 0 || c <= 0x20 || c == 0x7F || c == '%' || c1) {
      hex(out, "%%%02X", c);
      ++i;
    } else {
      out.append(bytes.substr(i, n));
      i += n;
    }
  }
  return out;
}

std::string decode_path(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    // A % without two hex digits after it is kept as it stands.
    if (text[i] == '%' && i + 2 < text.size() && hex_digit(text[i + 1]) >= 0 &&
        hex_digit(text[i + 2]) >= 0) {
      out += static_cast<char>(hex_digit(text[i + 1]) * 16 + hex_digit(text[i + 2]));
      i += 2;
    } else {
      out += text[i];
    }
  }
  return out;
}

std::string shown_path(std::string_view bytes) {
  std::string out;
  for (std::size_t i = 0; i < bytes.size();) {
    const auto c = static_cast<unsigned char>(bytes[i]);
    const std::size_t n = utf8_at(bytes, i);
    const bool c1 = n == 2 && c == 0xC2 && static_cast<unsigned char>(bytes[i + 1]) <= 0x9F;
    if (n == 0 || c < 0x20 || c == 0x7F) {
      hex(out, "\\x%02X", c);
      ++i;
    } else if (c1) {
      // Shows the control's number, not its bytes: C2 85 becomes \x85.
      hex(out, "\\x%02X", static_cast<unsigned char>(bytes[i + 1]));
      i += 2;
    } else {
      out.append(bytes.substr(i, n));
      i += n;
    }
  }
  return out;
}

}  // namespace kv::exchange
