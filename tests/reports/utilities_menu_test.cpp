// The utilities menu: its screen, its items and the ways back.
#include <gtest/gtest.h>

#include <string>

#include "data/records.hpp"
#include "reports/placed_texts.hpp"
#include "reports/settings.hpp"
#include "support/catalogue.hpp"

namespace kv::reports {
namespace {

namespace k = ui::key;

// Drives utilities_menu with scripted keys on a virtual terminal and checks the screen it draws,
// the keys that leave it and the way into two settings forms and back. Keys are queued before run
// is called; run gives true when the menu returned and false when the keys ran out while it still
// waited. Positions count from 1, so window row 2, column 14 is screen row 6, column 35.
constexpr int kTop = 5, kLeft = 22;  // the 16 x 38 window, centred

using UtilitiesMenuTest = test::CatalogueTest;

TEST_F(UtilitiesMenuTest, Screen) {
  EXPECT_FALSE(run([this] { utilities_menu(cat); }));
  test::expect_texts([this](int r, int c, int w) { return cells(r, c, w); }, kTop, kLeft,
                     {
                         {2, 14, "Utility"},
                         {2, 22, "Menu"},
                         {6, 9, " Change Default Colors "},
                         {8, 11, " Set Printer Codes "},
                         {10, 11, " Set Label Spacing "},
                         {12, 10, " Return to Main Menu "},
                         {16, 14, "[ F1 - Help ]"},
                         {16, 36, "k"},
                     });
  EXPECT_EQ(colors(kTop + 1, kLeft + 13), (ui::Colors{0, 7}));   // title
  EXPECT_EQ(colors(kTop + 7, kLeft + 7), (ui::Colors{15, 1}));   // panel
  EXPECT_EQ(colors(kTop + 13, kLeft + 9), (ui::Colors{15, 0}));  // shadow below
  EXPECT_EQ(colors(kTop + 5, kLeft + 33), (ui::Colors{15, 0}));  // shadow right
  EXPECT_EQ(colors(kTop + 2, kLeft + 2), (ui::Colors{1, 7}));    // window
}

TEST_F(UtilitiesMenuTest, WaysBack) {
  // End goes to the last item, Return to Main Menu; Up reaches it too, by wrapping round from the
  // first.
  const std::vector<int> ways[] = {{k::Esc}, {k::CtrlEsc}, {k::End, k::Enter}, {k::Up, k::Enter}};
  for (const auto& keys : ways) {
    vt->keys(keys);
    EXPECT_TRUE(run([this] { utilities_menu(cat); }));
  }
}

// Each settings item opens its form; leaving the form shows the menu again.
TEST_F(UtilitiesMenuTest, ItemsOpenTheirForms) {
  struct Case {
    int downs;
    const char* title;  // a text only the form shows
  };
  for (const auto& c : {Case{1, "Compress"}, Case{2, "Printer Label Spacing"}}) {
    for (int i = 0; i < c.downs; ++i) vt->keys({k::Down});
    // Enter opens the form for the first snapshot, Ctrl+Esc leaves it for the second, and Esc
    // closes the menu so that run returns true.
    vt->keys({k::Enter}).snapshot().keys({k::CtrlEsc}).snapshot().keys({k::Esc});
    ASSERT_TRUE(run([this] { utilities_menu(cat); })) << c.title;
    const auto& shots = vt->snapshots();
    // size() is unsigned, so with fewer than two snapshots size() - 2 below would wrap to a huge
    // index.
    ASSERT_GE(shots.size(), 2u);
    const auto shows = [&](const ui::Grid& g, const std::string& text) {
      for (int r = 1; r <= ui::kRows; ++r)
        if (ui::VirtualTerminal::text(g, r).find(text) != std::string::npos) return true;
      return false;
    };
    EXPECT_TRUE(shows(shots[shots.size() - 2], c.title));
    EXPECT_FALSE(shows(shots.back(), c.title));
    EXPECT_TRUE(shows(shots.back(), " Set Label Spacing "));
  }
}

}  // namespace
}  // namespace kv::reports
