#include "engine/menu.hpp"

#include "engine/turn.hpp"
#include "ui/keys.hpp"

namespace kv::engine {

void run_menu(ui::Window& w, bool esc_leaves, const std::function<bool(int item)>& act) {
  const int menu = w.fields();
  for (;;) {
    w.display();
    const int k = accept_turn(w);
    if (k == ui::key::CtrlEsc) return;
    if (k == ui::key::CtrlEnter) continue;
    if (k == ui::key::Esc && esc_leaves) return;
    if (w.field() != menu || k == ui::key::Esc) {
      w.select(menu);  // the zero-width fields before the menu, or Esc back into them
      continue;
    }
    if (!act(w.choice())) return;
    w.select(menu);
  }
}

}  // namespace kv::engine
