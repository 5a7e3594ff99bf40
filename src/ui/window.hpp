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
// A registered key ends accept() from any field without completing it: field() is the
// field that was being edited and stays the next one; its screen text is not taken.
// F1 is never returned: it shows the window's help topic.
//
// Editing: an entry inserts at the cursor (Left, Right, Home, End, Backspace, Del) and
// refuses with a beep a character that is not single-width or that would not fit. An
// entry marked `controls` also takes control characters (shown as placeholders): Ctrl-A
// to Ctrl-Z as typed, and after Ctrl-V the character of the next key, Esc or Enter say. A
// number takes digits only, shown right-aligned; the first digit typed on arrival starts
// a new value, Backspace edits the old one, Del clears it. A time (hh:mm:ss) is typed
// from the right like a number: digits fill the seconds first and push the earlier ones
// left ("4723" is 00:47:23), and a colon closes a group ("47:23" is 00:47:23); a time
// whose minutes or seconds pass 59 does not leave the field: the key beeps and the old
// value is shown again. A length is typed over its picture (mm:ss). A memo's arrows move between its lines; Up on
// its first line and Down on its last complete it like an entry. Menus and choice
// fields wrap around and also move to the item whose text starts with a typed letter.
// A field's variable is taken back unchanged when the user did not change what the
// field showed (a placeholder character, a time's hundredths of a second stay as stored).
//
// select_all() starts an all-fields pass: from the next field to the last, every field
// completes at once with key code 0, one per accept() call, taking its screen text into
// its variable. The pass stops at a required entry that is blank (which then waits for
// the user), after the last field, or when select(f) is called.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "ui/screen.hpp"

namespace kv::ui {

// A text variable that a field shows and edits.
struct TextVar {
  std::function<std::string()> get;
  std::function<void(std::string_view)> set;
};
// A number variable.
struct NumVar {
  std::function<long long()> get;
  std::function<void(long long)> set;
};

// Binds any text field type with str() and assignment from text (the record fields).
template <class S>
TextVar bind_text(S& s) {
  return {[&s] { return std::string(s.str()); }, [&s](std::string_view v) { s = v; }};
}
inline TextVar bind_text(std::string& s) {
  return {[&s] { return s; }, [&s](std::string_view v) { s = std::string(v); }};
}
template <class I>
NumVar bind_num(I& i) {
  return {[&i] { return static_cast<long long>(i); }, [&i](long long v) { i = static_cast<I>(v); }};
}

enum class Line { Single, Double };

enum class ElementKind {
  Text,    // fixed text
  Fill,    // a character repeated horizontally or vertically
  Area,    // colour area
  Show,    // display field bound to a getter
  // input fields:
  Entry,      // text of width characters
  Number,     // number of width digits, right-aligned; 0 shows blank
  Time,       // time value hh:mm:ss (hundredths of a second plus one; 0 shows blank)
  Length,     // song length mm:ss stored as minutes*100+seconds
  Memo,       // text of lines x width characters, one variable
  Menu,       // items with a bar; choice() is the item number
  Pause,      // waits for one key
  List,       // repeated rows with a highlight bar
  Choice,     // one of several items on a row; stores the item's text
  Invisible,  // zero width
};

struct Item {
  int row = 0;
  int col = 0;
  std::string text;
};

struct Element {
  ElementKind kind = ElementKind::Text;
  int row = 0;
  int col = 0;
  int rows = 1;   // Area, List, Memo (lines)
  int width = 0;  // Fill count, Area columns, field width, list bar width
  std::string text;  // Text; Fill character; Pause prompt
  bool vertical = false;  // Fill direction; Menu orientation
  bool required = false;
  bool controls = false;  // Entry: takes control characters (Ctrl-A..Ctrl-Z; Ctrl-V quotes a key)
  std::optional<Colors> colors;  // None: the colours of the cells beneath
  std::optional<Colors> bar;     // Menu, List, Choice: bar colours
  std::function<std::string()> getter;  // Show
  TextVar text_var;                     // Entry, Memo, Choice
  NumVar num_var;                       // Number, Time, Length
  std::vector<Item> items;              // Menu, Choice
  int* bar_row = nullptr;               // List: 1-based bar row, shared with the caller
  std::function<int()> entries;         // List: how many rows show an entry
  std::function<void(int)> highlight;   // Menu: told the item number the bar comes to
  bool input() const { return kind >= ElementKind::Entry; }
};

// Element builders, so a window reads like its table.
Element text(int row, int col, std::string text, std::optional<Colors> c = {});
Element hfill(int row, int col, int count, std::string ch, std::optional<Colors> c = {});
Element vfill(int row, int col, int count, std::string ch, std::optional<Colors> c = {});
// A box frame from (row, col) of rows x cols: corners, edges; double or single lines.
std::vector<Element> frame(int row, int col, int rows, int cols, Line line = Line::Double,
                           std::optional<Colors> c = {});
// A tee line across a frame of cols columns at row: ╠═╣ (double) or ╟─╢ (single).
Element tee(int row, int col, int cols, Line line);
Element area(int row, int col, int rows, int cols, Colors c);
Element show(int row, int col, int width, std::function<std::string()> getter,
             std::optional<Colors> c = {});
Element entry(int row, int col, int width, TextVar var, bool required = false,
              std::optional<Colors> c = {});
Element number(int row, int col, int digits, NumVar var, bool required = false,
               std::optional<Colors> c = {});
Element time_entry(int row, int col, NumVar var, std::optional<Colors> c = {});
Element length_entry(int row, int col, NumVar var, std::optional<Colors> c = {});
Element memo(int row, int col, int lines, int width, TextVar var, std::optional<Colors> c = {});
Element menu(std::vector<Item> items, bool vertical, std::optional<Colors> bar = {});
Element pause(int row, int col, std::string prompt = {}, std::optional<Colors> c = {});
Element list(int row, int col, int rows, int width, int* bar_row, std::function<int()> entries,
             std::optional<Colors> bar = {});
Element choice(int row, std::vector<Item> items, TextVar var, std::optional<Colors> bar = {});
Element invisible(int row, int col);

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
  void register_key(int k);
  void clear_keys();

  // Window-relative output (rows and columns from the window's corner).
  void show(int row, int col, std::string_view text);  // keeps cell colours
  void show(int row, int col, std::string_view text, Colors c);
  void blank(int row, int col, int rows, int cols);  // keeps cell colours
  void scroll(int row, int col, int rows, int cols, int n);
  void cursor_at(int row, int col);
  void cursor_off();

  int field_row(int f) const;  // window-relative
  int field_col(int f) const;
  int field_height(int f) const;
  Element& element(int f);  // input field f

  struct Impl;

 private:
  std::unique_ptr<Impl> impl_;
};

}  // namespace kv::ui
