// The command line of korven and korven-init: --help, --version, and everything else an
// error with the usage, before the program does anything.
#include "app/command_line.hpp"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

namespace kv::app {
namespace {

// The last number is the most operands the program takes; with 0, a plain word such as "catalogue"
// is already an error.
const ProgramInfo kNoOperands{"korven", "korven [OPTION]...", "What it does.\n", "1.2", 0};
const ProgramInfo kOneOperand{"korven-init", "korven-init [OPTION]... [DIR]", "Prepares.\n",
                              "1.2", 1};
// The first number is the most operands accepted, the second the fewest required. With 2 and 2,
// none or one is "missing operand" and a third is unexpected; kOneOperand leaves the second out
// and runs without an operand too.
const ProgramInfo kTwoOperands{"korven-demo", "korven-demo [OPTION]... CSV DIR", "Fills.\n",
                               "1.2", 2, 2};

struct Parsed {
  CommandLine line;
  std::string out, err;
};

// Writing left the position at the end, so the stream is rewound before reading. It is also closed
// here, so each stream can be read just once.
std::string contents(std::FILE* f) {
  std::fflush(f);
  std::rewind(f);
  std::string s;
  // The result stays an int until it is compared with EOF; as a char, a byte of 255 could pass for
  // the end.
  for (int c; (c = std::fgetc(f)) != EOF;) s += static_cast<char>(c);
  std::fclose(f);
  return s;
}

// Builds the arguments as main would receive them. The program name gets a directory in front
// while the expected messages start with the bare name, so printing argv[0] unchanged would fail
// the tests.
Parsed parse(const ProgramInfo& info, std::vector<std::string> args) {
  args.insert(args.begin(), std::string("/some/path/") + info.name);
  std::vector<char*> argv;
  // The pointers lead into the strings of args, so they are taken after the insert, which may move
  // them. The closing null is not counted in argc.
  for (auto& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  std::FILE* out = std::tmpfile();
  std::FILE* err = std::tmpfile();
  Parsed r;
  r.line = read_command_line(static_cast<int>(args.size()), argv.data(), info, out, err);
  r.out = contents(out);
  r.err = contents(err);
  return r;
}

TEST(CommandLine, HelpAndVersionGoToStandardOutputAndEndWithZero) {
  struct Case {
    std::vector<std::string> args;
    std::string out;
  };
  const Case cases[] = {
      {{"--help"}, "Usage: korven [OPTION]...\nWhat it does.\n"},
      {{"-h"}, "Usage: korven [OPTION]...\nWhat it does.\n"},
      {{"--he"}, "Usage: korven [OPTION]...\nWhat it does.\n"},  // a unique abbreviation
      {{"--version"}, "korven 1.2\n"},
      {{"-V"}, "korven 1.2\n"},
  };
  for (const auto& c : cases) {
    const Parsed r = parse(kNoOperands, c.args);
    ASSERT_TRUE(r.line.exit_status) << c.args[0];
    EXPECT_EQ(*r.line.exit_status, 0) << c.args[0];
    EXPECT_EQ(r.out, c.out) << c.args[0];
    EXPECT_EQ(r.err, "") << c.args[0];
  }
}

TEST(CommandLine, AnythingElseIsAnErrorWithTheUsageOnStandardError) {
  struct Case {
    const ProgramInfo* info;
    std::vector<std::string> args;
    std::string first_line;
  };
  // After "--" even "--help" is an operand, and with a limit of 0 an unexpected one. With too many
  // operands the first one over the limit is named: "b" of "a", "b".
  const Case cases[] = {
      {&kNoOperands, {"--bogus"}, "korven: unknown option '--bogus'"},
      {&kNoOperands, {"-x"}, "korven: unknown option '-x'"},
      {&kNoOperands, {"--help=yes"}, "korven: unknown option '--help=yes'"},
      {&kNoOperands, {"catalogue"}, "korven: unexpected argument 'catalogue'"},
      {&kNoOperands, {"--", "--help"}, "korven: unexpected argument '--help'"},
      {&kOneOperand, {"--version2"}, "korven-init: unknown option '--version2'"},
      {&kOneOperand, {"a", "b"}, "korven-init: unexpected argument 'b'"},
      {&kOneOperand, {"-q", "dir"}, "korven-init: unknown option '-q'"},
      {&kTwoOperands, {}, "korven-demo: missing operand"},
      {&kTwoOperands, {"tracks.csv"}, "korven-demo: missing operand"},
      {&kTwoOperands, {"tracks.csv", "demo", "more"}, "korven-demo: unexpected argument 'more'"},
  };
  for (const auto& c : cases) {
    const Parsed r = parse(*c.info, c.args);
    const std::string name = c.info->name;
    ASSERT_TRUE(r.line.exit_status) << c.first_line;
    EXPECT_EQ(*r.line.exit_status, 2) << c.first_line;
    EXPECT_EQ(r.out, "") << c.first_line;
    // The whole text is compared, so nothing may be added. For "-x" it is the error line, then
    // "Usage: korven [OPTION]...", then "Try 'korven --help' for more information."
    EXPECT_EQ(r.err, c.first_line + "\nUsage: " + c.info->usage + "\nTry '" + name +
                         " --help' for more information.\n")
        << c.first_line;
  }
}

TEST(CommandLine, OperandsUpToTheLimitAreHandedOn) {
  struct Case {
    std::vector<std::string> args;
    std::vector<std::string> operands;
  };
  const Case cases[] = {
      {{}, {}},
      {{"music"}, {"music"}},
      {{"--", "-odd"}, {"-odd"}},  // a directory named with a dash, after "--"
  };
  for (const auto& c : cases) {
    const Parsed r = parse(kOneOperand, c.args);
    EXPECT_FALSE(r.line.exit_status);
    EXPECT_EQ(r.line.operands, c.operands);
    EXPECT_EQ(r.out + r.err, "");
  }
  // Options are read wherever they stand, so help after a directory is still help.
  const Parsed late = parse(kOneOperand, {"music", "--help"});
  ASSERT_TRUE(late.line.exit_status);
  EXPECT_EQ(*late.line.exit_status, 0);
  EXPECT_TRUE(late.out.starts_with("Usage: korven-init"));
  // Help needs none of the operands a program requires.
  const Parsed help = parse(kTwoOperands, {"--help"});
  ASSERT_TRUE(help.line.exit_status);
  EXPECT_EQ(*help.line.exit_status, 0);
  EXPECT_EQ(help.out, "Usage: korven-demo [OPTION]... CSV DIR\nFills.\n");
  const Parsed both = parse(kTwoOperands, {"tracks.csv", "demo"});
  EXPECT_FALSE(both.line.exit_status);
  EXPECT_EQ(both.line.operands, (std::vector<std::string>{"tracks.csv", "demo"}));
}

}  // namespace
}  // namespace kv::app
