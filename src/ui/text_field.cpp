// The screen text of number, time and length fields, and the values read back from it.
#include <string>

#include "base/playing_time.hpp"
#include "ui/window_impl.hpp"

namespace kv::ui {

namespace {

// Copies char by char without decoding UTF-8, so it suits ASCII text only.
std::u32string widen(const std::string& s) { return std::u32string(s.begin(), s.end()); }

bool is_digit(char32_t c) { return c >= U'0' && c <= U'9'; }

// Reads the digit groups of a picture such as "hh:mm:ss": blanks count as zeros; any
// other character makes it no value.
std::optional<std::vector<int>> picture_groups(std::u32string_view text, int groups) {
  // Two characters a group with one separator between groups: 8 for three groups, 5 for two.
  if (static_cast<int>(text.size()) != groups * 3 - 1) return std::nullopt;
  std::vector<int> out;
  for (int g = 0; g < groups; ++g) {
    int v = 0;
    for (int i = 0; i < 2; ++i) {
      const char32_t c = text[g * 3 + i];
      if (c != U' ' && !is_digit(c)) return std::nullopt;
      // A blank is a zero in its own place, so " 1:2 :03" gives 1, 20 and 3.
      v = v * 10 + (c == U' ' ? 0 : static_cast<int>(c - U'0'));
    }
    if (g + 1 < groups && text[g * 3 + 2] != U':' && text[g * 3 + 2] != U' ') return std::nullopt;
    out.push_back(v);
  }
  return out;
}

bool all_blank(std::u32string_view text) {
  return text.find_first_not_of(U" :") == std::u32string_view::npos;
}

}  // namespace

std::u32string number_text(long long v, int width) {
  if (width <= 0) return {};
  // Zero shows as an empty field, which parse_number() reads back as 0.
  if (v == 0) return std::u32string(width, U' ');
  const std::string digits = std::to_string(v);
  // The sign takes a place too: -123 in 3 columns gives "***", which parse_number() refuses.
  if (static_cast<int>(digits.size()) > width) return std::u32string(width, U'*');
  return std::u32string(width - digits.size(), U' ') + widen(digits);
}

std::optional<long long> parse_number(std::u32string_view text) {
  const auto first = text.find_first_not_of(U' ');
  if (first == std::u32string_view::npos) return 0;
  const auto last = text.find_last_not_of(U' ');
  std::u32string_view t = text.substr(first, last - first + 1);
  const bool negative = t.front() == U'-';
  if (negative) t.remove_prefix(1);
  // A lone minus sign is no number; 18 digits, leading zeros included, always fit a long long, so
  // the loop cannot overflow.
  if (t.empty() || t.size() > 18) return std::nullopt;
  long long v = 0;
  for (char32_t c : t) {
    if (!is_digit(c)) return std::nullopt;
    v = v * 10 + (c - U'0');
  }
  return negative ? -v : v;
}

std::u32string time_text(long long v) { return widen(base::time_text(v)); }

std::optional<long long> parse_time(std::u32string_view text) {
  if (all_blank(text)) return 0;
  const auto g = picture_groups(text, 3);
  if (!g || (*g)[1] > 59 || (*g)[2] > 59) return std::nullopt;
  // Hundredths of a second plus 1, which keeps midnight (1) apart from a blank field (0): 01:11:57
  // is 4317 seconds, so 431701.
  return (static_cast<long long>((*g)[0]) * 3600 + (*g)[1] * 60 + (*g)[2]) * 100 + 1;
}

std::u32string length_text(long long v) { return widen(base::length_text(v)); }

std::optional<long long> parse_length(std::u32string_view text) {
  if (all_blank(text)) return 0;
  const auto g = picture_groups(text, 2);
  if (!g || (*g)[1] > 59) return std::nullopt;
  // The two groups stand side by side as decimal digits, not as a total: "03:25" gives 325.
  // "00:00" gives 0, the same as a blank field.
  return static_cast<long long>((*g)[0]) * 100 + (*g)[1];
}

}  // namespace kv::ui
