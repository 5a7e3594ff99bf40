/*
 * Checks dates kept as text and writes today's: the length picks the form, then the parts are
 * checked from the year to the day, so that no index passes the end of the text and days_in() gets
 * a month of 1 to 12.
 */
#include "base/calendar.hpp"

#include <ctime>

namespace kv::base {

namespace {

// The number of digits at text[from, from + n), or -1 when one is not a digit.
int digits(std::string_view text, std::size_t from, std::size_t n) {
  int v = 0;
  for (std::size_t i = from; i < from + n; ++i) {
    if (text[i] < '0' || text[i] > '9') return -1;
    v = v * 10 + (text[i] - '0');
  }
  return v;
}

int days_in(int year, int month) {
  static constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
  return month == 2 && leap ? 29 : kDays[month - 1];
}

}  // namespace

bool is_partial_date(std::string_view text) {
  if (text.size() != 4 && text.size() != 7 && text.size() != 10) return false;
  const int year = digits(text, 0, 4);
  // Turns away both year 0000 and the -1 that digits() gives for a non-digit.
  if (year < 1) return false;
  if (text.size() == 4) return true;
  if (text[4] != '-') return false;
  const int month = digits(text, 5, 2);
  if (month < 1 || month > 12) return false;
  if (text.size() == 7) return true;
  if (text[7] != '-') return false;
  const int day = digits(text, 8, 2);
  // 1900-02-29 fails: 1900 divides by 100 but not by 400, so days_in() gives 28.
  return day >= 1 && day <= days_in(year, month);
}

bool is_iso_date(std::string_view text) {
  return text.size() == 10 && is_partial_date(text);
}

std::string iso_today() {
  const std::time_t now = std::time(nullptr);
  std::tm tm{};
  localtime_r(&now, &tm);
  char buf[16];
  std::strftime(buf, sizeof buf, "%Y-%m-%d", &tm);
  return buf;
}

}  // namespace kv::base
