// The menu style of the program: a window whose last input field is a menu, each item a
// text with the procedure it calls.
//
// The loop waits on the menu until the user leaves it: with Ctrl-Esc at once, with Esc on
// the menu when the menu says so (otherwise Esc comes back to the menu through the fields
// before it), with an item that calls nothing, or after any item of a menu whose items
// leave it (a small menu over a screen). After a called procedure the menu is displayed
// again from its variables and is the next field, so the key that ended the called screen
// cannot lead out of the menu. A key of the menu's own calls its procedure from any field
// and the menu goes on, as after an item.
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

// A registered key of a menu and the procedure it calls.
struct MenuKey {
  int key;
  std::function<void()> action;
};

struct Menu {
  ui::WindowSpec screen;                     // texts, frames, areas, display fields
  std::vector<ui::InvisibleField> before;    // zero-width fields before the menu
  std::vector<MenuItem> items;
  ui::Colors bar;
  bool esc_leaves = true;
  bool item_leaves = false;                  // the menu closes after an item's procedure
  std::vector<MenuKey> keys;                 // besides Ctrl-Enter and Ctrl-Esc
};

void run_menu(const Menu& m);

}  // namespace kv::engine
