// Items with a bar or a mark: the drawing and movement menus and choice fields share.
#include "ui/bar_items.hpp"

#include <cctype>
#include <string>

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

}  // namespace

int wrap(int item, int n) { return (item - 1 + n) % n + 1; }

bool move_over(const std::vector<Item>& items, int& item, int k, int prev_key, int next_key) {
  const int n = static_cast<int>(items.size());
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

ItemsField::ItemsField(std::vector<Item> items, std::optional<Colors> bar)
    : Field(items.empty() ? 1 : items[0].row, items.empty() ? 1 : items[0].col),
      items_(std::move(items)),
      bar_(bar) {}

// The colours beneath each item, taken once the window's own drawing is done.
void ItemsField::opened(Surface& s) {
  under_.clear();
  for (const Item& it : items_) under_.push_back(s.colors_at(it.row, it.col));
}

// The items, the one under the bar or mark in the bar's colours.
void ItemsField::draw(Surface& s) {
  for (std::size_t i = 0; i < items_.size() && i < under_.size(); ++i) {
    const Item& it = items_[i];
    const bool on = static_cast<int>(i) + 1 == item_;
    s.put(it.row, it.col, screen_chars(it.text), on ? bar_colors(bar_, under_[i]) : under_[i]);
  }
}

}  // namespace kv::ui
