// The settings of the real terminal that can be checked without one: the Esc wait from
// ESCDELAY over the setting's, and the too-small message.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <stdexcept>

#include "ui/curses_terminal.hpp"
#include "ui/esc_delay.hpp"

namespace kv::ui {
namespace {

TEST(EscDelay, EnvironmentOverTheSetting) {
  struct Case {
    const char* environment;
    int setting;
    int ms;
  };
  // A null pointer stands for a variable that is not set. Blanks around the number are ignored,
  // both limits, 0 and 10000, are accepted, and "0" is a real value that wins over the setting.
  const Case cases[] = {
      {nullptr, 100, 100},
      {"", 100, 100},  // set but empty counts as unset
      {nullptr, 250, 250},
      {nullptr, 0, 0},
      {"25", 250, 25},
      {" 40 ", 100, 40},
      {"", 60, 60},
      {"10000", 100, 10000},
      {"0", 100, 0},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(esc_delay_ms(c.environment, c.setting), c.ms)
        << (c.environment ? c.environment : "(unset)") << " / " << c.setting;
  }
}

TEST(EscDelay, AValueThatIsNotMillisecondsIsRefusedNamingWhereItStands) {
  // A lone blank is refused although an empty value counts as unset, and "25ms" is not read as 25.
  const std::pair<const char*, const char*> cases[] = {
      {"abc", "ESCDELAY=abc: "},
      {"-5", "ESCDELAY=-5: "},
      {"10001", "ESCDELAY=10001: "},
      {"25ms", "ESCDELAY=25ms: "},
      {" ", "ESCDELAY= : "},
      {"\x1b[2J", "ESCDELAY=\\x1B[2J: "},  // shown, not acted on by the terminal
  };
  for (const auto& [environment, where] : cases) {
    try {
      // The setting passed is valid, so only the environment's value can cause the throw.
      esc_delay_ms(environment, 100);
      // ADD_FAILURE() records the failure without throwing, so the remaining cases still run.
      ADD_FAILURE() << where << " was taken";
    } catch (const std::runtime_error& e) {
      EXPECT_EQ(std::string(e.what()),
                std::string(where) +
                    "the wait after Esc must be a whole number of milliseconds from 0 to 10000");
    }
  }
}

// ESCDELAY as the process's environment holds it.
TEST(EscDelay, ReadFromTheEnvironmentOverTheSetting) {
  const char* saved = std::getenv("ESCDELAY");
  // The value is copied because changing the environment may invalidate the pointer from getenv().
  // Afterwards the pointer only tells whether the variable was set, which lets a set but empty one
  // be restored as such.
  const std::string kept = saved ? saved : "";
  ::unsetenv("ESCDELAY");
  EXPECT_EQ(esc_delay_ms(250), 250) << "no ESCDELAY";
  ::setenv("ESCDELAY", "40", 1);
  EXPECT_EQ(esc_delay_ms(250), 40);
  ::setenv("ESCDELAY", "quick", 1);
  EXPECT_THROW(esc_delay_ms(250), std::runtime_error);
  ::setenv("ESCDELAY", "", 1);
  EXPECT_EQ(esc_delay_ms(250), 250) << "an empty ESCDELAY is none";
  if (saved) ::setenv("ESCDELAY", kept.c_str(), 1);
  else ::unsetenv("ESCDELAY");
}

TEST(SmallTerminalMessage, NamesTheSizeAndFitsFortyColumns) {
  struct Case {
    int cols, rows;
    std::size_t width;  // the widest a line may be
  };
  // 79x25 and 132x24 each fall short in one direction only. Lines stay within 40 columns even on a
  // wide terminal, and within the terminal's own width when that is less.
  for (const auto& c : {Case{60, 20, 40}, Case{79, 25, 40}, Case{132, 24, 40}, Case{30, 10, 30},
                        Case{12, 5, 12}}) {
    const auto lines = small_terminal_message(c.cols, c.rows);
    std::string joined;
    for (const auto& l : lines) {
      EXPECT_LE(l.size(), c.width) << c.cols << "x" << c.rows << ": " << l;
      // Joining with single blanks must give back the full sentence, so lines may break only
      // between words and lose nothing.
      joined += (joined.empty() ? "" : " ") + l;
    }
    EXPECT_EQ(joined, "This terminal is " + std::to_string(c.cols) + " columns by " +
                          std::to_string(c.rows) +
                          " rows. Make it at least 80 columns by 25 rows, or press Ctrl-X to "
                          "leave.");
  }
  // The first two lines are 39 characters each; the next word, "Make" or "or", would take either
  // past 40.
  EXPECT_EQ(small_terminal_message(60, 20),
            (std::vector<std::string>{"This terminal is 60 columns by 20 rows.",
                                      "Make it at least 80 columns by 25 rows,",
                                      "or press Ctrl-X to leave."}));
}

}  // namespace
}  // namespace kv::ui
