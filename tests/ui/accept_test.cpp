// The accept loop's rules that the screens rely on.
#include <gtest/gtest.h>

#include <stdexcept>

#include "ui_fixture.hpp"

namespace kv::ui::test {
namespace {

using Accept = UiTest;

// A full-screen window with three entries at rows 2, 3 and 4.
WindowSpec three_entries(std::string& a, std::string& b, std::string& c, bool b_required = false) {
  WindowSpec layout;
  layout.add(entry(2, 10, 5, bind_text(a)))
      .add(entry(3, 10, 5, bind_text(b), b_required))
      .add(entry(4, 10, 5, bind_text(c)));
  return layout;
}

TEST_F(Accept, FieldsCompleteForwardAndBackwardInOrder) {
  std::string a, b, c;
  Window w(three_entries(a, b, c));
  vt->type("ab").keys({key::Enter}).type("cd").keys({key::Tab, key::Esc, key::Up, key::Esc});
  struct Step {
    int field, key, next;
  };
  for (const Step s : {Step{1, key::Enter, 2}, Step{2, key::Tab, 3}, Step{3, key::Esc, 2},
                       Step{2, key::Up, 1}, Step{1, key::Esc, 1}}) {
    w.accept();
    EXPECT_EQ(w.field(), s.field);
    EXPECT_EQ(w.keycode(), s.key);
    EXPECT_EQ(w.next_field(), s.next);
  }
  EXPECT_EQ(a, "ab");
  EXPECT_EQ(b, "cd");
}

TEST_F(Accept, ForwardFromTheLastFieldGoesToTheFirst) {
  std::string a, b, c;
  Window w(three_entries(a, b, c));
  w.select(3);
  vt->keys({key::Down});
  w.accept();
  EXPECT_EQ(w.field(), 3);
  EXPECT_EQ(w.next_field(), 1);
}

TEST_F(Accept, RegisteredKeyEndsAcceptWithoutTakingTheScreenText) {
  std::string a = "old", b, c;
  Window w(three_entries(a, b, c));
  w.register_key(key::F2);
  vt->keys({key::End}).type("x").keys({key::F2, key::Enter});
  w.accept();
  EXPECT_EQ(w.field(), 1);
  EXPECT_EQ(w.keycode(), key::F2);
  EXPECT_EQ(w.next_field(), 1);
  EXPECT_EQ(a, "old");
  w.accept();  // the text typed before the key is still in the field
  EXPECT_EQ(a, "oldx");
  w.clear_keys();
  vt->keys({key::F2, key::Enter});
  w.accept();
  EXPECT_EQ(w.field(), 2);  // F2 is no longer registered: the entry ignores it
  EXPECT_EQ(w.keycode(), key::Enter);
}

TEST_F(Accept, InvisibleFieldsCompleteAtOnceWithTheLastKeyCode) {
  std::string text;
  WindowSpec layout;
  layout.add(invisible(1, 1)).add(entry(2, 2, 5, bind_text(text))).add(invisible(1, 1));
  Window w(std::move(layout));
  set_last_key(key::Esc);
  w.accept();  // no key is read: the script is empty
  EXPECT_EQ(w.keycode(), key::Esc);
  EXPECT_EQ(w.next_field(), 1);
  set_last_key(key::F5);
  w.accept();
  EXPECT_EQ(w.keycode(), key::F5);
  EXPECT_EQ(w.next_field(), 2);
  // An entry of no width is a zero-width field too.
  WindowSpec bare;
  bare.add(entry(1, 1, 0, TextVar{})).add(invisible(1, 1));
  Window z(std::move(bare));
  set_last_key(key::Enter);
  z.accept();
  EXPECT_EQ(z.next_field(), 2);
}

TEST_F(Accept, RequiredEntryHoldsTheCursorWhileBlank) {
  std::string a, b, c;
  Window w(three_entries(a, b, c, true));
  w.select(2);
  vt->keys({key::Enter, key::Tab}).type("z").keys({key::Enter});
  w.accept();
  EXPECT_EQ(vt->beeps(), 2);
  EXPECT_EQ(w.field(), 2);
  EXPECT_EQ(b, "z");
}

TEST_F(Accept, RequiredEntryMayBeLeftBackward) {
  std::string a, b, c;
  Window w(three_entries(a, b, c, true));
  w.select(2);
  vt->keys({key::Esc});
  w.accept();
  EXPECT_EQ(w.next_field(), 1);
  EXPECT_EQ(vt->beeps(), 0);
}

TEST_F(Accept, AllFieldsPassCompletesEachFieldWithoutAKey) {
  std::string a = "one", b = "two", c = "six";
  Window w(three_entries(a, b, c));
  w.register_key(key::CtrlEnter);
  w.select(2);
  vt->keys({key::Del, key::Del, key::Del}).type("TWO").keys({key::CtrlEnter});
  w.accept();  // leaves the typed text on the screen, not in the variable
  EXPECT_EQ(b, "two");
  w.select(1);
  w.select_all();
  for (int f = 1; f <= 3; ++f) {
    set_last_key(key::Enter);
    w.accept();
    EXPECT_EQ(w.field(), f);
    EXPECT_EQ(w.keycode(), 0);
    EXPECT_EQ(last_key(), 0);
  }
  EXPECT_EQ(b, "TWO");
  EXPECT_EQ(w.next_field(), 1);
  vt->keys({key::Enter});  // the pass is over: field 1 waits for the user
  w.accept();
  EXPECT_TRUE(vt->script_done());
}

TEST_F(Accept, AllFieldsPassStopsAtABlankRequiredEntryAndAtSelect) {
  std::string a = "one", b, c = "six";
  Window w(three_entries(a, b, c, true));
  w.select_all();
  w.accept();
  EXPECT_EQ(w.keycode(), 0);
  vt->type("x").keys({key::Enter});
  w.accept();  // field 2 is blank and required: the user edits it
  EXPECT_EQ(w.field(), 2);
  EXPECT_EQ(w.keycode(), key::Enter);
  EXPECT_TRUE(vt->script_done());
  w.select(1);
  w.select_all();
  w.accept();
  w.select(3);  // ends the pass
  vt->keys({key::Esc});
  w.accept();
  EXPECT_EQ(w.keycode(), key::Esc);
}

TEST_F(Accept, F1ShowsHelpAndIsNeverReturned) {
  std::string a, b, c;
  Window w(three_entries(a, b, c));
  vt->keys({key::F1}).snapshot().keys({key::Enter, key::Enter});
  w.accept();
  EXPECT_EQ(w.keycode(), key::Enter);
  EXPECT_EQ(w.field(), 1);
  ASSERT_EQ(vt->snapshots().size(), 1u);
  bool shown = false;
  for (int r = 1; r <= kRows; ++r)
    shown = shown || VirtualTerminal::text(vt->snapshots()[0], r).find("No help is available") !=
                         std::string::npos;
  EXPECT_TRUE(shown);
}

// A terminal whose n-th key read fails once with a standard-library exception.
class FailingTerminal : public VirtualTerminal {
 public:
  explicit FailingTerminal(int fail_at) : fail_at_(fail_at) {}
  int read_key() override {
    if (++reads_ == fail_at_) throw std::length_error("basic_string::insert: too long");
    return VirtualTerminal::read_key();
  }

 private:
  int fail_at_;
  int reads_ = 0;
};

// An unexpected failure while a field is edited is shown in the stop box; Enter goes on
// editing the same field with what was typed so far.
TEST_F(Accept, UnexpectedFailureIsShownInTheStopBoxAndEditingGoesOn) {
  auto failing = std::make_unique<FailingTerminal>(3);
  vt = failing.get();
  use_backend(std::move(failing));
  std::string a, b, c;
  Window w(three_entries(a, b, c));
  vt->type("ab").snapshot().keys({key::Enter}).type("c").keys({key::Enter});
  ASSERT_NO_THROW(w.accept());
  EXPECT_EQ(w.field(), 1);
  EXPECT_EQ(w.keycode(), key::Enter);
  EXPECT_EQ(a, "abc");
  ASSERT_EQ(vt->snapshots().size(), 1u);
  std::string box;
  for (int r = 1; r <= kRows; ++r) box += VirtualTerminal::text(vt->snapshots()[0], r) + "\n";
  EXPECT_NE(box.find("Program Stop"), std::string::npos) << box;
  EXPECT_NE(box.find("Unexpected Error: basic_string::insert: too long"), std::string::npos) << box;
  EXPECT_NE(at(w.top() + 1, w.left() + 9, 5).find("abc"), std::string::npos);
}

TEST_F(Accept, PauseFieldCompletesWithOneKey) {
  WindowSpec layout;
  layout.add(invisible(1, 1)).add(pause(5, 5, "Press any key to continue.")).add(invisible(1, 1));
  Window w(std::move(layout));
  EXPECT_EQ(at(5, 5, 26), "Press any key to continue.");
  for (const auto& [k, next] : {std::pair{int{'x'}, 3}, std::pair{key::Up, 1}, std::pair{key::Esc, 1},
                                std::pair{key::Enter, 3}}) {
    w.select(2);
    vt->keys({k});
    w.accept();
    EXPECT_EQ(w.keycode(), k);
    EXPECT_EQ(w.next_field(), next);
  }
}

TEST_F(Accept, MenuMovesItsBarAndEnterChooses) {
  std::vector<int> lit;
  WindowSpec layout;
  layout.colors = Colors{15, 1};
  MenuField m = menu({{3, 4, " One "}, {4, 4, " Two "}, {5, 4, " Three "}}, true, Colors{0, 7});
  m.highlight = [&](int item) { lit.push_back(item); };
  layout.add(invisible(1, 1)).add(std::move(m));
  Window w(std::move(layout));
  w.select(2);
  vt->keys({key::Down, key::Down, key::Down, key::Up, key::Enter});
  w.accept();
  EXPECT_EQ(w.choice(), 3);  // Down wraps from the last item to the first, Up back
  EXPECT_EQ(w.next_field(), 1);
  EXPECT_EQ(lit, (std::vector<int>{1, 2, 3, 1, 3}));
  const int top = w.top(), left = w.left();
  EXPECT_EQ(vt->colors(top + 4, left + 3), (Colors{0, 7}));   // the bar
  EXPECT_EQ(vt->colors(top + 2, left + 3), (Colors{15, 1}));  // an item without it
  w.select(2);
  vt->keys({key::Home, key::Esc});
  w.accept();
  EXPECT_EQ(w.choice(), 0);
  EXPECT_EQ(w.next_field(), 1);
  // In an all-fields pass the menu chooses the item under its bar.
  w.select(2);
  w.select_all();
  w.accept();
  EXPECT_EQ(w.choice(), 1);
}

TEST_F(Accept, HorizontalMenuUsesLeftAndRight) {
  WindowSpec layout;
  layout.add(menu({{2, 2, " Printer "}, {2, 12, " Screen "}, {2, 22, " File "}}, false));
  Window w(std::move(layout));
  vt->keys({key::Right, key::Down, key::Right, key::Left, key::Enter});
  w.accept();
  EXPECT_EQ(w.choice(), 2);
}

}  // namespace
}  // namespace kv::ui::test
