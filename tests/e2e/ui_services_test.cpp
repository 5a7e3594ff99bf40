// The screen services on a real terminal: ui_demo in tmux at 80x25.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "e2e/tmux.hpp"

namespace kv::e2e {
namespace {

namespace fs = std::filesystem;

class UiServices : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = fs::temp_directory_path() /
           ("kv-ui-e2e-" + std::to_string(getpid()) + "-" +
            ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::create_directories(dir_);
  }
  void TearDown() override { fs::remove_all(dir_); }
  std::string result() const {
    std::ifstream in(dir_ / "result.txt");
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  }
  // The demo under a shell, which reports the exit status once the demo is gone and
  // then stays, so that its output is still on the screen to be read.
  std::unique_ptr<Tmux> start() {
    const std::string cmd =
        std::string(UI_DEMO_BIN) + " result.txt; echo \"demo exit=$?\"; exec sleep 600";
    return std::make_unique<Tmux>(std::vector<std::string>{"sh", "-c", cmd}, dir_.string(),
                                  std::map<std::string, std::string>{{"LANG", "C.UTF-8"}});
  }
  fs::path dir_;
};

TEST_F(UiServices, EntryMenuAndListByKeysWithCtrlEnterAlternate) {
  auto t = start();
  ASSERT_TRUE(t->wait_for("UI Demo"));
  const auto rows = t->lines();
  ASSERT_EQ(rows.size(), 25u);
  // The 16x50 window is centred: rows 5 to 20, columns 16 to 65.
  EXPECT_EQ(rows[4].find("╔"), 15u);
  EXPECT_EQ(rows[4].substr(15, 3 * 50), "╔" + [] {
    std::string s;
    for (int i = 0; i < 48; ++i) s += "═";
    return s;
  }() + "╗");
  t->type("Zoë Café");
  t->keys({"Left", "BSpace", "Home", "Delete", "Enter"});  // "oë Caé"
  t->keys({"Down", "Down", "Up", "Enter"});                // " Green "
  t->keys({"Down", "Down", "PageDown"});
  ASSERT_TRUE(t->wait_for("Last key: 270"));
  t->keys({"C-PageUp"});
  ASSERT_TRUE(t->wait_for("Last key: 284"));
  t->keys({"F7"});
  ASSERT_TRUE(t->wait_for("Last key: 2055"));
  t->keys({"C-j"});  // Ctrl-Enter
  ASSERT_TRUE(t->wait_for("demo exit=0"));
  EXPECT_EQ(result(), "end=ctrl-enter\nname=oë Caé\nchoice= Green \nrow=Cherry\n");
}

TEST_F(UiServices, CtrlXEndsAndTheTerminalIsGivenBack) {
  auto t = start();
  ASSERT_TRUE(t->wait_for("UI Demo"));
  EXPECT_EQ(t->query("#{alternate_on}"), "1");
  t->keys({"Escape"});  // a lone Esc is a key of its own: the x that follows is typed
  t->type("x");
  ASSERT_TRUE(t->wait_for("Name: x"));
  t->keys({"C-x"});  // Ctrl-Esc
  ASSERT_TRUE(t->wait_for("demo exit=0"));
  EXPECT_EQ(result(), "end=ctrl-esc\nname=\nchoice=\nrow=\n");
  EXPECT_EQ(t->query("#{alternate_on}"), "0");
  EXPECT_EQ(t->query("#{cursor_flag}"), "1");
  EXPECT_EQ(t->screen().find("UI Demo"), std::string::npos);
}

TEST_F(UiServices, ScreenIsRedrawnCentredAfterAResize) {
  auto t = start();
  ASSERT_TRUE(t->wait_for("UI Demo"));
  t->resize(60, 20);
  ASSERT_TRUE(t->wait_for("This terminal is 60 columns by 20 rows."));
  t->resize(100, 29);
  ASSERT_TRUE(t->wait_for("the window centred in 100x29", [](const std::string& s) {
    // Two more rows above and ten more columns to the left than at 80x25.
    std::istringstream in(s);
    std::string line;
    for (int r = 0; std::getline(in, line); ++r)
      if (line.find("╔") != std::string::npos) return r == 6 && line.find("╔") == 25u;
    return false;
  }));
  t->keys({"C-x"});
  EXPECT_TRUE(t->wait_for("demo exit=0"));
}

}  // namespace
}  // namespace kv::e2e
