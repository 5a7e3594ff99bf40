// The menu field: a bar over items, chosen with Enter.
#include <algorithm>

#include "ui/bar_items.hpp"
#include "ui/keys.hpp"
#include "ui/window_impl.hpp"

namespace kv::ui {

// Lets the user move a bar over items and choose one. The item number counts from 1 and outlives
// the key loop, which is how choice_after() can report it once editing has ended.
MenuField::MenuField(std::vector<Item> items, bool vertical, std::optional<Colors> bar)
    : Kind(std::move(items), bar), vertical_(vertical) {}

MenuField menu(std::vector<Item> items, bool vertical, std::optional<Colors> bar) {
  return MenuField(std::move(items), vertical, bar);
}

// With no result the item under the bar stands; backing out or a registered key gives 0.
std::optional<int> MenuField::choice_after(const Result* r) const {
  if (!r) return item_;
  return r->outcome == Outcome::Forward && r->key != key::Esc ? item_ : 0;
}

Result MenuField::edit(Surface& window) {
  const int n = static_cast<int>(items_.size());
  // Must come before the clamp, whose bounds 1 and 0 would be invalid for an empty menu.
  if (n == 0) return {Outcome::Forward, 0};
  const int prev_key = vertical_ ? key::Up : key::Left;
  const int next_key = vertical_ ? key::Down : key::Right;
  item_ = std::clamp(item_, 1, n);
  for (;;) {
    draw(window);
    if (highlight) highlight(item_);
    const int k = window.read_key();
    if (window.registered(k)) return {Outcome::Registered, k};
    if (k == key::Enter) return {Outcome::Forward, k};
    if (k == key::Esc) return {Outcome::Backward, k};
    move_over(items_, item_, k, prev_key, next_key);
  }
}

}  // namespace kv::ui
