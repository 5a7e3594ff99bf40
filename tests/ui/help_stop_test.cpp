// The help file lookup and viewer, and the stop box.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "ui/stop.hpp"
#include "ui_fixture.hpp"

namespace kv::ui::test {
namespace {

namespace fs = std::filesystem;

// Tests the help lookup, the help viewer and the stop box by feeding scripted keys and looking at
// the screen. The fixture writes a small help file into a directory named after the process and
// makes that the current one, so bare file names resolve there. A snapshot queued between keys
// catches a window while it is open, since it is gone from the grid once the call returns.
class Help : public UiTest {
 protected:
  void SetUp() override {
    UiTest::SetUp();
    dir_ = fs::temp_directory_path() / ("kvui-help-" + std::to_string(getpid()));
    fs::create_directories(dir_);
    old_ = fs::current_path();
    fs::current_path(dir_);
    // Line ends are mixed, and the last topic ends in a blank line that the lookup must drop. The
    // temporary stream closes at the end of the statement, so the file is complete before a test
    // reads it.
    std::ofstream("TEST.HLP") << "ignored before the first topic\n"
                              << "@@HLP_MENU\r\nThe main menu.\r\nChoose an item.\r\n"
                              << "@@HLP_FORM\nLine 1\n\n";
  }
  void TearDown() override {
    // Leave the directory before removing it, or current_path() would fail in the next SetUp().
    fs::current_path(old_);
    fs::remove_all(dir_);
  }
  // Whether the snapshot shows the text anywhere.
  static bool shows(const Grid& g, const std::string& text) {
    for (int r = 1; r <= kRows; ++r)
      if (VirtualTerminal::text(g, r).find(text) != std::string::npos) return true;
    return false;
  }
  fs::path dir_, old_;
};

TEST_F(Help, TopicsRunToTheNextTopic) {
  EXPECT_EQ(help_topic("TEST.HLP", "HLP_MENU"),
            (std::vector<std::string>{"The main menu.", "Choose an item."}));
  EXPECT_EQ(help_topic("TEST.HLP", "HLP_FORM"), (std::vector<std::string>{"Line 1"}));
  EXPECT_TRUE(help_topic("TEST.HLP", "HLP_LIST").empty());
  help_file("TEST.HLP");
  EXPECT_EQ(help_path(), "TEST.HLP");
  // A name that is not found empties the path instead of keeping TEST.HLP.
  help_file("MISSING.HLP");
  EXPECT_EQ(help_path(), "");
}

TEST_F(Help, ViewerAndFailureTexts) {
  struct Case {
    std::string file, topic, shown;
  } cases[] = {
      {"", "HLP_MENU", "No help is available"},
      {"MISSING.HLP", "HLP_MENU", "Help file cannot be found"},
      {"TEST.HLP", "HLP_LIST", "No help for this topic can be found"},
      {"TEST.HLP", "HLP_MENU", "Choose an item."},
  };
  for (const auto& c : cases) {
    help_file(c.file);
    const Grid before = grid();
    // Queued before the call, because show_help() returns only after a key closes its window.
    vt->snapshot().keys({key::Esc});
    show_help(c.topic);
    ASSERT_FALSE(vt->snapshots().empty());
    EXPECT_TRUE(shows(vt->snapshots().back(), c.shown)) << c.shown;
    EXPECT_EQ(grid(), before);  // the window is gone again
  }
}

TEST_F(UiTest, StopBoxReturnsOnEnterAndEndsOnEsc) {
  vt->keys({'x', key::F1}).snapshot().keys({key::Enter});
  stop("Cannot Open KVDEF - Error: FILE NOT FOUND");
  // One beep each for 'x' and F1, which leave the box open.
  EXPECT_EQ(vt->beeps(), 2);
  const Grid& box = vt->snapshots().back();
  std::string all;
  for (int r = 1; r <= kRows; ++r) all += VirtualTerminal::text(box, r) + "\n";
  EXPECT_NE(all.find("Program Stop  "), std::string::npos);
  EXPECT_NE(all.find("Cannot Open KVDEF - Error: FILE NOT FOUND"), std::string::npos);
  EXPECT_NE(all.find("Press Esc to quit program, Enter to continue"), std::string::npos);
  const Grid before = grid();
  vt->keys({key::Esc});
  EXPECT_THROW(stop("again"), ProgramEnd);
  // The box is taken off the screen even when stop() leaves by an exception.
  EXPECT_EQ(grid(), before);
}

}  // namespace
}  // namespace kv::ui::test
