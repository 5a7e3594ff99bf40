// The values of a title's details as other programs write them: dates, release dates,
// Goldmine grades, ratings, prices, barcodes and cells that hold a list. Each parser
// gives the form the details record holds, or nullopt when the text is not such a value.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "exchange/report.hpp"

namespace kv::exchange {

// "YYYY-MM-DD" from a date written so, with '/' or '.' between its parts, or with a time
// after it ("2020-01-02 10:11:12", "2020-01-02T10:11:12Z"); "" for "". A day the month
// does not have is no date; neither is "12/05/2020", whose order cannot be told.
std::optional<std::string> iso_date(std::string_view text);

// A release date: "1977", "1977-05" or "1977-05-13", or a date as iso_date() reads it.
// Parts written as 00 are not known ("1977-00-00" is 1977); "" for "" and "0".
std::optional<std::string> release_date(std::string_view text);

// The Goldmine grade (M, NM, VG+, VG, G+, G, F, P) that a condition names: the grade
// itself in any letter case, its name ("Very Good Plus"), or both as Discogs writes them
// ("Very Good Plus (VG+)", "Near Mint (NM or M-)"); "" for "".
std::optional<std::string> goldmine_grade(std::string_view text);

// A rating from 0 to 5: "4", "4.0", "4/5", "4 - Good" (Tellico's choices); 0 for "".
std::optional<int> rating_value(std::string_view text);

struct Price {
  int32_t hundredths = 0;
  std::string currency;  // ISO 4217; "" when the text does not name one
};

// A price: digits with a decimal point or comma and, optionally, a currency before or
// after it, as a code ("EUR 12.50") or a sign that names one currency (€, £, ¥, US$);
// "1,234.56" and "1.234,56" are both 1234.56. A bare "$" names no currency. nullopt
// when the text is no price or it does not fit; Price{} for "".
std::optional<Price> read_price(std::string_view text);

// "12.50" for 1250, "-3.00" for -300, "" for 0: what the export writes and the JSON reads.
std::string price_text(int32_t hundredths);
// The price as price_text() writes it (the own formats' strict form).
std::optional<int32_t> price_value(std::string_view text);

// A barcode's digits, without the blanks and dashes between groups of them; nullopt when
// anything else is in it.
std::optional<std::string> barcode_digits(std::string_view text);
// What is wrong with a barcode's digits: "" when they are an EAN-8, UPC-A, EAN-13 or
// GTIN-14 with its check digit right, otherwise the fault.
std::string barcode_fault(std::string_view digits);

// The values of a cell that holds a list (catalogue numbers, tags): split at ';' and at
// line breaks, each without the blanks around it, blanks left out.
std::vector<std::string> list_cell(std::string_view text);

// Readers' helpers: each sets out from the text, or leaves out a value that is not one
// with a notice at place naming the field ("rating \"4.5\" is no rating (0 to 5): not
// imported").
void take_date(std::string_view text, const char* field, const Place& place, Report& report,
               std::string& out);
void take_release_date(std::string_view text, const char* field, const Place& place,
                       Report& report, std::string& out);
void take_grade(std::string_view text, const char* field, const Place& place, Report& report,
                std::string& out);
void take_rating(std::string_view text, const char* field, const Place& place, Report& report,
                 int& out);
// A price and its currency; a currency named in the text only where none is given yet.
void take_price(std::string_view text, const char* field, const Place& place, Report& report,
                int32_t& price, std::string& currency);
void take_currency(std::string_view text, const char* field, const Place& place, Report& report,
                   std::string& out);
// A barcode is kept as its digits; a wrong length or check digit is reported, not refused.
void take_barcode(std::string_view text, const char* field, const Place& place, Report& report,
                  std::string& out);
// A whole number from lo to hi ("2/3", a disc of a set, gives 2).
void take_count(std::string_view text, int lo, int hi, const char* field, const Place& place,
                Report& report, int& out);

}  // namespace kv::exchange
