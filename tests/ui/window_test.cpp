// Windows: drawing rules, display and update, and what they restore when they close.
#include <gtest/gtest.h>

#include <functional>

#include "ui_fixture.hpp"

namespace kv::ui::test {
namespace {

using WindowDraw = UiTest;

// Windows are closed in the reverse of the order they were opened, the form at the end of its
// block and then the list, and each must bring back the screen and the cursor's visibility as they
// were when it opened.
TEST_F(WindowDraw, ClosingRestoresWhatLayUnderNestedWindows) {
  show(1, 1, "main menu", Colors{14, 1});
  cursor_at(3, 3);
  const Grid before = grid();
  WindowSpec list_spec;
  list_spec.colors = Colors{15, 4};
  list_spec.add(text(1, 1, "list"));
  auto list_window = std::make_unique<Window>(std::move(list_spec));
  // Hidden after the list opened and before the form does: closing the form must leave the cursor
  // hidden, and closing the list must show it again.
  cursor_off();
  const Grid with_list = grid();
  {
    WindowSpec form_spec;
    form_spec.rows = 5;
    form_spec.cols = 20;
    form_spec.add(text(2, 2, "form"));
    Window form(std::move(form_spec));
    EXPECT_NE(grid(), with_list);
    // Without a row and column the window is centred: (25 - 5) / 2 + 1 = 11 and (80 - 20) / 2 + 1
    // = 31.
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
  // With its corner at row 2, column 3, window cell (r, c) is screen cell (r + 1, c + 2), and the
  // grid counts from 0. Title at (4, 5) is thus at screen (5, 7), which is grid()[4][6].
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
  // The variable is already 0, but the field keeps its old text until display() runs; a zero then
  // shows as blanks.
  EXPECT_EQ(at(3, 1, 4), "1976");
  w.display();
  // The function of a display field ran once when the window opened and once more in display(),
  // hence 2.
  EXPECT_EQ(at(1, 1, 6), "n=2   ");
  EXPECT_EQ(at(2, 1, 6), "Queen ");
  EXPECT_EQ(at(3, 1, 4), "    ");
  artist.clear();
  // Field 1 still holds Queen from the last display(), so update() copies that back into the
  // cleared variable. Only the two entries count as fields; the show element has no number, which
  // makes the year field 2.
  w.update(1);
  EXPECT_EQ(artist, "Queen");
  EXPECT_EQ(w.field_row(2), 3);
  EXPECT_EQ(w.field_col(2), 1);
  EXPECT_EQ(w.fields(), 2);
}

// Where two grids differ first, as "row r col c: ..." (empty when they are the same).
std::string first_difference(const Grid& a, const Grid& b) {
  for (int r = 0; r < kRows; ++r)
    for (int c = 0; c < kCols; ++c) {
      const Cell &x = a[r][c], &y = b[r][c];
      if (x == y) continue;
      return "row " + std::to_string(r + 1) + " col " + std::to_string(c + 1) + ": U+" +
             std::to_string(static_cast<unsigned>(x.ch)) + " " + std::to_string(x.colors.fg) + "/" +
             std::to_string(x.colors.bg) + " against U+" +
             std::to_string(static_cast<unsigned>(y.ch)) + " " + std::to_string(y.colors.fg) + "/" +
             std::to_string(y.colors.bg);
    }
  return "";
}

// A display field shows its variable on every display(), whatever was drawn over it since
// the last one: the screen is then as if the field were written anew, by Window::show.
TEST_F(WindowDraw, DisplayShowsTheVariableAgainOverWhateverCoveredIt) {
  std::string value = "Abba";
  WindowSpec layout{.rows = 6, .cols = 30, .row = 2, .col = 3, .colors = Colors{15, 4}};
  // On the screen the first field covers row 3, columns 7 to 16, and the second row 4, columns 7
  // to 12. The covers below are placed by these cells.
  layout
      .add(show(2, 5, 10, [&] { return value; }))  // the colours beneath
      .add(show(
          3, 5, 6, [&] { return value; }, Colors{14, 1}));  // its own
  Window w(std::move(layout));
  const Grid shown = grid();
  ASSERT_EQ(at(3, 7, 10), "Abba      ");
  // Both fields written the plain way, over whatever the screen holds.
  auto written = [&] {
    w.show(2, 5, 10, value);
    // This form of show takes no width, so the text is padded and cut to the field's 6 cells by
    // hand.
    w.show(3, 5, (value + "      ").substr(0, 6), Colors{14, 1});
    return grid();
  };

  struct Cover {
    const char* what;
    std::function<void()> draw;
  };
  // A wide character at column 6 takes columns 6 and 7, so it reaches into the first cell of both
  // fields. At column 16 in row 3, or 12 in row 4, it starts in a field's last cell and ends
  // outside it.
  const Cover covers[] = {
      {"text written over both", [] { show(3, 8, "xy"), show(4, 8, "xy"); }},
      {"blanks over both", [] { ui::blank(3, 7, 2, 10); }},
      {"a wide character straddling the first cell", [] { show(3, 6, "中"), show(4, 6, "中"); }},
      {"a wide character straddling the last cell", [] { show(3, 16, "中"), show(4, 12, "中"); }},
      {"a wide character inside", [] { show(3, 9, "中"), show(4, 9, "中"); }},
      {"other colours painted over both",
       [] {
         paint(3, 7, 2, 10, Colors{0, 7});
       }},
      {"the window's rows scrolled under them", [] { ui::scroll(3, 4, 4, 28, 1); }},
      {"the cells moved down and back", [] { ui::scroll(3, 4, 4, 28, -1); }},
  };
  for (const Cover& c : covers) {
    grid() = shown;
    c.draw();
    const Grid covered = grid();
    // Built on top of the covered screen, so whatever the cover drew outside the fields stays in
    // the expected grid too: display() must renew the fields and leave the rest alone.
    const Grid expected = written();
    // A cover that changed nothing in the fields would let the check below pass even if display()
    // did nothing.
    ASSERT_NE(first_difference(covered, expected), "")
        << c.what << " leaves the fields as they were";
    // written() has just drawn the fields, so the covered screen must be put back before display()
    // is tried on it.
    grid() = covered;
    w.display();
    EXPECT_EQ(first_difference(grid(), expected), "") << c.what;
  }
  grid() = shown;
  {
    // It lies over rows 3 to 5 and columns 9 to 16, and so over part of both fields.
    Window top(WindowSpec{.rows = 3, .cols = 8, .row = 3, .col = 9});
    w.display();  // the fields are drawn under the window on top, which it then restores
  }
  w.display();
  EXPECT_EQ(first_difference(grid(), shown), "") << "a window opened over them and closed";

  value = "Queen";
  w.display();
  EXPECT_EQ(at(3, 7, 10), "Queen     ");
  EXPECT_EQ(at(4, 7, 6), "Queen ");
  // Going back to the shorter word must also blank the cell that held the n of Queen.
  value = "Abba";
  w.display();
  EXPECT_EQ(first_difference(grid(), shown), "") << "the first value again";

  // The value has not changed here, only the colour table, and display() must still draw the cells
  // anew.
  translate(monochrome());
  w.display();
  EXPECT_EQ(grid()[3][6].colors, (Colors{7, 0})) << "its own colours, translated";
  translate_off();
  w.display();
  EXPECT_EQ(first_difference(grid(), shown), "") << "the colour table switched off again";
}

TEST_F(WindowDraw, WindowOutputIsRelativeAndClippedToTheWindow) {
  WindowSpec layout;
  layout.rows = 3;
  layout.cols = 6;
  layout.row = 5;
  layout.col = 10;
  Window w(std::move(layout));
  // The window ends at screen column 15 and the text starts at 10 + 4 - 1 = 13, so three
  // characters fit.
  w.show(2, 4, "abcdef");
  EXPECT_EQ(at(6, 13, 5), "abc  ");
  w.cursor_at(3, 2);
  EXPECT_EQ(cursor().row, 7);
  EXPECT_EQ(cursor().col, 11);
}

// A window that reaches past the screen's edges fills and saves only the cells on the
// screen, and gives back exactly what lay under it; a colour area that reaches past the
// window's edges paints only the window's cells.
TEST_F(WindowDraw, AWindowPastTheScreensEdgesRestoresWhatLayUnderIt) {
  // Every row gets a letter of its own, b to z, so a row restored in the wrong place would show
  // up.
  for (int r = 1; r <= kRows; ++r)
    show(r, 1, std::string(kCols, static_cast<char>('a' + r % 26)),
         Colors{static_cast<std::uint8_t>(r % 16), 1});
  const Grid before = grid();
  // The first place would run to row 29 and column 84, the third to row 28 and the fourth to
  // column 84; the second fills the screen exactly and the last lies wholly inside it.
  const struct {
    int row, col, rows, cols;
  } places[] = {{20, 75, 10, 10}, {1, 1, 25, 80}, {24, 1, 5, 80}, {3, 79, 4, 6}, {5, 10, 6, 20}};
  for (const auto& p : places) {
    {
      WindowSpec layout{
          .rows = p.rows, .cols = p.cols, .row = p.row, .col = p.col, .colors = Colors{14, 4}};
      layout.add(frame(1, 1, p.rows, p.cols)).add(area(2, 2, p.rows + 5, p.cols + 5, Colors{0, 3}));
      Window w(std::move(layout));
      for (int r = 1; r <= kRows; ++r)
        for (int c = 1; c <= kCols; ++c) {
          const bool inside = r >= p.row && r < p.row + p.rows && c >= p.col && c < p.col + p.cols;
          // The area starts at the window's cell (2, 2) and is drawn after the frame, so only the
          // window's top row and left column keep its own colours.
          const bool shaded = inside && r > p.row && c > p.col;
          const Cell& cell = grid()[r - 1][c - 1];
          if (inside) {
            ASSERT_EQ(cell.colors, (shaded ? Colors{0, 3} : Colors{14, 4})) << r << "," << c;
          } else {
            ASSERT_EQ(cell, before[r - 1][c - 1]) << r << "," << c;
          }
        }
    }
    EXPECT_EQ(first_difference(grid(), before), "") << p.row << "," << p.col;
  }
}

TEST_F(UiTest, ColourTranslationAppliesAsCellsAreDrawn) {
  translate(monochrome());
  show(1, 1, "menu", Colors{15, 1});
  show(2, 1, "panel", Colors{0, 7});
  paint(3, 1, 1, 2, Colors{14, 4});
  EXPECT_EQ(grid()[0][0].colors, (Colors{7, 0}));
  EXPECT_EQ(grid()[1][0].colors, (Colors{0, 7}));
  EXPECT_EQ(grid()[2][1].colors, (Colors{7, 0}));
  // Entries 0 to 15 map foregrounds and 16 to 31 backgrounds. The loop makes each colour map to
  // itself; the two changes then turn 15 on 1 into 12 on 2.
  std::array<int, 32> swap{};
  for (int i = 0; i < 32; ++i) swap[i] = i % 16;
  swap[15] = 12;      // white foregrounds become light red
  swap[16 + 1] = 2;   // blue backgrounds become green
  translate(swap);
  set_colors(Colors{15, 1});
  blank(4, 1, 1, 3);
  EXPECT_EQ(grid()[3][2].colors, (Colors{12, 2}));
  // The current colours stay as they were set; the table acts only on the cells drawn.
  EXPECT_EQ(current_colors(), (Colors{15, 1}));
  translate_off();
  show(5, 1, "x", Colors{15, 1});
  EXPECT_EQ(grid()[4][0].colors, (Colors{15, 1}));
}

TEST_F(UiTest, ScrollMovesTheRectangleAndBringsInBlankLines) {
  for (int r = 1; r <= 4; ++r) show(r, 1, std::string(1, static_cast<char>('0' + r)) + "xx");
  // The rectangle is two columns wide, so the x in column 3 never moves. A positive count moves
  // lines up, leaving row 4 blank; a negative one moves them down, so -2 brings row 1 to row 3.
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
    // One character follows the point: in a width of 5 it stands at index 3.
    EXPECT_EQ(t[width - 2], '.');
  }
  const std::string d = today();
  ASSERT_EQ(d.size(), 8u);
  EXPECT_EQ(d[2], '/');
  EXPECT_EQ(d[5], '/');
}

// The date the screens and reports show is the backend's: a test can fix it, and a
// device's date of a new century keeps two digits for the year.
TEST_F(UiTest, TodayIsTheBackendsDate) {
  const struct {
    Date date;
    const char* shown;
  } cases[] = {
      {{2024, 2, 29}, "02/29/24"},
      {{2000, 1, 1}, "01/01/00"},
      {{1999, 12, 31}, "12/31/99"},
  };
  for (const auto& c : cases) {
    vt->set_date(c.date);
    EXPECT_EQ(date_today(), c.date);
    EXPECT_EQ(today(), c.shown);
  }
}

}  // namespace
}  // namespace kv::ui::test
