// A bar chart drawn with cairo on a page of its own: the title at the top, one horizontal
// bar a row with its label on the left and its note after the bar, the bars scaled to the
// largest value. Rows that do not fit one page go on to the next pages (the title again).
#pragma once

#include <cairo.h>

#include "base/chart.hpp"

namespace kv::print {

// Draws the chart on pages of width x height points of cr's surface, starting on the
// current (empty) page; each page it fills is shown (cairo_show_page) but the last,
// which the caller shows. Returns the pages drawn.
int draw_chart(cairo_t* cr, double width, double height, const base::Chart& chart);

}  // namespace kv::print
