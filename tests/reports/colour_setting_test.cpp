// The colour setting: the choice stored in the settings record, and the restart it asks for.
#include <gtest/gtest.h>

#include <string>

#include "app/app.hpp"
#include "data/records.hpp"
#include "engine/session.hpp"
#include "reports/settings.hpp"
#include "support/catalogue.hpp"

namespace kv::reports {
namespace {

using namespace data;
namespace k = ui::key;

constexpr int kTop = 9, kLeft = 20;  // the 9 x 42 window, centred

class ColourSettingTest : public test::CatalogueTest {
 protected:
  // The mode stored, and the catalogue's settings as the program read them.
  void store_mode(const char* mode) {
    cat.settings.COLOR_MODE = mode;
    const Status s = cat.settings_file.put(1, cat.settings);
    ASSERT_TRUE(s.ok()) << s.text();
  }
  std::string stored_mode() {
    SettingsRecord r;
    const Status s = cat.settings_file.get(1, r);
    EXPECT_TRUE(s.ok()) << s.text();
    return r.COLOR_MODE.str();
  }
  // Runs the colour setting; true when it asked for the main menu to start again.
  bool restarted() {
    try {
      colour_setting(cat);
    } catch (const engine::RestartMain&) {
      return true;
    }
    return false;
  }
};

TEST_F(ColourSettingTest, Screen) {
  EXPECT_FALSE(run([this] { colour_setting(cat); }));
  EXPECT_EQ(cells(kTop + 1, kLeft + 15, 12), "Select Color");
  EXPECT_EQ(cells(kTop + 4, kLeft + 5, 20), "Color or Monochrome ");
  EXPECT_EQ(cells(kTop + 7, kLeft + 7, 29), "Press Enter to change colors.");
  EXPECT_EQ(colors(kTop + 4, kLeft + 11), (ui::Colors{7, 4}));  // "or"
  EXPECT_EQ(colors(kTop + 1, kLeft + 15), (ui::Colors{15, 4}));
}

TEST_F(ColourSettingTest, ChoiceIsStoredAndRestartsTheMainMenu) {
  struct Case {
    const char* before;
    std::vector<int> keys;
    const char* after;
  };
  const Case cases[] = {
      {"C", {k::Right, k::Enter, k::Enter}, "M"},
      {"M", {k::Left, k::Enter, k::Enter}, "C"},
      {"M", {k::Enter, k::Enter}, "M"},  // the mark starts on the stored mode
      {"", {k::Enter, k::Enter}, "C"},
      {"C", {'m', k::Enter, k::Enter}, "M"},  // a typed letter moves the mark
  };
  for (const auto& c : cases) {
    ASSERT_NO_FATAL_FAILURE(store_mode(c.before));
    vt->keys(c.keys);
    EXPECT_TRUE(restarted()) << c.before << " -> " << c.after;
    EXPECT_EQ(stored_mode(), c.after) << c.before;
    EXPECT_EQ(cat.settings.COLOR_MODE.str(), c.after) << c.before;
    ui::refresh();
    EXPECT_EQ(vt->text(kTop + 1).find("Select Color"), std::string::npos)
        << "the window closed as the restart left it";
  }
}

TEST_F(ColourSettingTest, LeavingWritesNothing) {
  struct Case {
    const char* name;
    std::vector<int> keys;
    const char* in_memory;  // a completed choice stays in the settings for this run
  };
  const Case cases[] = {
      {"Esc on the menu", {k::Right, k::Esc}, "C"},
      {"Ctrl-Esc on the menu", {k::Right, k::CtrlEsc}, "C"},
      {"Ctrl-Esc at the prompt", {k::Right, k::Enter, k::CtrlEsc}, "M"},
      {"Esc at the prompt, then on the menu", {k::Right, k::Enter, k::Esc, k::Left, k::Esc}, "M"},
  };
  for (const auto& c : cases) {
    ASSERT_NO_FATAL_FAILURE(store_mode("C"));
    vt->keys(c.keys);
    EXPECT_FALSE(restarted()) << c.name;
    EXPECT_EQ(stored_mode(), "C") << c.name;
    EXPECT_EQ(cat.settings.COLOR_MODE.str(), c.in_memory) << c.name;
  }
}

TEST_F(ColourSettingTest, OtherKeysAtThePromptBeepAndWait) {
  ASSERT_NO_FATAL_FAILURE(store_mode("C"));
  const int beeps = vt->beeps();
  vt->keys({k::Right, k::Enter, 'x', '1'}).snapshot().keys({k::Enter});
  EXPECT_TRUE(restarted());
  EXPECT_EQ(vt->beeps(), beeps + 2);
  EXPECT_EQ(cells(kTop + 1, kLeft + 15, 12), "Select Color");  // still waiting
  EXPECT_EQ(stored_mode(), "M");
}

}  // namespace
}  // namespace kv::reports
