#include "engine/menu.hpp"

#include "engine/turn.hpp"
#include "ui/keys.hpp"

namespace kv::ui {

void run_menu(Window& w, bool esc_leaves, const std::function<bool(int item)>& act) {
  const int menu = w.fields();
  for (;;) {
    w.display();
    const int k = accept_turn(w);
    if (k == key::CtrlEsc) return;
    if (k == key::CtrlEnter) continue;
    if (k == key::Esc && esc_leaves) return;
    if (w.field() != menu || k == key::Esc) {
      w.select(menu);  // the zero-width fields before the menu, or Esc back into them
      continue;
    }
    if (!act(w.choice())) return;
    w.select(menu);
  }
}

}  // namespace kv::ui
