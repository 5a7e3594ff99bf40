// Editing in entries, numbers, the time and length pictures, memos and choice fields.
#include <gtest/gtest.h>

#include "base/playing_time.hpp"
#include "ui_fixture.hpp"

namespace kv::ui::test {
namespace {

using Entry = UiTest;

// Edits one text entry of width 6 from `start` with the keys and returns its value.
std::string edit(VirtualTerminal& vt, std::string start, const std::vector<int>& keys) {
  WindowSpec layout;
  layout.add(entry(2, 2, 6, bind_text(start)));
  Window w(std::move(layout));
  vt.keys(keys).keys({key::Enter});
  w.accept();
  return start;
}

TEST_F(Entry, EditingKeys) {
  const int L = key::Left, R = key::Right, H = key::Home, E = key::End, B = key::Backspace,
            D = key::Del, I = key::Ins;
  struct Case {
    std::string start;
    std::vector<int> keys;
    std::string want;
  } cases[] = {
      {"", {'a', 'b', 'c'}, "abc"},
      {"CD", {'C', 'A', 'S', 'S'}, "CASS"},  // the first character typed replaces the value
      {"abc", {E, 'x'}, "abcx"},
      {"abc", {E, L, 'x'}, "abxc"},
      {"abc", {H, 'x'}, "xabc"},
      {"abc", {B}, "ab"},  // on arrival Backspace edits the value from its end
      {"abc", {H, R, B}, "bc"},
      {"abc", {H, D, D}, "c"},
      {"abc", {D, 'x'}, "x"},  // Del on arrival clears the value
      {"abc", {E, R, R, 'x'}, "abcx"},  // Right stops at the end of the text
      {"abcdef", {E, B, 'Z'}, "abcdeZ"},
      {"", {key::of(U'é'), key::of(U'€'), 'x'}, "é€x"},
      // Ins: overwrite mode types over the character at the cursor.
      {"abc", {I, H, 'x', 'y'}, "xyc"},
      {"abc", {I, E, 'd'}, "abcd"},
      {"abc", {I, 'x'}, "x"},  // on arrival the value is replaced in either mode
      {"abc", {I, I, H, 'x'}, "xabc"},
  };
  for (const auto& c : cases) {
    set_overwrite_mode(false);
    EXPECT_EQ(edit(*vt, c.start, c.keys), c.want) << c.start << " " << c.keys.size();
  }
  EXPECT_EQ(vt->beeps(), 0);
}

// The field the user goes back to (Up here; Esc from a picker is the same) is arrived at
// again: typing replaces what it holds instead of adding to it.
TEST_F(Entry, GoingBackToAnEntryAndTypingReplacesItsValue) {
  std::string a = "blue train", b;
  WindowSpec layout;
  layout.add(entry(2, 2, 20, bind_text(a))).add(entry(3, 2, 20, bind_text(b)));
  Window w(std::move(layout));
  vt->keys({key::Enter, key::Up}).type("zzz").keys({key::Enter});
  w.accept();
  w.accept();
  w.accept();
  EXPECT_EQ(a, "zzz");
}

// Ins switches between insert and overwrite for every entry of the session; the cursor is
// a block while overwriting and a line otherwise.
TEST_F(Entry, InsSwitchesTheTypingModeOfEveryEntryAndTheCursorShowsIt) {
  std::string a = "abc", b = "xyz";
  WindowSpec layout;
  layout.add(entry(2, 2, 6, bind_text(a))).add(entry(3, 2, 6, bind_text(b)));
  Window w(std::move(layout));
  EXPECT_FALSE(overwrite_mode());
  vt->keys({key::Ins});
  EXPECT_THROW(w.accept(), InputExhausted);  // waits in the entry with the block cursor
  EXPECT_EQ(vt->cursor_shape(), CursorShape::Block);
  EXPECT_TRUE(overwrite_mode());
  vt->keys({key::Home, 'Q', key::Enter});
  w.accept();
  EXPECT_EQ(a, "Qbc");
  EXPECT_EQ(cursor_shape(), CursorShape::Line) << "outside an entry the cursor is a line";
  vt->keys({key::Home, 'W', key::Enter});
  w.accept();
  EXPECT_EQ(b, "Wyz") << "the mode holds in the next entry";
  vt->keys({key::Ins});
  EXPECT_THROW(w.accept(), InputExhausted);
  EXPECT_EQ(vt->cursor_shape(), CursorShape::Line);
  EXPECT_FALSE(overwrite_mode());
}

TEST_F(Entry, RefusesTooLongTextAndInvisibleControlsWithABeep) {
  EXPECT_EQ(edit(*vt, "abcdef", {key::End, 'x'}), "abcdef");
  EXPECT_EQ(vt->beeps(), 1);
  EXPECT_EQ(edit(*vt, "", {key::of(U'漢'), key::of(U'\u202E'), key::of(U'\u200B'), 'a'}), "漢a");
  EXPECT_EQ(vt->beeps(), 3);
}

// A full entry takes no more characters, whatever it ends with: a blank typed last leaves
// room at the end of the text but none at the cursor.
TEST_F(Entry, FullTextEntryOfEveryKindRefusesMoreCharactersWithABeep) {
  const int E = key::End, H = key::Home;
  enum Kind { kEntry, kControls, kMemo };
  struct Case {
    Kind kind;
    std::string start;
    std::vector<int> keys;
    std::string want;
    int beeps;
  } cases[] = {
      {kEntry, "", {'a', 'b', 'c', 'd', 'e', ' ', 'x', 'y'}, "abcde", 2},
      {kEntry, "", {'a', 'b', ' ', ' ', ' ', ' ', 'x'}, "ab", 1},
      {kEntry, "", {'a', 'b', 'c', 'd', 'e', 'f', 'x'}, "abcdef", 1},
      {kEntry, "abcdef", {E, 'x'}, "abcdef", 1},
      {kEntry, "abcdef", {H, 'x'}, "abcdef", 1},
      {kEntry, "abcde", {E, 'x', 'y'}, "abcdex", 1},
      {kControls, "", {'a', 'b', 'c', 'd', 'e', ' ', 1, 2}, "abcde", 2},
      {kControls, "", {'a', 'b', 'c', 'd', 'e', ' ', 22, key::Esc, 'z'}, "abcde", 2},
      {kMemo, "", {'a', 'b', 'c', 'd', 'e', ' ', 'x', 'y'}, "abcde", 2},
      {kMemo, "", {'a', 'b', 'c', ' ', ' ', ' ', 'x'}, "abc", 1},
      {kMemo, "abcdef", {key::Down, E, 'x'}, "abcdef", 1},
      {kMemo, "abcdef", {key::Down, E, key::Up, key::Down, 'x'}, "abcdef", 1},
      // Overwrite mode: no place left after the last character.
      {kEntry, "abcdef", {key::Ins, E, 'x'}, "abcdef", 1},
      {kEntry, "", {key::Ins, 'a', 'b', 'c', 'd', 'e', ' ', 'x'}, "abcde", 1},
      {kMemo, "", {key::Ins, 'a', 'b', 'c', 'd', 'e', ' ', 'x', 'y'}, "abcde", 2},
  };
  for (const auto& c : cases) {
    set_overwrite_mode(false);
    std::string v = c.start;
    WindowSpec layout;
    TextField e = c.kind == kMemo ? memo(2, 2, 2, 3, bind_text(v)) : entry(2, 2, 6, bind_text(v));
    e.controls = c.kind == kControls;
    layout.add(std::move(e));
    Window w(std::move(layout));
    const int beeps = vt->beeps();
    vt->keys(c.keys).keys({key::Enter});
    ASSERT_NO_THROW(w.accept()) << c.start << " " << c.keys.size();
    EXPECT_EQ(v, c.want) << c.start << " " << c.keys.size();
    EXPECT_EQ(vt->beeps() - beeps, c.beeps) << c.start << " " << c.keys.size();
  }
}

TEST_F(Entry, ShownValueIsKeptWhenTheFieldIsNotEdited) {
  // A control character shows as the placeholder but is not written back as one.
  std::string v = "a\x01z";
  WindowSpec layout;
  layout.add(entry(2, 2, 6, bind_text(v)));
  Window w(std::move(layout));
  EXPECT_EQ(at(w.top() + 1, w.left() + 1, 3), "a·z");
  vt->keys({key::Enter});
  w.accept();
  EXPECT_EQ(v, "a\x01z");
}

// Editing the rest of a field keeps the control characters it holds (a printer code).
TEST_F(Entry, ControlCharactersSurviveEditingAroundThem) {
  const int E = key::End, B = key::Backspace, D = key::Del;
  struct Case {
    std::string start;
    std::vector<int> keys;
    std::string want;
  } cases[] = {
      {"\x1B" "E", {E, 'x'}, "\x1B" "Ex"},
      {"\x1B" "E", {E, B, 'F'}, "\x1B" "F"},
      {"\x1B" "E", {key::Home, D}, "E"},  // the control character itself deleted
      {"a\x01z", {key::Home, 'q'}, "qa\x01z"},
      {"\x1B" "&\x0F", {E, key::Left, 'k'}, "\x1B" "&k\x0F"},
  };
  for (const auto& c : cases) EXPECT_EQ(edit(*vt, c.start, c.keys), c.want) << c.start.size();
}

// An entry that takes control characters: Ctrl-letters as typed, Ctrl-V quotes the next
// key; other entries ignore both.
TEST_F(Entry, ControlCharactersTypedIntoAnEntryThatTakesThem) {
  const int V = 22;  // Ctrl-V
  struct Case {
    bool controls;
    std::vector<int> keys;
    std::string want;
  } cases[] = {
      {true, {V, key::Esc, 'E'}, "\x1B" "E"},
      {true, {1, 'a', 26}, "\x01" "a\x1A"},
      {true, {V, key::Enter, V, key::Tab, V, key::Backspace}, "\r\t\b"},
      {true, {V, key::CtrlEnter, V, key::CtrlEsc}, "\n\x18"},
      {true, {V, 'x'}, ""},  // a printable key after Ctrl-V types nothing
      {false, {1, 'a', V, 'b'}, "ab"},
  };
  for (const auto& c : cases) {
    std::string v;
    WindowSpec layout;
    TextField e = entry(2, 2, 6, bind_text(v));
    e.controls = c.controls;
    layout.add(e);
    Window w(std::move(layout));
    vt->keys(c.keys).keys({key::Enter});
    w.accept();
    EXPECT_EQ(v, c.want) << c.keys.size() << (c.controls ? " controls" : "");
  }
  EXPECT_EQ(vt->beeps(), 0);
}

// The fields that show a number: which one edit_number() opens.
enum class NumberKind { Number, Time, Length };

long long edit_number(VirtualTerminal& vt, NumberKind kind, long long start,
                      const std::vector<int>& keys, std::string* shown = nullptr) {
  WindowSpec layout;
  const NumVar var = bind_num(start);
  layout.row = 1;
  layout.col = 1;
  layout.add(kind == NumberKind::Number ? Element(number(2, 2, 4, var))
             : kind == NumberKind::Time ? Element(time_entry(2, 2, var))
                                        : Element(length_entry(2, 2, var)));
  Window w(std::move(layout));
  vt.keys(keys).keys({key::Enter});
  w.accept();
  if (shown) *shown = VirtualTerminal::text(grid(), 2, 2, kind == NumberKind::Time ? 8 : kind == NumberKind::Number ? 4 : 5);
  return start;
}

TEST_F(Entry, NumbersTakeDigitsOnlyRightAligned) {
  std::string shown;
  EXPECT_EQ(edit_number(*vt, NumberKind::Number, 0, {'1', '9', '8', '4', '5'}, &shown), 1984);
  EXPECT_EQ(shown, "1984");
  EXPECT_EQ(vt->beeps(), 1);  // a fifth digit
  EXPECT_EQ(edit_number(*vt, NumberKind::Number, 1984, {'7'}, &shown), 7);
  EXPECT_EQ(shown, "   7");  // the first digit typed replaces the value
  EXPECT_EQ(edit_number(*vt, NumberKind::Number, 1984, {key::Backspace, '5'}, &shown), 1985);
  EXPECT_EQ(edit_number(*vt, NumberKind::Number, 12, {'-', 'a'}, &shown), 12);
  EXPECT_EQ(vt->beeps(), 3);
  EXPECT_EQ(edit_number(*vt, NumberKind::Number, 12, {key::Del}, &shown), 0);
  EXPECT_EQ(shown, "    ");  // zero shows blank
}

TEST_F(Entry, TimeAndLengthPictures) {
  std::string shown;
  EXPECT_EQ(edit_number(*vt, NumberKind::Time, 0, {'0', '1', '3', '0', '4', '5'}, &shown),
            (1 * 3600 + 30 * 60 + 45) * 100 + 1);
  EXPECT_EQ(shown, "01:30:45");
  EXPECT_EQ(edit_number(*vt, NumberKind::Time, 0, {}, &shown), 0);
  EXPECT_EQ(shown, "        ");
  EXPECT_EQ(edit_number(*vt, NumberKind::Time, 360001, {}, &shown), 360001);
  EXPECT_EQ(shown, "01:00:00");
  // Unedited, a time keeps its hundredths of a second.
  EXPECT_EQ(edit_number(*vt, NumberKind::Time, 12345, {}, &shown), 12345);
  EXPECT_EQ(edit_number(*vt, NumberKind::Length, 0, {'0', '3', '4', '5'}, &shown), 345);
  EXPECT_EQ(shown, "03:45");
  EXPECT_EQ(edit_number(*vt, NumberKind::Length, 345, {key::Backspace, '9'}, &shown), 349);
  EXPECT_EQ(edit_number(*vt, NumberKind::Length, 345, {'1', '2', '3', '4', key::Backspace, '5'}),
            1235);
  // The first digit on arrival starts a new value, typed from the right: nothing of the
  // old one is kept.
  EXPECT_EQ(edit_number(*vt, NumberKind::Length, 1205, {'0', '3'}, &shown), 3);
  EXPECT_EQ(shown, "00:03");
  EXPECT_EQ(edit_number(*vt, NumberKind::Length, 1205, {'x'}, &shown), 1205);
  EXPECT_EQ(shown, "12:05");
  EXPECT_EQ(vt->beeps(), 1);
}

TEST_F(Entry, TimesFillFromTheRightAndAColonClosesAGroup) {
  const struct {
    long long start;
    std::vector<int> keys;
    const char* shown;
    int beeps;
  } cases[] = {
      {0, {'4', '7', '2', '3'}, "00:47:23", 0},
      {0, {'4', '7', ':', '2', '3'}, "00:47:23", 0},
      {0, {'1', ':', '2', ':', '3'}, "01:02:03", 0},
      {0, {'1', '2', '3', '4', '5'}, "01:23:45", 0},
      {0, {'4', '7', ':', '5'}, "00:47:05", 0},
      {0, {'1', '2', '3', '4', '5', '6', '7'}, "12:34:56", 1},  // no room for a seventh digit
      {0, {'4', '7', ':', '2', '3', '4'}, "00:47:23", 1},       // two digits after a colon
      {0, {'1', ':', '2', ':', '3', ':'}, "01:02:03", 1},       // three groups at most
      {360001, {'5'}, "00:00:05", 0},                            // the first digit replaces
      {base::time_value(0, 47, 23), {key::Backspace, '9'}, "00:47:29", 0},  // edits the old
      {base::time_value(0, 47, 23), {key::Del}, "        ", 0},
      {0, {'0'}, "00:00:00", 0},
      // Minutes over 59 without hours are hours and minutes: a CD of 71 minutes.
      {0, {'7', '1', '5', '7'}, "01:11:57", 0},
      {0, {'7', '1', ':', '5', '7'}, "01:11:57", 0},
      {0, {'0', '0', '7', '1', '5', '7'}, "01:11:57", 0},
      {0, {'9', '9', '5', '9'}, "01:39:59", 0},
      {0, {'6', '0', ':', '0', '0'}, "01:00:00", 0},
  };
  for (const auto& c : cases) {
    std::string shown;
    const int beeps = vt->beeps();
    const long long v = edit_number(*vt, NumberKind::Time, c.start, c.keys, &shown);
    EXPECT_EQ(shown, c.shown) << c.keys.size();
    EXPECT_EQ(base::time_text(v), std::string(c.shown)) << c.keys.size();
    EXPECT_EQ(vt->beeps() - beeps, c.beeps) << c.shown;
  }
}

// A song length is typed as a time is: digits fill the seconds first, and a colon ends the
// minutes. It is stored as minutes times 100 plus seconds.
TEST_F(Entry, LengthsFillFromTheRightAndAColonEndsTheMinutes) {
  const struct {
    long long start;
    std::vector<int> keys;
    const char* shown;
    long long stored;
    int beeps;
  } cases[] = {
      {0, {'4', '2', '5'}, "04:25", 425, 0},
      {0, {'4', ':', '2', '5'}, "04:25", 425, 0},
      {0, {'5', ':', '1', '2'}, "05:12", 512, 0},
      {0, {'0', '4', '2', '5'}, "04:25", 425, 0},
      {0, {'1', '2'}, "00:12", 12, 0},
      {0, {'4', ':', '5'}, "04:05", 405, 0},
      {0, {'4', ':'}, "04:00", 400, 0},
      {0, {'9', '9', '5', '9'}, "99:59", 9959, 0},
      {0, {'1', '2', '3', '4', '5'}, "12:34", 1234, 1},  // no room for a fifth digit
      {0, {'4', ':', '2', '5', '0'}, "04:25", 425, 1},   // two digits after the colon
      {0, {'4', ':', '2', '5', ':'}, "04:25", 425, 1},   // one colon only
      {1205, {'7'}, "00:07", 7, 0},                       // the first digit replaces
      {345, {key::Backspace, key::Backspace, '1', '5'}, "03:15", 315, 0},  // edits the old
      {345, {key::Del}, "     ", 0, 0},
      {345, {'0', '0', '0', '0'}, "     ", 0, 0},  // no length
  };
  for (const auto& c : cases) {
    std::string shown;
    const int beeps = vt->beeps();
    EXPECT_EQ(edit_number(*vt, NumberKind::Length, c.start, c.keys, &shown), c.stored) << c.shown;
    EXPECT_EQ(shown, c.shown) << c.stored;
    EXPECT_EQ(vt->beeps() - beeps, c.beeps) << c.shown;
  }
}

// A time or length that is no value leaves its field as typed: the variable keeps its
// value and the field says why (a form shows it and sends the cursor back). The text stays
// on view through every display() until it is typed over or the variable changes.
TEST_F(Entry, ATimeOrLengthThatIsNoValueLeavesAsTypedAndSaysWhy) {
  const struct {
    NumberKind kind;
    std::vector<int> keys;
    const char* shown;
    const char* why;
  } cases[] = {
      {NumberKind::Time, {'9', '9', '9', '9'}, "00:99:99", "Seconds must be 00 to 59"},
      {NumberKind::Time, {'7', '1', '9', '9'}, "00:71:99", "Seconds must be 00 to 59"},
      {NumberKind::Time, {'1', '6', '0', '0', '0'}, "01:60:00", "With hours, minutes 00 to 59"},
      {NumberKind::Time, {'1', ':', '7', '5', ':', '0', '0'}, "01:75:00",
       "With hours, minutes 00 to 59"},
      {NumberKind::Length, {'0', '3', '7', '5'}, "03:75", "Seconds must be 00 to 59"},
      {NumberKind::Length, {'9', '9', ':', '9', '9'}, "99:99", "Seconds must be 00 to 59"},
  };
  for (const auto& c : cases) {
    const bool time = c.kind == NumberKind::Time;
    const long long start = time ? 360001 : 345;
    const char* const start_shown = time ? "01:00:00" : "03:45";
    const int width = time ? 8 : 5;
    long long v = start;
    std::string after;
    WindowSpec layout;
    layout.row = 1;
    layout.col = 1;
    layout.add(time ? Element(time_entry(2, 2, bind_num(v))) : Element(length_entry(2, 2, bind_num(v))))
        .add(entry(3, 2, 4, bind_text(after)));
    Window w(std::move(layout));
    const int beeps = vt->beeps();
    vt->keys(c.keys).keys({key::Enter});
    w.accept();
    EXPECT_EQ(w.next_field(), 2) << c.shown << ": Enter leaves the field";
    EXPECT_EQ(v, start) << c.shown << ": the variable keeps its value";
    EXPECT_EQ(w.refused(1), c.why) << c.shown;
    EXPECT_EQ(w.refused(2), "");
    w.display();
    EXPECT_EQ(at(2, 2, width), c.shown) << "the typed text stays on view";
    w.update();
    EXPECT_EQ(v, start) << c.shown << ": taken again, it still is no value";
    EXPECT_EQ(vt->beeps() - beeps, 0) << c.shown << ": the form beeps, with its message";

    // Typed over with a value: taken, and nothing is refused any more.
    w.select(1);
    vt->keys({'5', key::Enter});
    w.accept();
    EXPECT_EQ(w.refused(1), "") << c.shown;
    EXPECT_EQ(v, time ? base::time_value(0, 0, 5) : 5) << c.shown;

    // A variable given another value shows it, whatever was refused before.
    w.select(1);
    vt->keys(c.keys).keys({key::Enter});
    w.accept();
    ASSERT_EQ(w.refused(1), c.why) << c.shown;
    v = start;
    w.display();
    EXPECT_EQ(at(2, 2, width), start_shown) << c.shown;
    EXPECT_EQ(w.refused(1), "") << c.shown;
  }
}

// Numbers, times and lengths are full once every place holds a digit: one more beeps and
// changes nothing.
TEST_F(Entry, FullNumberTimeAndLengthRefuseAnotherDigitWithABeep) {
  struct Case {
    NumberKind kind;
    std::vector<int> keys;
    long long want;
    int beeps;
  } cases[] = {
      {NumberKind::Number, {'1', '9', '8', '4', '5'}, 1984, 1},
      {NumberKind::Time, {'0', '1', '3', '0', '4', '5', '9'}, (1 * 3600 + 30 * 60 + 45) * 100 + 1, 1},
      {NumberKind::Length, {'0', '3', '4', '5', '9', '9'}, 345, 2},
  };
  for (const auto& c : cases) {
    const int beeps = vt->beeps();
    EXPECT_EQ(edit_number(*vt, c.kind, 0, c.keys), c.want) << static_cast<int>(c.kind);
    EXPECT_EQ(vt->beeps() - beeps, c.beeps) << static_cast<int>(c.kind);
  }
}

TEST_F(Entry, MemoRunsOnFromLineToLine) {
  std::string comment;
  WindowSpec layout;
  layout.row = 1;
  layout.col = 1;
  layout.add(memo(2, 2, 2, 4, bind_text(comment)));
  Window w(std::move(layout));
  vt->type("abcdef").keys({key::Up, key::Home}).type("X").keys({key::Down, key::End}).type("!");
  vt->keys({key::Enter});
  w.accept();
  EXPECT_EQ(comment, "Xabcdef!");
  EXPECT_EQ(at(2, 2, 4), "Xabc");
  EXPECT_EQ(at(3, 2, 4), "def!");
  EXPECT_EQ(w.field_height(1), 2);
}

// A long entry holds more than it shows: its one line scrolls under the cursor while it
// is edited, shows from its start otherwise, and refuses a character past its capacity.
TEST_F(Entry, LongEntryScrollsItsLineAndHoldsItsCapacity) {
  std::string v = "0123456789abc";
  WindowSpec layout;
  layout.row = 1;
  layout.col = 1;
  layout.add(long_entry(2, 2, 5, 15, bind_text(v))).add(text(2, 7, "|"));
  Window w(std::move(layout));
  EXPECT_EQ(at(2, 2, 6), "01234|") << "a long value shows its start";
  vt->keys({key::End}).snapshot().type("de").snapshot().type("f").keys({key::Home}).snapshot();
  vt->keys({key::Enter});
  w.accept();
  EXPECT_EQ(v, "0123456789abcde") << "15 characters kept, the 16th refused";
  EXPECT_EQ(vt->beeps(), 1);
  const auto& s = vt->snapshots();
  ASSERT_EQ(s.size(), 3u);
  EXPECT_EQ(VirtualTerminal::text(s[0], 2, 2, 6), "9abc |")
      << "End shows the end, the cursor after it";
  EXPECT_EQ(VirtualTerminal::text(s[1], 2, 2, 6), "abcde|") << "full: the cursor on the last";
  EXPECT_EQ(VirtualTerminal::text(s[2], 2, 2, 6), "01234|") << "Home scrolls back";
  EXPECT_EQ(at(2, 7, 1), "|") << "the column after the field never moves";

  std::string kept = "0123456789abcdefghij";  // longer than the entry's capacity
  WindowSpec again;
  again.add(long_entry(2, 2, 5, 15, bind_text(kept)));
  Window w2(std::move(again));
  vt->keys({key::Enter});
  w2.accept();
  EXPECT_EQ(kept, "0123456789abcdefghij") << "a value not edited is taken back whole";
}

TEST_F(Entry, ChoiceFieldStoresTheMarkedItemsText) {
  std::string nr = "Dbx";
  const std::vector<Item> items{{0, 35, "None"}, {0, 40, "B"}, {0, 42, "C"}, {0, 44, "Dbx"},
                                {0, 48, "HxPro"}};
  WindowSpec layout;
  layout.row = 1;
  layout.col = 1;
  layout.add(choice(12, items, bind_text(nr), Colors{0, 7}));
  Window w(std::move(layout));
  EXPECT_EQ(grid()[11][43].colors, (Colors{0, 7}));
  vt->keys({key::Right, key::Enter});
  w.accept();
  EXPECT_EQ(nr, "HxPro");
  EXPECT_EQ(w.choice(), 5);
  nr = "Dolby";  // not one of the items: the first is marked
  w.display(1);
  vt->keys({key::Down});
  w.accept();
  EXPECT_EQ(nr, "None");
}

}  // namespace
}  // namespace kv::ui::test
