/*
 * Checks how text is measured, cut, padded and compared, and the wording that belongs to each
 * error code. Widths are counted in characters of UTF-8 and not in bytes, and a byte that belongs
 * to no valid sequence counts as one character. Comparison follows the keys of the data files, so
 * case and trailing blanks make no difference there. Each test stands alone and needs no data
 * file.
 */
#include "data/text.hpp"

#include <gtest/gtest.h>

#include "data/errors.hpp"
#include "data/schema.hpp"

namespace kv::data {
namespace {

// An invalid sequence is counted byte by byte: the two bytes of the overlong form give 2 and the
// three of the surrogate give 3.
TEST(Text, CharCountCountsCodePointsAndStrayBytesAsOne) {
  struct Case {
    std::string s;
    std::size_t n;
  } cases[] = {
      {"", 0},
      {"ABC", 3},
      {"\xC3\xA9t\xC3\xA9", 3},  // été
      {"\xE2\x82\xAC", 1},       // €
      {"\xF0\x9F\x8E\xB5", 1},   // 🎵
      {"\xFF", 1},
      {"a\x80z", 3},
      {"\xC3", 1},          // cut-off sequence
      {"\xC0\xAF", 2},      // overlong form
      {"\xED\xA0\x80", 3},  // surrogate
  };
  for (const auto& c : cases) EXPECT_EQ(char_count(c.s), c.n) << c.s;
}

// same_key() says what the stored key values say: two texts are one value exactly when
// their key texts are equal.
TEST(Text, SameKeyComparesAsTheKeyHoldsTheValue) {
  // Some literals are split because a hex escape takes in every hex digit that follows, and the
  // "c" of "cho" is one.
  struct Case {
    std::string a, b;
    bool same;
  } cases[] = {
      {"Rock", "rock", true},
      {"Rock", "Rock   ", true},
      {"\xC3\xA9" "cho", "\xC3\x89" "CHO", true},  // écho, ÉCHO
      {"\xC3\x9F" "e", "SSE", true},                 // ße folds as sse
      {"Rock", "Rocks", false},
      {"Rock", "R0ck", false},
      {" Rock", "Rock", false},  // leading blanks count
      {"", "   ", true},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(same_key(c.a, c.b), c.same) << c.a << " / " << c.b;
    // The width of 20 is more than any sample needs, so no difference is lost by cutting.
    EXPECT_EQ(same_key(c.a, c.b), detail::key_text(c.a, 20) == detail::key_text(c.b, 20)) << c.a;
  }
}

TEST(Text, CutStopsAtACharacterBoundary) {
  EXPECT_EQ(cut("ABCDEF", 3), "ABC");
  EXPECT_EQ(cut("AB", 5), "AB");
  EXPECT_EQ(cut("\xC3\xA9\xC3\xA9\xC3\xA9", 2), "\xC3\xA9\xC3\xA9");
  EXPECT_EQ(cut("a\xE2\x82\xAC"
                "b",
                2),
            "a\xE2\x82\xAC");
  // Stray bytes are cut one at a time, in step with how they are counted.
  EXPECT_EQ(cut("\xFF\xFE\xFD", 2), "\xFF\xFE");
  EXPECT_EQ(cut("ABC", 0), "");
}

TEST(Text, TrimRightDropsTrailingBlanksOnly) {
  EXPECT_EQ(trim_right("ROCK   "), "ROCK");
  EXPECT_EQ(trim_right("  ROCK"), "  ROCK");
  EXPECT_EQ(trim_right("   "), "");
  // Only the space is a blank here; a tab stays.
  EXPECT_EQ(trim_right("A\t"), "A\t");
}

TEST(Text, PadCutsOrFillsToExactWidth) {
  EXPECT_EQ(pad("AB", 4), "AB  ");
  EXPECT_EQ(pad("ABCDEF", 4), "ABCD");
  EXPECT_EQ(pad("\xC3\xA9", 3), "\xC3\xA9  ");
  // Two characters in five bytes still get three blanks, since the fill is counted in characters.
  EXPECT_EQ(char_count(pad("\xC3\xA9\xE2\x82\xAC", 5)), 5u);
  EXPECT_EQ(pad("", 2), "  ");
}

TEST(Text, StrCutsToWidthAndComparesBlankPadded) {
  Str<4> s("ROCKY");
  EXPECT_EQ(s.str(), "ROCK");
  // Trailing blanks are dropped when the value is stored, and those of the other side are ignored
  // when comparing.
  Str<4> t("RO  ");
  EXPECT_EQ(t.str(), "RO");
  EXPECT_TRUE(t == "RO    ");
}

TEST(ErrorTexts, TextsOfEveryCode) {
  struct Case {
    int code;
    const char* text;
  } cases[] = {{0, ""},
               {2, "FILE NOT FOUND"},
               {4, "TOO MANY OPEN FILES"},
               {5, "ACCESS DENIED"},
               {33, "RECORD NOT AVAILABLE"},
               {34, "END OF FILE"},
               {35, "RECORD NOT FOUND"},
               {36, "INVALID DATA FILE"},
               {38, "INVALID KEY FILE"},
               {40, "CREATES DUPLICATE KEY"},
               {46, "KEY FILE MUST BE REBUILT"},
               {60, "INVALID MEMO FILE"}};
  // The wording is compared exactly, so a changed text has to be changed here too.
  for (const auto& c : cases) EXPECT_EQ(error_text(c.code), c.text) << c.code;
}

}  // namespace
}  // namespace kv::data
