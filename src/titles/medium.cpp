/*
 * Folds a medium's name to capitals and compares it by whole screen characters, while is_tape
 * hands its test to base.
 */
#include "titles/medium.hpp"

#include <string>

#include "base/fold.hpp"
#include "base/medium.hpp"
#include "ui/screen.hpp"

namespace kv::titles {

bool media_holds(const data::Str<10>& media, std::u32string_view word) {
  const std::u32string text = ui::screen_chars(base::upper(media.padded()));
  // For "CASS" at is 0, then 4; at 8 only two characters remain, so the loop ends.
  for (std::size_t at = 0; at + word.size() <= text.size(); at += word.size()) {
    if (text.compare(at, word.size(), word) == 0) return true;
  }
  return false;
}

bool is_tape(const data::Str<10>& media) { return base::is_tape(media.str()); }

bool is_cassette(const data::Str<10>& media) { return media_holds(media, U"CASS"); }

}  // namespace kv::titles
