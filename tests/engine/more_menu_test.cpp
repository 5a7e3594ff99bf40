// The "More" menu: a small window of actions over the screen, closed by the first action.
#include "engine/more_menu.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ui/window.hpp"
#include "engine_fixture.hpp"

namespace kv::engine::test {
namespace {

namespace k = ui::key;
using VT = ui::VirtualTerminal;

class MoreMenuTest : public EngineTest {
 protected:
  // Each action appends its own label to done, so the list shows which actions ran, how often and
  // in what order. The actions hold this, so the items must not outlive the test.
  std::vector<MoreItem> two() {
    return {{"Details", [this] { done.push_back("Details"); }},
            {"Lend/Return", [this] { done.push_back("Lend/Return"); }}};
  }
  std::vector<std::string> done;  // the items done, in order
};

TEST_F(MoreMenuTest, ShowsItsItemsCentredInASmallFramedWindow) {
  vt->keys({VT::kSnapshot, k::Esc});
  ASSERT_TRUE(run([&] { more_menu(two()); }));
  // 8 rows by 21 columns, centred on the 25 by 80 screen.
  const ui::Grid& g = vt->snapshots()[0];
  // Rows 9 to 16 leave 8 rows above and 9 below; columns 30 to 50 leave 29 on the left and 30 on
  // the right.
  EXPECT_EQ(block(g, 9, 30, 8, 21),
            "╔═══════════════════╗\n"
            "║        More       ║\n"
            "╠═══════════════════╣\n"
            "║                   ║\n"
            "║      Details      ║\n"
            "║    Lend/Return    ║\n"
            "║                   ║\n"
            "╚═══[ F1 - Help ]═══╝");
  // The grid is indexed from 0 while block() counts from 1, so the first item, on screen row 13,
  // is g[12].
  EXPECT_EQ(g[12][35].colors, (ui::Colors{15, 1})) << "the bar on the first item";
  EXPECT_EQ(g[13][35].colors, (ui::Colors{1, 7})) << "blue on light grey";
  EXPECT_TRUE(done.empty()) << "Esc does nothing";
}

TEST_F(MoreMenuTest, EnterDoesTheHighlightedItemAndCloses) {
  // Row 12 from column 30 lies inside the window's area, so this text is covered while the menu is
  // open.
  ui::show(12, 30, "under the menu");
  vt->keys({k::Down, k::Enter});
  ASSERT_TRUE(run([&] { more_menu(two()); })) << "the menu closed after the item";
  EXPECT_EQ(done, std::vector<std::string>{"Lend/Return"});
  EXPECT_EQ(VT::text(ui::grid(), 12, 30, 14), "under the menu") << "what lay under it is back";

  vt->keys({'D', k::Enter});
  ASSERT_TRUE(run([&] { more_menu(two()); }));
  EXPECT_EQ(done, (std::vector<std::string>{"Lend/Return", "Details"})) << "a letter moves the bar";

  // done is kept over the three menus of this test, so an unchanged size of 2 means that no action
  // ran.
  vt->keys({k::CtrlEsc});
  ASSERT_TRUE(run([&] { more_menu(two()); }));
  EXPECT_EQ(done.size(), 2u) << "Ctrl-Esc does nothing";
}

TEST_F(MoreMenuTest, WithoutItemsNothingOpensAndItBeeps) {
  // The snapshot is a probe: had the menu read a key, a picture would have been taken.
  vt->keys({VT::kSnapshot});
  ASSERT_TRUE(run([] { more_menu({}); })) << "no key is waited for";
  EXPECT_EQ(vt->beeps(), 1);
  EXPECT_TRUE(vt->snapshots().empty());
}

}  // namespace
}  // namespace kv::engine::test
