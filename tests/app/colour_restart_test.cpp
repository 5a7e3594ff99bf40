// The colour setting from the main menu: the choice is stored and the main menu starts
// again, alone on a blank screen, in the colours chosen.
#include <gtest/gtest.h>

#include <string>

#include "app/app.hpp"
#include "data/catalogue.hpp"
#include "support/catalogue.hpp"

namespace kv::app {
namespace {

using namespace data;
namespace k = ui::key;

constexpr int kTop = 3, kLeft = 16;  // the main menu window, 21 x 49, centred

class ColourRestartTest : public test::CatalogueTest {
 protected:
  std::string stored_mode() {
    SettingsRecord settings;
    EXPECT_TRUE(cat.settings_file.get(1, settings).ok());
    return settings.COLOR_MODE.str();
  }
  bool run_main() {
    return run([this] { app::run_main(cat); });
  }
  // From the main menu: System Utilities, Change Default Colors, move the mark, confirm.
  void choose(int arrow) {
    vt->keys({k::Down, k::Down, k::Down, k::Down, k::Enter, k::Enter, arrow, k::Enter, k::Enter});
  }
};

TEST_F(ColourRestartTest, TheMainMenuStartsAgainInTheChosenColours) {
  struct Case {
    int arrow;
    const char* mode;
    ui::Colors window;
  };
  const Case cases[] = {
      {k::Right, "M", {7, 0}},  // white on blue shows light grey on black
      {k::Left, "C", {15, 1}},
  };
  for (const auto& c : cases) {
    choose(c.arrow);
    EXPECT_FALSE(run_main()) << c.mode;
    EXPECT_TRUE(vt->script_done()) << c.mode;
    EXPECT_EQ(stored_mode(), c.mode);
    EXPECT_EQ(colors(kTop + 1, kLeft + 2), c.window) << c.mode;
    EXPECT_EQ(colors(kTop + 5, kLeft + 8), (ui::Colors{0, 7})) << "the menu panel keeps its colours";
    EXPECT_EQ(cells(kTop + 14, kLeft + 16, 18), " System Utilities ");
    // Nothing of the utilities menu or the colour window is left on the screen.
    EXPECT_EQ(find_row("Utility"), 0) << c.mode;
    EXPECT_EQ(find_row("Select Color"), 0) << c.mode;
    EXPECT_EQ(row(1), std::string(80, ' '));
  }
}

TEST_F(ColourRestartTest, EscOnTheColourMenuChangesNothing) {
  vt->keys({k::Down, k::Down, k::Down, k::Down, k::Enter, k::Enter, k::Right, k::Esc});
  EXPECT_FALSE(run_main());
  EXPECT_EQ(stored_mode(), "C");
  EXPECT_NE(find_row(" Return to Main Menu "), 0) << "back in the utilities menu";
  EXPECT_EQ(colors(kTop + 1, kLeft + 2), (ui::Colors{15, 1}));
}

}  // namespace
}  // namespace kv::app
