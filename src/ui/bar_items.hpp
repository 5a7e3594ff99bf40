// How a bar or mark moves over the items of a menu or a choice field.
#pragma once

#include <optional>
#include <vector>

#include "ui/fields.hpp"

namespace kv::ui {

// Moves a bar or mark over the items for a key (prev_key, next_key, Tab, Shift-Tab, Home,
// End, or a letter that starts an item); false when the key does not move it.
bool move_over(const std::vector<Item>& items, int& item, int k, int prev_key, int next_key);
int wrap(int item, int n);

}  // namespace kv::ui
