// The terminal of the tests: scripted key codes in, the grid out as text.
//
// Keys are taken from the script in order. A pause in the script makes peek_key() see no
// waiting key at that point (as when typing stops); read_key() passes over it. When the
// script is used up, read_key() records a last snapshot and throws InputExhausted.
// Its clock stands still unless a step is set: then every reading of it moves it on by
// the step, so that work paced by the clock can be tested without waiting. Its date is the
// machine's unless set_date() fixed one.
#pragma once

#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "ui/screen.hpp"

namespace kv::ui {

class VirtualTerminal : public Backend {
 public:
  // Marker codes inside a script.
  static constexpr int kPause = -1;     // typing pauses here
  static constexpr int kSnapshot = -2;  // record the screen as it is at this read

  void present(const Grid& grid, int cursor_row, int cursor_col) override;
  int read_key() override;
  int peek_key() override;
  void beep() override { ++beeps_; }
  void set_cursor_shape(CursorShape shape) override { shape_ = shape; }
  std::chrono::steady_clock::time_point now() override;
  void clock_step(std::chrono::steady_clock::duration step) { clock_step_ = step; }
  Date date() override { return date_ ? *date_ : Backend::date(); }
  void set_date(Date d) { date_ = d; }

  // Appends to the script.
  VirtualTerminal& keys(std::initializer_list<int> codes);
  VirtualTerminal& keys(const std::vector<int>& codes);
  VirtualTerminal& type(std::string_view utf8);  // one key per character
  VirtualTerminal& pause();
  VirtualTerminal& snapshot();
  bool script_done() const { return next_ == script_.size(); }

  // The screen as last presented: a row as UTF-8 text of its 80 cells (a wide character
  // once for its two cells), one cell's colours, the cursor (row 0 when hidden).
  std::string text(int row) const;
  std::string text(int row, int col, int width) const;
  std::vector<std::string> lines() const;
  const Grid& shown() const { return shown_; }
  Colors colors(int row, int col) const;
  int cursor_row() const { return cursor_row_; }
  int cursor_col() const { return cursor_col_; }
  int beeps() const { return beeps_; }
  CursorShape cursor_shape() const { return shape_; }  // as last presented
  int peeks() const { return peeks_; }  // how often peek_key() looked for a waiting key

  // Every screen presented from now on, also those shown without waiting for a key
  // (messages of a start-up, say), oldest first.
  void record_frames() { record_frames_ = true; }
  const std::vector<Grid>& frames() const { return frames_; }

  // Snapshots taken at kSnapshot markers and when the script ran out, oldest first.
  const std::vector<Grid>& snapshots() const { return snapshots_; }
  static std::string text(const Grid& g, int row);
  static std::string text(const Grid& g, int row, int col, int width);

 private:
  Grid shown_{};
  int cursor_row_ = 0;
  int cursor_col_ = 0;
  int beeps_ = 0;
  CursorShape shape_ = CursorShape::Line;
  int peeks_ = 0;
  std::vector<int> script_;
  std::size_t next_ = 0;
  std::vector<Grid> snapshots_;
  std::chrono::steady_clock::time_point clock_{};
  std::chrono::steady_clock::duration clock_step_{};
  std::optional<Date> date_;
  bool record_frames_ = false;
  std::vector<Grid> frames_;
};

}  // namespace kv::ui
