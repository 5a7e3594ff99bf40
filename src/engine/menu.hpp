// The menu style of the program: a window whose last input field is a menu, each item a
// text with the procedure it calls.
//
// The loop waits on the menu until the user leaves it: with Ctrl-Esc at once, with Esc on
// the menu when the menu says so (otherwise Esc comes back to the menu through the fields
// before it), or with an item that calls nothing. After a called procedure the menu is
// displayed again from its variables and is the next field, so the key that ended the
// called screen cannot lead out of the menu.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "ui/window.hpp"

namespace kv::engine {

struct MenuItem {
  int row;
  int col;
  std::string text;
  std::function<void()> action;  // none: the item leaves the menu
};

struct Menu {
  ui::WindowSpec screen;                     // texts, frames, areas, display fields
  std::vector<ui::InvisibleField> before;    // zero-width fields before the menu
  std::vector<MenuItem> items;
  ui::Colors bar;
  bool esc_leaves = true;
};

void run_menu(const Menu& m);

}  // namespace kv::engine
