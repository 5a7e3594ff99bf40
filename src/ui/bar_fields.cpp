// Fields with a bar or a mark: menus, choice fields and lists.
#include <cctype>

#include "ui/keys.hpp"
#include "ui/window_impl.hpp"

namespace kv::ui {

namespace {

// The item after `from` (wrapping) whose text starts with the typed letter; 0 for none.
int item_by_letter(const std::vector<Item>& items, int from, int k) {
  if (k < 32 || k > 126) return 0;
  const int n = static_cast<int>(items.size());
  for (int step = 1; step <= n; ++step) {
    const int i = (from - 1 + step) % n;
    const auto first = items[i].text.find_first_not_of(' ');
    if (first == std::string::npos) continue;
    const auto c = static_cast<unsigned char>(items[i].text[first]);
    if (std::toupper(c) == std::toupper(k)) return i + 1;
  }
  return 0;
}

// Brings a position one step outside 1..n back in at the other end: with n = 4, 0 becomes 4 and 5
// becomes 1. n must not be 0, so the edit loops return early when there are no items.
int wrap(int item, int n) { return (item - 1 + n) % n + 1; }

// Moves a bar or mark over the items for a key; false when the key does not move it.
bool move_over(const std::vector<Item>& items, int& item, int k, int prev_key, int next_key) {
  const int n = static_cast<int>(items.size());
  // The fixed keys are tested before the letters, so a letter search happens only for what is left
  // over.
  if (k == prev_key || k == key::ShiftTab) {
    item = wrap(item - 1, n);
  } else if (k == next_key || k == key::Tab) {
    item = wrap(item + 1, n);
  } else if (k == key::Home) {
    item = 1;
  } else if (k == key::End) {
    item = n;
  } else if (const int hit = item_by_letter(items, item, k)) {
    item = hit;
  } else {
    return false;
  }
  return true;
}

}  // namespace

Result Window::Impl::edit_menu(int f) {
  const Element& e = input(f);
  FieldState& s = st(f);
  const int n = static_cast<int>(e.items.size());
  if (n == 0) return {Outcome::Forward, 0};
  const int prev_key = e.vertical ? key::Up : key::Left;
  const int next_key = e.vertical ? key::Down : key::Right;
  s.item = std::clamp(s.item, 1, n);
  for (;;) {
    draw_field(f);
    if (e.highlight) e.highlight(s.item);
    const int k = read_key();
    // Registered keys are tested first, so a window that registers Enter or Esc gets it as
    // Registered.
    if (registered(k)) return {Outcome::Registered, k};
    if (k == key::Enter) return {Outcome::Forward, k};
    if (k == key::Esc) return {Outcome::Backward, k};
    move_over(e.items, s.item, k, prev_key, next_key);
  }
}

Result Window::Impl::edit_choice(int f) {
  const Element& e = input(f);
  FieldState& s = st(f);
  const int n = static_cast<int>(e.items.size());
  if (n == 0) return {Outcome::Forward, 0};
  s.item = std::clamp(s.item, 1, n);
  for (;;) {
    draw_field(f);
    const int k = read_key();
    if (registered(k)) return {Outcome::Registered, k};
    // Tab, Shift-Tab, Up and Down complete the field here and never reach move_over, unlike in a
    // menu.
    if (k == key::Enter || k == key::Down || k == key::Tab) return {Outcome::Forward, k};
    if (k == key::Esc || k == key::Up || k == key::ShiftTab) return {Outcome::Backward, k};
    // move_over does not step a second time for the blank: item_by_letter compares the first
    // character that is not a blank.
    if (k == ' ') s.item = wrap(s.item + 1, n);
    move_over(e.items, s.item, k, key::Left, key::Right);
  }
}

Result Window::Impl::edit_list(int f) {
  const Element& e = input(f);
  FieldState& s = st(f);
  // A reference, so when the list has a bar_row each move is written straight into that variable;
  // otherwise the position is kept in the field's own state.
  int& bar = e.bar_row ? *e.bar_row : s.item;
  const int entries = e.entries ? std::min(e.entries(), e.rows) : 0;
  if (entries <= 0) {
    draw_field(f);
    // No key was read here, so the last key is cleared to agree with the 0 in the result.
    set_last_key(0);
    return {Outcome::Stay, 0};
  }
  // A bar left outside the present entries goes back to the top, not to the nearest entry.
  if (bar < 1 || bar > entries) bar = 1;
  for (;;) {
    draw_field(f);
    const int k = read_key();
    if (registered(k)) return {Outcome::Registered, k};
    if (k == key::Esc) return {Outcome::Backward, k};
    if (k == key::Up) {
      // At either edge the bar stays put and the key is handed to the caller, as is any key the
      // list does not handle itself.
      if (bar == 1) return {Outcome::Stay, k};
      --bar;
    } else if (k == key::Down) {
      if (bar == entries) return {Outcome::Stay, k};
      ++bar;
    } else if (k == key::Home) {
      bar = 1;
    } else if (k == key::End) {
      bar = entries;
    } else {
      return {Outcome::Stay, k};
    }
  }
}

}  // namespace kv::ui
