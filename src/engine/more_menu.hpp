// The "More" menu: the actions a screen offers beyond the keys on its legend, in one small
// menu behind one key (F6), so that a new action never changes a screen's layout.
#pragma once

#include <functional>
#include <string>
#include <vector>

namespace kv::engine {

struct MoreItem {
  std::string text;              // as shown, without the blanks around it: "Details"
  std::function<void()> action;  // what the item does
};

// Opens the menu of items, centred over the screen, on its first item: Enter does the
// highlighted item and the menu closes; Esc or Ctrl-Esc closes it doing nothing. F1 shows
// the help topic "HLP_MORE". Without items nothing opens: a beep.
void more_menu(const std::vector<MoreItem>& items);

}  // namespace kv::engine
