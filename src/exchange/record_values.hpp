// What the import and the export ask of a record's values.
#pragma once

#include <type_traits>

#include "data/text.hpp"

namespace kv::exchange {

// Whether a record holds anything besides its numbers that are zero: a details record
// whose fields are all blank (its key numbers cleared first) stands for no details.
template <class R>
bool holds_something(R r) {
  bool any = false;
  r.fields([&](const auto& f) {
    using F = std::decay_t<decltype(f)>;
    if constexpr (std::is_arithmetic_v<F>) {
      any = any || f != 0;
    } else {
      any = any || !data::trim_right(f.str()).empty();
    }
  });
  return any;
}

}  // namespace kv::exchange
