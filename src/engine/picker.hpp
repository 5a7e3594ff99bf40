// The picker protocol: a list called to choose an entry for its caller.
#pragma once

#include "data/file.hpp"
#include "engine/session.hpp"
#include "ui/window.hpp"

namespace kv::engine {

// Runs the list as a picker: the caller's action code is saved, the list runs with
// action code 4 and the code is restored afterwards, with its message (SETMEMMSG). True
// when the user picked an entry: the list's record buffer holds it. list is called without
// arguments (the table's list, or a caller's wrapper of it).
template <class List>
bool pick(List list) {
  const int16_t saved = GLO.ACTION;
  GLO.ACTION = action::Pick;
  list();
  const bool picked = GLO.ACTION == action::Done;
  GLO.ACTION = saved;
  SETMEMMSG();
  return picked;
}

// The check of form field `field` against a lookup table: its value is looked up in file
// by key (exact match, letter case ignored by the key); when it is missing, the table's
// list opens as a picker at the nearest entry, and a value picked there is copied into
// the field. Returns true when the value was found or picked; false when the picker was
// abandoned, in which case the field is selected again and keeps the typed value.
template <class V, class R, class K, class List>
bool lookup(ui::Window& w, int field, V& value, data::File<R>& file, K& key_field,
            data::KeyId key, List list) {
  key_field = value.str();
  file.get(key);
  if (file.error_code() == 0) return true;
  if (!pick(list)) {
    w.select(field);
    return false;
  }
  value = key_field.str();
  w.display(field);
  return true;
}

}  // namespace kv::engine
