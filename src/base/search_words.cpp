#include "base/search_words.hpp"

#include <utf8proc.h>

#include "base/fold.hpp"
#include "base/utf8.hpp"

namespace kv::base {

namespace {

enum class Class { Gap, Word, Pairs };

}  // namespace

// Scripts whose words are not separated by spaces.
bool written_without_spaces(char32_t c) {
  return (c >= 0x0E00 && c <= 0x0EFF) ||    // Thai, Lao
         (c >= 0x1000 && c <= 0x109F) ||    // Myanmar
         (c >= 0x1100 && c <= 0x11FF) ||    // Hangul jamo
         (c >= 0x1780 && c <= 0x17FF) ||    // Khmer
         (c >= 0x2E80 && c <= 0x2FDF) ||    // CJK radicals
         (c >= 0x3040 && c <= 0x30FF) ||    // Hiragana, Katakana
         (c >= 0x3130 && c <= 0x318F) ||    // Hangul compatibility jamo
         (c >= 0x31F0 && c <= 0x31FF) ||    // Katakana extensions
         (c >= 0x3400 && c <= 0x4DBF) ||    // CJK extension A
         (c >= 0x4E00 && c <= 0x9FFF) ||    // CJK unified ideographs
         (c >= 0xA960 && c <= 0xA97F) ||    // Hangul jamo extended A
         (c >= 0xAC00 && c <= 0xD7FF) ||    // Hangul syllables, jamo extended B
         (c >= 0xF900 && c <= 0xFAFF) ||    // CJK compatibility ideographs
         (c >= 0x20000 && c <= 0x3FFFF);    // CJK extensions B and later
}

namespace {

Class class_of(char32_t c) {
  if (c < 0x80) {
    const bool alnum = (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
    return alnum ? Class::Word : Class::Gap;
  }
  if (c == utf8::kInvalid) return Class::Gap;
  if (written_without_spaces(c)) return Class::Pairs;
  switch (utf8proc_category(static_cast<utf8proc_int32_t>(c))) {
    case UTF8PROC_CATEGORY_LU:
    case UTF8PROC_CATEGORY_LL:
    case UTF8PROC_CATEGORY_LT:
    case UTF8PROC_CATEGORY_LM:
    case UTF8PROC_CATEGORY_LO:
    case UTF8PROC_CATEGORY_MN:
    case UTF8PROC_CATEGORY_MC:
    case UTF8PROC_CATEGORY_ME:
    case UTF8PROC_CATEGORY_ND:
    case UTF8PROC_CATEGORY_NL:
    case UTF8PROC_CATEGORY_NO:
      return Class::Word;
    default:
      return Class::Gap;
  }
}

// The end of the longest prefix of word[start, end) of at most kSearchWordBytes that ends
// at a character boundary.
std::size_t cut_end(std::string_view text, std::size_t start, std::size_t end) {
  if (end - start <= kSearchWordBytes) return end;
  std::size_t pos = start, last = start;
  while (pos < end && pos - start <= kSearchWordBytes) {
    last = pos;
    utf8::next(text, pos);
    if (pos - start <= kSearchWordBytes) last = pos;
  }
  return last;
}

}  // namespace

void each_search_word(std::string_view text, const std::function<void(const SearchWord&)>& word) {
  std::size_t pos = 0;
  while (pos < text.size()) {
    std::size_t at = pos;
    const Class c = class_of(utf8::next(text, pos));
    if (c == Class::Gap) continue;
    if (c == Class::Word) {
      std::size_t end = pos;
      for (std::size_t p = pos; p < text.size();) {
        if (class_of(utf8::next(text, p)) != Class::Word) break;
        end = p;
      }
      const std::size_t cut = cut_end(text, at, end);
      word({text.substr(at, cut - at), at, cut, false});
      pos = end;
      continue;
    }
    // A run of a spaceless script: its pairs, then its last character alone.
    std::size_t prev = at, cur = pos;  // prev: start of the character before cur
    bool paired = false;
    while (cur < text.size()) {
      std::size_t next = cur;
      if (class_of(utf8::next(text, next)) != Class::Pairs) break;
      word({text.substr(prev, next - prev), prev, next, false});
      paired = true;
      prev = cur;
      cur = next;
    }
    word({text.substr(prev, cur - prev), prev, cur, paired});
    pos = cur;
  }
}

std::string search_folded(std::string_view text) {
  const std::string folded = fold(text);
  std::string out;
  each_search_word(folded, [&](const SearchWord& w) {
    if (!out.empty()) out += w.same_place ? '|' : ' ';
    out += w.text;
  });
  return out;
}

}  // namespace kv::base
