// The words of a text as the search index keeps them.
//
// The text is folded as the keys fold it (base::fold), then cut into words: runs of
// letters, digits and marks; everything else separates. A run in a script written without
// spaces (Chinese, Japanese, Korean, Thai, Lao, Khmer, Myanmar) has no words to cut at,
// so it is given as its overlapping pairs of characters, "東京都" as "東京", "京都", each
// at a position of its own; its last character is given once more, alone, at the
// position of the last pair (or alone when the run is one character). A word inside
// such a run is then the phrase of its own pairs, and one character the prefix of a pair
// or that last character.
#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>

namespace kv::base {

struct SearchWord {
  std::string_view text;    // folded
  std::size_t start = 0;    // byte offsets in the folded text
  std::size_t end = 0;
  bool same_place = false;  // at the position of the word before it
};

// The longest word kept, in bytes; a longer one is cut at a character boundary.
inline constexpr std::size_t kSearchWordBytes = 96;

// Calls word() for every word of the folded text, in order.
void each_search_word(std::string_view folded, const std::function<void(const SearchWord&)>& word);

// Whether c belongs to a script written without spaces, whose runs are given as pairs.
bool written_without_spaces(char32_t c);

// The folded words of a text, as strings (each_search_word of fold(text)).
std::string search_folded(std::string_view text);

}  // namespace kv::base
