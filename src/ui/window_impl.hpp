// The inside of a window: its place, what lay under it, its fields' screen state, and
// the pieces the accept loop and the field editors share.
#pragma once

#include <string>
#include <vector>

#include "ui/window.hpp"

namespace kv::ui {

// How a field's editing ended.
enum class Outcome {
  Forward,     // go on to the next field
  Backward,    // go back to the field before
  Stay,        // completed, but the field is edited next again (a list)
  Registered,  // a registered key ended accept without completing the field
};

struct Result {
  Outcome outcome = Outcome::Forward;
  int key = 0;
};

struct FieldState {
  std::u32string text;         // what the field shows (entries, numbers, times, memos)
  // Entries and memos: the characters the text stands for, kept in step with it through
  // every edit, so that a character shown as a placeholder (a printer's control code) is
  // stored as itself when the user edits the rest of the field.
  std::u32string raw;
  // What display() last showed, and the variable's value then: a text the user left as
  // it was is taken back as that value, so showing a field never changes stored data
  // (a character shown as a placeholder, a time's hundredths of a second).
  std::u32string shown;
  std::string original_text;
  long long original_num = 0;
  int item = 1;                // menu bar or marked choice item
  std::vector<Colors> under;   // colours beneath: per menu or choice item, per list cell
  int drawn_bar = -1;          // list: the row its bar was last drawn on (0: none)
  bool redraw = true;          // list: every row must be drawn again (after a scroll)
};

struct Window::Impl {
  WindowSpec layout;
  int top = 1;
  int left = 1;
  std::vector<Cell> saved;  // the rectangle under the window, row by row
  CursorState saved_cursor;
  std::vector<int> inputs;  // element index of each input field
  std::vector<FieldState> state;
  std::vector<int> keys;    // registered keys
  int next = 1;
  int field = 0;
  int keycode = 0;
  int choice = 0;
  bool all_pass = false;

  Element& input(int f) { return layout.elements[inputs[f - 1]]; }
  FieldState& st(int f) { return state[f - 1]; }
  int count() const { return static_cast<int>(inputs.size()); }

  // Screen position of window position (row, col).
  int srow(int row) const { return top + row - 1; }
  int scol(int col) const { return left + col - 1; }

  // Window-relative text, clipped to the window. drawn: the cells' final colours
  // (already translated); none keeps the colours of the cells.
  void put(int row, int col, std::u32string_view text, std::optional<Colors> drawn);
  void paint_cells(int row, int col, int rows, int cols, Colors drawn);
  Colors colors_at(int row, int col) const;

  // Drawing and the variable <-> screen text of input fields.
  void draw_element(const Element& e);
  void display_field(int f);
  void draw_field(int f);
  void take_field(int f);  // screen text into the variable
  bool blank_required(int f);

  // One key for the field being edited: F1 shows help and is never returned.
  int read_key();
  bool registered(int k) const;

  // The editors, one per kind of field.
  Result edit(int f);
  Result edit_text(int f);     // entries and memos
  Result edit_number(int f);
  Result edit_time(int f);
  Result edit_picture(int f);  // lengths
  Result edit_menu(int f);
  static constexpr int kQuoteKey = 22;  // Ctrl-V: the next key types its control character
  char32_t control_character(int k);
  Result edit_choice(int f);
  Result edit_list(int f);
  Result edit_pause(int f);
};

// Screen text of numbers, times and lengths, and back. parse_* give nullopt for a text
// that is no value (a number too large to show is shown as asterisks).
std::u32string number_text(long long v, int width);
std::optional<long long> parse_number(std::u32string_view text);
std::u32string time_text(long long v);
std::optional<long long> parse_time(std::u32string_view text);
std::u32string length_text(long long v);
std::optional<long long> parse_length(std::u32string_view text);

// Width of a field on the screen (zero for invisible fields).
int field_width(const Element& e);
// The translated colours of an element, if it has its own.
std::optional<Colors> drawn_colors(const std::optional<Colors>& c);
// A bar's colours over cells of the given colours: its own, or the reverse of the cells'.
Colors bar_colors(const std::optional<Colors>& bar, Colors under);

}  // namespace kv::ui
