// Windows described as data, and the accept loop that edits their fields.
//
// A window is a table of elements at window rows and columns (1-based from its top-left
// corner): texts, lines, colour areas, display fields bound to variables and input
// fields. Input fields are numbered 1 up in the order they appear in the table; that is
// the order the accept loop visits them.
//
// Drawing: an element without colours of its own takes the colours of the cells it is
// written on (so a heading inside a shaded area is shaded); the window first fills its
// whole rectangle with blanks in its own colours.
//
// The accept loop (accept()) edits the selected field until it completes or a registered
// key is pressed:
//  - an entry completes with Enter, Down or Tab (forward) or Esc or Up (backward); its
//    screen text is then taken into its variable. A required entry that is blank (or
//    zero) does not complete forward: it beeps and keeps the cursor.
//  - a menu moves its bar with the arrow keys (Up/Down for a vertical menu, Left/Right
//    for a horizontal one, also Home/End) and completes with Enter (forward, choice()
//    the item) or Esc (backward).
//  - a pause field waits for one key and completes with it: backward for Esc and Up,
//    forward for every other key.
//  - a choice field moves its mark with Left/Right (and Space) and completes like an
//    entry, storing the marked item's text.
//  - a list moves its bar with Up, Down, Home and End over the rows that show entries and
//    completes with Up on its top row, Down on its last row that shows an entry, and any
//    other key. It completes at once, with key code 0, when no row shows an entry. When
//    it is entered with the bar on a row without an entry, the bar goes to row 1. After
//    it completes with any key but Esc it stays the next field; Esc moves backward.
//  - an invisible field (zero width) completes at once with the last key code unchanged:
//    backward when that code is Esc, forward otherwise. A window starts with key code 0.
// Forward goes to the next field (after the last: field 1), backward to the one before
// (before field 1: field 1). select(f) overrides what comes next.
// A field that completes with a text that is no value (a time whose seconds pass 59)
// leaves its variable as it was; refused(f) says why, for the owner to show.
// A registered key ends accept() from any field without completing it: field() is the
// field that was being edited and stays the next one; its screen text is not taken.
// F1 is never returned: it shows the window's help topic.
// A standard-library exception thrown while a field is edited (a failure nobody foresaw)
// is shown in the stop box (stop.hpp) with its text; Enter goes on editing the field.
//
// How each kind of field is edited: fields.hpp.
//
// select_all() starts an all-fields pass: from the next field to the last, every field
// completes at once with key code 0, one per accept() call, taking its screen text into
// its variable. The pass stops at a required entry that is blank (which then waits for
// the user), after the last field, or when select(f) is called.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "ui/fields.hpp"
#include "ui/piece.hpp"
#include "ui/screen.hpp"

namespace kv::ui {

struct WindowSpec {
  int rows = kRows;
  int cols = kCols;
  int row = 0;  // screen position of the top-left corner; 0 = centred
  int col = 0;
  Colors colors;
  std::string help;  // help topic, "" for none
  std::vector<Element> elements;
  WindowSpec& add(Element e) {
    elements.push_back(std::move(e));
    return *this;
  }
  WindowSpec& add(std::vector<Element> es) {
    for (auto& e : es) elements.push_back(std::move(e));
    return *this;
  }
};

// A window description framed by a double line around its whole rectangle, so that a
// window's place and colours read as one line: boxed({.rows = 9, .cols = 42, .colors = c}).
WindowSpec boxed(WindowSpec s);

// The typing mode of the entries, one for the whole session: insert (false, the start)
// or overwrite (true).
bool overwrite_mode();
void set_overwrite_mode(bool on);

// Thrown by accept() when the backend has no more input (the virtual terminal's script
// ran out); unwinding closes every window.
struct InputExhausted {};

class Window {
 public:
  explicit Window(WindowSpec layout);  // opens: saves what lies under it, draws
  ~Window();                         // closes: restores what lay under it
  Window(const Window&) = delete;
  Window& operator=(const Window&) = delete;

  int top() const;   // screen row of window row 1
  int left() const;  // screen column of window column 1

  void display();        // every display and input field from its variable
  void display(int f);   // input field f
  void update();         // every input field's screen text into its variable
  void update(int f);

  void select(int f);  // f is edited next (ends an all-fields pass)
  void select_all();   // all-fields pass from the next field
  void accept();
  int field() const;       // the field that completed or was edited when a key ended accept
  int keycode() const;     // the key that ended accept; 0 when the field completed by itself
  int choice() const;      // item number of the menu (or choice field) last completed
  int next_field() const;  // the field accept() will edit next
  int fields() const;      // number of input fields
  // Why field f shows a text that is no value ("" when it shows one): its variable kept
  // its value when the field completed.
  std::string refused(int f) const;
  void register_key(int k);
  void clear_keys();

  // Window-relative output (rows and columns from the window's corner).
  void show(int row, int col, std::string_view text);  // keeps cell colours
  void show(int row, int col, std::string_view text, Colors c);
  // Text laid out in exactly width cells (keeps cell colours): as many whole characters
  // as fit, a wide character that would straddle the edge left out, blanks after.
  void show(int row, int col, int width, std::string_view text);
  void blank(int row, int col, int rows, int cols);  // keeps cell colours
  void scroll(int row, int col, int rows, int cols, int n);
  void cursor_at(int row, int col);
  void cursor_off();

  int field_row(int f) const;  // window-relative
  int field_col(int f) const;
  int field_height(int f) const;

  struct Impl;

 private:
  std::unique_ptr<Impl> impl_;
};

}  // namespace kv::ui
