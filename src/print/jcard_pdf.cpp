// J-cards to PDF: the sheets of print/jcard.hpp on the PDF module's drawing, its text laid
// out by Pango in DejaVu Sans with the fallback fontconfig chooses for what that font lacks
// (so every script prints), widths measured by the same layout that draws them.
#include "print/jcard_pdf.hpp"

#include <memory>
#include <string>

#include "print/drawing.hpp"

namespace kv::print {

namespace {

constexpr double kLineBox = 1.3;  // a text's box, over its size: room for its descent

TextStyle style_of(double size, bool bold, bool rotated) {
  return {.size = size, .bold = bold, .quarter_turns = rotated ? 1 : 0};
}

}  // namespace

bool jcard_pdf(const std::vector<JCardText>& cards, Paper paper, const JCardSize& size,
               const std::string& title, const Sink& sink, std::string& error,
               std::vector<std::string>* cut) {
  std::unique_ptr<Drawing> d = pdf_drawing(paper, title, sink, error);
  if (!d) return false;
  const Measure measure = [&d](std::string_view text, double s, bool bold) {
    return d->width(text, style_of(s, bold, false)) * kInch;
  };
  const std::vector<Sheet> sheets = jcard_sheets(cards, paper, size, measure);
  bool first = true;
  for (const Sheet& sheet : sheets) {
    if (!first) d->next_sheet();
    first = false;
    for (const DrawLine& l : sheet.lines) {
      d->line(l.dashed ? Stroke::Fold : Stroke::Cut, l.x0 / kInch, l.y0 / kInch, l.x1 / kInch,
              l.y1 / kInch);
    }
    for (const DrawText& t : sheet.texts) {
      // The layout places a text by its baseline with its size above it; the drawing by
      // the box its line fills, from the top (turned: from the left, reading upward).
      const double along = measure(t.text, t.size, t.bold) + 0.5;
      const Box box = t.rotated ? Box{(t.x - t.size) / kInch, (t.y - along) / kInch,
                                      t.size * kLineBox / kInch, along / kInch}
                                : Box{t.x / kInch, (t.y - t.size) / kInch, along / kInch,
                                      t.size * kLineBox / kInch};
      d->text(box, t.text, style_of(t.size, t.bold, t.rotated));
    }
    if (cut) cut->insert(cut->end(), sheet.cut.begin(), sheet.cut.end());
  }
  if (!d->finish()) {
    error = d->error();
    return false;
  }
  return true;
}

}  // namespace kv::print
