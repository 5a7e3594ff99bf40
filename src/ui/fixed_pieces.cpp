// The fixed pieces of a screen: texts, lines and colour areas.
#include <algorithm>

#include "ui/window_impl.hpp"

namespace kv::ui {

namespace {

// Repeats the whole string, since a box-drawing character is several bytes in UTF-8. A count of
// zero or less gives an empty string.
std::string repeat(std::string_view s, int n) {
  std::string out;
  for (int i = 0; i < n; ++i) out += s;
  return out;
}

struct LineSet {
  const char *tl, *tr, *bl, *br, *h, *v;
};
constexpr LineSet kDouble{"╔", "╗", "╚", "╝", "═", "║"};
constexpr LineSet kSingle{"┌", "┐", "└", "┘", "─", "│"};

}  // namespace

FixedText::FixedText(int row, int col, std::string t, std::optional<Colors> c)
    : Kind(row, col, c), text(std::move(t)) {}

void FixedText::draw(Surface& s) {
  static std::u32string chars;  // kept between draws: drawing allocates nothing
  screen_chars(text, chars);
  s.put(row, col, chars, drawn_colors(colors));
}

FillLine::FillLine(int row, int col, int count, std::string ch, bool down, std::optional<Colors> c)
    : Kind(row, col, c), count(count), ch(std::move(ch)), down(down) {}

void FillLine::draw(Surface& s) {
  // Only the first character of ch is used; an empty ch leaves this empty and takes the loop
  // below.
  const std::u32string one = screen_chars(ch).substr(0, 1);
  const std::optional<Colors> drawn = drawn_colors(colors);
  if (!down && count > 0 && !one.empty() && cell_width(one[0]) == 1) {
    // Across, a narrow character fills its cells in one write.
    s.put(row, col, std::u32string(static_cast<std::size_t>(count), one[0]), drawn);
    return;
  }
  // Going down needs a write for each row, since put lays its characters along one row.
  for (int i = 0; i < count; ++i) s.put(row + (down ? i : 0), col + (down ? 0 : i), one, drawn);
}

ColourArea::ColourArea(int row, int col, int rows, int cols, Colors c)
    : Kind(row, col, c), rows(rows), cols(cols) {}

void ColourArea::draw(Surface& s) {
  // The colours are translated here directly, whereas texts and fills pass their optional colours
  // through drawn_colors().
  if (colors) s.paint_cells(row, col, rows, cols, translated(*colors));
}

FixedText text(int row, int col, std::string t, std::optional<Colors> c) {
  return FixedText(row, col, std::move(t), c);
}

FillLine hfill(int row, int col, int count, std::string ch, std::optional<Colors> c) {
  return FillLine(row, col, count, std::move(ch), false, c);
}

FillLine vfill(int row, int col, int count, std::string ch, std::optional<Colors> c) {
  return FillLine(row, col, count, std::move(ch), true, c);
}

// The corners belong to the top and bottom texts, so the sides start one row lower and are rows -
// 2 long. With row 1, col 1, 5 rows and 20 columns, the texts are on rows 1 and 5 with 18 edge
// characters between corners, and the sides cover rows 2 to 4 in columns 1 and 20.
std::vector<Element> frame(int row, int col, int rows, int cols, Line line,
                           std::optional<Colors> c) {
  const LineSet& l = line == Line::Double ? kDouble : kSingle;
  const std::string h = repeat(l.h, cols - 2);
  return {text(row, col, l.tl + h + l.tr, c), vfill(row + 1, col, rows - 2, l.v, c),
          vfill(row + 1, col + cols - 1, rows - 2, l.v, c),
          text(row + rows - 1, col, l.bl + h + l.br, c)};
}

FixedText tee(int row, int col, int cols, Line line) {
  // Both forms end in characters with double uprights, so they join the sides of a Line::Double
  // frame; line chooses only the rule across. Give it the frame's own col and cols so that its
  // ends land on those sides.
  if (line == Line::Double) return text(row, col, "╠" + repeat("═", cols - 2) + "╣");
  return text(row, col, "╟" + repeat("─", cols - 2) + "╢");
}

ColourArea area(int row, int col, int rows, int cols, Colors c) {
  return ColourArea(row, col, rows, cols, c);
}


}  // namespace kv::ui
