// Bar charts on PDF pages: text in DejaVu Sans through cairo's own font selection, bars as
// filled rectangles on a light grid.
#include "print/chart.hpp"

#include <algorithm>
#include <string>

namespace kv::print {

namespace {

// Lays out a bar chart in fixed columns of labels, bars and notes, and splits the bars into pages
// of equal row capacity. The largest value is found over the whole chart first, so bars on
// different pages share one scale. Each page then gets its title, the grid, and the rows over it,
// with texts cut to their column by a helper that measures them in the current font.
constexpr double kMargin = 54.0;       // 3/4 inch all round
constexpr double kTitleSize = 16.0, kTextSize = 9.0;
constexpr double kRow = 16.0, kBar = 10.0;  // row pitch and bar height
constexpr double kLabelWidth = 150.0, kNoteWidth = 110.0;

// A text at (x, y), cut by whole characters with an ellipsis when wider than max_width.
void text_at(cairo_t* cr, double x, double y, const std::string& text, double size, double max_width) {
  // Set before measuring, since advance() uses the context's current font size.
  cairo_set_font_size(cr, size);
  const auto advance = [cr](const std::string& t) {
    cairo_text_extents_t ext;
    cairo_text_extents(cr, t.c_str(), &ext);
    return ext.x_advance;
  };
  std::string shown = text;
  if (advance(shown) > max_width) {
    // Each round drops one character: first its UTF-8 continuation bytes, then its lead byte, so a
    // three-byte character goes whole. If nothing fits, the ellipsis alone is drawn, even when it
    // is wider than max_width.
    while (!shown.empty() && advance(shown + "\u2026") > max_width) {
      while (!shown.empty() && (static_cast<unsigned char>(shown.back()) & 0xC0) == 0x80) shown.pop_back();
      if (!shown.empty()) shown.pop_back();
    }
    shown += "\u2026";
  }
  cairo_move_to(cr, x, y);
  cairo_show_text(cr, shown.c_str());
}

}  // namespace

int draw_chart(cairo_t* cr, double width, double height, const base::Chart& chart) {
  int64_t max = 0;
  for (const auto& b : chart.bars) max = std::max(max, b.value);
  const double top = kMargin + kTitleSize + 14.0;
  // On a page 792 points high, top is 84 and 654 / 16 gives 40 rows. The minimum of 1 keeps the
  // page loop advancing on a very low page.
  const int per_page = std::max(1, static_cast<int>((height - top - kMargin) / kRow));
  const double bar_left = kMargin + kLabelWidth + 6.0;
  const double bar_width = std::max(10.0, width - bar_left - kNoteWidth - kMargin);
  cairo_save(cr);
  cairo_select_font_face(cr, "DejaVu Sans", CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_NORMAL);
  int pages = 0;
  const auto count = static_cast<int>(chart.bars.size());
  // The test on pages gives a chart without bars one page, with its title and a short grid.
  for (int first = 0; first < count || pages == 0; first += per_page) {
    if (pages > 0) cairo_show_page(cr);
    ++pages;
    cairo_set_source_rgb(cr, 0, 0, 0);
    text_at(cr, kMargin, kMargin + kTitleSize, chart.title, kTitleSize, width - 2 * kMargin);
    const int rows = std::min(per_page, count - first);
    // The grid: quarters of the largest value.
    cairo_set_source_rgb(cr, 0.8, 0.8, 0.8);
    cairo_set_line_width(cr, 0.5);
    for (int q = 0; q <= 4; ++q) {
      const double x = bar_left + bar_width * q / 4.0;
      cairo_move_to(cr, x, top - 4.0);
      cairo_line_to(cr, x, top + rows * kRow);
    }
    cairo_stroke(cr);
    for (int i = 0; i < rows; ++i) {
      const base::ChartBar& b = chart.bars[static_cast<std::size_t>(first + i)];
      const double y = top + i * kRow;
      cairo_set_source_rgb(cr, 0, 0, 0);
      text_at(cr, kMargin, y + kBar - 1.0, b.label, kTextSize, kLabelWidth);
      // With a largest value of 200 and 238 points for the bars, a value of 50 gets 59.5. When no
      // value is above zero, the division is skipped.
      const double w = max > 0 ? bar_width * static_cast<double>(b.value) / static_cast<double>(max) : 0;
      cairo_set_source_rgb(cr, 0.20, 0.40, 0.70);
      // A tiny positive value still shows as half a point, while zero and negative values get no
      // width. The bar covers y + 1 to y + 11, around the text's baseline at y + 9.
      cairo_rectangle(cr, bar_left, y + (kRow - kBar) / 2.0 - 2.0, std::max(w, b.value > 0 ? 0.5 : 0.0), kBar);
      cairo_fill(cr);
      cairo_set_source_rgb(cr, 0, 0, 0);
      text_at(cr, bar_left + bar_width + 6.0, y + kBar - 1.0, b.note, kTextSize, kNoteWidth - 6.0);
    }
  }
  cairo_restore(cr);
  return pages;
}

}  // namespace kv::print
