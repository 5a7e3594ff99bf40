// Columns of text on a terminal or a printed line, and text fitted to a width.
#include "base/columns.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace kv::base {
namespace {

TEST(Columns, WideZeroAndSingleCharacters) {
  const struct {
    char32_t c;
    int cols;
  } cases[] = {
      {U'a', 1},       {U'\u00e9', 1},  {U'\u0141', 1},  {U'\u03a9', 1},  {U'\u041a', 1},
      {U'\u4e2d', 2},  {U'\u307f', 2},  {U'\ud55c', 2},  {U'\uff21', 2},  // fullwidth A
      {U'\uff76', 1},                                                     // half-width ｶ
      {U'\U0001F3B8', 2},                                                 // emoji 🎸
      {U'\u0301', 0},  {U'\u200b', 0},  {U'\u202e', 0},  {U'\u00ad', 0},  {U'\x07', 0},
      {U'\x9b', 0},    {U'\u0378', 0},  // unassigned
  };
  for (const auto& c : cases) EXPECT_EQ(columns(c.c), c.cols) << std::hex << unsigned(c.c);
}

// Widths are remembered once asked: every code point, asked again, keeps the width it had
// the first time, whatever was asked in between.
TEST(Columns, EveryCodePointKeepsItsWidthWhenAskedAgain) {
  std::vector<int8_t> first;
  first.reserve(0x110000 + 2);
  for (char32_t c = 0; c <= 0x110001; ++c) first.push_back(static_cast<int8_t>(columns(c)));
  int wide_ones = 0;
  for (char32_t c = 0x110001;; --c) {
    const int again = columns(c);
    ASSERT_EQ(again, first[c]) << std::hex << unsigned(c);
    if (again == 2) ++wide_ones;
    EXPECT_EQ(wide(c), again == 2) << std::hex << unsigned(c);
    if (c == 0) break;
  }
  EXPECT_GT(wide_ones, 10000) << "the CJK blocks are wide";
}

TEST(Columns, OnAPrintedLineACharacterCountsOneAWideOneTwoAndAMarkNone) {
  EXPECT_EQ(line_columns("\u4e2d\u6587 ok"), 7u);
  EXPECT_EQ(line_columns("\U0001F3B8!"), 3u);
  EXPECT_EQ(line_columns("q\u0301"), 1u) << "a mark prints over its letter";
  EXPECT_EQ(line_columns("a\u200bb\u202e\u00ad"), 2u) << "invisible controls take no column";
  EXPECT_EQ(line_columns("\x1b" "E"), 2u) << "printer codes count as the characters they are";
  EXPECT_EQ(line_columns("a\xC3"), 2u) << "a stray byte is one character";
}

TEST(Columns, FitShowsWholeCharactersAndBlanksTheRest) {
  const struct {
    const char* in;
    std::size_t width;
    const char* out;
  } cases[] = {
      {"abc", 5, "abc  "},
      {"abcdef", 4, "abcd"},
      {"\u4e2d\u6587\u5b57", 5, "\u4e2d\u6587 "},  // the third would straddle: a blank
      {"\u4e2d\u6587\u5b57", 6, "\u4e2d\u6587\u5b57"},
      {"a\u4e2d", 2, "a "},
      {"\u00c9tude", 3, "\u00c9tu"},
      {"q\u0301xy", 2, "q\u0301x"},  // a mark stays with its letter, in no column of its own
      {"\x1b" "E", 4, "\x1b" "E  "},
      {"", 3, "   "},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(fit_columns(c.in, c.width), c.out) << c.in << " in " << c.width;
    EXPECT_EQ(line_columns(fit_columns(c.in, c.width)), c.width);
  }
}

}  // namespace
}  // namespace kv::base
