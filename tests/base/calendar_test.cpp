// ISO dates and their parts: what a date field of the details takes.
#include "base/calendar.hpp"

#include <gtest/gtest.h>

namespace kv::base {
namespace {

TEST(Calendar, DatesAndPartialDates) {
  const struct {
    const char* text;
    bool partial;  // YYYY, YYYY-MM or YYYY-MM-DD
    bool date;     // YYYY-MM-DD
  } cases[] = {
      {"1977", true, false},
      {"1977-05", true, false},
      {"1977-05-13", true, true},
      {"2000-02-29", true, true},   // a leap year by the 400 rule
      {"1900-02-29", false, false},  // not one by the 100 rule
      {"2024-02-29", true, true},
      {"2023-02-29", false, false},
      {"1977-04-31", false, false},
      {"1977-12-31", true, true},
      {"1977-13", false, false},
      {"1977-00", false, false},
      {"1977-05-00", false, false},
      {"0000", false, false},
      {"77", false, false},
      {"1977-5", false, false},
      {"1977-5-13", false, false},
      {"1977/05/13", false, false},
      {"13.05.1977", false, false},
      {"1977-05-13 ", false, false},
      {" 1977", false, false},
      {"197x", false, false},
      {"", false, false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(is_partial_date(c.text), c.partial) << '"' << c.text << '"';
    EXPECT_EQ(is_iso_date(c.text), c.date) << '"' << c.text << '"';
  }
  EXPECT_TRUE(is_iso_date(iso_today())) << iso_today();
}

}  // namespace
}  // namespace kv::base
