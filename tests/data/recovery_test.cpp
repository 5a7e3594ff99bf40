// Crashes and their recovery: a process killed at every step of a commit that spans two
// files, a copy of the program killed a moment before the next one opens, and what a
// restart does with the journals and super-journals left behind.
#include <gtest/gtest.h>
#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <filesystem>
#include <string>
#include <vector>

#include "data/file.hpp"
#include "data/records.hpp"
#include "support/bound_file.hpp"
#include "faults/fault_vfs.hpp"
#include "faults/integrity.hpp"
#include "fixture.hpp"

namespace kv::data {
using kv::test::BoundFile;

namespace {

namespace fs = std::filesystem;
using testing::kOk;
using testing::StoreTest;

std::vector<std::string> super_journals() {
  std::vector<std::string> out;
  for (const auto& e : fs::directory_iterator("."))
    if (e.path().filename().string().rfind("KORVEN.LCK-mj", 0) == 0) out.push_back(e.path());
  return out;
}

class Recovery : public StoreTest {
 protected:
  TitleRecord tit;
  CutRecord cut;
  BoundFile<TitleRecord> titles{tit};
  BoundFile<CutRecord> songs{cut};

  void SetUp() override { faults::install(); }

  void open_both() {
    ASSERT_EQ(titles.table().open(), kOk);
    ASSERT_EQ(songs.table().open(), kOk);
  }
  void add_title(int32_t no) {
    titles.clear();
    tit.TITLE_NO = no;
    tit.TITLE = "Title " + std::to_string(no);
    titles.add();
  }
  void add_song(int32_t title_no, int no) {
    songs.clear();
    cut.TITLE_NO = title_no;
    cut.CUT_NO = static_cast<int16_t>(no);
    cut.SONG_TITLE = "Song " + std::to_string(no);
    songs.add();
  }
  bool has_title(int32_t no) {
    titles.clear();
    tit.TITLE_NO = no;
    titles.get(TitleRecord::TITLE_NO_KEY);
    return titles.error_code() == 0;
  }
  int songs_of(int32_t title_no) {
    int n = 0;
    songs.set_record_order();
    for (;;) {
      songs.next();
      if (songs.error_code() != 0) break;
      n += cut.TITLE_NO == title_no;
    }
    return n;
  }
};

// A child process adds a title and its three songs in one unit and is killed at its n-th
// write, sync or file creation; the parent then opens the files as the next start would.
TEST_F(Recovery, AKillAtEveryStepOfATwoFileCommitLeavesAllOrNothing) {
  titles.create();
  songs.create();
  add_title(1);
  add_song(1, 1);
  titles.close();
  songs.close();

  int left_super = 0, rolled_back = 0, kept = 0, lost = 0;
  for (int n = 1;; ++n) {
    SCOPED_TRACE("killed at operation " + std::to_string(n));
    const pid_t pid = fork();
    if (pid == 0) {
      open_both();
      if (HasFatalFailure()) _exit(3);
      faults::arm(faults::Op::Any, n, faults::Fault::Kill);
      AtomicUnit unit;
      add_title(2);
      for (int s = 1; s <= 3; ++s) add_song(2, s);
      _exit(unit.commit().ok() ? 0 : 1);
    }
    int status = 0;
    waitpid(pid, &status, 0);
    const bool killed = WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL;
    if (!killed) {
      EXPECT_EQ(WEXITSTATUS(status), 0) << "the unit commits when nothing fails";
    } else {
      left_super += !super_journals().empty();
    }
    ASSERT_NO_FATAL_FAILURE(open_both());
    rolled_back += titles.table().rolled_back() || songs.table().rolled_back();
    EXPECT_TRUE(super_journals().empty()) << "no super-journal is left once both are open";
    EXPECT_TRUE(has_title(1));
    EXPECT_EQ(songs_of(1), 1) << "what was there before is kept";
    const bool added = has_title(2);
    EXPECT_EQ(songs_of(2), added ? 3 : 0) << "the title and its songs, or neither";
    added ? ++kept : ++lost;
    // Back to the state before, for the next step.
    if (added) {
      AtomicUnit unit;
      titles.clear();
      tit.TITLE_NO = 2;
      titles.get(TitleRecord::TITLE_NO_KEY);
      titles.remove();
      for (int s = 1; s <= 3; ++s) {
        songs.clear();
        cut.TITLE_NO = 2;
        cut.CUT_NO = static_cast<int16_t>(s);
        songs.get(CutRecord::TITLE_NO_KEY);
        songs.remove();
      }
      ASSERT_EQ(unit.commit(), kOk);
    }
    titles.close();
    songs.close();
    EXPECT_EQ(faults::integrity("KVTITLE.DAT"), "ok");
    EXPECT_EQ(faults::integrity("KVCUT.DAT"), "ok");
    if (!killed) {
      RecordProperty("kill_points", n - 1);
      break;
    }
    ASSERT_LT(n, 200) << "the unit never ran to its end";
  }
  // The walk met the cases the recovery is for.
  EXPECT_GT(left_super, 0) << "some kill left a super-journal behind";
  EXPECT_GT(rolled_back, 0) << "some kill left a change to roll back";
  EXPECT_GT(lost, 0);
  EXPECT_GT(kept, 0);
}

TEST_F(Recovery, AnOpenThatRollsNothingBackSaysSo) {
  titles.create();
  add_title(1);
  titles.close();
  titles.open();
  EXPECT_FALSE(titles.table().rolled_back());
}

TEST_F(Recovery, ASuperJournalNamingAFileNotOpenIsKept) {
  titles.create();
  titles.close();
  const std::string other = (fs::current_path() / "KVCUT.DAT-journal").string();
  const std::string mj = "KORVEN.LCK-mj12345678";
  {
    FILE* f = std::fopen(mj.c_str(), "wb");
    ASSERT_NE(f, nullptr);
    std::fwrite(other.c_str(), 1, other.size() + 1, f);
    std::fclose(f);
  }
  ASSERT_EQ(titles.table().open(), kOk);
  EXPECT_TRUE(fs::exists(mj)) << "KVCUT may still need it to roll back";
  ASSERT_EQ(songs.table().create(), kOk);
  songs.close();
  ASSERT_EQ(songs.table().open(), kOk);
  EXPECT_FALSE(fs::exists(mj)) << "both files it names are open: it is a leftover";
}

// A copy of the program killed a moment ago holds its locks for a few milliseconds more;
// the next start waits for them instead of refusing the catalogue.
TEST_F(Recovery, ACopyKilledAMomentAgoIsWaitedFor) {
  titles.create();
  add_title(1);
  titles.close();
  for (int trial = 0; trial < 10; ++trial) {
    int ready[2];
    ASSERT_EQ(pipe(ready), 0);
    const pid_t pid = fork();
    if (pid == 0) {
      titles.open();
      const char c = titles.error_code() == 0 ? 'y' : 'n';
      if (write(ready[1], &c, 1) != 1) _exit(2);
      for (;;) pause();
    }
    char c = 0;
    ASSERT_EQ(read(ready[0], &c, 1), 1);
    ASSERT_EQ(c, 'y');
    ::kill(pid, SIGKILL);
    EXPECT_EQ(titles.table().open(), kOk) << "trial " << trial;
    titles.close();
    waitpid(pid, nullptr, 0);
    close(ready[0]);
    close(ready[1]);
  }
}

}  // namespace
}  // namespace kv::data
