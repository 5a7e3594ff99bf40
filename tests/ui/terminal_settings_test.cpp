// The settings of the real terminal that can be checked without one: the Esc wait from
// ESCDELAY and KORVEN.INI, and the too-small message.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <cstdlib>
#include <stdexcept>

#include "ui/curses_terminal.hpp"
#include "ui/esc_delay.hpp"

namespace kv::ui {
namespace {

TEST(EscDelay, EnvironmentOverSettingsFileOverTheDefault) {
  struct Case {
    const char* environment;
    std::optional<std::string> file;
    int ms;
  };
  // The environment wins whenever it holds a value: "25" over "250" gives 25, while "" over "60"
  // falls through to the file's 60. Blanks around the number are ignored, and 0 and 10000 are the
  // two ends of the accepted range.
  const Case cases[] = {
      {nullptr, std::nullopt, 100},
      {"", std::nullopt, 100},  // set but empty counts as unset
      {nullptr, "250", 250},
      {nullptr, "0", 0},
      {"25", "250", 25},
      {" 40 ", std::nullopt, 40},
      {"", "60", 60},
      {"10000", std::nullopt, 10000},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(esc_delay_ms(c.environment, c.file), c.ms)
        << (c.environment ? c.environment : "(unset)") << " / " << c.file.value_or("(none)");
  }
}

TEST(EscDelay, AValueThatIsNotMillisecondsIsRefusedNamingWhereItStands) {
  struct Case {
    const char* environment;
    std::optional<std::string> file;
    const char* where;
  };
  // 10001 is one past the top of the range. The row with 25ms and 100 shows that a bad environment
  // value is refused outright, not passed over for the good one in the file.
  const Case cases[] = {
      {"abc", std::nullopt, "ESCDELAY=abc: "},
      {"-5", std::nullopt, "ESCDELAY=-5: "},
      {"10001", std::nullopt, "ESCDELAY=10001: "},
      {"25ms", "100", "ESCDELAY=25ms: "},
      {nullptr, "fast", "KORVEN.INI: escdelay = fast: "},
      {nullptr, "1.5", "KORVEN.INI: escdelay = 1.5: "},
  };
  for (const auto& c : cases) {
    try {
      esc_delay_ms(c.environment, c.file);
      ADD_FAILURE() << c.where << " was taken";
    } catch (const std::runtime_error& e) {
      EXPECT_EQ(std::string(e.what()),
                std::string(c.where) +
                    "the wait after Esc must be a whole number of milliseconds from 0 to 10000");
    }
  }
}

// KORVEN.INI as the Esc wait reads it, in a directory of the test's own.
TEST(EscDelay, ReadFromTheSettingsFileUnderTheEnvironment) {
  // The working directory and ESCDELAY belong to the whole process, so both are kept and put back
  // at the end for the tests that follow.
  const auto home = std::filesystem::current_path();
  const auto dir = std::filesystem::temp_directory_path() /
                   ("kv-escdelay-" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir);
  std::filesystem::current_path(dir);
  const char* saved = std::getenv("ESCDELAY");
  // A copy of the text, since the pointer from getenv may no longer be valid once the variable is
  // changed; later, saved only tells whether there was a value.
  const std::string kept = saved ? saved : "";
  ::unsetenv("ESCDELAY");
  EXPECT_EQ(esc_delay_ms(), 100) << "no KORVEN.INI";
  // The temporary stream is closed at the end of the statement, so the file is complete before it
  // is read. The line starting with a semicolon is passed over: 250 is taken, not 1.
  std::ofstream("KORVEN.INI") << "; escdelay = 1\nprinter = lp\nEscDelay = 250\nescdelay = 300\n";
  EXPECT_EQ(esc_delay_ms(), 250) << "the first line of the name, in any letter case";
  ::setenv("ESCDELAY", "40", 1);
  EXPECT_EQ(esc_delay_ms(), 40);
  std::ofstream("KORVEN.INI") << "escdelay = quick\n";
  ::unsetenv("ESCDELAY");
  EXPECT_THROW(esc_delay_ms(), std::runtime_error);
  std::ofstream("KORVEN.INI") << "escdelay =\n";
  EXPECT_EQ(esc_delay_ms(), 100) << "an empty line is no setting";
  if (saved) ::setenv("ESCDELAY", kept.c_str(), 1);
  std::filesystem::current_path(home);
  std::filesystem::remove_all(dir);
}

TEST(SmallTerminalMessage, NamesTheSizeAndFitsFortyColumns) {
  struct Case {
    int cols, rows;
    std::size_t width;  // the widest a line may be
  };
  // The limit is the smaller of 40 and the terminal's columns: 132 gives 40, 12 gives 12. The
  // terminal of 132 by 24 is wide enough but one row short.
  for (const auto& c : {Case{60, 20, 40}, Case{79, 25, 40}, Case{132, 24, 40}, Case{30, 10, 30},
                        Case{12, 5, 12}}) {
    const auto lines = small_terminal_message(c.cols, c.rows);
    std::string joined;
    for (const auto& l : lines) {
      EXPECT_LE(l.size(), c.width) << c.cols << "x" << c.rows << ": " << l;
      joined += (joined.empty() ? "" : " ") + l;
    }
    EXPECT_EQ(joined, "This terminal is " + std::to_string(c.cols) + " columns by " +
                          std::to_string(c.rows) +
                          " rows. Make it at least 80 columns by 25 rows, or press Ctrl-X to "
                          "leave.");
  }
  // The first line has 39 characters; with the next word, Make, it would have 44 and pass the
  // limit of 40.
  EXPECT_EQ(small_terminal_message(60, 20),
            (std::vector<std::string>{"This terminal is 60 columns by 20 rows.",
                                      "Make it at least 80 columns by 25 rows,",
                                      "or press Ctrl-X to leave."}));
}

}  // namespace
}  // namespace kv::ui
