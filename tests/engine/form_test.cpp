// The record form frame on a form of the test's own: a required name and a number whose
// check refuses 13.
#include "engine/form.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine_fixture.hpp"

namespace kv::engine::test {
namespace {

namespace k = ui::key;
using VT = ui::VirtualTerminal;

constexpr int kName = 2;
constexpr int kNumber = 3;

class ItemForm : public Form<ItemRecord> {
 public:
  ItemForm() : Form(describe()) {}

  std::vector<int> checked;   // the fields checked, in order
  int refuse_in_pass = 0;     // refuse the number this many times more during a pass
  int deleted = 0;            // after_delete() calls

 private:
  static Description describe() {
    Description d;
    d.screen.rows = 8;
    d.screen.cols = 34;
    d.screen.row = 1;
    d.screen.col = 1;
    d.screen.add(ui::frame(1, 1, 8, 34))
        .add(ui::show(2, 3, 30, centred_message))
        .add(ui::text(4, 3, "Name:"))
        .add(ui::text(5, 3, "No:"));
    d.first = ui::invisible(8, 33);
    d.entries = {ui::entry(4, 10, 12, ui::bind_text(ITM.NAME), true),
                 ui::number(5, 10, 4, ui::bind_num(ITM.NO))};
    d.last = ui::invisible(5, 14);
    d.confirm = ui::pause(5, 14);
    d.file = &KVITEM;
    return d;
  }
  void check(int field) override {
    checked.push_back(field);
    const bool in_pass = window().keycode() == 0;
    if (field == kNumber && (ITM.NO == 13 || (in_pass && refuse_in_pass > 0))) {
      if (in_pass) --refuse_in_pass;
      refuse(kNumber, "NOT THIS NUMBER");
    }
  }
  void after_delete() override { ++deleted; }
};

class FormTest : public EngineTest {
 protected:
  void SetUp() override {
    ASSERT_NO_FATAL_FAILURE(EngineTest::SetUp());
    GLO.ACTION = action::Add;
    SETMEMMSG();
  }
};

TEST_F(FormTest, ScreenShowsTheActionMessageCentredAndTheFields) {
  ITM.NAME = "Lamp";
  ITM.NO = 7;
  vt->keys({VT::kSnapshot});
  ItemForm form;
  EXPECT_FALSE(run([&] { form.run(); }));
  EXPECT_EQ(block(vt->snapshots()[0], 1, 1, 8, 34),
            "╔════════════════════════════════╗\n"
            "║      Record will be Added      ║\n"
            "║                                ║\n"
            "║ Name:  Lamp                    ║\n"
            "║ No:       7                    ║\n"
            "║                                ║\n"
            "║                                ║\n"
            "╚════════════════════════════════╝");
  EXPECT_EQ(vt->cursor_row(), 4) << "the cursor waits in the first entry";
}

TEST_F(FormTest, TheLastFieldChecksEveryFieldOnceMoreThenWrites) {
  vt->type("Lamp").keys({k::Enter}).type("7").keys({k::Enter});
  ItemForm form;
  ASSERT_TRUE(run([&] { form.run(); }));
  EXPECT_EQ(form.checked, (std::vector<int>{kName, kNumber, kName, kNumber}))
      << "each field as it is completed, then all of them in the final pass";
  EXPECT_EQ(GLO.ACTION, action::Done);
  ASSERT_EQ(KVITEM.records(), 1);
  KVITEM.get(1);
  EXPECT_EQ(ITM.NAME.str(), "Lamp");
  EXPECT_EQ(ITM.NO, 7);
}

TEST_F(FormTest, AFailingCheckKeepsTheUserInItsFieldAndNothingIsWritten) {
  vt->type("Lamp").keys({k::Enter}).type("13").keys({k::Enter, VT::kSnapshot});
  ItemForm form;
  EXPECT_FALSE(run([&] { form.run(); }));
  EXPECT_EQ(VT::text(vt->snapshots()[0], 2, 3, 30), "       NOT THIS NUMBER        ");
  EXPECT_EQ(vt->cursor_row(), 5) << "back on the number";
  EXPECT_EQ(vt->beeps(), 1);
  EXPECT_EQ(KVITEM.records(), 0);
  EXPECT_EQ(GLO.ACTION, action::Add);
}

TEST_F(FormTest, ACheckFailingInTheFinalPassStopsItThereUntilTheUserGoesOn) {
  vt->type("Lamp").keys({k::Enter}).type("7").keys({k::Enter, VT::kSnapshot, k::Enter});
  ItemForm form;
  form.refuse_in_pass = 1;
  ASSERT_TRUE(run([&] { form.run(); }));
  EXPECT_EQ(KVITEM.records(), 1) << "written after the second pass";
  EXPECT_EQ(VT::text(vt->snapshots()[0], 2, 3, 30), "       NOT THIS NUMBER        ");
  EXPECT_EQ(form.checked,
            (std::vector<int>{kName, kNumber, kName, kNumber, kNumber, kName, kNumber}));
}

TEST_F(FormTest, ARequiredEntryLeftBlankHoldsTheCursor) {
  vt->keys({k::Enter, VT::kSnapshot});
  ItemForm form;
  EXPECT_FALSE(run([&] { form.run(); }));
  EXPECT_EQ(vt->beeps(), 1);
  EXPECT_EQ(vt->cursor_row(), 4);
  EXPECT_TRUE(form.checked.empty());
}

TEST_F(FormTest, ADuplicateKeyIsShownOnTheMessageLineAndTheFormGoesBackToItsFirstEntry) {
  add("Other", 7);
  vt->type("Lamp").keys({k::Enter}).type("7").keys({k::Enter, VT::kSnapshot});
  ItemForm form;
  EXPECT_FALSE(run([&] { form.run(); }));
  EXPECT_EQ(VT::text(vt->snapshots()[0], 2, 3, 30), "    CREATES DUPLICATE KEY     ");
  EXPECT_EQ(vt->cursor_row(), 4);
  EXPECT_EQ(KVITEM.records(), 1);
}

struct DeleteCase {
  const char* name;
  std::vector<int> keys;
  bool deleted;
  int beeps;
};

TEST_F(FormTest, TheDeleteConfirmationLetsOnlyEnterDelete) {
  const DeleteCase cases[] = {
      {"Enter", {k::Enter}, true, 0},
      {"Ctrl-Enter", {k::CtrlEnter}, true, 0},
      {"a letter beeps and waits", {'x', k::Enter}, true, 1},
      {"Esc leaves", {k::Esc}, false, 0},
      {"Up leaves", {k::Up}, false, 0},
      {"Ctrl-Esc leaves", {k::CtrlEsc}, false, 0},
  };
  for (const auto& c : cases) {
    const int32_t recno = add("Lamp", 7);
    KVITEM.get(recno);
    GLO.ACTION = action::Delete;
    SETMEMMSG();
    const int beeps = vt->beeps();
    vt->keys({VT::kSnapshot}).keys(c.keys);
    ItemForm form;
    ASSERT_TRUE(run([&] { form.run(); })) << c.name;
    EXPECT_EQ(VT::text(vt->snapshots().back(), 2, 3, 30), "    Press Enter to Delete     ");
    EXPECT_EQ(VT::text(vt->snapshots().back(), 4, 10, 4), "Lamp") << "the record is shown";
    EXPECT_EQ(KVITEM.records(), c.deleted ? 0 : 1) << c.name;
    EXPECT_EQ(form.deleted, c.deleted ? 1 : 0) << c.name;
    EXPECT_EQ(GLO.ACTION, c.deleted ? action::Done : action::Delete) << c.name;
    EXPECT_EQ(vt->beeps() - beeps, c.beeps) << c.name;
    EXPECT_TRUE(form.checked.empty()) << "a delete checks nothing";
    if (!c.deleted) {
      KVITEM.get(recno);
      KVITEM.remove();
    }
  }
}

TEST_F(FormTest, EscOnTheFirstEntryLeavesWithoutWritingAndKeepsTheActionCode) {
  vt->type("Lamp").keys({k::Esc});
  ItemForm form;
  ASSERT_TRUE(run([&] { form.run(); }));
  EXPECT_EQ(KVITEM.records(), 0);
  EXPECT_EQ(GLO.ACTION, action::Add);
}

}  // namespace
}  // namespace kv::engine::test
