// Only printable characters enter the grid; wide ones take two cells.
#include <gtest/gtest.h>

#include "ui_fixture.hpp"

namespace kv::ui::test {
namespace {

// An unprintable character becomes one dot, so the rest of an escape sequence is left as plain
// text. The bytes c2 9b decode to one control character and give one dot; bytes that do not decode
// give one dot each, three for the encoded surrogate.
TEST(Sanitise, StoredTextCanNeverDriveTheTerminal) {
  struct Case {
    const char* what;
    std::string in;
    std::string out;
  } cases[] = {
      {"plain", "Abba - Gold", "Abba - Gold"},
      {"latin-1 and euro", "Café €5", "Café €5"},
      {"escape sequence", "\x1b[31mred", "·[31mred"},
      {"bell, tab, newline, cr, backspace", "a\a\t\n\r\bz", "a·····z"},
      {"delete and c1 control", "a\x7f\xc2\x9b", "a··"},
      {"right-to-left override", "abc\u202Edef", "abc·def"},
      {"zero width space and joiner", "a\u200Bb\u200Dc", "a·b·c"},
      {"combining accent", "e\u0301", "e·"},
      {"double width", "漢字", "漢字"},
      {"fullwidth and emoji", "ＡＢ🎸", "ＡＢ🎸"},
      {"invalid utf-8", "a\xff\xfe" "b\xe2\x82", "a··b··"},
      {"surrogate encoded", "\xed\xa0\x80", "···"},
  };
  for (const auto& c : cases) EXPECT_EQ(to_utf8(screen_chars(c.in)), c.out) << c.what;
}

// From column 78 only abc fits, in columns 78 to 80; row 0 is off the screen.
TEST_F(UiTest, ShowClipsAndSanitises) {
  show(1, 78, "abcdef");
  show(2, 1, "\x1b]0;x\a");
  show(0, 1, "outside");
  EXPECT_EQ(at(1, 78, 3), "abc");
  EXPECT_EQ(at(2, 1, 6), "·]0;x·");
}

}  // namespace
}  // namespace kv::ui::test
