// The rules of a collector's detail fields: barcodes, grades, prices and lists of values,
// as the details forms check and show them.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace kv::details {

// The Goldmine grades of a medium's or a sleeve's condition, best first.
inline constexpr std::array<const char*, 8> kGrades = {"M", "NM", "VG+", "VG", "G+", "G", "F", "P"};

// What the message line says of a barcode: "" for a blank one and for a right EAN-13
// (13 digits) or UPC-A (12 digits) code, else what is wrong: the check digit it should
// have, or that it is neither. Blanks and hyphens between the digits are passed over; the
// barcode itself is kept as typed.
std::string barcode_warning(std::string_view barcode);

// A price typed as "25", "25.5", "25.50" (or "25,50"), in hundredths of its currency; a
// blank one is 0. None when the text is no such price or it is too large to keep.
std::optional<int32_t> parse_price(std::string_view text);
// The price as the form shows it, with two decimals: "25.00"; "" for 0 (not given).
std::string price_text(int32_t hundredths);

// A list field (one value a line) as one text line, its values separated by "; ".
std::string list_line(std::string_view field);
// A text line of values separated by ";" as a list field: the values without their outer
// blanks, blanks and repeats left out, each cut to width characters, at most count of them.
struct ListTaken {
  std::string field;
  int cut = 0;       // values cut to width
  int left_out = 0;  // values beyond count, left out
};
ListTaken list_from_line(std::string_view line, int width, int count);

}  // namespace kv::details
