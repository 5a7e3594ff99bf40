// Positioning along a key: set, set at a value, set at a value and record, next,
// previous, skip, the end and start tests, entry n, and what a read leaves current.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "data/file.hpp"
#include "data/records.hpp"
#include "support/bound_file.hpp"
#include "fixture.hpp"

namespace kv::data {
using kv::test::BoundFile;

namespace {

using testing::StoreTest;

// Titles added in this order get record numbers 1..5; TITLE_KEY order is
// A(2) B(1) B(3) B(5) C(4).
class Sequence : public StoreTest {
 protected:
  // Declared before f, which is bound to it: f's reads fill tit, and its adds, rewrites and key
  // searches take their values from it.
  TitleRecord tit;
  BoundFile<TitleRecord> f{tit};
  void SetUp() override {
    f.create();
    ASSERT_EQ(f.error_code(), 0) << f.error_text();
    int no = 1;
    // The values test how keys compare: case and the trailing blank do not count, so records 1, 3
    // and 5 share the value B and follow one another by record number.
    for (const char* t : {"b", "A", "B", "c", "b "}) {
      f.clear();
      tit.TITLE = t;
      tit.TITLE_NO = no++;
      f.add();
      ASSERT_EQ(f.error_code(), 0);
    }
  }
};

// One step of a script. Reads expect the record number read, or -33 for a failed
// read that leaves the pointer as it was.
struct Step {
  // At gives a value alone, AtRec a value and a record number; AtLow and AtHigh take the value
  // from a filled buffer.
  enum Op { Set, At, AtRec, AtLow, AtHigh, Next, Prev, Skip, End, Start, Entry } op;
  const char* value = "";
  int arg = 0;     // record number, skip count, entry number, or expected bool
  // -35 stands for a failed entry read, which, unlike -33, leaves no current record (pointer 0).
  int expect = 0;  // for Next/Prev/Entry
};

struct Script {
  const char* name;
  std::vector<Step> steps;
};

// Scripts share one open file and nothing is reset between them, so a script must begin with a
// step that sets the position. Steps are traced from 0: in "forward to the end", step 3 is the
// first next.
void run(BoundFile<TitleRecord>& f, TitleRecord& tit, const Script& s) {
  int n = 0;
  for (const Step& st : s.steps) {
    SCOPED_TRACE(std::string(s.name) + " step " + std::to_string(n++));
    switch (st.op) {
      case Step::Set:
        // This position is at neither end yet; the first move picks the side. Next then reads
        // A(2), the first entry, and previous reads C(4), the last.
        f.set(TitleRecord::TITLE_KEY);
        break;
      case Step::At:
      case Step::AtRec:
        // The buffer still holds the last record read, and the search value is taken from it, so
        // it is emptied before TITLE is set.
        f.clear();
        tit.TITLE = st.value;
        if (st.op == Step::At) {
          f.set_at(TitleRecord::TITLE_KEY);
        } else {
          f.set_at(TitleRecord::TITLE_KEY, st.arg);
        }
        break;
      case Step::AtLow:
      case Step::AtHigh:
        // The fill itself is the search value: Lowest lies below A(2), so next reads 2, and
        // Highest lies above C(4), so previous reads 4.
        f.clear(st.op == Step::AtLow ? Fill::Lowest : Fill::Highest);
        f.set_at(TitleRecord::TITLE_KEY);
        break;
      case Step::Next:
      case Step::Prev:
      case Step::Entry: {
        // Kept to show that a read failing at either end does not disturb the current record. The
        // place in the key stays too: after C(4) and a failed next, previous reads B(5), not C(4)
        // again.
        int32_t before = f.pointer();
        if (st.op == Step::Next) f.next();
        if (st.op == Step::Prev) f.previous();
        if (st.op == Step::Entry) f.get_entry(TitleRecord::TITLE_KEY, st.arg);
        if (st.expect == -33) {
          EXPECT_EQ(f.error_code(), 33);
          EXPECT_EQ(f.pointer(), before);
        } else if (st.expect == -35) {
          EXPECT_EQ(f.error_code(), 35);
          EXPECT_EQ(f.pointer(), 0);
        } else {
          EXPECT_EQ(f.error_code(), 0) << f.error_text();
          EXPECT_EQ(f.pointer(), st.expect);
          // SetUp gave each title its record number as TITLE_NO, so this shows that the buffer was
          // filled from the same record the pointer names.
          EXPECT_EQ(tit.TITLE_NO, st.expect);
        }
        break;
      }
      case Step::Skip:
        // Nothing is checked here, as a skip reads no record; the steps after it show where it
        // landed. From C(4), the fifth entry, skip(-2) lands on B(3), the third, and previous then
        // reads B(1).
        f.skip(st.arg);
        break;
      case Step::End:
        EXPECT_EQ(f.at_end(), st.arg != 0);
        break;
      case Step::Start:
        EXPECT_EQ(f.at_start(), st.arg != 0);
        break;
    }
  }
}

// Members left out of the braces in these helpers keep the defaults declared in Step.
Step set() {
  return {Step::Set};
}
Step at(const char* v) {
  return {Step::At, v};
}
// The record number picks a place among entries of equal value. B with 4 falls between B(3) and
// B(5), so next reads 5 and previous reads 3; B with 0 falls before B(1), so previous reads A(2).
Step at(const char* v, int rec) {
  return {Step::AtRec, v, rec};
}
Step low() {
  return {Step::AtLow};
}
Step high() {
  return {Step::AtHigh};
}
Step next(int e) {
  return {Step::Next, "", 0, e};
}
Step prev(int e) {
  return {Step::Prev, "", 0, e};
}
Step skip(int n) {
  return {Step::Skip, "", n};
}
// The bool is stored in arg as 0 or 1, which run turns back by comparing it with 0.
Step end(bool b) {
  return {Step::End, "", b};
}
Step start(bool b) {
  return {Step::Start, "", b};
}
Step entry(int n, int e) {
  return {Step::Entry, "", n, e};
}

TEST_F(Sequence, Scripts) {
  // None of these scripts writes, so the record numbers expected are those of SetUp throughout.
  const Script scripts[] = {
      {"forward to the end",
       {set(), end(false), start(false), next(2), start(true), next(1), next(3), next(5),
        end(false), next(4), end(true), next(-33), prev(5)}},
      {"backward to the start",
       {set(), prev(4), end(true), prev(5), prev(3), prev(1), start(false), prev(2), start(true),
        prev(-33), next(1)}},
      {"at a value: next reads the first not below it",
       {at("b"), next(1), at("AA"), next(1), at("a"), next(2)}},
      {"at a value: previous reads the last not above it",
       {at("b"), prev(5), at("BB"), prev(5), at("a"), prev(2)}},
      {"at a value above every entry", {at("ZZ"), end(true), start(false), next(-33), prev(4)}},
      {"at a value below every entry", {at("0"), end(false), start(true), prev(-33), next(2)}},
      {"at value and record: both ways read it first",
       {at("B", 3), next(3), next(5), at("B", 3), prev(3), prev(1)}},
      {"at value and a record not there",
       {at("B", 4), next(5), at("B", 4), prev(3), at("B", 9), next(4), at("B", 0), prev(2)}},
      {"lowest and highest fill", {low(), start(true), next(2), high(), end(true), prev(4)}},
      {"skip back one rereads", {set(), next(2), next(1), skip(-1), next(1), next(3)}},
      {"skip forward moves unread", {set(), skip(2), next(3), skip(1), next(4), skip(-2), prev(1)}},
      {"skip from the start backward", {set(), skip(-1), next(-33), prev(5)}},
      {"skip off the end", {set(), skip(9), end(true), next(-33), prev(4)}},
      {"skip off the start", {set(), next(2), skip(-5), start(true), prev(-33), next(2)}},
      {"entry n continues from it",
       {entry(3, 3), next(5), entry(3, 3), prev(1), entry(5, 4), end(true)}},
      {"entry out of range", {entry(0, -35), entry(6, -35), entry(1, 2)}},
      {"alternating directions",
       {at("B", 3), next(3), prev(1), next(3), next(5), prev(3), prev(1), prev(2), next(1)}},
  };
  for (const auto& s : scripts) run(f, tit, s);
}

TEST_F(Sequence, EmptyFileIsAtBothEnds) {
  // A second file is needed, since the titles already hold five records. Here set leaves both end
  // tests true, where on the titles it leaves both false.
  CutRecord cut;
  BoundFile<CutRecord> cuts(cut);
  cuts.create();
  cuts.set(CutRecord::CUT_KEY);
  EXPECT_TRUE(cuts.at_end());
  EXPECT_TRUE(cuts.at_start());
  cuts.next();
  EXPECT_EQ(cuts.error_code(), 33);
  cuts.previous();
  EXPECT_EQ(cuts.error_code(), 33);
  EXPECT_EQ(cuts.records(), 0);
}

TEST_F(Sequence, GetByNumberLeavesTheSequenceAlone) {
  f.set(TitleRecord::TITLE_KEY);
  f.next();
  f.next();
  EXPECT_EQ(f.pointer(), 1);
  // Record 4 is C, the last entry. Had this read moved the place in the key, the next below would
  // fail with 33; instead it goes on from B(1) to B(3).
  f.get(4);
  EXPECT_EQ(f.pointer(), 4);
  EXPECT_EQ(tit.TITLE, "c");
  f.next();
  EXPECT_EQ(f.pointer(), 3);
}

TEST_F(Sequence, FailedGetsLeaveBufferAndNoCurrentRecord) {
  f.get(2);
  ASSERT_EQ(f.pointer(), 2);
  // Zero, a negative, the number just past the last record and one far past it fail alike, and the
  // buffer keeps record 2 from the read above.
  for (int32_t n : {0, -1, 6, 1000}) {
    f.get(n);
    EXPECT_EQ(f.error_code(), 35);
    EXPECT_EQ(f.error_text(), "RECORD NOT FOUND");
    EXPECT_EQ(f.pointer(), 0);
    EXPECT_EQ(tit.TITLE, "A");
  }
  // The key value is searched from the buffer and stays there when nothing matches; TITLE_NO is
  // still the 2 of the record read earlier.
  tit.TITLE = "nothing";
  f.get(TitleRecord::TITLE_KEY);
  EXPECT_EQ(f.error_code(), 35);
  EXPECT_EQ(tit.TITLE, "nothing");
  EXPECT_EQ(tit.TITLE_NO, 2);
  EXPECT_EQ(f.pointer(), 0);
  // With no current record there is nothing to rewrite or delete, so record 2, whose fields are
  // partly still in the buffer, is not touched.
  f.put();
  EXPECT_EQ(f.error_code(), 33);
  f.remove();
  EXPECT_EQ(f.error_code(), 33);
}

TEST_F(Sequence, KeyPointerIsThePositionInKeyOrder) {
  // Pairs of record number and position counted from 1: record 4, C, is the fifth entry.
  const std::pair<int32_t, int64_t> cases[] = {{2, 1}, {1, 2}, {3, 3}, {5, 4}, {4, 5}};
  for (auto [rec, pos] : cases) {
    f.get(rec);
    EXPECT_EQ(f.key_pointer(TitleRecord::TITLE_KEY), pos) << rec;
  }
  // Titles were numbered in the order they were added, so along TITLE_NO_KEY record 3 is also
  // third.
  f.get(3);
  EXPECT_EQ(f.key_pointer(TitleRecord::TITLE_NO_KEY), 3);
}

TEST_F(Sequence, PutRewritesAndRemoveDeletesTheCurrentRecord) {
  EXPECT_EQ(f.records(), 5);
  f.get(3);
  tit.TITLE = "Zulu";
  f.put();
  ASSERT_EQ(f.error_code(), 0);
  f.get(3);
  EXPECT_EQ(tit.TITLE, "Zulu");
  // The rewrite moved the key entry but kept the record number: Zulu now sorts last, and previous
  // from a fresh set reads record 3.
  f.set(TitleRecord::TITLE_KEY);
  f.previous();
  EXPECT_EQ(f.pointer(), 3);

  // Deleting while reading forward: the sequence goes on after the deleted entry.
  f.set(TitleRecord::TITLE_KEY);
  f.next();
  f.next();
  ASSERT_EQ(f.pointer(), 1);
  // The order is now A(2) B(1) B(5) C(4) Zulu(3). Removing B(1) leaves no current record but keeps
  // the place, so the next read gives B(5).
  f.remove();
  EXPECT_EQ(f.error_code(), 0);
  EXPECT_EQ(f.pointer(), 0);
  EXPECT_EQ(f.records(), 4);
  f.next();
  EXPECT_EQ(f.pointer(), 5);
  f.get(1);
  EXPECT_EQ(f.error_code(), 35);
}

TEST_F(Sequence, AddMakesTheNewRecordCurrent) {
  f.clear();
  tit.TITLE = "new";
  // The record number does not come from TITLE_NO: this title becomes record 6.
  tit.TITLE_NO = 99;
  f.add();
  ASSERT_EQ(f.error_code(), 0);
  EXPECT_EQ(f.pointer(), 6);
  EXPECT_EQ(f.records(), 6);
  // Rewritten without a read in between, which works because add left record 6 current.
  tit.TITLE = "newer";
  f.put();
  f.get(6);
  EXPECT_EQ(tit.TITLE, "newer");
}

TEST_F(Sequence, DuplicateTestLooksAtOtherRecordsOnly) {
  f.get(1);  // TITLE_NO 1
  EXPECT_FALSE(f.duplicate(TitleRecord::TITLE_NO_KEY));
  // Changed in the buffer alone. Record 1 is still current, so record 2 counts as another holder
  // of this number.
  tit.TITLE_NO = 2;
  EXPECT_TRUE(f.duplicate(TitleRecord::TITLE_NO_KEY));
  EXPECT_TRUE(f.duplicate(TitleRecord::TITLE_KEY));  // "b": records 3 and 5 hold B too
  f.clear();
  // This read fails and leaves pointer 0, so record 1 is no longer left out of the test and its
  // own number counts as a duplicate.
  f.get(0);  // no current record: every holder is another record
  tit.TITLE_NO = 1;
  EXPECT_TRUE(f.duplicate(TitleRecord::TITLE_NO_KEY));
}

TEST_F(Sequence, FieldsAreStoredCutToTheirWidth) {
  Table t(TitleRecord::layout());
  // The titles are opened again through a Table, to hand over values column by column without the
  // bound buffer.
  f.close();
  ASSERT_EQ(t.open(), testing::kOk);
  Row row(TitleRecord::layout().columns.size());
  row[0] = testing::txt(std::string(50, 'x') + "\xC3\xA9");  // TITLE is 40 wide
  // TITLE_NO must be unique, and 77 is clear of the fixture's 1 to 5.
  row[1] = testing::num(77);
  // Five characters of two bytes each. Four come back, eight bytes in all, so the width counts
  // characters and not bytes.
  row[9] = testing::txt("\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9");  // REF_NO is 4 wide
  row[10] = testing::txt(std::string(80, 'm'));                       // COMMENT memo of 72
  ASSERT_EQ(t.add(row), testing::kOk);
  // Read into a fresh row, so the comparisons see what was stored and not what was passed in.
  Row back;
  ASSERT_EQ(t.get(t.pointer(), back), testing::kOk);
  EXPECT_EQ(back[0].text, std::string(40, 'x'));
  EXPECT_EQ(back[9].text, "\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9");
  EXPECT_EQ(back[10].text, std::string(72, 'm'));
  EXPECT_EQ(t.close(), testing::kOk);
}

}  // namespace
}  // namespace kv::data
