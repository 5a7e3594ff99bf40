// Atomic units across files, stream/flush, and what survives a crash.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>

#include "data/file.hpp"
#include "data/records.hpp"
#include "support/bound_file.hpp"
#include "fixture.hpp"

namespace kv::data {
using kv::test::BoundFile;

namespace {

using testing::kOk;
using testing::StoreTest;

// Each test works on two files, each bound to a record: fields are set in tit and cut, then
// written through titles and cuts. The ASSERTs in the helpers return only from the helper itself,
// so tests wrap the calls in ASSERT_NO_FATAL_FAILURE to stop at a failure.
class Atomic : public StoreTest {
 protected:
  // The records stay declared above the files bound to them, because members are constructed in
  // declaration order and destroyed in reverse.
  TitleRecord tit;
  CutRecord cut;
  BoundFile<TitleRecord> titles{tit};
  BoundFile<CutRecord> cuts{cut};
  void SetUp() override {
    ASSERT_EQ(titles.table().create(), kOk);
    ASSERT_EQ(cuts.table().create(), kOk);
  }
  void add_title(int32_t no) {
    titles.clear();
    tit.TITLE = "Title " + std::to_string(no);
    tit.TITLE_NO = no;
    titles.add();
    ASSERT_EQ(titles.error_code(), 0);
  }
  void add_song(int32_t title, uint8_t no) {
    cuts.clear();
    cut.TITLE_NO = title;
    cut.CUT_NO = no;
    cut.SONG_TITLE = "Song";
    cuts.add();
    ASSERT_EQ(cuts.error_code(), 0);
  }
  // Makes the counts that follow come from freshly opened files. Call it only outside a unit,
  // since open() inside one returns ACCESS_DENIED.
  void reopen() {
    titles.close();
    cuts.close();
    ASSERT_EQ(titles.table().open(), kOk);
    ASSERT_EQ(cuts.table().open(), kOk);
  }
};

TEST_F(Atomic, UnitDestroyedWithoutCommitLeavesNothing) {
  ASSERT_NO_FATAL_FAILURE(add_title(1));
  {
    AtomicUnit unit;
    ASSERT_NO_FATAL_FAILURE(add_title(2));
    ASSERT_NO_FATAL_FAILURE(add_song(2, 1));
    ASSERT_NO_FATAL_FAILURE(add_song(2, 2));
    // The unit sees its own uncommitted add: title 1 from before it plus title 2.
    EXPECT_EQ(titles.records(), 2);
  }
  EXPECT_EQ(titles.records(), 1);
  EXPECT_EQ(cuts.records(), 0);
  ASSERT_NO_FATAL_FAILURE(reopen());
  EXPECT_EQ(titles.records(), 1);
  EXPECT_EQ(cuts.records(), 0);
  EXPECT_FALSE(std::filesystem::exists("KVTITLE.DAT-journal"));
}

TEST_F(Atomic, CommittedUnitKeepsEverything) {
  {
    AtomicUnit unit;
    ASSERT_NO_FATAL_FAILURE(add_title(1));
    ASSERT_NO_FATAL_FAILURE(add_song(1, 1));
    EXPECT_EQ(unit.commit(), kOk);
  }
  ASSERT_NO_FATAL_FAILURE(reopen());
  EXPECT_EQ(titles.records(), 1);
  EXPECT_EQ(cuts.records(), 1);
}

TEST_F(Atomic, InnerUnitRollsBackAloneOuterCommits) {
  {
    AtomicUnit outer;
    ASSERT_NO_FATAL_FAILURE(add_title(1));
    {
      // Destroyed without commit, this unit takes song 1 back but leaves the outer unit's title 1
      // in place.
      AtomicUnit inner;
      ASSERT_NO_FATAL_FAILURE(add_song(1, 1));
    }
    {
      AtomicUnit inner;
      ASSERT_NO_FATAL_FAILURE(add_song(1, 2));
      EXPECT_EQ(inner.commit(), kOk);
    }
    EXPECT_EQ(outer.commit(), kOk);
  }
  ASSERT_NO_FATAL_FAILURE(reopen());
  EXPECT_EQ(titles.records(), 1);
  // Song 1 went with the first inner unit, so the single record left must be song 2.
  ASSERT_EQ(cuts.records(), 1);
  cuts.set_record_order();
  cuts.next();
  EXPECT_EQ(cut.CUT_NO, 2);
}

TEST_F(Atomic, StreamInsideAUnitIsUndoneWithIt) {
  {
    AtomicUnit unit;
    cuts.stream();
    for (uint8_t i = 1; i <= 50; ++i) ASSERT_NO_FATAL_FAILURE(add_song(7, i));
    // A flush that succeeds inside a unit is still not a commit: the count is 0 once the unit is
    // gone.
    EXPECT_EQ(cuts.table().flush(), kOk);
  }
  EXPECT_EQ(cuts.records(), 0);
  cuts.stream();
  for (uint8_t i = 1; i <= 50; ++i) ASSERT_NO_FATAL_FAILURE(add_song(7, i));
  cuts.flush();
  ASSERT_NO_FATAL_FAILURE(reopen());
  EXPECT_EQ(cuts.records(), 50);
}

TEST_F(Atomic, FailedWriteInsideUnitDoesNotBreakIt) {
  AtomicUnit unit;
  ASSERT_NO_FATAL_FAILURE(add_title(1));
  titles.clear();
  // Number 1 is already taken by the title added above, so this add is refused with 40 while the
  // unit stays usable.
  tit.TITLE_NO = 1;
  titles.add();
  EXPECT_EQ(titles.error_code(), 40);
  ASSERT_NO_FATAL_FAILURE(add_song(1, 1));
  EXPECT_EQ(unit.commit(), kOk);
  ASSERT_NO_FATAL_FAILURE(reopen());
  EXPECT_EQ(titles.records(), 1);
  EXPECT_EQ(cuts.records(), 1);
}

TEST_F(Atomic, FilesCloseInsideAUnitAndOpenOnlyOutsideOne) {
  {
    AtomicUnit unit;
    ASSERT_NO_FATAL_FAILURE(add_title(1));
    titles.close();  // detached once the unit ends
    EXPECT_FALSE(titles.is_open());
    // Files are attached outside transactions only.
    EXPECT_EQ(titles.table().open(), Status(ACCESS_DENIED));
    // The title added before the close is still part of the unit and is kept by this commit.
    EXPECT_EQ(unit.commit(), kOk);
  }
  ASSERT_EQ(titles.table().open(), kOk);
  EXPECT_EQ(titles.records(), 1);
}

// A program that stops dead (no destructors, no close) inside a unit leaves a journal;
// the next open rolls it back, in both files.
TEST_F(Atomic, CrashInsideAUnitLeavesNeitherFileChanged) {
  ASSERT_NO_FATAL_FAILURE(add_title(1));
  // Closed before the fork, because an open SQLite connection must not be carried into a child
  // process.
  titles.close();
  cuts.close();
  pid_t pid = fork();
  if (pid == 0) {
    TitleRecord t;
    CutRecord c;
    BoundFile<TitleRecord> ft(t);
    BoundFile<CutRecord> fc(c);
    ft.open();
    fc.open();
    // Never deleted, so no destructor ends the unit.
    auto* unit = new AtomicUnit;
    (void)unit;
    t.TITLE_NO = 2;
    ft.add();
    // Enough songs that SQLite spills pages to the file before the commit that never comes.
    for (int32_t i = 0; i < 30000; ++i) {
      // Gives every song its own key: i = 199 is title 2, cut 199; i = 200 is title 3, cut 0; the
      // last, 29999, is title 151, cut 199. Cut numbers stay below 200 and so fit in uint8_t.
      c.TITLE_NO = 2 + i / 200;
      c.CUT_NO = static_cast<uint8_t>(i % 200);
      c.SONG_TITLE = "A song title long enough to fill pages " + std::to_string(i);
      fc.add();
    }
    _exit(ft.error_code() + fc.error_code());
  }
  int status = 0;
  waitpid(pid, &status, 0);
  ASSERT_EQ(WEXITSTATUS(status), 0);
  titles.open();
  cuts.open();
  EXPECT_EQ(titles.records(), 1);
  EXPECT_EQ(cuts.records(), 0);
}

// Every write outside a unit is on disk when it returns, also without close.
TEST_F(Atomic, WritesAreDurableWithoutClose) {
  titles.close();
  cuts.close();
  pid_t pid = fork();
  if (pid == 0) {
    TitleRecord t;
    BoundFile<TitleRecord> ft(t);
    ft.open();
    t.TITLE_NO = 5;
    ft.add();
    t.TITLE_NO = 6;
    ft.add();
    // Removes title 6, leaving 5; with 7 and 8 added below, the parent finds three records.
    ft.remove();
    // Writes while a sequence is being read (its statement is live) are durable too.
    t.TITLE_NO = 7;
    ft.add();
    ft.set(TitleRecord::TITLE_KEY);
    ft.next();
    bool end = !ft.at_end();  // the statement now holds the second entry, unread
    t.TITLE_NO = 8;
    ft.add();
    // Adds 100 to the status if the sequence had already ended, since the last add would then not
    // have run during a live read.
    _exit(ft.error_code() + (end ? 0 : 100));
  }
  int status = 0;
  waitpid(pid, &status, 0);
  ASSERT_EQ(WEXITSTATUS(status), 0);
  titles.open();
  ASSERT_EQ(titles.records(), 3);
  titles.get(1);
  EXPECT_EQ(tit.TITLE_NO, 5);
  titles.get(3);
  EXPECT_EQ(tit.TITLE_NO, 8);
}

}  // namespace
}  // namespace kv::data
