// What a typed character does to the text before the cursor: text typed is kept in the
// normal form C (base/nfc.hpp), so an accent typed after its letter makes one character.
#pragma once

#include <string>

namespace kv::ui {

// Whether a typed character that does not compose with the one before it may go into a
// text: a printable one, or a combining mark (which stands as a placeholder).
bool typeable(char32_t c);

struct Typed {
  bool composed = false;  // chars is one character that takes the place of `before`
  std::u32string chars;   // otherwise: the characters to insert
};

// Character c typed after `before` (0 at the start of the text). When the two compose
// into one character (e and U+0301 are é; a Hangul vowel after its consonant makes the
// syllable), that character replaces `before`; otherwise c is inserted in its normal
// form (the ohm sign as Ω).
Typed typed(char32_t before, char32_t c);

}  // namespace kv::ui
