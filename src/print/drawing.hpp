// A drawing of sheets at their real size, for printed pieces that are not a printer's
// stream (a cassette's J-card): cut and fold lines, and text in boxes. Lengths are in
// inches from the sheet's top left corner. Made by the PDF renderer module, like
// pdf_renderer() (print/pdf_module.hpp), so that drawing loads nothing until it is used.
#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "print/paper.hpp"
#include "print/renderer.hpp"

namespace kv::print {

// A cut line is drawn solid, a fold line dashed; both a hairline's width.
enum class Stroke { Cut, Fold };

struct Box {
  double x, y, width, height;  // inches
};

enum class Align { Left, Centre, Right };

struct TextStyle {
  double size = 10;  // points
  bool bold = false;
  bool mono = false;  // DejaVu Sans Mono, else DejaVu Sans; the fallback fonts after either
  Align align = Align::Left;
  // How the text is turned in its box: 0 reads left to right, 1 bottom to top (a spine
  // read with the head tilted left), 3 top to bottom.
  int quarter_turns = 0;
};

class Drawing {
 public:
  virtual ~Drawing() = default;
  virtual void line(Stroke stroke, double x1, double y1, double x2, double y2) = 0;
  virtual void rectangle(Stroke stroke, const Box& box) = 0;
  // The text in the box, a line for each "\n", from the box's top (along its turned
  // reading), shaped as the PDF reports are. A line wider than the box is narrowed to fit;
  // what does not fit below is cut off at the box's edge. Nothing is drawn outside the box.
  virtual void text(const Box& box, std::string_view utf8, const TextStyle& style) = 0;
  // The width of the text on one line in the style, in inches, as text() lays it out
  // before narrowing it (for a layout that sets text smaller or cuts it to fit a box).
  virtual double width(std::string_view utf8, const TextStyle& style) = 0;
  virtual void next_sheet() = 0;
  // Completes the document; false when it or the sink failed (error says why).
  virtual bool finish() = 0;
  const std::string& error() const { return error_; }

 protected:
  std::string error_;
};

// A PDF drawing on sheets of the paper, the title in its metadata; nullptr with error set
// when the module cannot be loaded.
std::unique_ptr<Drawing> pdf_drawing(Paper paper, const std::string& title, Sink sink, std::string& error);

}  // namespace kv::print
