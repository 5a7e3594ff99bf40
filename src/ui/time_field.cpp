// The time field: hh:mm:ss, typed from the right.
#include <algorithm>

#include "base/playing_time.hpp"
#include "ui/keys.hpp"
#include "ui/window_impl.hpp"

namespace kv::ui {

namespace {

// A time typed from the right, as on a calculator: digits fill the seconds first and
// push what was typed before to the left ("4723" is 00:47:23). A colon closes a group:
// the digits after it are the next two places ("47:23" is 00:47:23, "1:2:3" 01:02:03).
// Returns the six digits hhmmss, or nullopt when the text does not fit them.
std::optional<std::u32string> time_digits(std::u32string_view typed) {
  std::u32string digits;
  std::size_t group = 0;  // digits in the group after the last colon
  bool after_colon = false;
  for (char32_t c : typed) {
    if (c == U':') {
      if (after_colon) digits.insert(digits.size() - group, 2 - group, U'0');
      after_colon = true;
      group = 0;
      continue;
    }
    if (after_colon && group == 2) return std::nullopt;
    digits += c;
    ++group;
  }
  if (after_colon) digits.insert(digits.size() - group, 2 - group, U'0');
  if (digits.size() > 6) return std::nullopt;
  return std::u32string(6 - digits.size(), U'0') + digits;
}

// The time value of six digits hhmmss; nullopt when minutes or seconds pass 59.
std::optional<long long> digits_time(std::u32string_view d) {
  const auto two = [&](std::size_t i) { return (d[i] - U'0') * 10 + (d[i + 1] - U'0'); };
  if (two(2) > 59 || two(4) > 59) return std::nullopt;
  return base::time_value(two(0), two(2), two(4));
}

}  // namespace

TimeField::TimeField(int row, int col, NumVar var, std::optional<Colors> c)
    : Kind(row, col, base::kTimeWidth, [](long long v, int) { return time_text(v); }, parse_time,
           std::move(var), false, c) {}

TimeField time_entry(int row, int col, NumVar var, std::optional<Colors> c) {
  return TimeField(row, col, std::move(var), c);
}

Result TimeField::edit(Surface& window) {
  State& s = state_;
  const std::u32string& old = old_;
  std::u32string& typed = typed_;
  bool& fresh = fresh_;
  CursorGuard guard;
  // The time typed, shown in its picture; false for a time that is not valid.
  const auto show_typed = [&] {
    if (typed.empty()) {
      s.text = std::u32string(8, U' ');
      return true;
    }
    const auto d = time_digits(typed);
    const auto v = d ? digits_time(*d) : std::nullopt;
    s.text = d ? d->substr(0, 2) + U':' + d->substr(2, 2) + U':' + d->substr(4, 2) : old;
    return v.has_value();
  };
  for (;;) {
    draw(window);
    window.cursor_at(row, col + 7);
    const int k = window.read_key();
    const bool leaving = window.registered(k) || completion(k).has_value();
    if (leaving && !fresh && !show_typed()) {
      beep();  // not a time: the field keeps its old value and the cursor
      s.text = old;
      typed.clear();
      fresh = true;
      continue;
    }
    if (window.registered(k)) return {Outcome::Registered, k};
    if (const auto o = completion(k)) {
      if (*o == Outcome::Forward && blank_required()) {
        beep();
        continue;
      }
      return {*o, k};
    }
    std::u32string next = fresh ? std::u32string() : typed;
    if (key::digit(k) || k == ':') {
      next += static_cast<char32_t>(k);
      if (!time_digits(next) || std::count(next.begin(), next.end(), U':') > 2) {
        beep();  // no room for it in the picture
        continue;
      }
    } else if (k == key::Backspace) {
      if (fresh) {  // edits the old value: its digits without the leading zeros
        for (char32_t c : s.text)
          if (c >= U'0' && c <= U'9' && (c != U'0' || !next.empty())) next += c;
      }
      if (!next.empty()) next.pop_back();
    } else if (k == key::Del) {
      next.clear();
    } else {
      if (key::printable(k)) beep();
      continue;
    }
    fresh = false;
    typed = next;
    show_typed();
  }
}

}  // namespace kv::ui
