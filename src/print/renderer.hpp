// A renderer turns the printer byte stream into a document and hands the document's
// bytes to a sink as it goes (in pieces of a few dozen kilobytes).
//
// write() takes the stream in pieces of any size; finish() completes the document and
// hands over its last bytes. When the sink refuses bytes (returns false) the renderer
// stops writing, and finish() returns false; error() then says why.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "base/chart.hpp"
#include "print/codes.hpp"
#include "print/paper.hpp"

namespace kv::print {

using Sink = std::function<bool(std::string_view)>;

class Renderer {
 public:
  virtual ~Renderer() = default;
  virtual void write(std::string_view bytes) = 0;
  virtual bool finish() = 0;
  // A chart to draw after the stream's pages (print/chart.hpp); a renderer that cannot
  // draw ignores it.
  virtual void chart(const base::Chart& /*c*/) {}
  const std::string& error() const { return error_; }

 protected:
  std::string error_;
};

// What the stream is printed on.
struct Layout {
  Paper paper = Paper::A4;
  // Report pages: a form feed starts a new sheet. Labels: the stream is a strip of labels
  // of label_lines lines each, drawn one by one at their real size with cut marks, several
  // to a sheet; with label_lines 0 the strip is cut only where a sheet is full.
  bool labels = false;
  int label_lines = 0;
};

// PDF pages in DejaVu Sans Mono. nullptr when the font cannot be found (error says why).
std::unique_ptr<Renderer> pdf_renderer(const Codes& codes, const Layout& layout, Sink sink,
                                       std::string& error);

// Plain text: each line as the printer would have left it, codes removed; where characters
// were printed over each other, the last one that is not a blank. A form feed stays a form
// feed. Lines end in LF, without trailing blanks.
std::unique_ptr<Renderer> text_renderer(const Codes& codes, Sink sink);

}  // namespace kv::print
