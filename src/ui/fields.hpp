// The kinds of window elements, one class each, and the builders that make them, so that
// a window reads like its table. A kind's drawing and editing live in its own .cpp.
//
// Editing feels the same in every field: the first character typed on arrival at a field
// replaces its whole value, Del on arrival clears it, and Left, Right, Home, End (or
// Backspace, which erases the last character) first edit the value in place. An entry
// starts with its cursor on its first character and types at the cursor in insert mode
// or in overwrite mode: Ins switches the mode for every entry of the session
// (overwrite_mode(), window.hpp), and the cursor is a block while overwriting. An entry
// refuses with a beep a character that cannot be shown or that would not fit; a
// character that composes with the one before the cursor (an accent typed after its
// letter) becomes one with it (ui/typing.hpp), and the text is stored in normal form C.
// An entry of width characters shows them in width cells: as many whole characters as
// fit, and while it is edited the cursor's line scrolls to keep the cursor in sight. An
// entry marked `controls` also takes control characters (shown as placeholders): Ctrl-A
// to Ctrl-Z as typed, and after Ctrl-V the character of the next key, Esc or Enter say. A
// number takes digits only, shown right-aligned. A time (hh:mm:ss) is typed from the right
// like a number: digits fill the seconds first and push the earlier ones left ("4723" is
// 00:47:23), and a colon closes a group ("47:23" is 00:47:23); minutes over 59 without
// hours are hours and minutes ("7157" is 01:11:57). A song length (mm:ss) is typed the
// same way ("425" and "4:25" are 04:25). A time or length that is no value (seconds over
// 59) leaves the field as typed: its variable keeps its value, refused() says why, and the
// form shows that on its message line and sends the cursor back.
// A memo's arrows move between its lines; Up on its first line and Down on its last
// complete it like an entry.
// Menus and choice fields wrap around and also move to the item whose text starts with a
// typed letter. A field's variable is taken back unchanged when the user did not change
// what the field showed (a placeholder character, a time's hundredths of a second stay as
// stored).
#pragma once

#include <algorithm>
#include <concepts>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "ui/piece.hpp"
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

// An item of a menu or a choice field, at its window row and column.
struct Item {
  int row = 0;
  int col = 0;
  std::string text;
};

// ---- fixed pieces ----

// A fixed text.
class FixedText : public Kind<FixedText, Piece> {
 public:
  FixedText(int row, int col, std::string text, std::optional<Colors> c);
  void draw(Surface& s) override;
  std::string text;
};

// A character repeated across or down.
class FillLine : public Kind<FillLine, Piece> {
 public:
  FillLine(int row, int col, int count, std::string ch, bool down, std::optional<Colors> c);
  void draw(Surface& s) override;
  int count;
  std::string ch;
  bool down;
};

// A rectangle painted in its colours; its characters stay.
class ColourArea : public Kind<ColourArea, Piece> {
 public:
  ColourArea(int row, int col, int rows, int cols, Colors c);
  void draw(Surface& s) override;
  int rows;
  int cols;
};

// A display field: the text of a getter in its width cells (whole characters, blanks
// after them), on every display().
class DisplayField : public Kind<DisplayField, Piece> {
 public:
  DisplayField(int row, int col, int width, std::function<std::string()> getter,
               std::optional<Colors> c);
  void draw(Surface& s) override;
  bool shows_variable() const override { return true; }
  int width;
  std::function<std::string()> getter;

 private:
  // What the last draw wrote: a draw of the same text in the same colours at the same
  // place, over cells that still hold what it wrote, would write them again unchanged.
  struct Drawn {
    std::string text;
    std::optional<Colors> colors;
    int top = 0, left = 0;
    std::vector<Cell> cells;
  };
  std::optional<Drawn> drawn_;
};

// ---- input fields ----

// An entry of width characters on lines rows (more than one: a memo), one text variable.
// An entry of one line may hold more characters than it shows (capacity): while it is
// edited its line scrolls to keep the cursor in sight, and otherwise it shows from its
// first character.
class TextField : public Kind<TextField, Field> {
 public:
  TextField(int row, int col, int width, int lines, TextVar var, bool required,
            std::optional<Colors> c, int capacity = 0);
  int width() const override { return std::max(width_, 0); }
  int height() const override { return std::max(lines_, 1); }
  void draw(Surface& s) override;
  void display(Surface& s) override;
  void take() override;
  bool empty() const override;
  void arrive() override {
    state_.pos = 0;
    state_.fresh = true;
  }
  Result edit(Surface& w) override;

  bool controls = false;  // takes control characters (Ctrl-A..Ctrl-Z; Ctrl-V quotes a key)

 private:
  static constexpr int kQuoteKey = 22;  // Ctrl-V: the next key types its control character
  char32_t control_character(Surface& w, int k);
  // Takes typed character c in at pos (a control character only into an entry that
  // takes them) and moves pos past it; false when it is refused (not a character for the
  // field, or no room left).
  bool type_in(std::size_t& pos, char32_t c, bool control);
  // Keeps the character at pos in sight on its line, and gives the cell of the field's
  // line where the cursor stands on it.
  int follow(std::size_t pos);
  // The characters a line holds: the width of a memo's lines, the capacity of an entry.
  std::size_t line_chars() const;

  int width_;
  int lines_;
  int capacity_;  // characters of a one-line entry (at least its width)
  TextVar var_;
  struct State {
    std::u32string text;  // what the field shows
    // The characters the text stands for, kept in step with it through every edit, so
    // that a character shown as a placeholder (a printer's control code) is stored as
    // itself when the user edits the rest of the field.
    std::u32string raw;
    std::u32string shown;       // what display() last showed
    std::string original_text;  // and the variable's value then
    // While it is edited: the first character shown of the cursor's line, when the
    // line's characters take more cells than the field has.
    std::size_t view = 0;
    int view_line = 0;
    std::size_t pos = 0;  // the cursor, while it is edited
    bool fresh = true;    // nothing typed since the arrival: the first character replaces
  } state_;
};

// The fields that show a number variable as a text of a fixed width: numbers, times and
// lengths, each with its own editing. A text the user left as it was is taken back as the
// number it showed.
class NumericField : public Field {
 public:
  using TextOf = std::u32string (*)(long long value, int width);
  using ValueOf = std::optional<long long> (*)(std::u32string_view text);
  NumericField(int row, int col, int width, TextOf text_of, ValueOf value_of, NumVar var,
               bool required, std::optional<Colors> c);
  int width() const override { return std::max(width_, 0); }
  void draw(Surface& s) override;
  void display(Surface& s) override;
  void take() override;
  bool empty() const override;

 protected:
  int width_;
  TextOf text_of_;
  ValueOf value_of_;
  NumVar var_;
  struct State {
    std::u32string text;
    std::u32string shown;
    long long original = 0;
  } state_;
};

// A number of width digits, right-aligned; 0 shows blank.
class NumberField : public Kind<NumberField, NumericField> {
 public:
  NumberField(int row, int col, int digits, NumVar var, bool required, std::optional<Colors> c);
  Result edit(Surface& w) override;
  void arrive() override { fresh_ = true; }

 private:
  bool fresh_ = true;  // no key typed since the arrival: the first digit replaces the value
};

// The fields typed from the right, like a calculator, in groups of two digits that colons
// separate: a time (hh:mm:ss) and a song length (mm:ss). The first digit typed on arrival
// replaces the value, Backspace first edits it (its digits without the leading zeros), Del
// clears it. A text that is no value stays as typed when the field is left, and stays
// shown (refused() saying why) until it is typed over or the variable is given another
// value.
class ClockField : public NumericField {
 public:
  // The value of the digits typed (two a group, zero-filled on the left), or why they
  // are none.
  struct Reading {
    std::optional<long long> value;
    std::string why;
  };
  using Rule = Reading (*)(std::u32string_view digits);
  ClockField(int row, int col, int groups, TextOf text_of, ValueOf value_of, Rule rule,
             NumVar var, std::optional<Colors> c);
  void arrive() override {
    typed_.clear();
    fresh_ = true;
  }
  void display(Surface& s) override;
  void take() override;
  std::string refused() const override { return refused_; }
  Result edit(Surface& w) override;

 private:
  // What was typed, read as the field is left: a value in its own picture, or the digits
  // as typed and why they are none.
  void settle();

  int groups_;
  Rule rule_;
  std::u32string typed_;  // digits and colons typed since the value was replaced
  bool fresh_ = true;     // nothing typed yet: the first digit replaces the value
  std::string refused_;   // why the text shown is no value ("" when it is one)
  long long refused_over_ = 0;  // the variable's value then
};

// A time value hh:mm:ss (hundredths of a second plus one; 0 shows blank).
class TimeField : public Kind<TimeField, ClockField> {
 public:
  TimeField(int row, int col, NumVar var, std::optional<Colors> c);
};

// A song length mm:ss, stored as minutes*100+seconds (0 shows blank).
class LengthField : public Kind<LengthField, ClockField> {
 public:
  LengthField(int row, int col, NumVar var, std::optional<Colors> c);
};

// The fields whose bar or mark rests on one of their items: menus and choice fields.
class ItemsField : public Field {
 public:
  ItemsField(std::vector<Item> items, std::optional<Colors> bar);
  void opened(Surface& s) override;
  void draw(Surface& s) override;

 protected:
  std::vector<Item> items_;
  std::optional<Colors> bar_;
  int item_ = 1;               // the item under the bar or mark
  std::vector<Colors> under_;  // the colours beneath each item
};

// Items with a bar; choice() is the item number chosen with Enter (0 after Esc).
class MenuField : public Kind<MenuField, ItemsField> {
 public:
  MenuField(std::vector<Item> items, bool vertical, std::optional<Colors> bar);
  Result edit(Surface& w) override;
  std::optional<int> choice_after(const Result* r) const override;

  std::function<void(int)> highlight;  // told the item number the bar comes to

 private:
  bool vertical_;
};

// One of several items on a row, marked; stores the marked item's text.
class ChoiceField : public Kind<ChoiceField, ItemsField> {
 public:
  ChoiceField(std::vector<Item> items, TextVar var, std::optional<Colors> bar);
  void display(Surface& s) override;
  void take() override;
  Result edit(Surface& w) override;
  std::optional<int> choice_after(const Result*) const override { return item_; }

 private:
  TextVar var_;
};

// Repeated rows with a highlight bar over the rows that show an entry.
class ListField : public Kind<ListField, Field> {
 public:
  ListField(int row, int col, int rows, int width, int* bar_row, std::function<int()> entries,
            std::optional<Colors> bar);
  int height() const override { return std::max(rows_, 1); }
  void opened(Surface& s) override;
  void draw(Surface& s) override;
  Result edit(Surface& w) override;
  void scrolled() override { redraw_ = true; }

  // Told the row the bar comes to by a key that moves it inside the page (Up, Down, Home,
  // End); the keys that make the list complete are its owner's own to see.
  std::function<void(int)> highlight;

 private:
  int rows_;
  int width_;
  int* bar_row_;  // 1-based bar row, shared with the caller
  std::function<int()> entries_;
  std::optional<Colors> bar_;
  int own_bar_ = 1;            // the bar row when the caller shares none
  std::vector<Colors> under_;  // the colours beneath every cell
  int drawn_bar_ = -1;         // the row the bar was last drawn on (0: none)
  bool redraw_ = true;         // every row must be drawn again (after a scroll)
};

// Waits for one key, showing its prompt.
class PauseField : public Kind<PauseField, Field> {
 public:
  PauseField(int row, int col, std::string prompt, std::optional<Colors> c);
  void draw(Surface& s) override;
  Result edit(Surface& w) override;

 private:
  std::string prompt_;
};

// Zero width: completes at once.
class InvisibleField : public Kind<InvisibleField, Field> {
 public:
  InvisibleField(int row, int col) : Kind(row, col) {}
  int width() const override { return 0; }
  void draw(Surface&) override {}
  Result edit(Surface&) override { return {}; }  // never edited: zero width completes at once
};

// ---- builders ----

FixedText text(int row, int col, std::string text, std::optional<Colors> c = {});
FillLine hfill(int row, int col, int count, std::string ch, std::optional<Colors> c = {});
FillLine vfill(int row, int col, int count, std::string ch, std::optional<Colors> c = {});
// A box frame from (row, col) of rows x cols: corners, edges; double or single lines.
std::vector<Element> frame(int row, int col, int rows, int cols, Line line = Line::Double,
                           std::optional<Colors> c = {});
// A tee line across a frame of cols columns at row: ╠═╣ (double) or ╟─╢ (single).
FixedText tee(int row, int col, int cols, Line line);
ColourArea area(int row, int col, int rows, int cols, Colors c);
DisplayField show(int row, int col, int width, std::function<std::string()> getter,
                  std::optional<Colors> c = {});
TextField entry(int row, int col, int width, TextVar var, bool required = false,
                std::optional<Colors> c = {});
// An entry shown in width cells that holds up to capacity characters on its one line.
TextField long_entry(int row, int col, int width, int capacity, TextVar var,
                     std::optional<Colors> c = {});
NumberField number(int row, int col, int digits, NumVar var, bool required = false,
                   std::optional<Colors> c = {});
TimeField time_entry(int row, int col, NumVar var, std::optional<Colors> c = {});
LengthField length_entry(int row, int col, NumVar var, std::optional<Colors> c = {});
TextField memo(int row, int col, int lines, int width, TextVar var, std::optional<Colors> c = {});
MenuField menu(std::vector<Item> items, bool vertical, std::optional<Colors> bar = {});
PauseField pause(int row, int col, std::string prompt = {}, std::optional<Colors> c = {});
ListField list(int row, int col, int rows, int width, int* bar_row, std::function<int()> entries,
               std::optional<Colors> bar = {});
ChoiceField choice(int row, std::vector<Item> items, TextVar var, std::optional<Colors> bar = {});
InvisibleField invisible(int row, int col);

}  // namespace kv::ui
