// Text the primary font cannot print one glyph to a column, laid out with Pango: its
// characters in the fonts fontconfig finds for them (the primary family first), combining
// marks placed by the fonts' own rules, Arabic and Hebrew joined and ordered as they read.
//
// A run's glyphs keep to the run's columns: in text that reads left to right, each cluster
// (a character and its marks) is centred in its own columns, one or two; text that reads
// right to left is one piece, centred in the run's columns. Glyphs wider than their columns
// are narrowed to fit, so the grid of the page stays where it is. Shaped runs are kept,
// so a text repeated on every page is laid out once.
#pragma once

#include <cairo.h>
#include <pango/pangocairo.h>

#include <array>
#include <cstddef>
#include <map>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

namespace kv::pdf {

// One glyph of a run: x from the run's first column, y from the baseline.
struct PlacedGlyph {
  unsigned long index;
  double x, y;
};

// Glyphs of one font that print the bytes [begin, end) of the run's text: drawn with that
// text, so that a reader of the PDF finds the characters as typed, in their order. The
// clusters map the text to the glyphs (cairo_show_text_glyphs), from the end of the glyphs
// when backward (text that reads right to left).
struct Piece {
  cairo_scaled_font_t* font;
  std::size_t begin, end;
  std::vector<PlacedGlyph> glyphs;
  std::vector<cairo_text_cluster_t> clusters;
  bool backward;
};

// A character of a run: where its UTF-8 starts in the run's text, its first column from the
// run's first, and how many columns it takes.
struct RunCell {
  std::size_t byte;
  int column;
  int cells;
};

// The four ways a line is printed: (bold ? 2 : 0) + (compressed ? 1 : 0).
struct Variant {
  bool bold;
  double em;     // the font size, in points
  double pitch;  // a column's width, in points
};

class Shaper {
 public:
  Shaper(const char* family, const std::array<Variant, 4>& variants);
  ~Shaper();
  Shaper(const Shaper&) = delete;
  Shaper& operator=(const Shaper&) = delete;

  // The run's pieces, text in variant v. cells lists its characters in order.
  const std::vector<Piece>& shape(int v, std::string_view text, const std::vector<RunCell>& cells);

 private:
  struct Glyph {
    cairo_scaled_font_t* font;  // nullptr: nothing to draw (an empty or missing glyph)
    unsigned long index;
    double pen, dx, dy, advance;
    std::size_t cluster, cluster_end;  // the bytes of the text its cluster prints
    // Where it goes.
    cairo_scaled_font_t* drawn_with = nullptr;
    double x = 0, y = 0;
  };
  void place(Glyph* first, Glyph* last, double x, double width);
  cairo_scaled_font_t* held(cairo_scaled_font_t* font);
  cairo_scaled_font_t* narrowed(cairo_scaled_font_t* font, int sixty_fourths);

  std::array<Variant, 4> variants_;
  PangoFontMap* map_ = nullptr;
  PangoContext* context_ = nullptr;
  PangoLayout* layout_ = nullptr;
  std::array<PangoFontDescription*, 4> descriptions_{};
  std::unordered_map<std::string, std::vector<Piece>> shaped_;
  std::unordered_set<cairo_scaled_font_t*> fonts_;  // a reference to each font a glyph uses
  std::map<std::pair<cairo_scaled_font_t*, int>, cairo_scaled_font_t*> narrow_;
  std::vector<Glyph> glyphs_;
};

}  // namespace kv::pdf
