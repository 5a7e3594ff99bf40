// The help file shipped with the program: every topic a window names is there, and every
// line fits the help window.
#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <string>

#include "app/app.hpp"
#include "data/text.hpp"
#include "details/details.hpp"
#include "engine/more_menu.hpp"
#include "reports/reports.hpp"
#include "reports/settings.hpp"
#include "support/catalogue.hpp"
#include "ui/help.hpp"

namespace kv::app {
namespace {

const std::string kHelp = std::string(KORVEN_SOURCE_DIR) + "/help/KORVEN.HLP";
constexpr std::size_t kViewerWidth = 68;  // the text columns of the help window

TEST(HelpFile, HasEveryTopicTheWindowsName) {
  for (const char* topic : {"HLP_MENU", "HLP_LIS1", "HLP_LIST", "HLP_FORM", "HLP_FIND",
                            "HLP_DEVICE", "HLP_RPT", "HLP_UTIL", "HLP_MORE", "HLP_DETAIL",
                            "HLP_SRCH"}) {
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
  for (const char* setting : {"printer = pdf", "printer = text", "paper = A4", ".pdf",
                              "printer = <command>", "printer = file:", "\"+\""})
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

// F1 shows the topic of the window it is pressed in: the main menu's topic, which says Esc
// stays in the menu, belongs to the main menu alone.
class WindowTopicTest : public test::CatalogueTest {
 protected:
  void TearDown() override {
    ui::help_file("");
    CatalogueTest::TearDown();
  }
};

TEST_F(WindowTopicTest, EachWindowShowsItsOwnTopic) {
  struct Case {
    const char* window;
    std::function<void()> procedure;
    const char* heading;  // the first line of the window's topic
  };
  const Case cases[] = {
      {"main menu", [this] { main_menu(cat); }, "MAIN MENU"},
      {"report menu", [this] { reports::report_menu(cat); }, "REPORT MENU"},
      {"utilities menu", [this] { reports::utilities_menu(cat); }, "UTILITIES MENU"},
      {"output device", [this] { (void)reports::choose_device(cat); }, "OUTPUT OF A REPORT"},
      {"more menu", [] { engine::more_menu({{"Details", [] {}}}); }, "MORE"},
      {"details form", [this] { details::edit_details(cat, data::cleared<data::TitleRecord>()); },
       "DETAILS"},
  };
  for (const auto& c : cases) {
    ui::help_file(kHelp);
    vt->keys({ui::key::F1});  // the help window then waits for its Esc
    EXPECT_FALSE(run(c.procedure)) << c.window;
    EXPECT_GT(find_row(c.heading), 0) << c.window << ":\n" << [&] {
      std::string all;
      for (int r = 1; r <= 25; ++r) all += row(r) + "\n";
      return all;
    }();
    if (std::string(c.heading) != "MAIN MENU") {
      EXPECT_EQ(find_row("MAIN MENU"), 0) << c.window;
    }
    ui::blank();
  }
}

}  // namespace
}  // namespace kv::app
