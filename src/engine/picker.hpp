// A form field checked against a lookup table, with the table's list as its picker.
#pragma once

#include <optional>

#include "data/file.hpp"
#include "data/text.hpp"
#include "ui/window.hpp"

namespace kv::engine {

// The check of form field `field` against a lookup table: its value is looked up in file
// along key (exact match, letter case ignored by the key); when it is missing, pick opens
// the table's list as a picker at the nearest entry (pick(near) returns the entry chosen,
// or none), and a value picked there is copied into the field. Returns true when the
// value was found or picked; false when the picker was abandoned, in which case the field
// is selected again and keeps the typed value.
template <int N, class R, class Pick>
bool lookup(ui::Window& w, int field, data::Str<N>& value, data::File<R>& file,
            data::Str<N> R::*key_field, data::KeyId key, Pick pick) {
  R probe = data::cleared<R>();
  probe.*key_field = value.str();
  if (file.get(key, probe).ok()) return true;
  const std::optional<R> chosen = pick(probe);
  if (!chosen) {
    w.select(field);
    return false;
  }
  value = ((*chosen).*key_field).str();
  w.display(field);
  return true;
}

}  // namespace kv::engine
