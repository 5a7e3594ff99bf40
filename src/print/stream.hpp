// Reads a printer byte stream the way a dot-matrix printer does, and tells a listener
// what the print head does.
//
// Recognised: the six codes of the settings record (longest first), CR, LF and FF. As on an
// ESC/P printer, LF and FF also bring the head back to the margin.
// Printable text is UTF-8; a character takes the columns the report counted for it
// (base::line_columns: one, two when it is wide), a combining mark goes over the character
// before it, and a blank moves the head without printing; so do the C1 controls, line
// separators and unassigned code points, which keep their column. Everything else is
// skipped, never printed: other control bytes, an Esc with the byte after it (an unknown
// printer command), bytes that are not UTF-8, and format characters such as zero-width
// and bidirectional marks. A code or character cut between two writes is put together
// again.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "base/nfc.hpp"
#include "print/codes.hpp"

namespace kv::print {

struct Mode {
  bool compressed = false;  // 17.1 characters per inch, else 10
  bool bold = false;
  bool eight_lpi = false;   // 8 lines per inch, else 6
};

class Listener {
 public:
  virtual ~Listener() = default;
  virtual void glyph(char32_t c, int cells) = 0;  // prints c at the head, which moves on
  virtual void mark(char32_t c) = 0;              // prints c over the last glyph
  virtual void blank(int cells) = 0;              // moves the head without printing
  virtual void carriage_return() = 0;
  virtual void line_feed() = 0;
  virtual void form_feed() = 0;
  virtual void mode(const Mode& m) = 0;  // after a code changed it
};

using base::composed;  // what a mark over a letter prints as

class Stream {
 public:
  Stream(const Codes& codes, Listener& listener);

  void feed(std::string_view bytes);
  void end();  // no more bytes: a cut code or character is dropped
  const Mode& current() const { return mode_; }

 private:
  enum class Effect { CompressOn, CompressOff, BoldOn, BoldOff, Lpi6, Lpi8 };
  struct Code {
    std::string bytes;
    Effect effect;
  };

  // Handles the bytes from the start; returns how many it used (fewer at a cut).
  std::size_t run(std::string_view in, bool last);
  // At a control byte: the bytes used, 0 when the rest may be the start of a code.
  std::size_t control(std::string_view in, bool last);
  std::size_t character(std::string_view in, bool last);
  void apply(Effect e);

  std::vector<Code> codes_;
  Listener& out_;
  Mode mode_;
  std::string pending_;
};

}  // namespace kv::print
