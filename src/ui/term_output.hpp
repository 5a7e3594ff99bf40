// Puts the grid on a real terminal: the escape sequences for the cells that changed since
// the last update, built in memory from the terminal's capabilities and handed to the
// device in one write, so that a screen update is one write() call however much of the
// screen it changes.
//
// The output keeps what it last put on the terminal; invalidate() forgets it (a new or
// resized terminal), and the next update clears the terminal and draws every cell.
// A wide character is written once, from its first cell (the second holds kWideTail).
// Colours are the PC's numbers as the cells hold them: with 16 colours or more a bright
// foreground is its own colour, with 8 it is the colour in bold, and without colours a
// background other than black shows in reverse and a bright foreground in bold.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "ui/screen.hpp"

namespace kv::ui {

// What a terminal understands, as terminfo names it.
struct TermCaps {
  std::string clear;                         // clear: blank screen, cursor home
  std::function<std::string(int, int)> cup;  // cup: to a 0-based row and column
  std::string sgr0;                          // all attributes off
  std::function<std::string(int)> setaf;     // foreground colour n (empty: no colours)
  std::function<std::string(int)> setab;     // background colour n
  int colors = 0;                            // number of colours, 0 without
  std::string bold, blink, rev;
  std::string cnorm, civis;                  // cursor shown, hidden
  // Ss: the cursor's style n (DECSCUSR: 2 a steady block, 4 a steady underline); none:
  // the shape is told by cvvis (very visible, a block on the Linux console) and cnorm.
  std::function<std::string(int)> cursor_style;
  std::string cvvis;
  bool auto_margin = true;                   // am: writing the last column wraps...
  bool eat_newline = true;                   // xenl: ...but not at once
};

class TermOutput {
 public:
  // write takes the bytes of one update; false when the device failed.
  TermOutput(TermCaps caps, std::function<bool(std::string_view)> write);

  void invalidate() { known_ = false; }

  // The shape the cursor is shown in from the next update on.
  void shape(CursorShape s) { shape_ = s; }
  // Whether an update set the cursor's style, which the terminal should get back.
  bool styled() const { return styled_; }

  // The grid at (top, left) of a terminal of lines x cols, with the cursor at the grid's
  // (row, col), hidden when row is 0.
  void update(const Grid& grid, int top, int left, int lines, int cols, int row, int col);
  // Lines of text alone on a cleared terminal of lines x cols, centred, the cursor hidden
  // (a terminal too small for the grid).
  void notice(const std::vector<std::string>& text, int lines, int cols);

  // The bytes of the last update (for tests).
  const std::string& last() const { return out_; }

 private:
  void move(int row, int col);
  void attributes(const Colors& c);
  void cursor(bool visible);
  void shape_cursor();

  TermCaps caps_;
  std::function<bool(std::string_view)> write_;
  std::string out_;
  Grid shown_{};
  bool known_ = false;         // shown_ is what the terminal shows
  bool attrs_known_ = false;   // the terminal's attributes are attrs_
  Colors attrs_;
  int at_row_ = -1, at_col_ = -1;  // the terminal's cursor, -1 when unknown
  int cursor_visible_ = -1;        // -1 unknown
  CursorShape shape_ = CursorShape::Line;
  int shown_shape_ = -1;  // the shape the terminal shows, -1 unknown
  bool styled_ = false;
};

}  // namespace kv::ui
