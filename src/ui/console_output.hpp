// The "CON" report device: bytes laid out on the screen as a printer lays out a page.
//
// Text goes on at the screen's cursor (which may be hidden): CR goes to column 1, LF to
// the next line in the same column, FF blanks the screen and starts at row 1, column 1.
// Below row 25 the screen scrolls up one line, without waiting: the reports pause on
// their own before a screen page is full. Other control codes, bytes that are not
// UTF-8 and text beyond column 80 are not shown. Every character takes the columns the
// report's layout counted for it, so that columns never shift: a wide one two cells, as
// on every screen; a combining mark none (it goes over the cell before it, see
// console_output.cpp), nor a zero-width or bidirectional control. Cells keep their colours.
#pragma once

#include <string>

#include "base/output.hpp"
#include "ui/screen.hpp"

namespace kv::ui {

class ConsoleOutput : public base::Output {
 public:
  bool write(std::string_view bytes) override;
  bool close() override { return true; }
  bool on_screen() const override { return true; }

 private:
  std::string pending_;  // the start of a character cut between two writes
  int row_ = 1;
  int col_ = 1;          // may be 81: past the end of the line
  CursorState placed_;   // the cursor as this output left it
  bool placed_valid_ = false;
};

}  // namespace kv::ui
