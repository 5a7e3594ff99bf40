// The help file shipped with the program: every topic a window names is there, and every
// line fits the help window.
#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "data/text.hpp"
#include "ui/help.hpp"

namespace kv::app {
namespace {

const std::string kHelp = std::string(KORVEN_SOURCE_DIR) + "/help/KORVEN.HLP";
constexpr std::size_t kViewerWidth = 68;  // the text columns of the help window

TEST(HelpFile, HasEveryTopicTheWindowsName) {
  for (const char* topic : {"HLP_MENU", "HLP_LIS1", "HLP_LIST", "HLP_FORM", "HLP_FIND", "HLP_DEVICE"}) {
    const auto lines = ui::help_topic(kHelp, topic);
    EXPECT_GT(lines.size(), 5u) << topic;
  }
  bool alternates = false;
  for (const auto& line : ui::help_topic(kHelp, "HLP_FORM")) {
    alternates = alternates || (line.find("Ctrl-J") != std::string::npos &&
                                line.find("Ctrl-X") != std::string::npos);
  }
  EXPECT_TRUE(alternates) << "the alternates of Ctrl-Enter and Ctrl-Esc are told";
  std::string device;
  for (const auto& line : ui::help_topic(kHelp, "HLP_DEVICE")) device += line + "\n";
  for (const char* setting : {"printer = pdf", "printer = text", "paper = A4", ".pdf"})
    EXPECT_NE(device.find(setting), std::string::npos) << "the output-device help tells " << setting;
}

TEST(HelpFile, EveryLineFitsTheHelpWindow) {
  std::ifstream in(kHelp);
  ASSERT_TRUE(in) << kHelp;
  std::string line;
  int number = 0;
  while (std::getline(in, line)) {
    ++number;
    EXPECT_LE(data::char_count(line), kViewerWidth) << "line " << number << ": " << line;
  }
}

}  // namespace
}  // namespace kv::app
