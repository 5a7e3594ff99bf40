// The rules of the detail fields: barcode check digits, prices, lists on one line.
#include "details/field_rules.hpp"

#include <gtest/gtest.h>

#include <string>

namespace kv::details {
namespace {

// The last digit is checked against a weighted sum of the others. For 400638133393 the weights 1,
// 3, 1, 3... give 89, so 1 completes the ten; for the UPC-A digits 03600029145 the weights start
// at 3 and give 58, so 2 does. Blanks and hyphens are skipped before the digits are counted, but a
// letter makes the code neither kind.
TEST(FieldRules, BarcodeCheckDigitsOfEan13AndUpcA) {
  const struct {
    const char* barcode;
    const char* warning;  // "" when none
  } cases[] = {
      {"", ""},
      {"4006381333931", ""},                                // EAN-13, right
      {"4006381333932", "EAN-13 check digit should be 1"},  // EAN-13, wrong
      {"9780201379624", ""},                                // an ISBN as EAN-13
      {"9780201379620", "EAN-13 check digit should be 4"},
      {"5012345678900", ""},                                // check digit 0
      {"036000291452", ""},                                 // UPC-A, right
      {"036000291453", "UPC-A check digit should be 2"},    // UPC-A, wrong
      {"075678155529", ""},
      {"075678155528", "UPC-A check digit should be 9"},
      {"725272730706", ""},
      {"0 36000 29145 2", ""},                              // blanks as printed under the bars
      {"4-006381-333931", ""},
      {"0 36000 29145 3", "UPC-A check digit should be 2"},
      {"12345670", "Not an EAN-13 or UPC-A code"},          // EAN-8: neither
      {"40063813339310", "Not an EAN-13 or UPC-A code"},
      {"400638133393x", "Not an EAN-13 or UPC-A code"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(barcode_warning(c.barcode), c.warning) << '"' << c.barcode << '"';
    // The EAN-13 warning is exactly 30 characters long, so a longer wording fails here.
    EXPECT_LE(std::string(c.warning).size(), 30u) << "fits the message line";
  }
}

TEST(FieldRules, PricesInHundredths) {
  const struct {
    const char* text;
    // nullopt means refused, while blank text is a price of 0. The largest price taken,
    // 21474836.47, is the int32_t maximum in hundredths; one hundredth more is refused instead of
    // wrapping.
    std::optional<int32_t> hundredths;
  } cases[] = {
      {"", 0},           {"   ", 0},          {"25", 2500},        {"25.5", 2550},
      {"25.50", 2550},   {"25,50", 2550},     {" 7.05 ", 705},     {"0.99", 99},
      {".5", 50},        {"21474836.47", 2147483647},             {"21474836.48", std::nullopt},
      {"99999999999", std::nullopt},          {"25.505", std::nullopt},
      {"25.", std::nullopt},                  {"-5", std::nullopt}, {"1,000.00", std::nullopt},
      {"12 EUR", std::nullopt},               {".", std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(parse_price(c.text), c.hundredths) << '"' << c.text << '"';
  // Zero is shown as an empty field, which parse_price reads back as 0.
  EXPECT_EQ(price_text(0), "");
  EXPECT_EQ(price_text(2550), "25.50");
  EXPECT_EQ(price_text(705), "7.05");
  EXPECT_EQ(price_text(99), "0.99");
  // A negative price has a text although parse_price refuses a minus sign, so this text cannot be
  // read back.
  EXPECT_EQ(price_text(-250), "-2.50");
}

TEST(FieldRules, ListsOnOneLine) {
  EXPECT_EQ(list_line("SD 7200\nK 50019"), "SD 7200; K 50019");
  EXPECT_EQ(list_line(""), "");
  const struct {
    const char* line;
    const char* field;
    // cut counts the values shortened, left_out those dropped beyond the limit; blanks and repeats
    // count in neither.
    int cut;
    int left_out;
  } cases[] = {
      {"SD 7200; K 50019", "SD 7200\nK 50019", 0, 0},
      {"  SD 7200 ;;  ; K 50019 ;", "SD 7200\nK 50019", 0, 0},  // blanks and empty values
      {"rock; Rock; jazz", "rock\njazz", 0, 0},                 // repeats, as keys compare
      {"a;b;c;d;e;f;g;h;i;j;k;l", "a\nb\nc\nd\ne\nf\ng\nh\ni\nj", 0, 2},
      {"abcdefghijklmnopqrstuvwxyz0123456789; x", "abcdefghijklmnopqrstuvwxyz0123\nx", 1, 0},
      {"", "", 0, 0},
  };
  for (const auto& c : cases) {
    // At most 30 characters a value and 10 values: the 36-character one ends at 0123, and twelve
    // letters leave two out.
    const ListTaken t = list_from_line(c.line, 30, 10);
    EXPECT_EQ(t.field, c.field) << c.line;
    EXPECT_EQ(t.cut, c.cut) << c.line;
    EXPECT_EQ(t.left_out, c.left_out) << c.line;
  }
}

}  // namespace
}  // namespace kv::details
