// The prompt frame on a prompt of the test's own: an entry that must say "yes", a
// confirmation, and the menu loop on a table of three items.
#include "engine/prompt.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/menu.hpp"
#include "engine_fixture.hpp"

namespace kv::engine::test {
namespace {

namespace k = ui::key;
using VT = ui::VirtualTerminal;

// Drives run_prompt and run_menu with scripted keys, then checks what the virtual terminal shows,
// where its cursor stands and which callbacks ran. The keys are queued on vt before run() enters
// the loop; run() gives true when the loop ended by itself and false when the script ran out
// first, which the tests that stop in mid-prompt expect. Results come back through shared state:
// yes_prompt() binds answer, checks and starts of its fixture, and the menu's actions append to
// calls. A prompt therefore must not outlive the fixture that made it.
class PromptTest : public EngineTest {
 protected:
  // The prompt: first field, the answer (field 2), the confirmation (3), last field (4).
  Prompt yes_prompt() {
    Prompt p;
    p.screen.rows = 5;
    p.screen.cols = 20;
    p.screen.row = 1;
    p.screen.col = 1;
    p.screen.add(ui::frame(1, 1, 5, 20)).add(ui::text(2, 3, "Sure?"));
    p.first = ui::invisible(2, 9);
    p.fields = {{ui::entry(2, 10, 3, ui::bind_text(answer)),
                 [this](const Turn& t) {
                   // The key is noted before the answer is judged, so a refused answer leaves its
                   // entry too.
                   checks.push_back(t.key);
                   if (answer != "yes") t.stay();
                 }},
                confirmation(4, 3, "Press Enter")};
    p.last = ui::invisible(4, 19);
    p.start = [this](const Turn&) { ++starts; };
    return p;
  }
  std::string answer;
  std::vector<int> checks;  // the key each check of the answer saw
  int starts = 0;
};

TEST_F(PromptTest, ScreenShowsItsTextsFieldsAndConfirmation) {
  answer = "no";
  vt->keys({VT::kSnapshot});
  EXPECT_FALSE(run([&] { run_prompt(yes_prompt()); }));
  EXPECT_EQ(block(vt->snapshots()[0], 1, 1, 5, 20),
            "╔══════════════════╗\n"
            "║ Sure?  no        ║\n"
            "║                  ║\n"
            "║ Press Enter      ║\n"
            "╚══════════════════╝");
  EXPECT_EQ(vt->cursor_row(), 2);
  EXPECT_EQ(vt->cursor_col(), 10) << "the first field passes on to the answer at once";
}

TEST_F(PromptTest, TheLastFieldRunsEveryCheckOnceMoreThenFinishes) {
  vt->type("yes").keys({k::Enter, k::Enter});
  // Starts as the other outcome, so the comparison below fails if run_prompt's result never
  // arrives.
  PromptEnd end = PromptEnd::Left;
  ASSERT_TRUE(run([&] { end = run_prompt(yes_prompt()); }));
  EXPECT_EQ(end, PromptEnd::Finished);
  // The first Enter completes the answer; the second passes the confirmation, and the last field
  // then repeats the check with key 0. The third letter fills the entry without leaving it, or the
  // first key noted would not be Enter.
  EXPECT_EQ(checks, (std::vector<int>{k::Enter, 0})) << "as completed, then in the pass";
  EXPECT_EQ(starts, 1);
}

TEST_F(PromptTest, AFailingCheckKeepsTheUserInItsField) {
  vt->type("no").keys({k::Enter, VT::kSnapshot});
  EXPECT_FALSE(run([&] { run_prompt(yes_prompt()); }));
  // A single entry shows that the refused answer never got as far as the last field's pass, which
  // would have added a 0.
  EXPECT_EQ(checks, (std::vector<int>{k::Enter}));
  EXPECT_EQ(vt->cursor_row(), 2) << "still in the answer";
}

TEST_F(PromptTest, TheConfirmationLetsOnlyEnterPass) {
  vt->type("yes").keys({k::Enter, 'x', VT::kSnapshot, k::Tab, k::Enter});
  PromptEnd end = PromptEnd::Left;
  ASSERT_TRUE(run([&] { end = run_prompt(yes_prompt()); }));
  EXPECT_EQ(end, PromptEnd::Finished);
  EXPECT_EQ(vt->beeps(), 2) << "x and Tab";
}

TEST_F(PromptTest, GoingBackChecksNothingAndEscOnTheFirstFieldLeaves) {
  const struct {
    const char* name;
    std::vector<int> keys;
  } cases[] = {
      {"Esc in the answer", {'n', k::Esc}},
      {"Esc at the confirmation", {'y', 'e', 's', k::Enter, k::Esc, k::Esc}},
      {"Ctrl-Esc", {'n', k::CtrlEsc}},
  };
  for (const auto& c : cases) {
    // The prompts of all three cases are bound to the same string and list, so one case's typing
    // must not reach the next.
    answer.clear();
    checks.clear();
    vt->keys(c.keys);
    PromptEnd end = PromptEnd::Finished;
    ASSERT_TRUE(run([&] { end = run_prompt(yes_prompt()); })) << c.name;
    EXPECT_EQ(end, PromptEnd::Left) << c.name;
    // One check is allowed because the second case completes "yes" with Enter before it goes back;
    // its two Escs must add none.
    EXPECT_LE(checks.size(), 1u) << c.name << ": going back checked";
  }
}

TEST_F(PromptTest, CtrlEnterPassesOverEveryFieldAndCtrlEscCanBeLeftToTheFields) {
  Prompt p = yes_prompt();
  p.ctrl_esc_leaves = false;
  vt->type("yes").keys({k::CtrlEsc, k::CtrlEnter});
  PromptEnd end = PromptEnd::Left;
  ASSERT_TRUE(run([&] { end = run_prompt(p); }));
  EXPECT_EQ(end, PromptEnd::Finished);
  // Ctrl-Esc is neither a way out here nor a key that completes the answer. Ctrl-Enter then checks
  // with key 0, as does the last field, so no real key appears in the list.
  EXPECT_EQ(checks, (std::vector<int>{0, 0})) << "the pass, then the final pass";
}

TEST_F(PromptTest, KeysOfThePromptsOwnCallItsHookAndTheFieldGoesOn) {
  Prompt p = yes_prompt();
  p.keys = {'!'};
  std::vector<int> fields;
  p.on_key = [&](const Turn& t) {
    fields.push_back(t.field);
    answer = "yes";
    // The hook changes the bound string behind the entry's back; the field is displayed again so
    // that the screen shows "yes" before the next key.
    t.window.display(t.field);
  };
  vt->keys({'!', VT::kSnapshot, k::Enter, k::Enter});
  PromptEnd end = PromptEnd::Left;
  ASSERT_TRUE(run([&] { end = run_prompt(p); }));
  EXPECT_EQ(end, PromptEnd::Finished);
  EXPECT_EQ(fields, (std::vector<int>{2}));
  EXPECT_EQ(VT::text(vt->snapshots()[0], 2, 10, 3), "yes");
}

class MenuTest : public EngineTest {
 protected:
  static Menu three(bool esc_leaves) {
    Menu m;
    m.screen.rows = 6;
    m.screen.cols = 16;
    m.screen.row = 1;
    m.screen.col = 1;
    m.screen.add(ui::frame(1, 1, 6, 16));
    m.before = {ui::invisible(1, 1), ui::invisible(1, 1)};
    m.items = {
        {.row = 2, .col = 3, .text = " One ", .action = [] { calls.push_back(1); }},
        {.row = 3, .col = 3, .text = " Two ", .action = [] { calls.push_back(2); }},
        {.row = 4, .col = 3, .text = " Leave "},
    };
    m.bar = {15, 1};
    m.esc_leaves = esc_leaves;
    return m;
  }
  // Static because three() is static and its actions capture nothing. It outlives each test's
  // fixture object, so SetUp must empty it.
  static inline std::vector<int> calls;
  void SetUp() override {
    ASSERT_NO_FATAL_FAILURE(EngineTest::SetUp());
    calls.clear();
  }
};

TEST_F(MenuTest, EachItemCallsItsProcedureAndAnItemWithoutOneLeaves) {
  vt->keys({k::Enter, k::Down, k::Enter, VT::kSnapshot, k::Down, k::Enter});
  ASSERT_TRUE(run([] { run_menu(three(true)); }));
  EXPECT_EQ(calls, (std::vector<int>{1, 2}));
  EXPECT_EQ(block(vt->snapshots()[0], 1, 1, 6, 16),
            "╔══════════════╗\n"
            "║  One         ║\n"
            "║  Two         ║\n"
            "║  Leave       ║\n"
            "║              ║\n"
            "╚══════════════╝");
  // The snapshot is indexed from 0 where rows and columns count from 1: [2][2] is row 3, column 3,
  // the first cell of " Two ".
  EXPECT_EQ(vt->snapshots()[0][2][2].colors, (ui::Colors{15, 1})) << "the bar stays on Two";
}

TEST_F(MenuTest, EscLeavesOnlyAMenuThatSaysSoAndCtrlEscAlways) {
  // Enter after the two Escs calls item 1, so Esc left the bar on One as well as the menu open.
  vt->keys({k::Esc, k::Esc, k::Enter, k::CtrlEsc});
  ASSERT_TRUE(run([] { run_menu(three(false)); }));
  EXPECT_EQ(calls, (std::vector<int>{1})) << "Esc came back to the menu twice";
  vt->keys({k::Esc});
  ASSERT_TRUE(run([] { run_menu(three(true)); }));
  // The list was not cleared in between: the same single 1 means that the second menu called
  // nothing.
  EXPECT_EQ(calls, (std::vector<int>{1}));
}

// A key of the menu's own calls its procedure from the menu and the menu goes on; a menu
// whose items leave it closes after the first item it calls.
TEST_F(MenuTest, AKeyOfTheMenusOwnCallsItsProcedureAndTheMenuStays) {
  Menu m = three(false);
  m.keys = {{.key = k::F6, .action = [] { calls.push_back(6); }}};
  // F6 on One, Down, F6 on Two, then Enter calls Two: 6, 6, 2. The menu is still open after that,
  // so Ctrl-Esc has to end it.
  vt->keys({k::F6, k::Down, k::F6, k::Enter, VT::kSnapshot, k::CtrlEsc});
  ASSERT_TRUE(run([&] { run_menu(m); }));
  EXPECT_EQ(calls, (std::vector<int>{6, 6, 2})) << "the bar stayed on Two after F6";
  EXPECT_EQ(VT::text(vt->snapshots()[0], 2, 3, 5), " One ") << "the menu is shown again";

  calls.clear();
  Menu once = three(true);
  // Two has an action, so without this setting the menu would wait for another key after it and
  // the script would run out.
  once.item_leaves = true;
  vt->keys({k::Down, k::Enter});
  ASSERT_TRUE(run([&] { run_menu(once); })) << "Two leaves the menu";
  EXPECT_EQ(calls, (std::vector<int>{2}));
}

}  // namespace
}  // namespace kv::engine::test
