// The song length field: mm:ss, typed over its picture.
#include <utility>

#include "base/playing_time.hpp"
#include "ui/keys.hpp"
#include "ui/window_impl.hpp"

namespace kv::ui {

// Edits a time in place, typed over a five-cell picture with a colon in the middle. The
// constructor hands the shared numeric base the functions that turn number into text and back, so
// only the key loop is written here. That loop keeps the cursor place and its two marks in
// members, so another call can go on from them.
LengthField::LengthField(int row, int col, NumVar var, std::optional<Colors> c)
    : Kind(row, col, base::kLengthWidth, [](long long v, int) { return length_text(v); },
           parse_length, std::move(var), false, c) {}

LengthField length_entry(int row, int col, NumVar var, std::optional<Colors> c) {
  return LengthField(row, col, std::move(var), c);
}

Result LengthField::edit(Surface& window) {
  State& s = state_;
  const std::u32string blank_picture = U"  :  ";
  const int last = static_cast<int>(blank_picture.size()) - 1;
  if (s.text.find_first_not_of(U' ') == std::u32string::npos) s.text = blank_picture;
  // Places 0, 1, 3 and 4 take digits; place 2 leaves remainder 2 and is the colon.
  auto is_slot = [](int i) { return i % 3 != 2; };
  int& pos = pos_;
  bool& past_end = past_end_;
  CursorGuard guard;
  // Runs before both exits. Text that parses is rewritten in standard form, other text stays as
  // typed, and an untouched picture turns back into plain blanks.
  auto finish = [&] {
    if (const auto v = parse_length(s.text)) s.text = length_text(*v);
    if (s.text == blank_picture) s.text = std::u32string(blank_picture.size(), U' ');
  };
  for (;;) {
    draw(window);
    window.cursor_at(row, col + pos);
    const int k = window.read_key();
    if (window.registered(k)) {
      finish();
      return {Outcome::Registered, k};
    }
    if (const auto o = completion(k)) {
      if (*o == Outcome::Forward && blank_required()) {
        beep();
        continue;
      }
      finish();
      return {*o, k};
    }
    // Both steps jump the colon: from place 3 prev is 1, and from place 1 next is 3. At either end
    // the cursor stays put.
    const int prev = pos == 0 ? 0 : (is_slot(pos - 1) ? pos - 1 : pos - 2);
    const int next = pos == last ? last : (is_slot(pos + 1) ? pos + 1 : pos + 2);
    // Both marks are cleared before the key is judged, so a branch that needs one kept must set it
    // again.
    const bool was_past_end = std::exchange(past_end, false);
    const bool fresh = std::exchange(fresh_, false);
    if (key::digit(k) && fresh) {  // the first digit on arrival starts a new value
      s.text = blank_picture;
      s.text[0] = static_cast<char32_t>(k);
      pos = next;
    } else if (key::digit(k) && was_past_end) {
      past_end = true;
      beep();  // every place holds a digit
    } else if (key::digit(k)) {
      s.text[pos] = static_cast<char32_t>(k);
      // A digit in place 4 leaves the cursor there. This mark tells that the place is filled, so
      // Backspace then clears place 4 itself instead of stepping back to 3.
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
    } else {
      if (key::printable(k)) beep();
      fresh_ = fresh;  // no edit
    }
  }
}

}  // namespace kv::ui
