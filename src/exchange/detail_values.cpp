/*
 * Turns the loosely written text of imported cells into the exact form a details record holds, and
 * writes prices back as text. The parsers tell three results apart: a value, an empty value (an
 * empty string, 0 or a default Price) for empty text, and nullopt for text they cannot read. The
 * take_ functions apply this to a caller's field: a value is stored, empty text leaves the field
 * as it was, and unreadable text leaves it too but adds a notice to the Report. Nothing here keeps
 * state between calls.
 */
#include "exchange/detail_values.hpp"

#include "base/shown.hpp"

#include <array>
#include <limits>

namespace kv::exchange {

namespace {

// The result is a view into the caller's characters, not a copy, so it is valid only as long as
// they are.
std::string_view trimmed(std::string_view s) {
  auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; };
  while (!s.empty() && blank(s.front())) s.remove_prefix(1);
  while (!s.empty() && blank(s.back())) s.remove_suffix(1);
  return s;
}

bool is_digit(char c) { return c >= '0' && c <= '9'; }

// Empty text counts as not all digits, so a missing part fails the same test as a malformed one.
bool all_digits(std::string_view s) {
  if (s.empty()) return false;
  for (char c : s) {
    if (!is_digit(c)) return false;
  }
  return true;
}

// Checks neither characters nor overflow: callers first make sure of all_digits() and of a length
// of at most four.
int small_number(std::string_view s) {
  int n = 0;
  for (char c : s) n = n * 10 + (c - '0');
  return n;
}

// Changes ASCII letters only and does not depend on the locale; the bytes of multi-byte characters
// pass through unchanged.
std::string upper(std::string_view s) {
  std::string r(s);
  for (char& c : r) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  }
  return r;
}

bool leap(int y) { return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0; }

// The month must be 1 to 12, as it indexes the table directly.
int days_in(int year, int month) {
  static constexpr std::array<int, 12> kDays = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  return month == 2 && leap(year) ? 29 : kDays[static_cast<std::size_t>(month - 1)];
}

// Gives two digits for 0 to 99 only: 5 becomes "05".
std::string two(int n) { return std::string(1, char('0' + n / 10)) + char('0' + n % 10); }

// Year, month and day of "YYYY-MM-DD" (or '/' or '.' between), parts of 1 or 2 digits
// for month and day; 0 where a part is 00. false when it is not such a text.
bool date_parts(std::string_view s, int& y, int& m, int& d) {
  // The length test comes first because s[4] and substr(5) below rely on it.
  if (s.size() < 6 || !all_digits(s.substr(0, 4))) return false;
  const char sep = s[4];
  if (sep != '-' && sep != '/' && sep != '.') return false;
  std::string_view rest = s.substr(5);
  // The second separator must equal the first, so "2020-01/02" is refused.
  const std::size_t at = rest.find(sep);
  if (at == std::string_view::npos) return false;
  const std::string_view ms = rest.substr(0, at), ds = rest.substr(at + 1);
  if (ms.empty() || ms.size() > 2 || !all_digits(ms) || ds.empty() || ds.size() > 2 ||
      !all_digits(ds)) {
    return false;
  }
  y = small_number(s.substr(0, 4));
  m = small_number(ms);
  d = small_number(ds);
  // A day without a month is refused: "2020-00-05" fails while "2020-00-00" and "2020-05-00" pass.
  // Testing m <= 12 and m == 0 first keeps days_in() within its table. y, m and d are already set
  // here, so callers must not use them after false.
  return m <= 12 && (m == 0 || d <= days_in(y, m)) && (m != 0 || d == 0);
}

// The date part of a date-time: what stands before a blank or a 'T' that a time follows.
std::string_view without_time(std::string_view s) {
  const std::size_t t = s.find_first_of(" T");
  if (t == std::string_view::npos) return s;
  const std::string_view time = trimmed(s.substr(t + 1));
  // The tail has to look like a time, a digit first and a colon somewhere, with "9:05" about the
  // shortest. Otherwise the whole text is returned, so that stray words after a date make the date
  // parser refuse it instead of being dropped.
  if (time.size() < 4 || !is_digit(time[0]) || time.find(':') == std::string_view::npos) return s;
  return s.substr(0, t);
}

// An engaged but empty result means the sign is known yet names no single currency, as with "$";
// nullopt means the token is no currency at all. Callers have to tell the two apart.
std::optional<std::string> currency_named(std::string_view token) {
  static constexpr std::array<std::pair<const char*, const char*>, 9> kSigns = {{
      {"\xE2\x82\xAC", "EUR"}, {"\xC2\xA3", "GBP"}, {"\xC2\xA5", "JPY"}, {"US$", "USD"},
      {"C$", "CAD"}, {"CA$", "CAD"}, {"A$", "AUD"}, {"AU$", "AUD"}, {"$", ""},
  }};
  for (const auto& [sign, code] : kSigns) {
    if (token == sign) return std::string(code);
  }
  // Any three ASCII letters pass as a code, in either case; they are not looked up in a list of
  // currencies.
  if (token.size() == 3) {
    const std::string u = upper(token);
    bool letters = true;
    for (char c : u) letters = letters && c >= 'A' && c <= 'Z';
    if (letters) return u;
  }
  return std::nullopt;
}

// The number of a price: group separators (',', '.', blank, apostrophe) between groups
// of three digits, and a decimal point or comma before one or two digits.
std::optional<int64_t> price_number(std::string_view s) {
  std::size_t dec = std::string_view::npos;
  const std::size_t last = s.find_last_of(",.");
  if (last != std::string_view::npos) {
    // The count of characters after the last ',' or '.' decides its role: one or two make it the
    // decimal mark, three make it a group separator. So "12,50" is 12.50, but "1,234" is 1234.00.
    const std::size_t after = s.size() - last - 1;
    if (after == 1 || after == 2) dec = last;
  }
  int64_t whole = 0;
  int digits = 0;
  std::size_t group = 0;  // digits since the last group separator
  bool grouped = false;
  for (std::size_t i = 0; i < (dec == std::string_view::npos ? s.size() : dec); ++i) {
    const char c = s[i];
    if (is_digit(c)) {
      whole = whole * 10 + (c - '0');
      // Fifteen digits at most keep whole * 100 + cents well inside int64_t.
      if (++digits > 15) return std::nullopt;
      ++group;
    } else if (c == ',' || c == '.' || c == ' ' || c == '\'') {
      // Each group closed after the first separator must have exactly three digits. In "1,234.56"
      // the comma opens a group that reaches 3 by the end, whereas "1,23,456" fails at its second
      // comma.
      if (digits == 0 || (grouped && group != 3)) return std::nullopt;
      grouped = true;
      group = 0;
    } else {
      return std::nullopt;
    }
  }
  if (digits == 0 || (grouped && group != 3)) return std::nullopt;
  int64_t cents = 0;
  if (dec != std::string_view::npos) {
    const std::string_view frac = s.substr(dec + 1);
    if (!all_digits(frac)) return std::nullopt;
    // A single decimal digit counts tenths: "12.5" gives 5 * 10 = 50 cents, hence 1250.
    cents = small_number(frac) * (frac.size() == 1 ? 10 : 1);
  }
  return whole * 100 + cents;
}

std::string quoted(std::string_view text) {
  std::string q(1, '"');
  q.append(base::shown(text, base::kExcerpt)).push_back('"');
  return q;
}

}  // namespace

std::optional<std::string> iso_date(std::string_view text) {
  const std::string_view s = without_time(trimmed(text));
  if (s.empty()) return std::string();
  int y = 0, m = 0, d = 0;
  // date_parts() lets 00 through for release dates; a full date needs both month and day, so zeros
  // are refused here.
  if (!date_parts(s, y, m, d) || m == 0 || d == 0) return std::nullopt;
  return std::to_string(y) + "-" + two(m) + "-" + two(d);
}

std::optional<std::string> release_date(std::string_view text) {
  const std::string_view s = without_time(trimmed(text));
  if (s.empty() || s == "0") return std::string();
  if (s.size() == 4 && all_digits(s)) return small_number(s) == 0 ? std::string() : std::string(s);
  // Year and month only, with one or two month digits: "1977-5" gives "1977-05" and "1977-00"
  // gives "1977". Longer texts go on to date_parts().
  if (s.size() >= 6 && s.size() <= 7 && all_digits(s.substr(0, 4)) && s[4] == '-' &&
      all_digits(s.substr(5))) {
    const int m = small_number(s.substr(5));
    if (m > 12) return std::nullopt;
    std::string r(s.substr(0, 4));
    if (m > 0) r.append("-").append(two(m));
    return r;
  }
  int y = 0, m = 0, d = 0;
  if (!date_parts(s, y, m, d)) return std::nullopt;
  if (y == 0) return std::string();
  std::string r = std::string(s.substr(0, 4));
  // Unknown parts are dropped from the right: "1977-05-00" becomes "1977-05".
  if (m > 0) r.append("-").append(two(m));
  if (m > 0 && d > 0) r.append("-").append(two(d));
  return r;
}

std::optional<std::string> goldmine_grade(std::string_view text) {
  const std::string_view s = trimmed(text);
  if (s.empty()) return std::string();
  static constexpr std::array<const char*, 8> kGrades = {"M", "NM", "VG+", "VG", "G+", "G", "F", "P"};
  static constexpr std::array<std::pair<const char*, const char*>, 8> kNames = {{
      {"MINT", "M"}, {"NEAR MINT", "NM"}, {"VERY GOOD PLUS", "VG+"}, {"VERY GOOD", "VG"},
      {"GOOD PLUS", "G+"}, {"GOOD", "G"}, {"FAIR", "F"}, {"POOR", "P"},
  }};
  // Compares the whole trimmed, upper-cased text, so "VG+" can never be taken for "VG" and the
  // order of the tables does not matter.
  auto grade = [&](std::string_view g) -> std::optional<std::string> {
    const std::string u = upper(trimmed(g));
    for (const char* k : kGrades) {
      if (u == k) return std::string(k);
    }
    for (const auto& [name, k] : kNames) {
      if (u == name) return std::string(k);
    }
    return std::nullopt;
  };
  // "Very Good Plus (VG+)", "Near Mint (NM or M-)": the grade in the brackets, first.
  if (s.back() == ')') {
    const std::size_t open = s.rfind('(');
    if (open != std::string_view::npos) {
      std::string_view inside = s.substr(open + 1, s.size() - open - 2);
      // Only the first word in the brackets counts: "NM or M-" is cut to "NM". If that is no
      // grade, the text before the bracket is tried, so "Good (some wear)" still gives "G".
      inside = inside.substr(0, inside.find(' '));
      if (auto g = grade(inside)) return g;
      return grade(s.substr(0, open));
    }
  }
  return grade(s);
}

std::optional<int> rating_value(std::string_view text) {
  const std::string_view s = trimmed(text);
  if (s.empty()) return 0;
  // A second digit is refused at once, so "10" is not read as 1.
  if (!is_digit(s[0]) || (s.size() > 1 && is_digit(s[1]))) return std::nullopt;
  const int n = s[0] - '0';
  if (n > 5) return std::nullopt;
  const std::string_view rest = trimmed(s.substr(1));
  // Only endings that leave the number whole are accepted: "4.0" and "4/5" give 4, while "4.5" and
  // "4/10" are refused. A dash may introduce a description.
  if (rest.empty() || rest == ".0" || rest == ".00" || rest == "/5" || rest == "/ 5" ||
      rest.substr(0, 1) == "-") {
    return n;
  }
  return std::nullopt;
}

std::optional<Price> read_price(std::string_view text) {
  std::string_view s = trimmed(text);
  if (s.empty()) return Price{};
  // Everything from the first digit to the last is the number; what stands outside it can only be
  // a minus sign directly before it and one currency, on one side.
  const std::size_t first = s.find_first_of("0123456789");
  const std::size_t last = s.find_last_of("0123456789");
  if (first == std::string_view::npos) return std::nullopt;
  std::size_t start = first;
  bool negative = false;
  if (start > 0 && s[start - 1] == '-') {
    negative = true;
    --start;
  }
  const std::string_view before = trimmed(s.substr(0, start));
  const std::string_view after = trimmed(s.substr(last + 1));
  if (!before.empty() && !after.empty()) return std::nullopt;
  Price p;
  if (!before.empty() || !after.empty()) {
    auto c = currency_named(before.empty() ? after : before);
    if (!c) return std::nullopt;
    p.currency = *c;
  }
  const auto n = price_number(s.substr(first, last - first + 1));
  // The range is tested on the unsigned amount, so both signs have the same limit and the cast
  // cannot overflow.
  if (!n || *n > std::numeric_limits<int32_t>::max()) return std::nullopt;
  p.hundredths = static_cast<int32_t>(negative ? -*n : *n);
  return p;
}

std::string price_text(int32_t hundredths) {
  if (hundredths == 0) return "";
  // Widened before the sign is dropped, since negating the smallest int32_t would overflow.
  const int64_t v = hundredths;
  const int64_t a = v < 0 ? -v : v;
  std::string text = v < 0 ? "-" : "";
  text.append(std::to_string(a / 100)).append(".").append(two(static_cast<int>(a % 100)));
  return text;
}

// No trimming, grouping or currency here. A fraction, if present, must have exactly two digits:
// "12.50" gives 1250 and "12" gives 1200, but "12.5" is refused.
std::optional<int32_t> price_value(std::string_view text) {
  std::string_view s = text;
  if (s.empty()) return 0;
  const bool negative = s.front() == '-';
  if (negative) s.remove_prefix(1);
  const std::size_t dot = s.find('.');
  const std::string_view whole = s.substr(0, dot);
  // Ten digits at most keep n * 100 within int64_t until the int32_t limit is tested below.
  if (!all_digits(whole) || whole.size() > 10) return std::nullopt;
  int64_t n = 0;
  for (char c : whole) n = n * 10 + (c - '0');
  n *= 100;
  if (dot != std::string_view::npos) {
    const std::string_view frac = s.substr(dot + 1);
    if (frac.size() != 2 || !all_digits(frac)) return std::nullopt;
    n += small_number(frac);
  }
  if (n > std::numeric_limits<int32_t>::max()) return std::nullopt;
  return static_cast<int32_t>(negative ? -n : n);
}

std::optional<std::string> barcode_digits(std::string_view text) {
  std::string d;
  for (char c : trimmed(text)) {
    if (c == ' ' || c == '-') continue;
    if (!is_digit(c)) return std::nullopt;
    d += c;
  }
  return d;
}

// Expects digits only, as barcode_digits() returns them; other characters would distort the sum.
std::string barcode_fault(std::string_view digits) {
  const std::size_t n = digits.size();
  if (n == 0) return "";
  if (n != 8 && n != 12 && n != 13 && n != 14) {
    return "has " + std::to_string(n) + " digits (an EAN-8 has 8, a UPC-A 12, an EAN-13 13)";
  }
  int sum = 0;
  for (std::size_t i = 0; i + 1 < n; ++i) {
    // Weights are counted from the right, so one rule serves every accepted length. For "12345670"
    // the sum is 3+2+9+4+15+6+21 = 60.
    const int weight = (n - 1 - i) % 2 == 1 ? 3 : 1;  // 3 for the digit next to the check digit
    sum += (digits[i] - '0') * weight;
  }
  // The outer % 10 turns 10 into 0 when the sum is a multiple of ten: a sum of 60 expects the
  // check digit 0.
  const int check = (10 - sum % 10) % 10;
  if (digits[n - 1] - '0' == check) return "";
  return "has the check digit " + std::string(1, digits[n - 1]) + " where " + std::to_string(check) +
         " was expected";
}

std::vector<std::string> list_cell(std::string_view text) {
  std::vector<std::string> values;
  std::size_t start = 0;
  for (;;) {
    const std::size_t end = text.find_first_of(";\r\n", start);
    // A "\r\n" pair yields an empty piece between its two characters, which the test below drops.
    // Order and duplicates are kept, and blanks inside a value do not split it.
    const std::string_view v = trimmed(text.substr(start, end == std::string_view::npos ? end : end - start));
    if (!v.empty()) values.emplace_back(v);
    if (end == std::string_view::npos) break;
    start = end + 1;
  }
  return values;
}

void take_date(std::string_view text, const char* field, const Place& place, Report& report,
               std::string& out) {
  if (auto d = iso_date(text)) {
    if (!d->empty()) out = *d;
    return;
  }
  report.left_out(place, std::string(field) + " " + quoted(text) + " is no date (YYYY-MM-DD): not imported");
}

void take_release_date(std::string_view text, const char* field, const Place& place,
                       Report& report, std::string& out) {
  if (auto d = release_date(text)) {
    if (!d->empty()) out = *d;
    return;
  }
  report.left_out(place, std::string(field) + " " + quoted(text) +
                             " is no release date (a year, YYYY-MM or YYYY-MM-DD): not imported");
}

void take_grade(std::string_view text, const char* field, const Place& place, Report& report,
                std::string& out) {
  if (auto g = goldmine_grade(text)) {
    if (!g->empty()) out = *g;
    return;
  }
  report.left_out(place, std::string(field) + " " + quoted(text) +
                             " is no grade (M, NM, VG+, VG, G+, G, F, P): not imported");
}

void take_rating(std::string_view text, const char* field, const Place& place, Report& report,
                 int& out) {
  if (auto r = rating_value(text)) {
    // A rating of 0 is treated like empty text, so it does not clear a rating already in out.
    if (*r != 0) out = *r;
    return;
  }
  report.left_out(place, std::string(field) + " " + quoted(text) + " is no rating (0 to 5): not imported");
}

void take_price(std::string_view text, const char* field, const Place& place, Report& report,
                int32_t& price, std::string& currency) {
  if (auto p = read_price(text)) {
    if (p->hundredths != 0) price = p->hundredths;
    // The currency is handled apart from the amount: "EUR 0" leaves price alone but can still fill
    // an empty currency. As take_currency() overwrites and this only fills, a currency read by
    // take_currency() wins whichever of the two runs first.
    if (!p->currency.empty() && currency.empty()) currency = p->currency;
    return;
  }
  report.left_out(place, std::string(field) + " " + quoted(text) + " is no price: not imported");
}

void take_currency(std::string_view text, const char* field, const Place& place, Report& report,
                   std::string& out) {
  const std::string_view s = trimmed(text);
  if (s.empty()) return;
  // A bare "$" is recognised but has no code, so it ends in the notice below, unlike in
  // take_price().
  if (auto c = currency_named(s); c && !c->empty()) {
    out = *c;
    return;
  }
  report.left_out(place, std::string(field) + " " + quoted(text) +
                             " is no currency (a code such as EUR or USD): not imported");
}

void take_barcode(std::string_view text, const char* field, const Place& place, Report& report,
                  std::string& out) {
  const auto d = barcode_digits(text);
  if (!d) {
    report.left_out(place, std::string(field) + " " + quoted(text) + " is no barcode (digits): not imported");
    return;
  }
  if (d->empty()) return;
  // A faulty barcode gets a note instead of left_out(), and its digits are still stored.
  if (const std::string fault = barcode_fault(*d); !fault.empty()) {
    report.note(place, std::string(field) + " " + *d + " " + fault + ": kept as it is");
  }
  out = *d;
}

void take_count(std::string_view text, int lo, int hi, const char* field, const Place& place,
                Report& report, int& out) {
  std::string_view s = trimmed(text);
  if (s.empty()) return;
  // Only a number after the first slash lets the rest be cut off: "2/3" becomes "2", while "2/x"
  // and "2/3/4" keep their slash and fail the digit test.
  if (const std::size_t slash = s.find('/'); slash != std::string_view::npos &&
                                             all_digits(trimmed(s.substr(slash + 1)))) {
    s = trimmed(s.substr(0, slash));
  }
  // The length limit protects small_number() from overflow; it also means a hi above 9999 cannot
  // be reached.
  if (all_digits(s) && s.size() <= 4) {
    const int n = small_number(s);
    if (n >= lo && n <= hi) {
      out = n;
      return;
    }
  }
  report.left_out(place, std::string(field) + " " + quoted(text) + " is no number from " +
                             std::to_string(lo) + " to " + std::to_string(hi) + ": not imported");
}

}  // namespace kv::exchange
