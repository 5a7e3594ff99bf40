// How a text read from a file becomes the value of a field: Unicode normal form C,
// characters the catalogue cannot hold replaced by blanks, and the field's width.
#pragma once

#include <string>
#include <string_view>

#include "exchange/report.hpp"

namespace kv::exchange {

// How the texts of a file are taken.
enum class Texts {
  Cleaned,    // the other programs' files: white space trimmed at both ends, U+FEFF removed
  AsWritten,  // korven-export's JSON, whose round trip is exact
};

// The value a text field stores: with Texts::Cleaned, every U+FEFF (a byte-order mark
// inside the text) removed and white space trimmed at both ends, each counted in the
// summary; then NFC, with each control character (U+0000 to U+001F, U+007F to U+009F:
// line breaks and tabs among them) replaced by a blank, cut to width characters. Each
// change but the trimming is a notice at the place, naming the field.
std::string field_value(std::string_view raw, int width, const char* field, const Place& place,
                        Report& report, Texts texts);

// s without white space (Unicode's, U+00A0 and U+3000 among it) at either end.
std::string_view trim_space(std::string_view s);

}  // namespace kv::exchange
