// The report menu: its window, its ways out and its items.
#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "app/app.hpp"
#include "reports/reports.hpp"
#include "support/catalogue.hpp"

namespace kv::reports {
namespace {

namespace k = ui::key;
using VT = ui::VirtualTerminal;

// The menu is 20 rows by 44 columns, centred: its corner is at row 3, column 19.
constexpr int kTop = 3;
constexpr int kLeft = 19;

class ReportMenuTest : public test::CatalogueTest {
 protected:
  std::string at(std::size_t snap, int row, int col, int width) const {
    return VT::text(vt->snapshots().at(snap), kTop + row - 1, kLeft + col - 1, width);
  }
  int find_row_in(std::size_t snap, const std::string& text) const {
    for (int r = 1; r <= ui::kRows; ++r) {
      if (VT::text(vt->snapshots().at(snap), r).find(text) != std::string::npos) return r;
    }
    return 0;
  }
};

TEST_F(ReportMenuTest, WindowShowsTitleItemsAndHelp) {
  vt->keys({VT::kSnapshot, k::Esc});
  ASSERT_TRUE(run([this] { report_menu(cat); }));
  struct Placed {
    int row, col;
    const char* text;
  };
  const Placed texts[] = {
      {2, 18, "Report"},
      {2, 25, "Menu"},
      {20, 17, "[ F1 - Help ]"},
      {20, 42, "k"},
      {6, 14, " Print By Category "},
      {8, 15, " Print By Media "},
      {10, 13, " Print One Category "},
      {12, 15, " Print One Media "},
      {14, 12, " Print Cassettes Only "},
      {16, 13, " Return to Main Menu "},
  };
  for (const auto& t : texts) {
    const std::string want = t.text;
    EXPECT_EQ(at(0, t.row, t.col, static_cast<int>(data::char_count(want))), want) << t.text;
  }
  EXPECT_EQ(at(0, 1, 1, 1), "╔");
  EXPECT_EQ(at(0, 3, 1, 2), "╠═");
  EXPECT_EQ(at(0, 20, 44, 1), "╝");
  const auto& g = vt->snapshots()[0];
  EXPECT_EQ(g[kTop][kLeft + 17].colors, (ui::Colors{0, 7}));     // "Report": black on light grey
  EXPECT_EQ(g[kTop + 5][kLeft + 2].colors, (ui::Colors{1, 7}));  // the window: blue on light grey
}

TEST_F(ReportMenuTest, LeavesByEscCtrlEscOrItsLastItem) {
  const std::vector<std::vector<int>> ways = {
      {k::Esc},
      {k::CtrlEsc},
      {k::Up, k::Enter},
      {k::Down, k::Down, k::Down, k::Down, k::Down, k::Enter}};
  for (const auto& keys : ways) {
    vt->keys(keys);
    EXPECT_TRUE(run([this] { report_menu(cat); }));
    EXPECT_TRUE(vt->script_done());
  }
}

TEST_F(ReportMenuTest, EachItemStartsItsReportWithItsFirstWindow) {
  add_category("Rock");
  add_media("CD");
  struct Case {
    int downs;
    const char* first_window;  // what the report shows first
  };
  const Case cases[] = {{0, "Output Report to:"},
                        {1, "Output Report to:"},
                        {2, "Select Category"},
                        {3, "Select Media"},
                        {4, "Output Report to:"}};
  for (const auto& c : cases) {
    for (int i = 0; i < c.downs; ++i) vt->keys({k::Down});
    // The report's first window is left with Esc (and Esc again in the device window
    // that a prompt leads to); the menu shows again and Esc leaves it.
    vt->keys({k::Enter, VT::kSnapshot, k::Esc});
    if (c.downs == 2 || c.downs == 3) vt->keys({k::Esc});
    vt->keys({VT::kSnapshot, k::Esc});
    ASSERT_TRUE(run([this] { report_menu(cat); })) << c.first_window;
    const auto n = vt->snapshots().size();
    EXPECT_GT(find_row_in(n - 2, c.first_window), 0) << c.downs;
    EXPECT_GT(find_row_in(n - 1, " Print By Category "), 0) << c.downs;
    EXPECT_EQ(find_row_in(n - 1, "Output Report to:"), 0) << c.downs;
  }
}

// F6 offers the reports beyond the items; the menu's own layout is as it was.
TEST_F(ReportMenuTest, F6OffersTheStatisticsAndDuplicatesReportsAndTheMenuStaysAsItWas) {
  for (int downs : {0, 1}) {
    vt->keys({VT::kSnapshot, k::F6, VT::kSnapshot});
    for (int i = 0; i < downs; ++i) vt->keys({k::Down});
    vt->keys({k::Enter, VT::kSnapshot, k::Esc, VT::kSnapshot, k::Esc});
    ASSERT_TRUE(run([this] { report_menu(cat); }));
    const auto n = vt->snapshots().size();
    ASSERT_GE(n, 4u);
    EXPECT_GT(find_row_in(n - 3, "Statistics Report"), 0);
    EXPECT_GT(find_row_in(n - 3, "Duplicates Report"), 0);
    EXPECT_GT(find_row_in(n - 2, "Output Report to:"), 0) << downs;
    for (int r = 1; r <= ui::kRows; ++r) {
      EXPECT_EQ(VT::text(vt->snapshots()[n - 1], r), VT::text(vt->snapshots()[n - 4], r)) << r;
    }
  }
}

TEST_F(ReportMenuTest, MainMenuPrintReportsOpensItAndEscComesBack) {
  vt->keys({k::Down, k::Down, k::Down, k::Enter, VT::kSnapshot, k::Esc, VT::kSnapshot, k::CtrlEsc});
  ASSERT_TRUE(run([this] { app::main_menu(cat); }));
  ASSERT_EQ(vt->snapshots().size(), 2u);
  EXPECT_EQ(at(0, 6, 14, 19), " Print By Category ");
  EXPECT_GT(find_row_in(1, " Print Reports "), 0);
  EXPECT_EQ(find_row_in(1, " Print By Category "), 0);
}

}  // namespace
}  // namespace kv::reports
