/*
 * Normalises a key together with the character before it; a single resulting character means the
 * two composed.
 */
#include "ui/typing.hpp"

#include "base/nfc.hpp"
#include "ui/screen.hpp"

namespace kv::ui {

bool typeable(char32_t c) { return printable(c) || base::combining_mark(c); }

Typed typed(char32_t before, char32_t c) {
  // The start of the text (0), control characters and placeholders never compose.
  if (before >= 0x20 && before != kPlaceholder) {
    const std::u32string pair{before, c};
    std::u32string both = base::nfc(std::u32string_view(pair));
    if (both.size() == 1) return {true, std::move(both)};
  }
  return {false, base::nfc(std::u32string_view(&c, 1))};
}

}  // namespace kv::ui
