// Editing entries, memos, numbers, times (typed from the right) and lengths (typed over
// their picture).
#include <algorithm>
#include <string>
#include <optional>
#include <utility>

#include "base/playing_time.hpp"
#include "ui/keys.hpp"
#include "ui/window_impl.hpp"

namespace kv::ui {

namespace {

// The keys that complete an entry, and in which direction.
std::optional<Outcome> completion(int k) {
  if (k == key::Enter || k == key::Down || k == key::Tab) return Outcome::Forward;
  if (k == key::Esc || k == key::Up || k == key::ShiftTab) return Outcome::Backward;
  return std::nullopt;
}

std::size_t content_end(std::u32string_view t) {
  const auto last = t.find_last_not_of(U' ');
  return last == std::u32string_view::npos ? 0 : last + 1;
}

bool is_digit_key(int k) { return k >= '0' && k <= '9'; }

// Restores the cursor the caller had when the editor ends, however it ends.
struct CursorGuard {
  CursorState saved = cursor();
  ~CursorGuard() { set_cursor(saved); }
};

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

// A control character typed into an entry that takes them: Ctrl-A to Ctrl-Z as they come,
// and after Ctrl-V the character of the next key, also of those that otherwise edit or
// complete (Esc, Enter, Tab, Backspace, Ctrl-Enter, Ctrl-Esc). 0 for any other key.
char32_t Window::Impl::control_character(int k) {
  if (k == kQuoteKey) {
    switch (const int next = read_key()) {
      case key::Esc:
        return 0x1B;
      case key::Enter:
        return 0x0D;
      case key::Tab:
        return 0x09;
      case key::Backspace:
        return 0x08;
      case key::CtrlEnter:
        return 0x0A;
      case key::CtrlEsc:
        return 0x18;
      default:
        return next >= 1 && next < 32 ? static_cast<char32_t>(next) : 0;
    }
  }
  return k >= 1 && k < 32 ? static_cast<char32_t>(k) : 0;
}

Result Window::Impl::edit_text(int f) {
  const Element& e = input(f);
  FieldState& s = st(f);
  const bool memo = e.kind == ElementKind::Memo;
  const std::size_t w = field_width(e);
  const std::size_t lines = std::max(e.rows, 1);
  const std::size_t total = w * lines;
  s.text.resize(total, U' ');
  s.raw.resize(total, U' ');
  std::size_t pos = 0;
  CursorGuard guard;
  for (;;) {
    draw_field(f);
    const std::size_t at = std::min(pos, total - 1);
    ui::cursor_at(srow(e.row + static_cast<int>(at / w)), scol(e.col + static_cast<int>(at % w)));
    const int k = read_key();
    if (registered(k)) return {Outcome::Registered, k};
    const std::size_t line = at / w;
    const std::size_t end = content_end(s.text);
    if (memo && k == key::Up && line > 0) {
      pos -= w;
      continue;
    }
    if (memo && k == key::Down && line + 1 < lines) {
      pos = std::min(pos + w, std::max(end, (line + 1) * w));
      continue;
    }
    if (const auto o = completion(k)) {
      if (*o == Outcome::Forward && blank_required(f)) {
        beep();
        continue;
      }
      return {*o, k};
    }
    switch (k) {
      case key::Left:
        if (pos > 0) --pos;
        break;
      case key::Right:
        if (pos < end) ++pos;
        break;
      case key::Home:
        pos = memo ? line * w : 0;
        break;
      case key::End:
        pos = memo ? line * w + content_end(std::u32string_view(s.text).substr(line * w, w)) : end;
        break;
      case key::Backspace:
        if (pos > 0) {
          s.text.erase(--pos, 1);
          s.text.push_back(U' ');
          s.raw.erase(pos, 1);
          s.raw.push_back(U' ');
        }
        break;
      case key::Del:
        if (pos < total) {
          s.text.erase(pos, 1);
          s.text.push_back(U' ');
          s.raw.erase(pos, 1);
          s.raw.push_back(U' ');
        }
        break;
      default: {
        const char32_t c = e.controls ? control_character(k) : 0;
        if (c == 0 && !key::printable(k)) break;
        const char32_t typed = c != 0 ? c : key::character(k);
        if ((c == 0 && !printable(typed)) || s.text.back() != U' ') {
          beep();  // not a single-width character, or no room left
          break;
        }
        s.text.insert(pos, 1, c != 0 ? kPlaceholder : typed);
        s.text.pop_back();
        s.raw.insert(pos++, 1, typed);
        s.raw.pop_back();
        break;
      }
    }
  }
}

Result Window::Impl::edit_number(int f) {
  const Element& e = input(f);
  FieldState& s = st(f);
  const int w = field_width(e);
  // The digits as typed; the first digit typed on arrival replaces the value.
  auto current = [&] {
    std::u32string d;
    for (char32_t c : s.text)
      if (c != U' ') d += c;
    return std::all_of(d.begin(), d.end(), [](char32_t c) { return c >= U'0' && c <= U'9'; })
               ? d
               : std::u32string();
  };
  bool fresh = true;
  CursorGuard guard;
  for (;;) {
    draw_field(f);
    ui::cursor_at(srow(e.row), scol(e.col + w - 1));
    const int k = read_key();
    if (registered(k)) return {Outcome::Registered, k};
    if (const auto o = completion(k)) {
      if (*o == Outcome::Forward && blank_required(f)) {
        beep();
        continue;
      }
      if (s.text != s.shown)
        if (const auto v = parse_number(s.text)) s.text = number_text(*v, w);
      return {*o, k};
    }
    std::u32string digits = fresh ? std::u32string() : current();
    if (is_digit_key(k)) {
      if (static_cast<int>(digits.size()) >= w) {
        beep();
        continue;
      }
      digits += static_cast<char32_t>(k);
    } else if (k == key::Backspace) {
      digits = current();
      if (!digits.empty()) digits.pop_back();
    } else if (k == key::Del) {
      digits.clear();
    } else {
      if (key::printable(k)) beep();  // only digits: the program's numbers are not negative
      if (k == key::Left || k == key::Right || k == key::Home || k == key::End) fresh = false;
      continue;
    }
    fresh = false;
    s.text = std::u32string(w - digits.size(), U' ') + digits;
  }
}

Result Window::Impl::edit_time(int f) {
  const Element& e = input(f);
  FieldState& s = st(f);
  const std::u32string old = s.text;  // what stands when the user types nothing valid
  std::u32string typed;               // digits and colons typed since the value was replaced
  bool fresh = true;                  // nothing typed yet: the first digit replaces the value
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
    draw_field(f);
    ui::cursor_at(srow(e.row), scol(e.col + 7));
    const int k = read_key();
    const bool leaving = registered(k) || completion(k).has_value();
    if (leaving && !fresh && !show_typed()) {
      beep();  // not a time: the field keeps its old value and the cursor
      s.text = old;
      typed.clear();
      fresh = true;
      continue;
    }
    if (registered(k)) return {Outcome::Registered, k};
    if (const auto o = completion(k)) {
      if (*o == Outcome::Forward && blank_required(f)) {
        beep();
        continue;
      }
      return {*o, k};
    }
    std::u32string next = fresh ? std::u32string() : typed;
    if (is_digit_key(k) || k == ':') {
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

Result Window::Impl::edit_picture(int f) {
  const Element& e = input(f);
  FieldState& s = st(f);
  const bool time = e.kind == ElementKind::Time;
  const std::u32string blank_picture = time ? U"  :  :  " : U"  :  ";
  const int last = static_cast<int>(blank_picture.size()) - 1;
  if (s.text.find_first_not_of(U' ') == std::u32string::npos) s.text = blank_picture;
  auto is_slot = [](int i) { return i % 3 != 2; };
  int pos = 0;
  bool past_end = false;  // a digit was typed into the last place
  CursorGuard guard;
  auto finish = [&] {
    const auto v = time ? parse_time(s.text) : parse_length(s.text);
    if (v) s.text = time ? time_text(*v) : length_text(*v);
    if (s.text == blank_picture) s.text = std::u32string(blank_picture.size(), U' ');
  };
  for (;;) {
    draw_field(f);
    ui::cursor_at(srow(e.row), scol(e.col + pos));
    const int k = read_key();
    if (registered(k)) {
      finish();
      return {Outcome::Registered, k};
    }
    if (const auto o = completion(k)) {
      if (*o == Outcome::Forward && blank_required(f)) {
        beep();
        continue;
      }
      finish();
      return {*o, k};
    }
    const int prev = pos == 0 ? 0 : (is_slot(pos - 1) ? pos - 1 : pos - 2);
    const int next = pos == last ? last : (is_slot(pos + 1) ? pos + 1 : pos + 2);
    const bool was_past_end = std::exchange(past_end, false);
    if (is_digit_key(k)) {
      s.text[pos] = static_cast<char32_t>(k);
      past_end = pos == last;
      pos = next;
    } else if (k == key::Backspace && was_past_end) {
      s.text[pos] = U' ';
    } else if (k == key::Left) {
      pos = prev;
    } else if (k == key::Right) {
      pos = next;
    } else if (k == key::Home) {
      pos = 0;
    } else if (k == key::End) {
      pos = last;
    } else if (k == key::Backspace) {
      pos = prev;
      s.text[pos] = U' ';
    } else if (k == key::Del) {
      s.text[pos] = U' ';
    } else if (key::printable(k)) {
      beep();
    }
  }
}

}  // namespace kv::ui
