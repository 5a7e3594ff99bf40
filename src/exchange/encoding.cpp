/*
 * Decides whether input bytes are valid UTF-8 and converts them when they are not. decode strips a
 * byte-order mark and has invalid_utf8_at scan the rest. Valid bytes come back as a view without a
 * copy; bad ones either raise a FileError located by place_of or are converted through kHigh and
 * put_utf8. The functions share only constant tables.
 */
#include "exchange/encoding.hpp"

#include <array>
#include <cstdint>

namespace kv::exchange {

namespace {

constexpr std::string_view kBom = "\xEF\xBB\xBF";

// Windows-1252 0x80..0x9F; the five bytes it leaves undefined map to the C1 controls.
constexpr std::array<char32_t, 32> kHigh = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

// Has no four-byte form, so c must stay below 0x10000, as the kHigh entries and the bytes from
// 0xA0 up do. 0x20AC comes out as E2 82 AC.
void put_utf8(std::string& out, char32_t c) {
  if (c < 0x80) {
    out += static_cast<char>(c);
  } else if (c < 0x800) {
    out += static_cast<char>(0xC0 | (c >> 6));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else {
    out += static_cast<char>(0xE0 | (c >> 12));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  }
}

}  // namespace

const char* encoding_name(Encoding e) {
  switch (e) {
    case Encoding::Utf8:
      return "UTF-8";
    case Encoding::Utf8Bom:
      return "UTF-8 with a byte-order mark";
    case Encoding::Windows1252:
      return "Windows-1252 (not valid UTF-8)";
    case Encoding::Utf16Le:
      return "UTF-16 (little-endian) with a byte-order mark";
    case Encoding::Utf16Be:
      return "UTF-16 (big-endian) with a byte-order mark";
  }
  return "";
}

std::size_t invalid_utf8_at(std::string_view s) {
  const std::size_t n = s.size();
  std::size_t i = 0;
  auto byte = [&](std::size_t k) { return static_cast<unsigned char>(s[k]); };
  while (i < n) {
    // Eight ASCII bytes at a time.
    while (i + 8 <= n) {
      uint64_t w = 0;
      for (int k = 0; k < 8; ++k) w |= static_cast<uint64_t>(byte(i + k)) << (8 * k);
      // A set top bit means a non-ASCII byte somewhere in the eight; the code below then steps up
      // to it one byte at a time.
      if (w & 0x8080808080808080ULL) break;
      i += 8;
    }
    if (i >= n) break;
    const unsigned b = byte(i);
    if (b < 0x80) {
      ++i;
      continue;
    }
    std::size_t len = 0;
    // lo and hi bound the second byte only. They shut out overlong forms (E0 80, F0 80),
    // surrogates (ED A0) and values above U+10FFFF (F4 90).
    unsigned lo = 0x80, hi = 0xBF;
    if (b >= 0xC2 && b <= 0xDF) {
      len = 2;
    } else if (b >= 0xE0 && b <= 0xEF) {
      len = 3;
      if (b == 0xE0) lo = 0xA0;
      if (b == 0xED) hi = 0x9F;
    } else if (b >= 0xF0 && b <= 0xF4) {
      len = 4;
      if (b == 0xF0) lo = 0x90;
      if (b == 0xF4) hi = 0x8F;
    } else {
      return i;
    }
    // A sequence cut off by the end is reported at its lead byte, and the reads below stay within
    // s.
    if (i + len > n) return i;
    if (byte(i + 1) < lo || byte(i + 1) > hi) return i;
    for (std::size_t k = 2; k < len; ++k) {
      if (byte(i + k) < 0x80 || byte(i + k) > 0xBF) return i;
    }
    i += len;
  }
  return std::string_view::npos;
}

Place place_of(std::string_view text, std::size_t offset) {
  std::size_t line = 1, start = 0;
  for (std::size_t i = 0; i < offset && i < text.size(); ++i) {
    if (text[i] == '\n') {
      ++line;
      start = i + 1;
    }
  }
  std::size_t col = 1;
  for (std::size_t i = start; i < offset && i < text.size(); ++i) {
    // Continuation bytes (10xxxxxx) are not counted, so a two-byte letter moves the column by one.
    if ((static_cast<unsigned char>(text[i]) & 0xC0) != 0x80) ++col;
  }
  return Place::at_line(line, col);
}

std::string windows1252_to_utf8(std::string_view s) {
  std::string out;
  out.reserve(s.size() + s.size() / 8);
  for (char ch : s) {
    const auto b = static_cast<unsigned char>(ch);
    if (b < 0x80) {
      out += ch;
    } else if (b < 0xA0) {
      put_utf8(out, kHigh[b - 0x80]);
    } else {
      put_utf8(out, b);
    }
  }
  return out;
}

Text decode(std::string_view bytes, bool declared_utf8) {
  Text t;
  const bool bom = bytes.substr(0, kBom.size()) == kBom;
  if (bom) bytes.remove_prefix(kBom.size());
  const std::size_t bad = invalid_utf8_at(bytes);
  if (bad == std::string_view::npos) {
    // Still the caller's memory: bytes must outlive the Text.
    t.view = bytes;
    t.encoding = bom ? Encoding::Utf8Bom : Encoding::Utf8;
    return t;
  }
  if (bom || declared_utf8) {
    throw FileError(place_of(bytes, bad), "invalid UTF-8 (the file is declared UTF-8)");
  }
  t.owned = windows1252_to_utf8(bytes);
  t.view = t.owned;
  t.encoding = Encoding::Windows1252;
  return t;
}

}  // namespace kv::exchange
