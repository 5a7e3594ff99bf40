// How a text read from a file becomes the value of a field: Unicode normal form C,
// characters the catalogue cannot hold replaced by blanks, and the field's width.
#pragma once

#include <string>
#include <string_view>

#include "exchange/report.hpp"

namespace kv::exchange {

// The value a text field stores: NFC, with each control character (U+0000 to U+001F,
// U+007F to U+009F: line breaks and tabs among them) replaced by a blank, cut to width
// characters. Each change is a notice at the place, naming the field.
std::string field_value(std::string_view raw, int width, const char* field, const Place& place,
                        Report& report);

}  // namespace kv::exchange
