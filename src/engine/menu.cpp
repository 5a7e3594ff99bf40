/*
 * Builds a window from the menu description, with the menu as its last field, then loops: display,
 * wait for a key, act on it, select the menu again. Own keys are tried before Esc and the choice,
 * so they work from any field.
 */
#include "engine/menu.hpp"

#include <algorithm>

#include "engine/turn.hpp"
#include "ui/keys.hpp"

namespace kv::engine {

void run_menu(const Menu& m) {
  ui::WindowSpec layout = m.screen;
  for (const ui::InvisibleField& f : m.before) layout.add(f);
  std::vector<ui::Item> items;
  for (const MenuItem& it : m.items) items.push_back({it.row, it.col, it.text});
  layout.add(ui::menu(std::move(items), true, m.bar));
  ui::Window w(std::move(layout));
  w.cursor_off();
  // The menu was added last, so the field count is its field number.
  const int menu = w.fields();
  std::vector<int> keys;
  for (const MenuKey& mk : m.keys) keys.push_back(mk.key);
  for (;;) {
    w.display();
    const int k = wait_turn(w, keys);
    if (k == ui::key::CtrlEnter) start_pass(w);
    if (k == ui::key::CtrlEsc) return;
    if (const auto own = std::find_if(m.keys.begin(), m.keys.end(),
                                      [k](const MenuKey& mk) { return mk.key == k; });
        own != m.keys.end()) {
      // A key without a procedure only brings the user back to the menu.
      if (own->action) own->action();
      w.select(menu);
      continue;
    }
    if (k == ui::key::CtrlEnter) continue;
    if (k == ui::key::Esc && m.esc_leaves) return;
    if (w.field() != menu || k == ui::key::Esc) {
      w.select(menu);  // the zero-width fields before the menu, or Esc back into them
      continue;
    }
    const int choice = w.choice();
    // Choices count from 1 and items from 0: choice 2 runs items[1].
    if (choice >= 1 && choice <= static_cast<int>(m.items.size())) {
      const std::function<void()>& action = m.items[choice - 1].action;
      if (!action) return;
      action();
      if (m.item_leaves) return;
    }
    w.select(menu);
  }
}

}  // namespace kv::engine
