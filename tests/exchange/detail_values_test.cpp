// The details' values as other programs write them, read into the forms the records hold.
#include <gtest/gtest.h>

#include "exchange/detail_values.hpp"

namespace kv::exchange {
namespace {

constexpr const char* kNone = "(none)";  // the text is not such a value

// Keeps a refusal apart from an accepted empty value: nullopt shows as "(none)", an empty string
// as "".
std::string shown(const std::optional<std::string>& v) { return v ? *v : kNone; }

TEST(DetailValues, Dates) {
  // A one-digit month or day is padded and a time behind the day is dropped, but other words
  // behind it refuse the whole text.
  const std::pair<const char*, const char*> cases[] = {
      {"2020-01-02", "2020-01-02"},
      {" 2020-01-02 10:11:12", "2020-01-02"},  // Discogs' Date Added
      {"2020-01-02T10:11:12Z", "2020-01-02"},
      {"2020/1/2", "2020-01-02"},
      {"2020.12.31", "2020-12-31"},
      {"2024-02-29", "2024-02-29"},
      {"", ""},
      {"2023-02-29", kNone},  // not a leap year
      {"2020-13-01", kNone},
      {"2020-00-10", kNone},
      {"12/05/2020", kNone},  // day and month cannot be told apart
      {"2020-01", kNone},
      {"2020-01-02 later", kNone},
      {"Christmas 2019", kNone},
  };
  for (const auto& [text, want] : cases) EXPECT_EQ(shown(iso_date(text)), want) << text;
}

TEST(DetailValues, ReleaseDates) {
  // A release date may stop at the year or the month, and zero parts at the end are dropped:
  // 1977-05-00 gives 1977-05. A day behind a zero month is refused, since no shorter form could
  // keep it.
  const std::pair<const char*, const char*> cases[] = {
      {"1977", "1977"},        {"1977-05", "1977-05"},      {"1977-05-13", "1977-05-13"},
      {"1977-00-00", "1977"},  {"1977-05-00", "1977-05"},   {"1977-5", "1977-05"},
      {"0", ""},               {"", ""},                    {"1977-05-13 00:00:00", "1977-05-13"},
      {"1977-13", kNone},      {"1977-02-30", kNone},       {"1978-1991", kNone},
      {"77", kNone},           {"1977-00-05", kNone},
  };
  for (const auto& [text, want] : cases) EXPECT_EQ(shown(release_date(text)), want) << text;
}

TEST(DetailValues, GoldmineGrades) {
  // Name and abbreviation are read together or alone, in either letter case. An empty text is
  // accepted as no grade, while a word outside the scale is refused.
  const std::pair<const char*, const char*> cases[] = {
      {"Mint (M)", "M"},
      {"Near Mint (NM or M-)", "NM"},
      {"Very Good Plus (VG+)", "VG+"},
      {"Very Good (VG)", "VG"},
      {"Good Plus (G+)", "G+"},
      {"Good (G)", "G"},
      {"Fair (F)", "F"},
      {"Poor (P)", "P"},
      {"vg+", "VG+"},
      {" near mint ", "NM"},
      {"", ""},
      {"Generic", kNone},  // Discogs' sleeve values that are no grade
      {"No Cover", kNone},
      {"Not Graded", kNone},
      {"EX", kNone},
  };
  for (const auto& [text, want] : cases) EXPECT_EQ(shown(goldmine_grade(text)), want) << text;
}

TEST(DetailValues, Ratings) {
  // Only whole ratings from 0 to 5 count: "2.0" gives 2, but "4.5" is refused and not rounded. -1
  // marks a refusal, as it lies outside that range.
  const std::pair<const char*, int> cases[] = {
      {"4", 4}, {"5 - Best", 5}, {"3/5", 3}, {"2.0", 2}, {"", 0}, {"0", 0},
      {"6", -1}, {"4.5", -1}, {"10", -1}, {"good", -1},
  };
  for (const auto& [text, want] : cases) {
    const auto r = rating_value(text);
    EXPECT_EQ(r ? *r : -1, want) << text;
  }
}

TEST(DetailValues, Prices) {
  struct Case {
    const char* text;
    int32_t hundredths;
    const char* currency;  // kNone: no price
  };
  // Three digits behind a lone separator are thousands, so "1.234" is 123400 hundredths, while
  // "12,5" is 1250. A bare $ names no currency; US$ does. The pound sign has a literal of its own
  // because its hex escape would take in the 7 behind it.
  const Case cases[] = {
      {"12.50", 1250, ""},          {"12,5", 1250, ""},          {"$15.99", 1599, ""},
      {"US$ 15.99", 1599, "USD"},   {"15,99 \xE2\x82\xAC", 1599, "EUR"},
      {"\xC2\xA3" "7", 700, "GBP"}, {"EUR 1.234,56", 123456, "EUR"},
      {"1,234.56 usd", 123456, "USD"}, {"1 234,56", 123456, ""},  {"1.234", 123400, ""},
      {"-3.00", -300, ""},          {"", 0, ""},                 {"about 15", 0, kNone},
      {"15 kr", 0, kNone},          {"12,34,5", 0, kNone},       {"EUR 5 USD", 0, kNone},
      {"99999999999", 0, kNone},
  };
  for (const Case& c : cases) {
    const auto p = read_price(c.text);
    // Compares the texts, where two char pointers would compare addresses.
    if (std::string(c.currency) == kNone) {
      EXPECT_FALSE(p.has_value()) << c.text;
      continue;
    }
    ASSERT_TRUE(p.has_value()) << c.text;
    EXPECT_EQ(p->hundredths, c.hundredths) << c.text;
    EXPECT_EQ(p->currency, c.currency) << c.text;
  }
  // The own formats' form, both ways.
  for (const int32_t v : {0, 1, 99, 1250, -300, 2147483647}) {
    // 0 is written as an empty text and has to come back as 0. 2147483647, the largest int32_t, is
    // 21474836.47 as a price and must be read without overflow.
    EXPECT_EQ(price_value(price_text(v)), v) << v;
  }
  EXPECT_EQ(price_text(1250), "12.50");
  EXPECT_EQ(price_text(5), "0.05");
  EXPECT_EQ(price_text(-300), "-3.00");
  EXPECT_EQ(price_text(0), "");
  // Stricter than read_price: a point, exactly two decimals and no currency sign. 99999999.00 has
  // the right shape, but its 9999999900 hundredths do not fit an int32_t.
  for (const char* bad : {"12.5", "12,50", "$12.50", "1e3", "99999999.00"}) {
    EXPECT_FALSE(price_value(bad).has_value()) << bad;
  }
}

TEST(DetailValues, Barcodes) {
  EXPECT_EQ(barcode_digits(" 0 77774-60012 8 "), "077774600128");  // leading zeros kept
  // Scientific notation has lost the last digits of the code, so the text is refused and its
  // digits are not picked out.
  EXPECT_FALSE(barcode_digits("7.77746E+11").has_value());
  // The check digit brings the weighted sum to a multiple of ten. For 400638133393 the weights 1
  // and 3 in turn give 89, so 1 is expected and a 2 is reported. The 11 digits are the UPC-A code
  // above without its leading zero.
  const std::pair<const char*, const char*> cases[] = {
      {"4006381333931", ""},  // EAN-13
      {"036000291452", ""},   // UPC-A
      {"96385074", ""},       // EAN-8
      {"10012345678902", ""}, // GTIN-14
      {"", ""},
      {"4006381333932", "has the check digit 2 where 1 was expected"},
      {"77774600128", "has 11 digits (an EAN-8 has 8, a UPC-A 12, an EAN-13 13)"},
  };
  for (const auto& [digits, fault] : cases) EXPECT_EQ(barcode_fault(digits), fault) << digits;
}

TEST(DetailValues, ListCells) {
  // Empty parts are dropped, so the doubled semicolon at the end adds no values.
  EXPECT_EQ(list_cell(" SD 7200 ; SD 7201\nSD 7202;; "),
            (std::vector<std::string>{"SD 7200", "SD 7201", "SD 7202"}));
  EXPECT_EQ(list_cell("rock, 70s"), (std::vector<std::string>{"rock, 70s"}))
      << "a comma is part of a value";
  EXPECT_TRUE(list_cell("  ").empty());
}

TEST(DetailValues, ReadersReportWhatTheyLeaveOut) {
  Report report;
  // Filled beforehand so that a refused text can be seen to leave its target alone.
  std::string date = "kept", grade = "kept", barcode;
  int rating = 3, disc = 0;
  int32_t price = 0;
  std::string currency;
  const Place p = Place::at_line(4, 2);
  take_date("soon", "date added", p, report, date);
  take_grade("Generic", "sleeve condition", p, report, grade);
  take_rating("4.5", "rating", p, report, rating);
  take_price("15 kr", "price", p, report, price, currency);
  take_count("2/3", 1, 255, "disc", p, report, disc);
  take_barcode("4006381333932", "barcode", p, report, barcode);
  EXPECT_EQ(date, "kept");
  EXPECT_EQ(grade, "kept");
  EXPECT_EQ(rating, 3);
  EXPECT_EQ(price, 0);
  EXPECT_EQ(disc, 2);
  EXPECT_EQ(barcode, "4006381333932") << "a wrong check digit is warned about, not refused";
  // Date, grade, rating and price. The barcode is stored in spite of its check digit, so it adds a
  // fifth notice but does not count here.
  EXPECT_EQ(report.summary.values_left_out, 4);
  std::vector<std::string> texts;
  for (const Notice& n : report.notices) texts.push_back(n.place.text() + ": " + n.text);
  EXPECT_EQ(texts, (std::vector<std::string>{
                       "line 4, column 2: date added \"soon\" is no date (YYYY-MM-DD): not imported",
                       "line 4, column 2: sleeve condition \"Generic\" is no grade (M, NM, VG+, VG, "
                       "G+, G, F, P): not imported",
                       "line 4, column 2: rating \"4.5\" is no rating (0 to 5): not imported",
                       "line 4, column 2: price \"15 kr\" is no price: not imported",
                       "line 4, column 2: barcode 4006381333932 has the check digit 2 where 1 was "
                       "expected: kept as it is"}));
  // A currency of its own column is not replaced by the one a price names.
  int32_t p2 = 0;
  std::string c2 = "CHF";
  take_price("EUR 3", "price", p, report, p2, c2);
  EXPECT_EQ(p2, 300);
  EXPECT_EQ(c2, "CHF");
}

}  // namespace
}  // namespace kv::exchange
