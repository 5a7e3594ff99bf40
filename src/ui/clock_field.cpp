// The fields typed from the right in groups of two digits: times and song lengths.
#include <optional>
#include <string>
#include <utility>

#include "ui/keys.hpp"
#include "ui/window_impl.hpp"

namespace kv::ui {

namespace {

// What was typed as the field's digits, two a group, as on a calculator: digits fill the
// last group first and push what was typed before to the left ("4723" is 00:47:23). A
// colon closes a group: the digits after it are the next two places ("47:23" is 00:47:23,
// "1:2:3" 01:02:03). Returns the 2 * groups digits, or nullopt when the text does not fit
// them (too many digits, a third digit after a colon, a colon too many).
std::optional<std::u32string> clock_digits(std::u32string_view typed, int groups) {
  const auto places = static_cast<std::size_t>(2 * groups);
  std::u32string digits;
  std::size_t group = 0;  // digits in the group after the last colon
  int colons = 0;
  const auto close_group = [&] { digits.insert(digits.size() - group, 2 - group, U'0'); };
  for (char32_t c : typed) {
    if (c == U':') {
      if (++colons >= groups) return std::nullopt;
      if (colons > 1) close_group();
      group = 0;
      continue;
    }
    if (colons > 0 && group == 2) return std::nullopt;
    digits += c;
    ++group;
  }
  if (colons > 0) close_group();
  if (digits.size() > places) return std::nullopt;
  return std::u32string(places - digits.size(), U'0') + digits;
}

// The digits in the field's picture: "hh:mm:ss" or "mm:ss".
std::u32string picture(std::u32string_view digits) {
  std::u32string out;
  for (std::size_t i = 0; i < digits.size(); i += 2) {
    if (i > 0) out += U':';
    out += digits.substr(i, 2);
  }
  return out;
}

}  // namespace

ClockField::ClockField(int row, int col, int groups, TextOf text_of, ValueOf value_of, Rule rule,
                       NumVar var, std::optional<Colors> c)
    : NumericField(row, col, groups * 3 - 1, text_of, value_of, std::move(var), false, c),
      groups_(groups),
      rule_(rule) {}

// A refused text stays on view while the variable holds what it held when the text was
// refused.
void ClockField::display(Surface& s) {
  if (!refused_.empty() && (var_.get ? var_.get() : 0) == refused_over_) {
    draw(s);
    return;
  }
  refused_.clear();
  NumericField::display(s);
}

void ClockField::take() {
  if (refused_.empty()) NumericField::take();
}

void ClockField::settle() {
  State& s = state_;
  if (typed_.empty()) {  // cleared
    s.text = std::u32string(static_cast<std::size_t>(width()), U' ');
    refused_.clear();
    return;
  }
  const auto digits = clock_digits(typed_, groups_);
  if (!digits) return;  // never: every key typed was checked to fit
  const Reading r = rule_(*digits);
  if (r.value) {
    s.text = text_of_(*r.value, width());
    refused_.clear();
  } else {
    s.text = picture(*digits);
    refused_ = r.why;
    refused_over_ = var_.get ? var_.get() : 0;
  }
}

Result ClockField::edit(Surface& window) {
  State& s = state_;
  CursorGuard guard;
  for (;;) {
    draw(window);
    window.cursor_at(row, col + width() - 1);
    const int k = window.read_key();
    if (window.registered(k) || completion(k)) {
      if (!fresh_) settle();
      if (window.registered(k)) return {Outcome::Registered, k};
      const Outcome o = *completion(k);
      if (o == Outcome::Forward && blank_required()) {
        beep();
        continue;
      }
      return {o, k};
    }
    std::u32string next = fresh_ ? std::u32string() : typed_;
    if (key::digit(k) || k == ':') {
      next += static_cast<char32_t>(k);
      if (!clock_digits(next, groups_)) {
        beep();  // no room for it in the picture
        continue;
      }
    } else if (k == key::Backspace) {
      if (fresh_) {  // edits the value shown: its digits without the leading zeros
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
    fresh_ = false;
    typed_ = next;
    const auto digits = clock_digits(typed_, groups_);
    s.text = typed_.empty() ? std::u32string(static_cast<std::size_t>(width()), U' ')
                            : picture(*digits);
  }
}

}  // namespace kv::ui
