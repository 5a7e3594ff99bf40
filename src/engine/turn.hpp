// One wait of a screen loop with Ctrl-Esc and Ctrl-Enter registered.
#pragma once

#include <initializer_list>

#include "ui/keys.hpp"
#include "ui/window.hpp"

namespace kv::engine {

// Registers Ctrl-Esc, Ctrl-Enter and keys (only those), accepts, and after Ctrl-Enter
// takes every field into its variable and starts an all-fields pass from the field being
// edited. Returns the key that ended the wait, 0 when a field completed by itself.
inline int accept_turn(ui::Window& w, std::initializer_list<int> keys = {}) {
  w.clear_keys();
  w.register_key(ui::key::CtrlEsc);
  w.register_key(ui::key::CtrlEnter);
  for (int k : keys) w.register_key(k);
  w.accept();
  if (w.keycode() == ui::key::CtrlEnter) {
    w.update();
    w.select(w.field());
    w.select_all();
  }
  return w.keycode();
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

}  // namespace kv::engine
