// The colour setting of the real program in tmux: monochrome at once, and after a restart.
#include <gtest/gtest.h>

#include <regex>
#include <string>

#include "data/catalogue.hpp"
#include "e2e/catalogue_support.hpp"

namespace kv::e2e {
namespace {

// Whether any cell of the pane is drawn in blue, foreground or background.
bool shows_blue(const std::string& colored) {
  static const std::regex blue("\x1b\\[([0-9]*;)*(34|44|94|104)(;[0-9]*)*m");
  return std::regex_search(colored, blue);
}

using Utilities = CatalogueE2E;

TEST_F(Utilities, MonochromeChosenInTheMenuHoldsAcrossARestart) {
  ASSERT_TRUE(init());
  start();
  ASSERT_TRUE(wait(" Quit "));
  ASSERT_TRUE(shows_blue(t->screen(true))) << "the designed colours have blue";

  keys({"Down", "Down", "Down", "Down", "Enter"});
  ASSERT_TRUE(wait(" Change Default Colors "));
  keys({"Enter"});
  ASSERT_TRUE(wait("Press Enter to change colors."));
  keys({"Right", "Enter", "Enter"});
  // The main menu alone again, in monochrome.
  ASSERT_TRUE(t->wait_for("the main menu alone", [](const std::string& s) {
    return s.find(" Quit ") != std::string::npos && s.find("Utility") == std::string::npos &&
           s.find("Select Color") == std::string::npos;
  }));
  ASSERT_TRUE(t->wait_for("no blue", [this](const std::string&) {
    return !shows_blue(t->screen(true));
  })) << t->screen(true);
  ASSERT_TRUE(quit());

  std::string mode;
  ASSERT_NO_FATAL_FAILURE(with_files([&mode](data::Catalogue& cat) {
    ASSERT_TRUE(cat.read_settings().ok());
    mode = cat.settings.COLOR_MODE.str();
  }));
  EXPECT_EQ(mode, "M");

  start();
  ASSERT_TRUE(wait(" Quit "));
  EXPECT_FALSE(shows_blue(t->screen(true))) << t->screen(true);
  ASSERT_TRUE(quit());
}

}  // namespace
}  // namespace kv::e2e
