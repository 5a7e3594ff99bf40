// The check of a field against a lookup table, opening the table's list as a picker when
// the value is not in it.
#pragma once

#include "data/file.hpp"
#include "engine/session.hpp"
#include "ui/window.hpp"

namespace kv::engine {

// Looks the value of form field `field` up in `file` by `key` (exact match, letter case
// ignored by the key). When it is missing, the picker opens at the nearest entry; a value
// picked there is copied into the field. Returns true when the value was found or picked;
// false when the picker was abandoned, in which case the field is selected again.
template <class V, class R, class K>
bool lookup(ui::Window& w, int field, V& value, data::File<R>& file, K& key_field,
            data::KeyId key, void (*picker)()) {
  key_field = value.str();
  file.get(key);
  if (file.error_code() == 0) return true;
  const int16_t saved = GLO.ACTION;
  GLO.ACTION = action::Pick;
  picker();
  if (GLO.ACTION != action::Done) {
    w.select(field);
    GLO.ACTION = saved;
    SETMEMMSG();
    return false;
  }
  value = key_field.str();
  w.display(field);
  GLO.ACTION = saved;
  SETMEMMSG();
  return true;
}

}  // namespace kv::engine
