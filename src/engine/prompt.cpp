/*
 * Drives a prompt as a loop over numbered window fields. The constructor builds the window from
 * the description and shows it; run() then waits for turns and sends each one to a key handler,
 * the start hook, a field's check or the end of the prompt.
 */
#include "engine/prompt.hpp"

#include <algorithm>

#include "engine/turn.hpp"
#include "ui/keys.hpp"

namespace kv::engine {

namespace k = ui::key;

namespace {

ui::WindowSpec layout_of(const Prompt& p) {
  ui::WindowSpec s = p.screen;
  s.add(p.first);
  for (const PromptField& f : p.fields) s.add(f.element);
  s.add(p.last);
  return s;
}

}  // namespace

PromptField confirmation(int row, int col, std::string prompt, std::optional<ui::Colors> c) {
  return {ui::pause(row, col, std::move(prompt), c), [](const Turn& t) {
            if (!confirmed(t.key)) t.stay();
          }};
}

// The layout is read from p_, not from the moved-from parameter, so p_ must stay declared before
// window_.
PromptWindow::PromptWindow(Prompt p) : p_(std::move(p)), window_(layout_of(p_)) {
  window_.cursor_off();
  if (p_.opened) p_.opened(window_);
  window_.display();
}

PromptEnd PromptWindow::run() {
  ui::Window& w = window_;
  int validated = 0;
  for (;;) {
    // While a pass moves forward without a key, the refresh and redraw are skipped.
    const bool stepping = w.field() > 1 && w.keycode() == 0 && w.next_field() > w.field();
    if (!stepping) {
      if (p_.refresh) p_.refresh(w);
      w.display();
    }
    const int key = wait_turn(w, p_.keys, p_.ctrl_esc_leaves);
    // A real key may change a value, so the final checking starts over.
    if (key != 0) validated = 0;
    // The prompt's own keys are matched first, so they win over the Ctrl-Esc and Ctrl-Enter
    // handling below.
    if (key != 0 && std::find(p_.keys.begin(), p_.keys.end(), key) != p_.keys.end()) {
      if (p_.on_key) p_.on_key({w, w.field(), key});
      continue;
    }
    if (key == k::CtrlEsc && p_.ctrl_esc_leaves) return PromptEnd::Left;
    if (key == k::CtrlEnter) {
      start_pass(w);
      continue;
    }
    const int field = w.field();
    if (field == 1) {
      if (key == k::Esc) return PromptEnd::Left;
      if (p_.start) p_.start({w, field, key});
    } else if (field == last_field()) {
      if (!p_.final_pass || checked_all(w, 2, validated)) return PromptEnd::Finished;
    } else if (key != k::Esc && key != k::Up) {
      // Field 1 is the invisible one, so window field 2 is fields[0].
      const PromptField& f = p_.fields[field - 2];
      if (f.check) f.check({w, field, key});
    }
  }
}

}  // namespace kv::engine
