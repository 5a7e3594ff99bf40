// The character encoding of an input file: UTF-8 (with or without a byte-order mark), UTF-16
// with a byte-order mark, or, for files that do not declare UTF-8 and are not valid UTF-8,
// Windows-1252.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "exchange/report.hpp"

namespace kv::exchange {

enum class Encoding { Utf8, Utf8Bom, Windows1252, Utf16Le, Utf16Be };

const char* encoding_name(Encoding e);  // "UTF-8", "UTF-8 with a byte-order mark", ...

// The offset of the first byte that is not part of valid UTF-8 (RFC 3629), or npos.
std::size_t invalid_utf8_at(std::string_view s);

// The line and column (in characters, 1 up) of a byte offset of text.
Place place_of(std::string_view text, std::size_t offset);

std::string windows1252_to_utf8(std::string_view s);

// A file's text as UTF-8. The view points into bytes, or into owned after a conversion.
struct Text {
  std::string owned;
  std::string_view view;
  Encoding encoding = Encoding::Utf8;
};

// Decodes bytes. A byte-order mark, or declared_utf8, means the file must be valid UTF-8:
// otherwise FileError "invalid UTF-8" with its line and column. Without either, text that
// is not valid UTF-8 is read as Windows-1252.
Text decode(std::string_view bytes, bool declared_utf8);

}  // namespace kv::exchange
