// The terminal output: what an update writes, byte for byte, with capabilities spelled
// out as readable tokens, and that every update is one write.
#include "ui/term_output.hpp"

#include <gtest/gtest.h>

#include <cctype>
#include <string>
#include <vector>

namespace kv::ui {
namespace {

TermCaps tokens(int colors = 8) {
  TermCaps c;
  c.clear = "<clear>";
  c.cup = [](int r, int col) { return "<" + std::to_string(r) + "," + std::to_string(col) + ">"; };
  c.sgr0 = "<sgr0>";
  c.colors = colors;
  if (colors > 0) {
    c.setaf = [](int n) { return "<f" + std::to_string(n) + ">"; };
    c.setab = [](int n) { return "<b" + std::to_string(n) + ">"; };
  }
  c.bold = "<bold>";
  c.blink = "<blink>";
  c.rev = "<rev>";
  c.cnorm = "<cnorm>";
  c.civis = "<civis>";
  return c;
}

struct Written {
  std::vector<std::string> writes;
  std::function<bool(std::string_view)> sink() {
    return [this](std::string_view b) {
      writes.emplace_back(b);
      return true;
    };
  }
};

Grid blank_grid() {
  Grid g{};
  return g;  // blanks, light grey on black
}

void put(Grid& g, int row, int col, std::u32string_view text, Colors c = {}) {
  for (char32_t ch : text) g[row - 1][col++ - 1] = Cell{ch, c};
}

TEST(TermOutput, FirstUpdateClearsAndDrawsEveryCellInOneWrite) {
  Written w;
  TermOutput out(tokens(), w.sink());
  Grid g = blank_grid();
  put(g, 1, 1, U"╔ab");
  out.update(g, 0, 0, 25, 80, 0, 0);
  ASSERT_EQ(w.writes.size(), 1u);
  const std::string& s = w.writes[0];
  // Attributes off, the clear, home, the colours once, then 2000 cells in order.
  EXPECT_EQ(s.rfind("<sgr0><clear><sgr0><f7><b0>╔ab   ", 0), 0u) << s.substr(0, 60);
  // Each row after the first begins with a move to it (the margin leaves the cursor
  // where the terminal decides), and nothing else moves.
  std::size_t moves = 0;
  for (std::size_t at = s.find("<"); at != std::string::npos; at = s.find("<", at + 1))
    if (std::isdigit(static_cast<unsigned char>(s[at + 1]))) ++moves;
  EXPECT_EQ(moves, 24u);
  for (int r = 1; r < 25; ++r) EXPECT_NE(s.find('<' + std::to_string(r) + ",0>"), std::string::npos);
  EXPECT_TRUE(s.ends_with("<civis>"));
}

// The cursor's shape goes with the update that shows the cursor, once per change: the
// terminal's style where it has one, else the very visible cursor for the block.
TEST(TermOutput, TheCursorsShapeIsSentOncePerChange) {
  for (const bool style : {true, false}) {
    Written w;
    TermCaps caps = tokens();
    if (style) caps.cursor_style = [](int n) { return "<ss" + std::to_string(n) + ">"; };
    caps.cvvis = "<cvvis>";
    TermOutput out(caps, w.sink());
    const Grid g = blank_grid();
    out.update(g, 0, 0, 25, 80, 3, 4);
    out.shape(CursorShape::Block);
    out.update(g, 0, 0, 25, 80, 3, 5);
    out.update(g, 0, 0, 25, 80, 3, 6);
    out.shape(CursorShape::Line);
    out.update(g, 0, 0, 25, 80, 3, 7);
    ASSERT_EQ(w.writes.size(), 4u);
    if (style) {
      EXPECT_TRUE(w.writes[0].ends_with("<2,3><cnorm><ss4>")) << w.writes[0].substr(w.writes[0].size() - 30);
      EXPECT_EQ(w.writes[1], "<2,4><ss2>");
      EXPECT_EQ(w.writes[2], "<2,5>");
      EXPECT_EQ(w.writes[3], "<2,6><ss4>");
    } else {
      EXPECT_TRUE(w.writes[0].ends_with("<2,3><cnorm>"));
      EXPECT_EQ(w.writes[1], "<2,4><cvvis>");
      EXPECT_EQ(w.writes[2], "<2,5>");
      EXPECT_EQ(w.writes[3], "<2,6><cnorm>");
    }
    EXPECT_EQ(out.styled(), style);
  }
}

TEST(TermOutput, LaterUpdatesWriteOnlyTheChangedCells) {
  Written w;
  TermOutput out(tokens(), w.sink());
  Grid g = blank_grid();
  out.update(g, 0, 0, 25, 80, 0, 0);
  put(g, 5, 10, U"XY", Colors{15, 1});
  put(g, 20, 1, U"Z");
  out.update(g, 0, 0, 25, 80, 0, 0);
  ASSERT_EQ(w.writes.size(), 2u);
  EXPECT_EQ(w.writes[1], "<4,9><sgr0><bold><f7><b4>XY<19,0><sgr0><f7><b0>Z");
  // Nothing changed: nothing written.
  out.update(g, 0, 0, 25, 80, 0, 0);
  EXPECT_EQ(w.writes.size(), 2u);
}

TEST(TermOutput, GridIsPlacedAtItsOffsetAndTheCursorShownWhereAsked) {
  Written w;
  TermOutput out(tokens(), w.sink());
  Grid g = blank_grid();
  out.update(g, 2, 10, 29, 100, 0, 0);
  EXPECT_NE(w.writes[0].find("<2,10>"), std::string::npos);
  EXPECT_NE(w.writes[0].find("<26,10>"), std::string::npos);
  put(g, 1, 1, U"Q");
  out.update(g, 2, 10, 29, 100, 3, 7);
  EXPECT_EQ(w.writes[1], "<2,10>Q<4,16><cnorm>");
  out.update(g, 2, 10, 29, 100, 0, 0);
  EXPECT_EQ(w.writes[2], "<civis>");
}

TEST(TermOutput, ColoursFollowWhatTheTerminalHas) {
  struct Case {
    int colors;
    Colors cell;
    const char* attrs;
  } cases[] = {
      {8, {15, 1}, "<sgr0><bold><f7><b4>"},      // bright on eight colours: bold
      {16, {15, 1}, "<sgr0><f15><b4>"},          // its own colour on sixteen
      {256, {14, 4}, "<sgr0><f11><b1>"},         // yellow on red
      {8, {4, 6, true}, "<sgr0><blink><f1><b3>"},  // blinking red on brown
      {0, {15, 1}, "<sgr0><bold><rev>"},         // no colours: bold, reverse for a background
      {0, {7, 0}, "<sgr0>"},
  };
  for (const auto& c : cases) {
    Written w;
    TermOutput out(tokens(c.colors), w.sink());
    Grid g = blank_grid();
    for (auto& row : g)
      for (auto& cell : row) cell.colors = c.cell;
    out.update(g, 0, 0, 25, 80, 0, 0);
    const std::string want = std::string("<sgr0><clear>") + c.attrs;
    EXPECT_EQ(w.writes[0].substr(0, want.size()), want) << c.colors << " colours";
  }
}

TEST(TermOutput, WideCharacterIsWrittenOnceAndTheCursorMovesTwoCells) {
  Written w;
  TermOutput out(tokens(), w.sink());
  Grid g = blank_grid();
  out.update(g, 0, 0, 25, 80, 0, 0);
  g[0][0] = Cell{U'漢', {}};  // 漢 in the first two cells
  g[0][1] = Cell{kWideTail, {}};
  g[0][2] = Cell{U'x', {}};
  out.update(g, 0, 0, 25, 80, 0, 0);
  EXPECT_EQ(w.writes[1], "<0,0>漢x");
  // Back to two narrow characters: both cells written.
  g[0][0] = Cell{U'a', {}};
  g[0][1] = Cell{U'b', {}};
  out.update(g, 0, 0, 25, 80, 0, 0);
  EXPECT_EQ(w.writes[2], "<0,0>ab");
}

TEST(TermOutput, LastCellOfTheTerminalIsLeftWhereWritingItWouldScroll) {
  for (bool xenl : {true, false}) {
    Written w;
    TermCaps caps = tokens();
    caps.eat_newline = xenl;
    TermOutput out(caps, w.sink());
    Grid g = blank_grid();
    out.update(g, 0, 0, 25, 80, 0, 0);
    put(g, 25, 79, U"ab");
    out.update(g, 0, 0, 25, 80, 0, 0);
    EXPECT_EQ(w.writes[1], xenl ? "<24,78>ab" : "<24,78>a") << xenl;
  }
}

TEST(TermOutput, AfterANoticeOrAFailedWriteTheNextUpdateDrawsEverything) {
  Written w;
  TermOutput out(tokens(), w.sink());
  Grid g = blank_grid();
  out.update(g, 0, 0, 25, 80, 0, 0);
  out.notice({"Too", "small"}, 20, 60);
  EXPECT_EQ(w.writes[1], "<sgr0><clear><9,28>Too<10,27>small<civis>");
  out.update(g, 0, 0, 25, 80, 0, 0);
  EXPECT_EQ(w.writes[2].rfind("<sgr0><clear>", 0), 0u);

  bool fail = true;
  TermOutput flaky(tokens(), [&](std::string_view) { return !fail; });
  flaky.update(g, 0, 0, 25, 80, 0, 0);
  fail = false;
  flaky.update(g, 0, 0, 25, 80, 0, 0);
  EXPECT_EQ(flaky.last().rfind("<sgr0><clear>", 0), 0u) << "drawn again in full";
}

}  // namespace
}  // namespace kv::ui
