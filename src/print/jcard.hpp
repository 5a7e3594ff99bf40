// The J-card of a cassette case: the folded insert laid out at its real size, as a drawing
// of lines and texts in points that a renderer puts on paper.
//
// Across the card, from the left: the front panel, the spine, the back flap; the card is
// 4.0625 in high. Fold lines (dashed) run between the panels, cut marks stand outside the
// card's corners. The front holds the title and artist, then the songs of side A and side
// B with their lengths; the spine holds title and artist along it; the flap the tape, the
// noise reduction and the tape source. Text that does not fit is set smaller down to a
// minimum size, then cut with an ellipsis (or left out when no line is left for it) and
// reported; nothing is ever printed over a panel's edge or over other text.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "print/paper.hpp"

namespace kv::print {

inline constexpr double kInch = 72.0;

struct JCardSize {
  double height = 4.0625 * kInch;
  double front = 2.5 * kInch;
  double spine = 0.5 * kInch;
  double flap = 0.625 * kInch;
  double width() const { return front + spine + flap; }
};
// The standard card, and the one with an extended back flap (1.5 in).
inline JCardSize standard_jcard() { return {}; }
inline JCardSize extended_jcard() {
  JCardSize s;
  s.flap = 1.5 * kInch;
  return s;
}

struct JCardSong {
  std::string number;  // "1", "12"
  std::string title;
  std::string length;  // "4:25", or blank
};

struct JCardText {
  std::string title;
  std::string artist;
  std::vector<JCardSong> side_a;  // all songs on side A when the title has no plan
  std::vector<JCardSong> side_b;
  std::string tape;             // "C60"
  std::string noise_reduction;  // "Dolby B"
  std::string tape_source;      // "CD"
};

struct DrawLine {
  double x0, y0, x1, y1;  // points, from the sheet's top-left corner
  bool dashed = false;     // a fold line
};

struct DrawText {
  double x, y;  // the baseline's start (rotated: the start along the text's direction)
  double size;  // points
  std::string text;
  bool bold = false;
  bool rotated = false;  // read from bottom to top (along the spine and the flap)
};

struct Drawing {
  std::vector<DrawLine> lines;
  std::vector<DrawText> texts;
  std::vector<std::string> cut;  // what did not fit, one line each, for the user
};

// The width of text at size points. The renderer gives its own; without one, the cells
// the screen gives the text at 0.6 of the size each (a monospaced font).
using Measure = std::function<double(std::string_view text, double size, bool bold)>;
double monospaced_width(std::string_view text, double size, bool bold);

inline constexpr double kMinimumSize = 5.0;  // no text is set smaller

// The card of text with its top-left corner at (x, y) on a sheet, added to d.
void draw_jcard(Drawing& d, const JCardText& text, const JCardSize& size, double x, double y,
                const Measure& measure = monospaced_width);

// Where the cards go on a sheet of paper: as many across and down as fit inside the
// margins, centred; the corners of the cards in reading order.
struct Place {
  double x, y;
};
std::vector<Place> jcard_places(Paper paper, const JCardSize& size);

// The cards of texts on as many sheets as they need: one drawing per sheet.
std::vector<Drawing> jcard_sheets(const std::vector<JCardText>& texts, Paper paper,
                                  const JCardSize& size, const Measure& measure = monospaced_width);

}  // namespace kv::print
