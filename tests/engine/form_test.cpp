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

// The numbers check() receives for the two entries. The invisible field in d.first comes before
// them, so the name is field 2 and the number field 3. Reordering d.entries means changing these
// too.
constexpr int kName = 2;
constexpr int kNumber = 3;

// Form calls the overrides below as it runs, and they leave their traces in the public members,
// which a test sets before run() and reads after it. check() can hold the user in a field. The
// string returned by after_add() or after_change() decides whether the write stands: empty keeps
// it, any other text undoes it and is shown.
class ItemForm : public Form<ItemRecord> {
 public:
  ItemForm(data::File<ItemRecord>& file, Mode mode, ItemRecord item = {}, int32_t recno = 0,
           bool writes = true)
      : Form(file, mode, std::move(item), recno) {
    // The description is built here, after the base has taken the record, because its entries are
    // bound to record(), the form's own copy. What the user types therefore lands in that copy,
    // not in the caller's item.
    Description d = description();
    d.writes = writes;
    describe(std::move(d));
  }

  std::vector<int> checked;   // the fields checked, in order
  // Counted down by check() only in the final pass, so a value of 1 lets the number through when
  // it is typed, refuses it once in the pass and accepts it in the next pass.
  int refuse_in_pass = 0;     // refuse the number this many times more during a pass
  int deleted = 0;            // after_delete() calls
  // What goes with an add or a change: another item written in the same unit (name
  // "", none), and a failure to report after it ("" for none).
  std::string follower;
  std::string follower_fails;
  std::vector<int32_t> added_as;  // recno() as after_add() saw it

 private:
  Description description() {
    Description d;
    d.screen.rows = 8;
    d.screen.cols = 34;
    d.screen.row = 1;
    d.screen.col = 1;
    d.screen.add(ui::frame(1, 1, 8, 34))
        .add(message_field(2, 3, d.screen.colors))
        .add(ui::text(4, 3, "Name:"))
        .add(ui::text(5, 3, "No:"));
    // The invisible fields and the pause show nothing of their own. The number takes columns 10 to
    // 13, so d.last and d.confirm, both at column 14, sit just to its right.
    d.first = ui::invisible(8, 33);
    // The closing true makes the name a required entry; the number has no such flag.
    d.entries = {ui::entry(4, 10, 12, ui::bind_text(record().NAME), true),
                 ui::number(5, 10, 4, ui::bind_num(record().NO))};
    d.last = ui::invisible(5, 14);
    d.confirm = ui::pause(5, 14);
    return d;
  }
  // Runs inside the unit that writes the form's record. The follower is stored before
  // follower_fails is returned, so a reported failure has two writes to undo, not one.
  std::string follow() {
    if (!follower.empty()) {
      ItemRecord f;
      f.NAME = follower;
      // NO is a unique key, so the follower needs a number of its own: a record numbered 7 gets a
      // follower numbered 1007.
      f.NO = 1000 + record().NO;
      if (!file().add(f).ok()) return "follower not added";
    }
    return follower_fails;
  }
  std::string after_add() override {
    added_as.push_back(recno());
    return follow();
  }
  std::string after_change() override { return follow(); }
  void check(int field) override {
    checked.push_back(field);
    // A keycode of 0 tells the final pass, which no key started, from a check made as the user
    // completes a field.
    const bool in_pass = window().keycode() == 0;
    // 13 is refused at any time; other numbers are refused only in the pass, while refuse_in_pass
    // is above 0.
    if (field == kNumber && (record().NO == 13 || (in_pass && refuse_in_pass > 0))) {
      if (in_pass) --refuse_in_pass;
      refuse(kNumber, "NOT THIS NUMBER");
    }
  }
  void after_delete() override { ++deleted; }
};

ItemRecord item(const std::string& name, int32_t no) {
  ItemRecord r;
  r.NAME = name;
  r.NO = no;
  return r;
}

using FormTest = EngineTest;

TEST_F(FormTest, ScreenShowsTheModesMessageCentredAndTheFields) {
  // The snapshot is the whole script, so the form is captured as it opens. The next read then
  // finds no key and run() returns false, as it does wherever a test expects the form to be still
  // waiting.
  vt->keys({VT::kSnapshot});
  ItemForm form(items, Mode::Add, item("Lamp", 7));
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
  ItemForm form(items, Mode::Add);
  Outcome<ItemRecord> o;
  ASSERT_TRUE(run([&] { o = form.run(); }));
  EXPECT_EQ(form.checked, (std::vector<int>{kName, kNumber, kName, kNumber}))
      << "each field as it is completed, then all of them in the final pass";
  EXPECT_EQ(o.done, Done::Added);
  EXPECT_TRUE(o.written());
  ASSERT_EQ(items.records(), 1);
  EXPECT_EQ(o.recno, 1) << "the new record's number";
  EXPECT_EQ(o.record.NAME.str(), "Lamp") << "the record as stored";
  EXPECT_EQ(o.record.NO, 7);
  const ItemRecord s = stored(1);
  EXPECT_EQ(s.NAME.str(), "Lamp");
  EXPECT_EQ(s.NO, 7);
}

// A change rewrites the record the form was opened on, whatever record of the file was
// read last.
TEST_F(FormTest, AChangeRewritesTheFormsOwnRecordByNumber) {
  const int32_t lamp = add("Lamp", 7);
  const int32_t desk = add("Desk", 8);
  const ItemRecord opened = stored(lamp);
  (void)stored(desk);  // the file's current record is another one
  // End puts the cursor behind "Lamp", so the typed letter makes it "Lamps". The first Enter
  // completes the name, the second accepts the number 8 columns... unchanged and starts the final
  // pass.
  vt->keys({k::End}).type("s").keys({k::Enter, k::Enter});
  ItemForm form(items, Mode::Change, opened, lamp);
  Outcome<ItemRecord> o;
  ASSERT_TRUE(run([&] { o = form.run(); }));
  EXPECT_EQ(o.done, Done::Changed);
  EXPECT_EQ(o.recno, lamp);
  EXPECT_EQ(o.record.NAME.str(), "Lamps");
  EXPECT_EQ(items.records(), 2);
  EXPECT_EQ(stored(lamp).NAME.str(), "Lamps");
  EXPECT_EQ(stored(desk).NAME.str(), "Desk") << "the record read last is left alone";
  EXPECT_EQ(stored(desk).NO, 8);
}

TEST_F(FormTest, AFailingCheckKeepsTheUserInItsFieldAndNothingIsWritten) {
  vt->type("Lamp").keys({k::Enter}).type("13").keys({k::Enter, VT::kSnapshot});
  ItemForm form(items, Mode::Add);
  EXPECT_FALSE(run([&] { form.run(); })) << "the form still waits";
  // The message is centred in 30 columns: 15 letters leave 7 blanks on the left and 8 on the
  // right.
  EXPECT_EQ(VT::text(vt->snapshots()[0], 2, 3, 30), "       NOT THIS NUMBER        ");
  EXPECT_EQ(vt->cursor_row(), 5) << "back on the number";
  EXPECT_EQ(vt->beeps(), 1);
  EXPECT_EQ(items.records(), 0);
}

TEST_F(FormTest, ACheckFailingInTheFinalPassStopsItThereUntilTheUserGoesOn) {
  // The second Enter starts a pass that refuses the number, and the snapshot shows the form
  // waiting there. The third Enter completes the number again and starts a fresh pass from the
  // first field.
  vt->type("Lamp").keys({k::Enter}).type("7").keys({k::Enter, VT::kSnapshot, k::Enter});
  ItemForm form(items, Mode::Add);
  form.refuse_in_pass = 1;
  ASSERT_TRUE(run([&] { form.run(); }));
  EXPECT_EQ(items.records(), 1) << "written after the second pass";
  EXPECT_EQ(VT::text(vt->snapshots()[0], 2, 3, 30), "       NOT THIS NUMBER        ");
  // Name and number as typed, name and number in the refused pass, the number again on the third
  // Enter, then both in the pass that writes: seven checks.
  EXPECT_EQ(form.checked,
            (std::vector<int>{kName, kNumber, kName, kNumber, kNumber, kName, kNumber}));
}

TEST_F(FormTest, ARequiredEntryLeftBlankHoldsTheCursor) {
  vt->keys({k::Enter, VT::kSnapshot});
  ItemForm form(items, Mode::Add);
  EXPECT_FALSE(run([&] { form.run(); }));
  EXPECT_EQ(vt->beeps(), 1);
  EXPECT_EQ(vt->cursor_row(), 4);
  // The blank entry is held before it counts as completed, so check() is never reached.
  EXPECT_TRUE(form.checked.empty());
}

TEST_F(FormTest, ADuplicateKeyIsShownOnTheMessageLineAndTheFormGoesBackToItsFirstEntry) {
  // Only NO is unique, so the clash comes from the number 7. It shows up at the write, after both
  // checks have passed, which is why the form returns to its first entry and not to the number.
  add("Other", 7);
  vt->type("Lamp").keys({k::Enter}).type("7").keys({k::Enter, VT::kSnapshot});
  ItemForm form(items, Mode::Add);
  EXPECT_FALSE(run([&] { form.run(); }));
  EXPECT_EQ(VT::text(vt->snapshots()[0], 2, 3, 30), "    CREATES DUPLICATE KEY     ");
  EXPECT_EQ(vt->cursor_row(), 4);
  EXPECT_EQ(items.records(), 1);
}

struct DeleteCase {
  const char* name;
  std::vector<int> keys;
  bool deleted;
  // Beeps during this case alone; the terminal's own count runs on through all the cases.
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
    const int beeps = vt->beeps();
    // The snapshot comes before the case's keys, so it shows the confirmation before anything is
    // answered. Snapshots pile up over the cases, hence back() below.
    vt->keys({VT::kSnapshot}).keys(c.keys);
    ItemForm form(items, Mode::Delete, stored(recno), recno);
    Outcome<ItemRecord> o;
    ASSERT_TRUE(run([&] { o = form.run(); })) << c.name;
    EXPECT_EQ(VT::text(vt->snapshots().back(), 2, 3, 30), "    Press Enter to Delete     ");
    EXPECT_EQ(VT::text(vt->snapshots().back(), 4, 10, 4), "Lamp") << "the record is shown";
    EXPECT_EQ(items.records(), c.deleted ? 0 : 1) << c.name;
    EXPECT_EQ(form.deleted, c.deleted ? 1 : 0) << c.name;
    EXPECT_EQ(o.done, c.deleted ? Done::Deleted : Done::Abandoned) << c.name;
    EXPECT_EQ(o.record.NAME.str(), "Lamp") << c.name << ": the record as it was";
    EXPECT_EQ(o.recno, recno) << c.name;
    EXPECT_EQ(vt->beeps() - beeps, c.beeps) << c.name;
    EXPECT_TRUE(form.checked.empty()) << "a delete checks nothing";
    if (!c.deleted) {
      // A case that leaves the record must clear it away, or the next add() of number 7 would
      // break the unique key and the record counts would be off.
      ASSERT_TRUE(items.remove(recno).ok()) << c.name;
    }
  }
}

TEST_F(FormTest, EscOnTheFirstEntryLeavesWithoutWritingAndSaysItWasAbandoned) {
  // Esc comes while the cursor is still in the name, so the typed text is dropped with the form.
  vt->type("Lamp").keys({k::Esc});
  ItemForm form(items, Mode::Add);
  Outcome<ItemRecord> o;
  ASSERT_TRUE(run([&] { o = form.run(); }));
  EXPECT_EQ(items.records(), 0);
  EXPECT_EQ(o.done, Done::Abandoned);
  EXPECT_TRUE(o.abandoned());
  EXPECT_FALSE(o.written());
  EXPECT_EQ(o.recno, 0) << "nothing was added";
}

// What goes with an added or changed record is written in the record's unit, once the
// record has its number: when it fails, the stop box says so and neither is stored.
TEST_F(FormTest, WhatFollowsAnAddOrAChangeIsStoredWithItOrNeither) {
  struct Case {
    const char* name;
    Mode mode;
    const char* fails;  // what after_add() or after_change() reports
  } cases[] = {
      {"add", Mode::Add, ""},
      {"add, follower failing", Mode::Add, "Error: follower lost"},
      {"change", Mode::Change, ""},
      {"change, follower failing", Mode::Change, "Error: follower lost"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    items.set_record_order();
    // Empties the file of what the case before left, up to three records. next() makes each record
    // the current one, and remove() without a number deletes that one.
    for (ItemRecord r; items.next(r).ok();) ASSERT_TRUE(items.remove().ok());
    const int32_t desk = add("Desk", 8);
    const bool change = c.mode == Mode::Change;
    if (change) {
      vt->keys({k::End}).type("s").keys({k::Enter, k::Enter});
    } else {
      vt->type("Lamp").keys({k::Enter}).type("7").keys({k::Enter});
    }
    const bool fails = c.fails[0] != '\0';
    // These keys must follow the form's own: the box opens only after the last Enter, and it waits
    // for a key before run() can return.
    if (fails) vt->keys({VT::kSnapshot, k::Enter});  // the stop box, continued
    ItemForm form(items, c.mode, change ? stored(desk) : ItemRecord{}, change ? desk : 0);
    form.follower = "Shade";
    form.follower_fails = c.fails;
    Outcome<ItemRecord> o;
    ASSERT_TRUE(run([&] { o = form.run(); }));
    if (!change) {
      // after_add() runs even in the failing case, since the record is undone only after its
      // failure is reported.
      ASSERT_EQ(form.added_as.size(), 1u);
      EXPECT_GT(form.added_as[0], desk) << "the added record's number is known";
    }
    if (fails) {
      EXPECT_EQ(o.done, Done::Failed);
      EXPECT_EQ(items.records(), 1) << "neither the record nor its follower";
      EXPECT_EQ(stored(desk).NAME.str(), "Desk");
      bool shown = false;
      // Every row is searched, so the test does not depend on where the box stands.
      for (int r = 1; r <= ui::kRows; ++r)
        shown = shown || VT::text(vt->snapshots().back(), r).find(c.fails) != std::string::npos;
      EXPECT_TRUE(shown) << "the stop box tells the failure";
      if (!change) {
        EXPECT_EQ(o.recno, 0) << "nothing was added";
      }
    } else {
      EXPECT_EQ(o.done, change ? Done::Changed : Done::Added);
      // A change leaves "Desks" and "Shade"; an add leaves "Desk", "Lamp" and "Shade".
      EXPECT_EQ(items.records(), change ? 2 : 3) << "the record and its follower";
      EXPECT_EQ(stored(o.recno).NAME.str(), change ? "Desks" : "Lamp");
    }
  }
}

// A form whose caller writes its record checks it as every form does and hands it back.
TEST_F(FormTest, AFormWhoseCallerWritesItsRecordReturnsItEditedAndWritesNothing) {
  vt->type("Lamp").keys({k::Enter}).type("13").keys({k::Enter});  // 13 is refused
  vt->keys({k::Del}).type("7").keys({k::Enter});
  // With writes false the checks still run, so 13 holds the user until 7 replaces it. The form
  // then ends as Edited, without a record number or a call to after_add().
  ItemForm form(items, Mode::Add, {}, 0, false);
  Outcome<ItemRecord> o;
  ASSERT_TRUE(run([&] { o = form.run(); }));
  EXPECT_EQ(o.done, Done::Edited);
  EXPECT_FALSE(o.written());
  EXPECT_FALSE(o.abandoned());
  EXPECT_EQ(o.record.NAME.str(), "Lamp");
  EXPECT_EQ(o.record.NO, 7);
  EXPECT_EQ(items.records(), 0);
  EXPECT_TRUE(form.added_as.empty()) << "nothing follows what is not written";
}

}  // namespace
}  // namespace kv::engine::test
