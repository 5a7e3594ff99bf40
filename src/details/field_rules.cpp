/*
 * Converts detail fields between typed text and stored form, and checks barcodes. Prices go
 * through parse_price into whole hundredths and back through price_text, where 0 and blank text
 * stand for each other. Lists go through list_from_line into a data list field and back through
 * list_line. The functions share no state; bad input shows in what they return.
 */
#include "details/field_rules.hpp"

#include <climits>
#include <vector>

#include "data/records.hpp"
#include "data/text.hpp"

namespace kv::details {

namespace {

std::string_view trimmed(std::string_view s) {
  const auto first = s.find_first_not_of(' ');
  if (first == std::string_view::npos) return {};
  return data::trim_right(s.substr(first));
}

bool is_digit(char c) {
  return c >= '0' && c <= '9';
}

// The check digit of an EAN-13 or UPC-A code from the digits before it: from the right,
// the digits next to the check digit count three times, the others once.
int check_digit(std::string_view body) {
  // Weights run from the right, so 11 and 12 digits need no separate case: 123456789012 sums to
  // 92, giving check digit 8. The outer remainder turns 10 into 0 when the sum ends in 0.
  int sum = 0;
  bool triple = true;
  for (auto it = body.rbegin(); it != body.rend(); ++it, triple = !triple)
    sum += (*it - '0') * (triple ? 3 : 1);
  return (10 - sum % 10) % 10;
}

}  // namespace

std::string barcode_warning(std::string_view barcode) {
  std::string digits;
  for (const char c : barcode) {
    if (c == ' ' || c == '-') continue;
    if (!is_digit(c)) return "Not an EAN-13 or UPC-A code";
    digits += c;
  }
  if (digits.empty()) return {};
  if (digits.size() != 12 && digits.size() != 13) return "Not an EAN-13 or UPC-A code";
  const std::string_view d = digits;
  const int want = check_digit(d.substr(0, d.size() - 1));
  if (d.back() - '0' == want) return {};
  return std::string(d.size() == 13 ? "EAN-13" : "UPC-A") + " check digit should be " +
         std::to_string(want);
}

std::optional<int32_t> parse_price(std::string_view text) {
  text = trimmed(text);
  if (text.empty()) return 0;
  const auto point = text.find_first_of(".,");
  const std::string_view whole = text.substr(0, point);
  const std::string_view cents =
      point == std::string_view::npos ? std::string_view() : text.substr(point + 1);
  if (whole.empty() && cents.empty()) return std::nullopt;
  // The first point or comma splits the text, so "1,234.50" fails here with six characters after
  // the comma. "25." fails too, while ".5" passes as 50.
  if (point != std::string_view::npos && (cents.empty() || cents.size() > 2)) return std::nullopt;
  long long v = 0;
  for (const char c : whole) {
    if (!is_digit(c)) return std::nullopt;
    v = v * 10 + (c - '0');
    // Stopping at 21474836 keeps a long run of digits from overflowing v. The cents can still pass
    // INT32_MAX, hence the second test below: 21474836.47 is the largest price.
    if (v > INT32_MAX / 100) return std::nullopt;
  }
  v *= 100;
  // A missing decimal counts as 0: "25.5" gives 2500 + 50 + 0.
  for (std::size_t i = 0; i < 2; ++i) {
    if (i < cents.size() && !is_digit(cents[i])) return std::nullopt;
    v += (i < cents.size() ? cents[i] - '0' : 0) * (i == 0 ? 10 : 1);
  }
  if (v > INT32_MAX) return std::nullopt;
  return static_cast<int32_t>(v);
}

std::string price_text(int32_t hundredths) {
  if (hundredths == 0) return {};
  // Widened before negating, since the lowest int32_t has no positive counterpart. -2505 becomes
  // "-", "25", ".0", "5".
  const long long v = hundredths < 0 ? -static_cast<long long>(hundredths) : hundredths;
  const long long cents = v % 100;
  // Appended piece by piece: a short literal in front of a temporary string makes g++ 12
  // at -O3 warn falsely (-Wrestrict, GCC bug 105329).
  std::string text = hundredths < 0 ? "-" : "";
  text += std::to_string(v / 100);
  text += cents < 10 ? ".0" : ".";
  text += std::to_string(cents);
  return text;
}

std::string list_line(std::string_view field) {
  std::string out;
  for (const std::string& v : data::list_values(field)) {
    if (!out.empty()) out += "; ";
    out += v;
  }
  return out;
}

ListTaken list_from_line(std::string_view line, int width, int count) {
  std::vector<std::string> values;
  ListTaken t;
  while (true) {
    const auto semi = line.find(';');
    // Without a further semicolon substr takes the rest, so the last value is handled before the
    // loop ends.
    const std::string_view v = trimmed(line.substr(0, semi));
    if (!v.empty()) {
      values.emplace_back(v);
      if (data::char_count(v) > static_cast<std::size_t>(width)) ++t.cut;
    }
    if (semi == std::string_view::npos) break;
    line.remove_prefix(semi + 1);
  }
  int dropped = 0;
  t.field = data::list_field(values, width, count, &dropped);
  t.left_out = dropped - t.cut;  // every value cut counts once, so does every one left out
  return t;
}

}  // namespace kv::details
