// The fields that show a number as a text, and the number field's own editing.
#include <algorithm>

#include "ui/keys.hpp"
#include "ui/window_impl.hpp"

namespace kv::ui {

// Shows a number as text and edits it as digits pushed in from the right. The base part works
// through two supplied functions, one for each direction, and remembers both the number and the
// text first shown. display() sets these, editing changes only the text, and take() compares the
// two to decide what goes back to the variable.
NumericField::NumericField(int row, int col, int width, TextOf text_of, ValueOf value_of,
                           NumVar var, bool required, std::optional<Colors> c)
    : Field(row, col, c),
      width_(width),
      text_of_(text_of),
      value_of_(value_of),
      var_(std::move(var)) {
  this->required = required;
}

void NumericField::draw(Surface& s) {
  if (width() > 0) s.put(row, col, state_.text, drawn_colors(colors));
}

void NumericField::display(Surface& s) {
  state_.original = var_.get ? var_.get() : 0;
  state_.text = text_of_(state_.original, width());
  state_.shown = state_.text;
  draw(s);
}

// Unchanged text gives back the remembered number without parsing, so nothing the text cannot hold
// is lost. Changed text that does not parse leaves the variable as it was.
void NumericField::take() {
  if (!var_.set) return;
  if (state_.text == state_.shown) {
    var_.set(state_.original);
  } else if (const auto v = value_of_(state_.text)) {
    var_.set(*v);
  }
}

// Text that does not parse counts as empty, just like zero.
bool NumericField::empty() const { return value_of_(state_.text).value_or(0) == 0; }

NumberField::NumberField(int row, int col, int digits, NumVar var, bool required,
                         std::optional<Colors> c)
    : Kind(row, col, digits, number_text, parse_number, std::move(var), required, c) {}

NumberField number(int row, int col, int digits, NumVar var, bool required,
                   std::optional<Colors> c) {
  return NumberField(row, col, digits, std::move(var), required, c);
}

Result NumberField::edit(Surface& window) {
  State& s = state_;
  const int w = width();
  // The digits as typed; the first digit typed on arrival replaces the value.
  auto current = [&] {
    // Blanks are dropped first; if anything but digits remains, the result is empty and typing
    // starts from nothing.
    std::u32string d;
    for (char32_t c : s.text)
      if (c != U' ') d += c;
    return std::all_of(d.begin(), d.end(), [](char32_t c) { return c >= U'0' && c <= U'9'; })
               ? d
               : std::u32string();
  };
  bool& fresh = fresh_;
  CursorGuard guard;
  for (;;) {
    draw(window);
    window.cursor_at(row, col + w - 1);
    const int k = window.read_key();
    if (window.registered(k)) return {Outcome::Registered, k};
    if (const auto o = completion(k)) {
      if (*o == Outcome::Forward && blank_required()) {
        beep();
        continue;
      }
      // Only edited text is put in standard form; untouched text must stay equal to shown for
      // take().
      if (s.text != s.shown)
        if (const auto v = parse_number(s.text)) s.text = number_text(*v, w);
      return {*o, k};
    }
    // With 12 shown, typing 5 on arrival gives 5, but later gives 125.
    std::u32string digits = fresh ? std::u32string() : current();
    if (key::digit(k)) {
      if (static_cast<int>(digits.size()) >= w) {
        beep();
        continue;
      }
      digits += static_cast<char32_t>(k);
    } else if (k == key::Backspace) {
      // Reads the shown digits even on arrival, so Backspace shortens 12 to 1 rather than clearing
      // it.
      digits = current();
      if (!digits.empty()) digits.pop_back();
    } else if (k == key::Del) {
      digits.clear();
    } else {
      if (key::printable(k)) beep();  // only digits: the program's numbers are not negative
      // These keys move nothing, but after them a digit extends the value instead of replacing it.
      if (k == key::Left || k == key::Right || k == key::Home || k == key::End) fresh = false;
      continue;
    }
    fresh = false;
    // Right-aligns: 12 in a width of 5 gets three blanks in front.
    s.text = std::u32string(w - digits.size(), U' ') + digits;
  }
}

}  // namespace kv::ui
