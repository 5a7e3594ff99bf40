// The list field: bar movement over the rows that show entries, and how it completes.
#include <gtest/gtest.h>

#include "ui_fixture.hpp"

namespace kv::ui::test {
namespace {

struct ListCase {
  const char* name;
  int entries;
  int bar_before;
  std::vector<int> keys;
  int key;        // the key it completes with
  int bar_after;
  int next;       // field accept() edits next (the list is field 2)
};

void PrintTo(const ListCase& c, std::ostream* os) {
  *os << c.name;
}

class ListField : public UiTest, public ::testing::WithParamInterface<ListCase> {};

TEST_P(ListField, MovesItsBarAndCompletes) {
  const ListCase& c = GetParam();
  int bar = c.bar_before;
  WindowSpec layout;
  layout.add(invisible(1, 1)).add(list(3, 2, 13, 20, &bar, [&] { return c.entries; }, Colors{15, 0}));
  Window w(std::move(layout));
  w.select(2);
  vt->keys(c.keys);
  w.accept();
  EXPECT_TRUE(vt->script_done());
  EXPECT_EQ(w.field(), 2);
  EXPECT_EQ(w.keycode(), c.key);
  EXPECT_EQ(bar, c.bar_after);
  EXPECT_EQ(w.next_field(), c.next);
}

const int kEnter = key::Enter, kUp = key::Up, kDown = key::Down, kHome = key::Home,
          kEnd = key::End, kEsc = key::Esc;

INSTANTIATE_TEST_SUITE_P(
    Cases, ListField,
    ::testing::Values(
        ListCase{"UpOnTopRow", 13, 1, {kUp}, kUp, 1, 2},
        ListCase{"DownToTheBottomRow", 13, 11, {kDown, kDown, kDown}, kDown, 13, 2},
        ListCase{"DownStopsAtTheLastEntry", 4, 2, {kDown, kDown, kDown}, kDown, 4, 2},
        ListCase{"HomeAndEnd", 6, 3, {kEnd, kUp, kHome, kDown, 'm'}, 'm', 2, 2},
        ListCase{"EnteredOnAnEmptyRow", 3, 9, {kEnter}, kEnter, 1, 2},
        ListCase{"EmptyListCompletesAtOnce", 0, 1, {}, 0, 1, 2},
        ListCase{"EscGoesBack", 5, 3, {kEsc}, kEsc, 3, 1}),
    [](const auto& info) { return std::string(info.param.name); });

// The list tells its owner each row its bar comes to inside the page; a key that makes it
// complete (Up on the top row, any other key) is the owner's own to see.
TEST_F(UiTest, ListTellsWhereItsBarMovedInsideThePage) {
  int bar = 2;
  std::vector<int> rows;
  WindowSpec layout;
  ui::ListField l = list(3, 2, 5, 10, &bar, [] { return 5; }, Colors{15, 1});
  l.highlight = [&](int row) { rows.push_back(row); };
  layout.add(std::move(l));
  Window w(std::move(layout));
  vt->keys({key::Down, key::End, key::Home, key::Up, key::PgDn});
  w.accept();
  EXPECT_EQ(rows, (std::vector<int>{3, 5, 1}));
  EXPECT_EQ(w.keycode(), key::Up);
}

TEST_F(UiTest, ListDrawsOnlyItsBar) {
  int bar = 2;
  int entries = 3;
  WindowSpec layout;
  layout.colors = Colors{0, 7};
  layout.add(list(3, 2, 5, 10, &bar, [&] { return entries; }, Colors{15, 1}));
  Window w(std::move(layout));
  w.show(3, 2, "alpha");
  w.show(4, 2, "beta");
  vt->keys({key::Down, key::F3});
  w.accept();
  const int r = w.top() + 2, c = w.left() + 1;
  EXPECT_EQ(vt->text(r + 1, c, 4), "beta");  // the caller's text stays
  EXPECT_EQ(vt->colors(r + 2, c + 9), (Colors{15, 1}));
  EXPECT_EQ(vt->colors(r + 1, c), (Colors{0, 7}));
  EXPECT_EQ(w.keycode(), key::F3);
}

// After a scroll of its rows every row of the list has the colours it had under the bar
// again, and the bar row the bar's: its own colours or the reverse of the cells', through
// the colour table when one is on.
TEST_F(UiTest, AfterAScrollEveryListRowHasItsColoursAndTheBarRowTheBars) {
  const Colors left{0, 7}, gap{15, 4}, right{0, 3};
  auto beneath = [&](int col) { return col <= 7 ? left : col == 8 ? gap : right; };
  for (const bool own : {true, false}) {
    for (const bool mono : {false, true}) {
      SCOPED_TRACE(std::string(own ? "own bar colours" : "reversed cells") +
                   (mono ? ", monochrome" : ""));
      mono ? translate(monochrome()) : translate_off();
      int bar = 5;
      WindowSpec layout{.row = 1, .col = 1, .colors = gap};
      layout.add(area(3, 2, 5, 6, left))
          .add(area(3, 9, 5, 5, right))
          .add(list(
              3, 2, 5, 12, &bar, [] { return 5; },
              own ? std::optional<Colors>(Colors{15, 0}) : std::nullopt));
      Window w(std::move(layout));
      auto check = [&](const char* after) {
        for (int r = 1; r <= 5; ++r)
          for (int c = 2; c <= 13; ++c) {
            const Colors under = translated(beneath(c));
            const Colors want = r != bar ? under
                                : own    ? translated(Colors{15, 0})
                                      : Colors{under.bg, static_cast<std::uint8_t>(under.fg & 7)};
            ASSERT_EQ(grid()[r + 1][c - 1].colors, want) << after << ": row " << r << " col " << c;
          }
      };
      ASSERT_NO_FATAL_FAILURE(check("opened"));
      for (int i = 0; i < 3; ++i) {
        w.scroll(3, 2, 5, 12, 1);  // Down on the bottom row
        w.display();
        ASSERT_NO_FATAL_FAILURE(check("scrolled up"));
      }
      bar = 1;
      w.scroll(3, 2, 5, 12, -1);  // Up on the top row
      w.display();
      ASSERT_NO_FATAL_FAILURE(check("scrolled down"));
      bar = 3;
      w.display();
      ASSERT_NO_FATAL_FAILURE(check("the bar moved inside the page"));
    }
  }
  translate_off();
}

}  // namespace
}  // namespace kv::ui::test
