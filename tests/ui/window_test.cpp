// Windows: drawing rules, display and update, and what they restore when they close.
#include <gtest/gtest.h>

#include "ui_fixture.hpp"

namespace kv::ui::test {
namespace {

using WindowDraw = UiTest;

TEST_F(WindowDraw, ClosingRestoresWhatLayUnderNestedWindows) {
  show(1, 1, "main menu", Colors{14, 1});
  cursor_at(3, 3);
  const Grid before = grid();
  WindowSpec list_spec;
  list_spec.colors = Colors{15, 4};
  list_spec.add(text(1, 1, "list"));
  auto list_window = std::make_unique<Window>(std::move(list_spec));
  cursor_off();
  const Grid with_list = grid();
  {
    WindowSpec form_spec;
    form_spec.rows = 5;
    form_spec.cols = 20;
    form_spec.add(text(2, 2, "form"));
    Window form(std::move(form_spec));
    EXPECT_NE(grid(), with_list);
    EXPECT_EQ(form.top(), 11);
    EXPECT_EQ(form.left(), 31);
    EXPECT_EQ(at(12, 32, 4), "form");
  }
  EXPECT_EQ(grid(), with_list);
  EXPECT_FALSE(cursor().visible);
  list_window.reset();
  EXPECT_EQ(grid(), before);
  EXPECT_TRUE(cursor().visible);
}

TEST_F(WindowDraw, ElementsWithoutColoursTakeTheColoursBeneath) {
  WindowSpec layout;
  layout.rows = 10;
  layout.cols = 40;
  layout.row = 2;
  layout.col = 3;
  layout.colors = Colors{15, 4};
  layout.add(area(3, 2, 4, 20, Colors{0, 7}))
      .add(text(4, 5, "Title"))
      .add(text(8, 5, "Free", Colors{14, 4}))
      .add(frame(1, 1, 10, 40, Line::Double))
      .add(tee(9, 1, 40, Line::Single));
  Window w(std::move(layout));
  EXPECT_EQ(at(5, 7, 5), "Title");
  EXPECT_EQ(grid()[4][6].colors, (Colors{0, 7}));   // inside the shaded area
  EXPECT_EQ(grid()[8][6].colors, (Colors{14, 4}));  // its own colours
  EXPECT_EQ(grid()[2][3].colors, (Colors{15, 4}));  // the window's fill
  EXPECT_EQ(at(2, 3, 3), "╔══");
  EXPECT_EQ(at(10, 3, 2), "╟─");
  EXPECT_EQ(at(10, 42, 1), "╢");
  EXPECT_EQ(at(11, 3, 1), "╚");
}

TEST_F(WindowDraw, DisplayAndUpdateMoveValuesBetweenVariablesAndFields) {
  std::string artist = "Abba";
  long long year = 1976;
  int calls = 0;
  WindowSpec layout;
  layout.row = 1;
  layout.col = 1;
  layout.add(show(1, 1, 6, [&] { return "n=" + std::to_string(++calls); }))
      .add(entry(2, 1, 10, bind_text(artist)))
      .add(number(3, 1, 4, bind_num(year)));
  Window w(std::move(layout));
  EXPECT_EQ(at(2, 1, 10), "Abba      ");
  artist = "Queen";
  year = 0;
  EXPECT_EQ(at(3, 1, 4), "1976");
  w.display();
  EXPECT_EQ(at(1, 1, 6), "n=2   ");
  EXPECT_EQ(at(2, 1, 6), "Queen ");
  EXPECT_EQ(at(3, 1, 4), "    ");
  artist.clear();
  w.update(1);
  EXPECT_EQ(artist, "Queen");
  EXPECT_EQ(w.field_row(2), 3);
  EXPECT_EQ(w.field_col(2), 1);
  EXPECT_EQ(w.fields(), 2);
}

TEST_F(WindowDraw, WindowOutputIsRelativeAndClippedToTheWindow) {
  WindowSpec layout;
  layout.rows = 3;
  layout.cols = 6;
  layout.row = 5;
  layout.col = 10;
  Window w(std::move(layout));
  w.show(2, 4, "abcdef");
  EXPECT_EQ(at(6, 13, 5), "abc  ");
  w.cursor_at(3, 2);
  EXPECT_EQ(cursor().row, 7);
  EXPECT_EQ(cursor().col, 11);
}

TEST_F(UiTest, ColourTranslationAppliesAsCellsAreDrawn) {
  translate(monochrome());
  show(1, 1, "menu", Colors{15, 1});
  show(2, 1, "panel", Colors{0, 7});
  paint(3, 1, 1, 2, Colors{14, 4});
  EXPECT_EQ(grid()[0][0].colors, (Colors{7, 0}));
  EXPECT_EQ(grid()[1][0].colors, (Colors{0, 7}));
  EXPECT_EQ(grid()[2][1].colors, (Colors{7, 0}));
  std::array<int, 32> swap{};
  for (int i = 0; i < 32; ++i) swap[i] = i % 16;
  swap[15] = 12;      // white foregrounds become light red
  swap[16 + 1] = 2;   // blue backgrounds become green
  translate(swap);
  set_colors(Colors{15, 1});
  blank(4, 1, 1, 3);
  EXPECT_EQ(grid()[3][2].colors, (Colors{12, 2}));
  EXPECT_EQ(current_colors(), (Colors{15, 1}));
  translate_off();
  show(5, 1, "x", Colors{15, 1});
  EXPECT_EQ(grid()[4][0].colors, (Colors{15, 1}));
}

TEST_F(UiTest, ScrollMovesTheRectangleAndBringsInBlankLines) {
  for (int r = 1; r <= 4; ++r) show(r, 1, std::string(1, static_cast<char>('0' + r)) + "xx");
  scroll(1, 1, 4, 2, 1);
  EXPECT_EQ(at(1, 1, 3), "2xx");
  EXPECT_EQ(at(3, 1, 3), "4xx");
  EXPECT_EQ(at(4, 1, 3), "  x");
  scroll(1, 1, 4, 2, -2);
  EXPECT_EQ(at(1, 1, 3), "  x");
  EXPECT_EQ(at(3, 1, 3), "2xx");
}

TEST_F(UiTest, MemoryFigureNeverExceedsItsWidth) {
  // (Under the sanitizers the allocator reports no free bytes; the width holds anyway.)
  for (int width : {5, 6}) {
    const std::string t = memory_text(width);
    EXPECT_EQ(static_cast<int>(t.size()), width);
    EXPECT_EQ(t[width - 2], '.');
  }
  const std::string d = today();
  ASSERT_EQ(d.size(), 8u);
  EXPECT_EQ(d[2], '/');
  EXPECT_EQ(d[5], '/');
}

}  // namespace
}  // namespace kv::ui::test
