// Wide characters on the grid: two cells each, never half of one, and entries that lay
// their characters out by cells; text typed is kept in the normal form C.
#include <gtest/gtest.h>

#include "ui_fixture.hpp"

namespace kv::ui::test {
namespace {

using WideCells = UiTest;

// A row's cells as characters, the second cell of a wide character written as ￿ (U+FFFF,
// which never enters the grid itself).
constexpr char32_t T = U'\uFFFF';
std::u32string cells_of(int row, int col, int n) {
  std::u32string out;
  for (int c = col; c < col + n; ++c) {
    const char32_t ch = grid()[row - 1][c - 1].ch;
    out += ch == kWideTail ? T : ch;
  }
  return out;
}

TEST_F(WideCells, AWideCharacterTakesTwoCellsAndNeverHalfOfThem) {
  show(1, 1, "中文ab");
  EXPECT_EQ(cells_of(1, 1, 7), U"中\uFFFF文\uFFFFab ");
  EXPECT_EQ(vt->text(grid(), 1, 1, 6), "中文ab") << "the text of a row has each character once";
  show(2, 79, "中文");  // the second would straddle the screen's edge
  EXPECT_EQ(cells_of(2, 78, 3), U" 中\uFFFF");
  show(3, 80, "中");
  EXPECT_EQ(cells_of(3, 80, 1), U" ");
  // Overwriting one half blanks the other.
  show(4, 1, "中文");
  show(4, 2, "x");
  show(4, 3, "y");
  EXPECT_EQ(cells_of(4, 1, 4), U" xy ");
  show(5, 1, "中文字");
  show(5, 4, "中");
  EXPECT_EQ(cells_of(5, 1, 6), U"中\uFFFF 中\uFFFF ");
  blank(5, 2, 1, 1);
  EXPECT_EQ(cells_of(5, 1, 3), U"   ");
}

TEST_F(WideCells, AWindowCuttingAWideCharacterGivesItBackWhenItCloses) {
  show(3, 1, std::string(40, 'x'));
  show(4, 1, "一二三四五六七八九十一二三四五六七八九十");  // 40 cells
  const Grid before = grid();
  {
    WindowSpec shape;
    shape.rows = 4;
    shape.cols = 10;
    shape.row = 3;
    shape.col = 4;  // its edges cut the characters at 3-4 and 13-14
    shape.add(text(2, 2, "中文字幕中"));  // 10 cells from the window's second: the fifth straddles
    Window w(std::move(shape));
    // The window's own cells, and beside them the halves left of the characters it cut
    // (二 at 3-4 and 七 at 13-14), as blanks.
    EXPECT_EQ(cells_of(4, 1, 16), U"一\uFFFF  中\uFFFF文\uFFFF字\uFFFF幕\uFFFF  八\uFFFF");
  }
  EXPECT_EQ(grid(), before);
}

TEST_F(WideCells, ScrollingARectangleThatCutsWideCharactersLeavesNoHalves) {
  show(1, 1, "中文字幕");
  show(2, 1, "abcdefgh");
  scroll(1, 2, 2, 4, -1);  // columns 2 to 5 move down one line
  EXPECT_EQ(cells_of(1, 1, 8), U"      幕\uFFFF");
  EXPECT_EQ(cells_of(2, 1, 8), U"a 文\uFFFF fgh");
}

// The shape of a window of rows x cols in the top left corner.
WindowSpec corner(int rows, int cols) {
  WindowSpec shape;
  shape.rows = rows;
  shape.cols = cols;
  shape.row = 1;
  shape.col = 1;
  return shape;
}

TEST_F(WideCells, ShowFieldsFillTheirCellsWithWholeCharacters) {
  std::string title = "中島みゆき";
  WindowSpec shape = corner(3, 20);
  shape.add(show(1, 1, 5, [&] { return title; }))
      .add(text(1, 6, "|"))
      .add(show(2, 1, 6, [&] { return std::string("ab中c"); }))
      .add(text(2, 7, "|"));
  Window w(std::move(shape));
  EXPECT_EQ(cells_of(1, 1, 6), U"中\uFFFF島\uFFFF |");
  EXPECT_EQ(cells_of(2, 1, 7), U"ab中\uFFFFc |");
}

// On the screens a mark is shown as the placeholder in a cell of its own, and a field
// keeps to its cells: the element after it stays in its column.
TEST_F(WideCells, ALoneCombiningMarkInAShowFieldKeepsTheNextColumnInPlace) {
  WindowSpec shape = corner(3, 20);
  shape.add(show(1, 1, 5, [] { return std::string("\u0301Name!"); }))
      .add(text(1, 6, "|"))
      .add(show(2, 1, 5, [] { return std::string("\u4e2d\u0301\u0302x"); }))
      .add(text(2, 6, "|"));
  Window w(std::move(shape));
  EXPECT_EQ(cells_of(1, 1, 6), U"\u00b7Name|");
  EXPECT_EQ(cells_of(2, 1, 6), U"\u4e2d\uFFFF\u00b7\u00b7x|");
}

// One entry of width 5 at row 2, column 2 of a window in the top left corner.
class WideEntry : public UiTest {
 protected:
  std::string value;
  std::unique_ptr<Window> w;
  void open(int width = 5, bool memo = false) {
    WindowSpec shape = corner(5, 20);
    if (memo) {
      shape.add(ui::memo(2, 2, 2, width, bind_text(value)));
    } else {
      shape.add(entry(2, 2, width, bind_text(value)));
    }
    shape.add(text(2, 2 + width, "|"));
    w = std::make_unique<Window>(std::move(shape));
  }
};

TEST_F(WideEntry, TypedWideCharactersScrollTheFieldAndKeepTheCursorOnThem) {
  open();
  vt->type("中文字幕x").snapshot().keys({key::Home}).snapshot().keys({key::Enter});
  w->accept();
  EXPECT_EQ(value, "中文字幕x") << "the field holds 5 characters, whatever their cells";
  EXPECT_EQ(vt->beeps(), 0);
  const auto& snaps = vt->snapshots();
  ASSERT_EQ(snaps.size(), 2u);
  auto row2 = [](const Grid& g) {
    std::u32string out;
    for (int c = 2; c <= 7; ++c) out += g[1][c - 1].ch == kWideTail ? T : g[1][c - 1].ch;
    return out;
  };
  // With the cursor on the last character, the line shows its end.
  EXPECT_EQ(row2(snaps[0]), U"字\uFFFF幕\uFFFFx|");
  // At Home it shows from the start: the third character would straddle, a blank.
  EXPECT_EQ(row2(snaps[1]), U"中\uFFFF文\uFFFF |");
  EXPECT_EQ(cells_of(2, 2, 6), U"中\uFFFF文\uFFFF |") << "a field not edited shows its start";
  EXPECT_EQ(vt->text(2, 7, 1), "|") << "the column after the field never moves";
}

TEST_F(WideEntry, TheCursorStandsOnTheCellOfItsCharacter) {
  const struct {
    std::vector<int> keys;
    int col;  // screen column of the cursor
  } cases[] = {
      {{key::of(U'中'), 'a'}, 5},
      {{key::of(U'中'), 'a', key::Home, key::Right}, 4},
      {{key::of(U'中'), 'a', key::Left}, 4},
      {{key::of(U'中'), key::of(U'文'), key::of(U'字'), key::Home}, 2},
  };
  for (const auto& c : cases) {
    value.clear();
    open();
    vt->keys(c.keys);
    EXPECT_THROW(w->accept(), InputExhausted);
    EXPECT_EQ(vt->cursor_row(), 2);
    EXPECT_EQ(vt->cursor_col(), c.col);
  }
}

TEST_F(WideEntry, AnAccentTypedAfterItsLetterBecomesOneCharacter) {
  const struct {
    const char* what;
    std::vector<int> keys;
    std::string want;
  } cases[] = {
      {"e and acute", {'C', 'a', 'f', 'e', key::of(U'\u0301')}, "Caf\u00e9"},
      {"two marks", {'e', key::of(U'\u0323'), key::of(U'\u0302')}, "\u1ec7"},
      {"hangul letters", {key::of(U'\u1112'), key::of(U'\u1161'), key::of(U'\u11ab')}, "\ud55c"},
      {"ohm sign", {key::of(U'\u2126')}, "\u03a9"},
      {"mark without a composite", {'q', key::of(U'\u0301')}, "q\u0301"},
      {"mark inside a word", {'a', 'e', key::Left, key::of(U'\u0301')}, "\u00e1e"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    value.clear();
    open();
    vt->keys(c.keys).keys({key::Enter});
    w->accept();
    EXPECT_EQ(value, c.want);
  }
  EXPECT_EQ(vt->beeps(), 0);
  // A composed character takes one place: five of them fill a field of five.
  value.clear();
  open();
  for (int i = 0; i < 5; ++i) vt->keys({'e', key::of(U'\u0301')});
  vt->keys({'x', key::Enter});
  w->accept();
  EXPECT_EQ(value, "\u00e9\u00e9\u00e9\u00e9\u00e9");
  EXPECT_EQ(vt->beeps(), 1) << "the sixth character finds no room";
  EXPECT_EQ(cells_of(2, 2, 6), U"\u00e9\u00e9\u00e9\u00e9\u00e9|");
}

TEST_F(WideEntry, AMemoLineShowsWhatFitsInItsCells) {
  value = "中文字幕ab中文";  // line 1: 中文字幕a (9 cells in 5), line 2: b中文
  open(5, true);
  EXPECT_EQ(cells_of(2, 2, 6), U"中\uFFFF文\uFFFF |");
  EXPECT_EQ(cells_of(3, 2, 5), U"b中\uFFFF文\uFFFF");
}

// Text in a field of fixed width, over cells that hold wide characters at every offset:
// a window's show() leaves the screen as the general layout does (the characters put
// whole into the field's cells, blanks after them, the halves left beside them mended),
// whether or not the text is plain ASCII, fits, or reaches the window's edges.
TEST_F(WideCells, AFieldOfTextLeavesTheScreenAsTheGeneralLayoutDoes) {
  const std::string texts[] = {"",     "a", "abc",  "0123456789",        "01234567890123456789",
                               "a\tb", "é", "中文", std::string(40, 'x')};
  const struct {
    int col, width;
  } fields[] = {{1, 1}, {1, 10}, {2, 5}, {3, 3}, {20, 11}, {21, 10}, {29, 2}, {30, 1}, {25, 20}};
  for (int offset : {0, 1}) {
    for (const auto& f : fields) {
      for (const std::string& t : texts) {
        blank();
        for (int r = 1; r <= kRows; ++r)
          show(r, 1 + (r + offset) % 2,
               std::string(20, 'x') + "中文字幕中文字幕中文字幕中文字幕中文字幕中文字幕中文字幕");
        // Its columns 1 to 30 are screen columns 5 (6) to 34 (35).
        Window w(WindowSpec{.rows = 6, .cols = 30, .row = 3, .col = 5 + offset});
        for (int r = 1; r <= 6; ++r)
          show(2 + r, 1, std::string(19, 'x') + "中文字幕中文字幕中文字幕中文字幕中文字幕");
        const Grid before = grid();
        // The general layout, by the screen's own primitives.
        const int row = 4, first = w.left() + f.col - 1;
        const int last = std::min(first + f.width - 1, w.left() + 29);
        const int end = put_chars(row, first, screen_chars(t), first, last, std::nullopt);
        if (end <= last)
          put_chars(row, std::max(end, first),
                    std::u32string(last - std::max(end, first) + 1, U' '), first, last,
                    std::nullopt);
        const Grid expected = grid();
        grid() = before;
        w.show(row - w.top() + 1, f.col, f.width, t);
        for (int c = 1; c <= kCols; ++c)
          ASSERT_EQ(grid()[row - 1][c - 1], expected[row - 1][c - 1])
              << "offset " << offset << " field " << f.col << "+" << f.width << " \"" << t
              << "\" col " << c;
      }
    }
  }
}

}  // namespace
}  // namespace kv::ui::test
