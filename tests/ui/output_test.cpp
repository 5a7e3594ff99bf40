// Report output, byte for byte: files, append, the printer command and the screen.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "base/columns.hpp"
#include "ui/report.hpp"
#include "ui_fixture.hpp"

namespace kv::ui::test {
namespace {

namespace fs = std::filesystem;

// Runs each test in a directory of its own, where KORVEN.INI may name the printer.
class OutputTest : public UiTest {
 protected:
  // The old directory must be read before the change, since TearDown() returns to it. The process
  // id keeps test programs running at the same time apart; tests within one process reuse the
  // name, as each removes the directory when it ends.
  void SetUp() override {
    UiTest::SetUp();
    dir_ = fs::temp_directory_path() / ("kvui-output-" + std::to_string(getpid()));
    fs::create_directories(dir_);
    old_ = fs::current_path();
    fs::current_path(dir_);
  }
  // Going back comes before the removal: otherwise the process would stand in a deleted directory
  // and the next SetUp() could not read its current path.
  void TearDown() override {
    fs::current_path(old_);
    fs::remove_all(dir_);
  }
  // A missing file reads as an empty string, just like an empty one.
  static std::string read(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  }
  // Each call replaces KORVEN.INI, so one test can try several printers. The temporary stream
  // closes at the end of the statement, so the setting is complete on disk before print() runs.
  static void printer(const std::string& setting) {
    std::ofstream("KORVEN.INI") << "; installation settings\n  Printer = " << setting << "\n";
  }
  // Writes the parts to the device; returns the close() result and the error text.
  static std::pair<bool, std::string> print(const std::string& device,
                                            std::vector<std::string> parts) {
    std::string error;
    auto out = open_output(device, error);
    if (!out) return {false, error};
    bool ok = true;
    // The write stands left of the && so that later parts are still written after one has failed;
    // the other way round, the first failure would skip the rest. The close below is placed the
    // same way.
    for (const auto& p : parts) ok = out->write(p) && ok;
    ok = out->close() && ok;
    // The text is taken after close(), so that a failure which shows only there is included.
    return {ok, out->error()};
  }
  fs::path dir_, old_;
};

// A line feed before its carriage return, an escape, a byte that never occurs in UTF-8 and a form
// feed: any tidying of line ends or re-encoding on the way would change the comparison.
const std::string kPage = "  Heading\n\r\x1b(s16H\xff\r\f\r";

TEST_F(OutputTest, FileGetsTheBytesExactlyAndPlusAppends) {
  EXPECT_EQ(print("REPORT.TXT", {"\r"}), (std::pair<bool, std::string>{true, ""}));
  EXPECT_EQ(print("+REPORT.TXT", {kPage, "end\r\n"}).first, true);
  EXPECT_EQ(read("REPORT.TXT"), "\r" + kPage + "end\r\n");
  EXPECT_TRUE(print("REPORT.TXT", {"new"}).first);  // without "+" the file starts again
  EXPECT_EQ(read("REPORT.TXT"), "new");
}

TEST(DeviceNames, CompareWithoutRegardToLetterCase) {
  // Blanks around the name and after the "+" do not count, but the rest must match whole: a digit,
  // an extension or a path makes it an ordinary file.
  const std::pair<const char*, Device> cases[] = {
      {"LPT1", Device::Printer}, {"lpt1", Device::Printer}, {" +Lpt1 ", Device::Printer},
      {"CON", Device::Screen},   {"con", Device::Screen},   {"+CON", Device::Screen},
      {"+ con", Device::Screen}, {"CON1", Device::File},    {"con.txt", Device::File},
      {"./con", Device::File},   {"LPT", Device::File},
  };
  for (const auto& [name, device] : cases) EXPECT_EQ(device_of(name), device) << name;
}

TEST_F(OutputTest, FailuresAreReportedNotLost) {
  EXPECT_EQ(print("no/such/dir/R.TXT", {"x"}).second,
            "Cannot Write no/such/dir/R.TXT - Error: No such file or directory");
  // /dev/full opens normally and refuses the data with ENOSPC, so this failure comes after the
  // open, unlike the one above.
  const auto full = print("/dev/full", {std::string(1 << 16, 'x')});
  EXPECT_FALSE(full.first);
  EXPECT_EQ(full.second, "Cannot Write /dev/full - Error: No space left on device");
}

TEST_F(OutputTest, PrinterIsTheCommandOfTheInstallationRunWithoutAShell) {
  // dd copies its standard input to a file, which shows exactly what the command was fed. The
  // quotes have to be gone when dd gets its argument, as it would refuse the operand with them on.
  printer("dd of=printed.bin 'status=none'");
  EXPECT_EQ(print("LPT1", {kPage, "$(touch hacked);x"}), (std::pair<bool, std::string>{true, ""}));
  EXPECT_EQ(read("printed.bin"), kPage + "$(touch hacked);x");
  EXPECT_FALSE(fs::exists("hacked"));
}

TEST_F(OutputTest, PrinterFileCollectsEveryRun) {
  printer("file:spool.prn");
  EXPECT_TRUE(print("LPT1", {"\r"}).first);
  EXPECT_TRUE(print("+LPT1", {kPage}).first);
  EXPECT_EQ(read("spool.prn"), "\r" + kPage);
}

TEST_F(OutputTest, FailingPrinterCommandsGiveAMessage) {
  // The message names the program that could not be started, without its arguments.
  printer("/no/such/spooler -o raw");
  EXPECT_EQ(print("LPT1", {"x"}).second,
            "Cannot Print - Error: /no/such/spooler: No such file or directory");
  // This command does start, and its own error output, less the line end, becomes the message. The
  // redirection works because the setting names sh itself; the quotes keep the script one
  // argument.
  printer("sh -c 'echo lp: scheduler not responding >&2; exit 1'");
  EXPECT_EQ(print("LPT1", {"x"}), (std::pair<bool, std::string>{
                                      false, "Cannot Print - Error: lp: scheduler not responding"}));
  printer("true");  // ends at once without reading: the writes fail, the program goes on
  // One mebibyte is more than a Linux pipe holds by default (64 KiB), so the data cannot simply
  // vanish into the buffer. An unhandled SIGPIPE would end the whole test program here.
  EXPECT_FALSE(print("LPT1", {std::string(1 << 20, 'x')}).first);
}

TEST_F(OutputTest, ConsoleLaysTheBytesOutAsAPrinterWould) {
  set_cursor({1, 1, false});
  // "\n\r" ends a line as "\r\n" does, and the two bytes of é arrive in separate writes yet make
  // one character. Escape and bell leave nothing visible after "cd".
  EXPECT_TRUE(print("CON", {"ab\r\ncd\x1b\a", "\n\r", "\xc3", "\xa9", "\r\n", std::string(85, 'x')})
                  .first);
  EXPECT_EQ(at(1, 1, 4), "ab  ");
  EXPECT_EQ(at(2, 1, 4), "cd  ");
  EXPECT_EQ(at(3, 1, 2), "é ");
  EXPECT_EQ(at(4, 1, kCols), std::string(kCols, 'x'));
  EXPECT_FALSE(cursor().visible);
  print("CON", {"\fnew page"});
  EXPECT_EQ(at(1, 1, 9), "new page ");
  EXPECT_EQ(at(2, 1, 2), "  ");
  // At the bottom the screen scrolls.
  set_cursor({24, 1, false});
  // Rows 24 and 25 are filled, then the third line pushes everything up by one: "row 24" ends on
  // row 23 and "new page" leaves row 1.
  print("+CON", {"row 24\r\nrow 25\r\nrow 26"});
  EXPECT_EQ(at(23, 1, 6), "row 24");
  EXPECT_EQ(at(24, 1, 6), "row 25");
  EXPECT_EQ(at(25, 1, 6), "row 26");
  EXPECT_EQ(at(1, 1, 3), "   ");
}

TEST_F(OutputTest, ConsoleGivesAWideCharacterTwoColumns) {
  set_cursor({1, 1, false});
  EXPECT_TRUE(print("CON", {"\u4e2d\u6587|\r\n", std::string(79, '.') + "\u4e2d|"}).first);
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
  // A mark after a blank appears as a dot in the blank's own cell, so "x", blank, mark, "ab" fills
  // four columns and the bar stands in the fifth.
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
    print("CON", {"\f" + c.bytes});
    // The expected column comes from the report's layout function, not from the screen, so the two
    // measures are checked against each other.
    const auto bar =
        static_cast<int>(base::line_columns(c.bytes.substr(0, c.bytes.size() - 1))) + 1;
    EXPECT_EQ(grid()[0][bar - 1].ch, U'|')
        << c.name << ": the layout puts the bar in column " << bar;
    EXPECT_EQ(at(1, 1, bar), c.shown) << c.name;
    EXPECT_EQ(at(1, bar + 1, 2), "  ") << c.name;
  }
  // Over the last column of a full line, and cut between two writes.
  print("CON", {'\f' + std::string(79, '.') + "e\xcc", "\x81"});
  // U+0301 is the bytes CC 81, so the first must be held until the second write. The mark then
  // joins the e in column 80 instead of wrapping to row 2.
  EXPECT_EQ(grid()[0][79].ch, U'\u00e9');
  EXPECT_EQ(at(2, 1, 1), " ");
}

}  // namespace
}  // namespace kv::ui::test
