// One wait of a screen loop, and the rules every screen's loop shares: Ctrl-Enter starts
// a pass over all fields, the last field checks every field once more, and a confirmation
// (a field that waits for one key) lets only Enter pass.
#pragma once

#include <initializer_list>
#include <vector>

#include "ui/keys.hpp"
#include "ui/window.hpp"

namespace kv::engine {

// Registers Ctrl-Enter, Ctrl-Esc (unless ctrl_esc is false) and keys, only those, and
// accepts. Returns the key that ended the wait, 0 when a field completed by itself.
inline int wait_turn(ui::Window& w, const std::vector<int>& keys, bool ctrl_esc = true) {
  w.clear_keys();
  if (ctrl_esc) w.register_key(ui::key::CtrlEsc);
  w.register_key(ui::key::CtrlEnter);
  for (int k : keys) w.register_key(k);
  w.accept();
  return w.keycode();
}

// Ctrl-Enter: every field into its variable, then an all-fields pass from the field that
// was being edited.
inline void start_pass(ui::Window& w) {
  w.update();
  w.select(w.field());
  w.select_all();
}

// A wait after which Ctrl-Enter has started its pass.
inline int accept_turn(ui::Window& w, std::initializer_list<int> keys = {}) {
  const int key = wait_turn(w, keys);
  if (key == ui::key::CtrlEnter) start_pass(w);
  return key;
}

// The last field of a screen that checks every field once more before it finishes. Its
// first arrival takes every field into its variable, starts an all-fields pass from field
// `first` and sets validated to 1; an arrival with validated still 1 (the pass came through
// without a key clearing it) returns true: every field has been checked.
inline bool checked_all(ui::Window& w, int first, int& validated) {
  if (validated != 0) return true;
  w.update();
  w.select(first);
  w.select_all();
  validated = 1;
  return false;
}

// A confirmation completed forward with key: Enter (or Ctrl-Enter, or no key, in a pass)
// confirms; any other key only beeps, and the confirmation waits again. (Esc and Up
// complete it backward: they go back, confirming nothing.)
inline bool confirmed(int key) {
  if (key == ui::key::Enter || key == ui::key::CtrlEnter || key == 0) return true;
  ui::beep();
  return false;
}

}  // namespace kv::engine
