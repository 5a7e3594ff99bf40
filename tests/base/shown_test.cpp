/*
 * Checks how text is prepared for showing: controls become visible escapes, other characters pass
 * unchanged, and a limit cuts long text with "...".
 */
#include "base/shown.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace kv::base {
namespace {

TEST(Shown, EscapesEveryControlAndKeepsTheRest) {
  struct Case {
    std::string text, expected;
  };
  const std::vector<Case> cases = {
      {"plain text", "plain text"},
      {"\x1b[2J", "\\x1b[2J"},
      {"bell\a", "bell\\x07"},
      {"\x1b]0;title\a", "\\x1b]0;title\\x07"},
      {"a\nb\tc\rd", "a\\x0ab\\x09c\\x0dd"},
      {"del\x7f", "del\\x7f"},
      {std::string("nul\0x", 5), "nul\\x00x"},
      {"csi \xC2\x9B" "2J", "csi \\u009b2J"},
      {"\xC2\x80 and \xC2\x9F", "\\u0080 and \\u009f"},
      {"Zo\xC3\xAB \xE2\x82\xAC \xF0\x9F\x8E\xB5", "Zo\xC3\xAB \xE2\x82\xAC \xF0\x9F\x8E\xB5"},
      {"Zo\xEB", "Zo\\xeb"},
      {"back\\slash", "back\\slash"},
  };
  for (const Case& c : cases) EXPECT_EQ(shown(c.text), c.expected) << c.expected;
}

// The limit counts input characters: two é take four bytes and two ESC print as eight characters,
// yet both fit a limit of 2.
TEST(Shown, KeepsAtMostTheCharactersAsked) {
  EXPECT_EQ(shown("abcdef", 6), "abcdef");
  EXPECT_EQ(shown("abcdefg", 6), "abcdef...");
  EXPECT_EQ(shown("\xC3\xA9\xC3\xA9\xC3\xA9", 2), "\xC3\xA9\xC3\xA9...");
  EXPECT_EQ(shown("\x1b\x1b\x1b", 2), "\\x1b\\x1b...");
  const std::string huge(50'000'000, 'x');
  EXPECT_EQ(shown(huge, kExcerpt), std::string(kExcerpt, 'x') + "...");
  // Shown twice is shown once: an escaped text holds no control.
  const std::string once = shown("\x1b[31m\xC2\x9B");
  EXPECT_EQ(shown(once), once);
}

}  // namespace
}  // namespace kv::base
