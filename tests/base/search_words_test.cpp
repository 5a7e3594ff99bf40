// The words the search index keeps of a text: folded as the keys fold, cut at anything
// that is not a letter, digit or mark, and runs of spaceless scripts as pairs.
#include "base/search_words.hpp"

#include <gtest/gtest.h>

#include <string>

#include "base/fold.hpp"

namespace kv::base {
namespace {

struct WordsCase {
  const char* name;
  const char* text;
  const char* words;  // ' ' between words at new positions, '|' before one at the same place
};

const WordsCase kWordsCases[] = {
    {"words and case", "Let It Bleed", "let it bleed"},
    {"punctuation separates", "Rock'n'Roll (Live, 1972)", "rock n roll live 1972"},
    {"accents fold as keys do", "\u00c9tude No. 3 \u2013 Stra\u00dfe", "etude no 3 strasse"},
    {"cyrillic and greek are words", "\u041a\u0418\u041d\u041e \u0393\u03ac\u03bc\u03bf\u03c2",
     "\u043a\u0438\u043d\u043e \u03b3\u03b1\u03bc\u03bf\u03c3"},
    {"digits inside a word", "Sgt.Pepper's 2nd", "sgt pepper s 2nd"},
    {"chinese run as pairs", "\u6771\u4eac\u90fd",  // 東京都
     "\u6771\u4eac \u4eac\u90fd|\u90fd"},
    {"one character alone", "\u6771", "\u6771"},
    {"a spaceless run ends at latin", "\u6771\u4eacTokyo", "\u6771\u4eac|\u4eac tokyo"},
    {"japanese kana", "\u3042\u3044\u3046",  // あいう
     "\u3042\u3044 \u3044\u3046|\u3046"},
    {"thai", "\u0e01\u0e02\u0e04", "\u0e01\u0e02 \u0e02\u0e04|\u0e04"},
    {"nothing but gaps", " -- ! ", ""},
    {"wide latin folds to ascii", "\uff21\uff22\uff23", "abc"},
};

TEST(SearchWords, FoldsAndCutsAsTheIndexKeepsThem) {
  for (const auto& c : kWordsCases) {
    EXPECT_EQ(search_folded(c.text), c.words) << c.name;
  }
}

TEST(SearchWords, OffsetsNameTheWordInTheFoldedText) {
  const std::string folded = fold("ab, \u6771\u4eac");
  each_search_word(folded, [&](const SearchWord& w) {
    EXPECT_EQ(folded.substr(w.start, w.end - w.start), w.text);
  });
}

TEST(SearchWords, ALongWordIsCutAtACharacterBoundary) {
  std::string text;
  for (int i = 0; i < 60; ++i) text += "\u00e9";  // two bytes each, folded to one
  text += "\u0416";                              // then 2-byte letters
  for (int i = 0; i < 60; ++i) text += "\u0416";
  const std::string folded = fold(text);
  int n = 0;
  each_search_word(folded, [&](const SearchWord& w) {
    ++n;
    EXPECT_LE(w.text.size(), kSearchWordBytes);
    EXPECT_EQ(w.text.size() % 2, 0u);  // 60 ascii + cyrillic pairs of bytes: never half of one
  });
  EXPECT_EQ(n, 1);
}

}  // namespace
}  // namespace kv::base
