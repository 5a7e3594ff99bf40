// The dates of a loan: what the forms take as a date, and today as they write it.
#include <gtest/gtest.h>

#include "loans/loans.hpp"
#include "loans_fixture.hpp"

namespace kv::loans::test {
namespace {

TEST(LoanDates, ADateIsADayOfTheCalendarWrittenYearMonthDay) {
  const struct {
    const char* text;
    bool valid;
  } cases[] = {
      {"2024-03-15", true},   {"2024-12-31", true},  {"0001-01-01", true},  {"2000-02-29", true},
      {"1900-02-29", false},  {"2023-02-29", false}, {"2024-02-29", true},  {"2024-04-31", false},
      {"2024-13-01", false},  {"2024-00-10", false}, {"2024-01-00", false}, {"0000-01-01", false},
      {"2024-1-15", false},   {"2024-01-1x", false}, {"2024/01/15", false}, {" 2024-01-15", false},
      {"2024-01-150", false}, {"", false},
  };
  for (const auto& c : cases) EXPECT_EQ(valid_date(c.text), c.valid) << '"' << c.text << '"';
}

TEST_F(LoansTest, TodayIsTheScreensDateWrittenYearMonthDay) {
  EXPECT_EQ(today(), "2024-03-15");
  vt->set_date({987, 1, 2});
  EXPECT_EQ(today(), "0987-01-02");
  EXPECT_TRUE(valid_date(today()));
}

}  // namespace
}  // namespace kv::loans::test
