#include "base/centre.hpp"

#include <gtest/gtest.h>

namespace kv::base {
namespace {

TEST(Centre, TextIsCentredWithoutItsOuterBlanksAndCutWhenTooLong) {
  const struct {
    const char* text;
    int width;
    const char* want;
  } cases[] = {
      {"ab", 6, "  ab  "},
      {"abc", 6, " abc  "},              // the odd blank goes to the right
      {"  ab   ", 6, "  ab  "},          // outer blanks do not count
      {"", 4, "    "},
      {"abcdefgh", 5, "abcde"},
      {"\xC3\xA9t\xC3\xA9", 5, " \xC3\xA9t\xC3\xA9 "},  // "été": widths count characters
      {"\u4e2d\u6587", 8, "  \u4e2d\u6587  "},      // a wide character counts two columns
      {"\u4e2d\u6587\u5b57", 5, "\u4e2d\u6587 "},  // cut: the straddling one left out
  };
  for (const auto& c : cases) EXPECT_EQ(centre(c.text, c.width), c.want) << c.text;
}

}  // namespace
}  // namespace kv::base
