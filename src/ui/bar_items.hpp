// What menus and choice fields share: a row of items with a bar or mark on one of them.
#pragma once

#include <optional>
#include <vector>

#include "ui/fields.hpp"

namespace kv::ui {

// The colours beneath each item, taken once the window's own drawing is done.
std::vector<Colors> colours_under(const Surface& s, const std::vector<Item>& items);
// The items, the marked one (1 up) in the bar's colours.
void draw_items(Surface& s, const std::vector<Item>& items, const std::vector<Colors>& under,
                int marked, const std::optional<Colors>& bar);
// Moves a bar or mark over the items for a key (prev_key, next_key, Tab, Shift-Tab, Home,
// End, or a letter that starts an item); false when the key does not move it.
bool move_over(const std::vector<Item>& items, int& item, int k, int prev_key, int next_key);
int wrap(int item, int n);

}  // namespace kv::ui
