// The dates of a loan: today, and the YYYY-MM-DD dates the forms take.
#include <cstdio>

#include "loans/loans.hpp"
#include "ui/screen.hpp"

namespace kv::loans {

namespace {

bool leap(int year) {
  return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
}

int days_in(int year, int month) {
  static constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  return month == 2 && leap(year) ? 29 : kDays[month - 1];
}

// The number of the digits text[from, from + n), or -1 when one of them is no digit.
int digits(std::string_view text, std::size_t from, std::size_t n) {
  int v = 0;
  for (std::size_t i = from; i < from + n; ++i) {
    if (text[i] < '0' || text[i] > '9') return -1;
    v = v * 10 + (text[i] - '0');
  }
  return v;
}

}  // namespace

std::string today() {
  const ui::Date d = ui::date_today();
  char buf[16];
  std::snprintf(buf, sizeof buf, "%04d-%02d-%02d", d.year % 10000, d.month % 100, d.day % 100);
  return buf;
}

bool valid_date(std::string_view text) {
  if (text.size() != 10 || text[4] != '-' || text[7] != '-') return false;
  const int year = digits(text, 0, 4), month = digits(text, 5, 2), day = digits(text, 8, 2);
  if (year < 1 || month < 1 || month > 12 || day < 1) return false;
  return day <= days_in(year, month);
}

// Dates written YYYY-MM-DD compare as their texts do.
bool overdue(const data::LoanRecord& loan, std::string_view today) {
  return loan.RETURNED.blank() && !loan.DUE.blank() && loan.DUE.str() < today;
}

}  // namespace kv::loans
