// The report on the screen ("CON"): the bytes laid out as a printer would.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/columns.hpp"
#include "ui/console_output.hpp"
#include "ui_fixture.hpp"

namespace kv::ui::test {
namespace {

// Writes the parts to a new "CON" output; returns the close() result.
bool print(std::vector<std::string> parts) {
  ConsoleOutput out;
  bool ok = true;
  for (const auto& p : parts) ok = out.write(p) && ok;
  return out.close() && ok;
}

using OutputTest = UiTest;

TEST_F(OutputTest, ConsoleLaysTheBytesOutAsAPrinterWould) {
  set_cursor({1, 1, false});
  EXPECT_TRUE(print({"ab\r\ncd\x1b\a", "\n\r", "\xc3", "\xa9", "\r\n", std::string(85, 'x')}));
  EXPECT_EQ(at(1, 1, 4), "ab  ");
  EXPECT_EQ(at(2, 1, 4), "cd  ");
  EXPECT_EQ(at(3, 1, 2), "é ");
  EXPECT_EQ(at(4, 1, kCols), std::string(kCols, 'x'));
  EXPECT_FALSE(cursor().visible);
  print({"\fnew page"});
  EXPECT_EQ(at(1, 1, 9), "new page ");
  EXPECT_EQ(at(2, 1, 2), "  ");
  // At the bottom the screen scrolls.
  set_cursor({24, 1, false});
  print({"row 24\r\nrow 25\r\nrow 26"});
  EXPECT_EQ(at(23, 1, 6), "row 24");
  EXPECT_EQ(at(24, 1, 6), "row 25");
  EXPECT_EQ(at(25, 1, 6), "row 26");
  EXPECT_EQ(at(1, 1, 3), "   ");
}

TEST_F(OutputTest, ConsoleGivesAWideCharacterTwoColumns) {
  set_cursor({1, 1, false});
  EXPECT_TRUE(print({"\u4e2d\u6587|\r\n", std::string(79, '.') + "\u4e2d|"}));
  EXPECT_EQ(at(1, 1, 5), "\u4e2d\u6587|");
  EXPECT_EQ(grid()[0][1].ch, kWideTail);
  EXPECT_EQ(grid()[0][4].ch, U'|') << "the text after them keeps its column";
  EXPECT_EQ(grid()[1][79].ch, U' ') << "a wide character that would straddle the edge is left out";
}

// A combining mark takes no column on the screen, as in the report's layout: whatever
// stands before it, the text after it keeps the column the layout gave it.
TEST_F(OutputTest, ConsoleGivesACombiningMarkNoColumnOfItsOwn) {
  struct Case {
    const char* name;
    std::string bytes;  // one line, ending in '|'
    std::string shown;  // the cells from column 1 up to the '|'
  };
  const Case cases[] = {
      {"at the start of the line", "\u0301ab|", "ab|"},
      {"alone in the line", "\u0301|", "|"},
      {"after a blank", "x \u0301ab|", "x\u00b7ab|"},
      {"after a wide character", "\u4e2d\u0301x|", "\u4e2dx|"},
      {"composing with a wide character", "\u304b\u3099x|", "\u304cx|"},
      {"composing with its letter", "e\u0301x|", "\u00e9x|"},
      {"over a letter it does not compose with", "q\u0301x|", "qx|"},
      {"two in a row after a letter", "e\u0301\u0323x|", "\u00e9x|"},
      {"two in a row after a blank", "a \u0301\u0302b|", "a\u00b7b|"},
      {"two in a row at the start", "\u0301\u0302ab|", "ab|"},
      {"a field beginning with one", "A " + base::fit_columns("\u0301Name", 6) + "|",
       "A\u00b7Name  |"},
      {"zero-width and bidirectional controls", "a\u200bb\u202ec|", "abc|"},
      {"a C1 control keeps its column", "a\u0085b|", "a\u00b7b|"},
  };
  for (const Case& c : cases) {
    set_cursor({1, 1, false});
    print({"\f" + c.bytes});
    const auto bar =
        static_cast<int>(base::line_columns(c.bytes.substr(0, c.bytes.size() - 1))) + 1;
    EXPECT_EQ(grid()[0][bar - 1].ch, U'|')
        << c.name << ": the layout puts the bar in column " << bar;
    EXPECT_EQ(at(1, 1, bar), c.shown) << c.name;
    EXPECT_EQ(at(1, bar + 1, 2), "  ") << c.name;
  }
  // Over the last column of a full line, and cut between two writes.
  print({"\f" + std::string(79, '.') + "e\xcc", "\x81"});
  EXPECT_EQ(grid()[0][79].ch, U'\u00e9');
  EXPECT_EQ(at(2, 1, 1), " ");
}

}  // namespace
}  // namespace kv::ui::test
