// The menu screens of the program: a window whose last input field is its menu, any
// fields before it being zero-width ones the loop passes through.
#pragma once

#include <functional>

#include "ui/window.hpp"

namespace kv::engine {

// Waits on the menu until the user leaves it: Ctrl-Esc at once; Esc on the menu when
// esc_leaves (otherwise Esc comes back to the menu); or an item whose action returns false.
// Every chosen item is given to act() by its number. After an action the menu is the next
// field again, so the key that ended the called screen cannot lead out of the menu.
void run_menu(ui::Window& w, bool esc_leaves, const std::function<bool(int item)>& act);

}  // namespace kv::engine
