// Disk faults under a rescan: every write, sync and file creation of a scan that adds a
// title, updates one and adds to the lookup tables is made to fail in turn. The scan is all
// or nothing (its titles, songs and what it remembers of the files), and says why. And
// korven-import --scan killed at each sync of its commit leaves the catalogue as it was
// or with the scan complete.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>

#include <filesystem>
#include <string>

#include "exchange/catalogue.hpp"
#include "exchange/fixture.hpp"
#include "exchange/scan.hpp"
#include "exchange/scan_store.hpp"
#include "faults/fault_vfs.hpp"
#include "music_files.hpp"

namespace kv::exchange::test {
namespace {

namespace fs = std::filesystem;
using faults::Plan;

// The artist is the same throughout, so the album alone decides which files belong to one title.
GenTags tags(const std::string& title, const std::string& album, const std::string& genre) {
  return GenTags{{{"TITLE", title}, {"ARTIST", "Q"}, {"ALBUM", album}, {"GENRE", genre}}};
}

// Leaves a catalogue that is one scan behind its music folder: the next scan has a song to change
// in album A, and album B with the new category "Ska" to add.
class ScanUnit : public ExchangeTest {
 protected:
  void SetUp() override {
    ASSERT_NO_FATAL_FAILURE(ExchangeTest::SetUp());
    music = root / "music";
    ASSERT_NO_FATAL_FAILURE(make_file(music, {"A/1.flac", AudioFormat::Flac, 2, tags("one", "A", "Rock")}));
    ASSERT_NO_FATAL_FAILURE(make_file(music, {"A/2.flac", AudioFormat::Flac, 2, tags("two", "A", "Rock")}));
    // Must come before the retagging and the new file below, or the later scans would find nothing
    // to do.
    const ScanResult first = scan_folder(dir, music, {});
    ASSERT_TRUE(first.ok) << first.error;
    ASSERT_NO_FATAL_FAILURE(retag(music / "A/2.flac", tags("two again", "A", "Rock")));
    ASSERT_NO_FATAL_FAILURE(make_file(music, {"B/1.mp3", AudioFormat::Mp3, 5, tags("b", "B", "Ska")}));
    template_ = root / "template";
    // Copied after the first scan, and only the catalogue: the music keeps its changes, so each
    // scan from this copy has the same work.
    fs::copy(dir, template_, fs::copy_options::recursive);
  }
  // The folder is removed first because fs::copy reports an error for a file that already exists,
  // and because anything a broken scan left behind would spoil the next round.
  void restore() {
    fs::remove_all(dir);
    fs::copy(template_, dir, fs::copy_options::recursive);
  }
  // The titles, songs and lookup tables, and the scan's own records, as one text.
  std::string held() {
    // Two states are equal when their texts are. Album A with its two songs of 2 seconds gives
    // "A|Rock|401", the total being seconds times 100 plus 1.
    std::string out;
    for (const auto& t : titles()) {
      out += t.title.TITLE.str() + "|" + t.title.CATEGORY.str() + "|" + std::to_string(t.title.TOTAL_LENGTH) + "\n";
      for (const auto& c : t.songs) out += "  " + std::to_string(c.CUT_NO) + " " + c.SONG_TITLE.str() + "\n";
    }
    for (const auto& c : categories()) out += "category " + c + "\n";
    // Declared before the catalogue, so it is destroyed after it; the catalogue is given no folder
    // of its own.
    InDirectory there(dir);
    data::Catalogue cat;
    data::File<ScanRecord> scans(cat.store());
    // A failed open becomes part of the text instead of ending the test, so the caller's
    // comparison decides whether that state is allowed.
    if (!scans.open().ok()) return out + "no KVSCAN\n";
    ScanRecord r;
    scans.set_record_order();
    while (scans.next(r).ok()) {
      out += "scan " + std::to_string(r.KIND) + " " + std::to_string(r.TITLE_NO) + " " +
             std::to_string(r.CUT_NO) + " " + r.PATH.str() + " " + r.STAMP.str() + "\n";
    }
    (void)scans.close();
    return out;
  }

  fs::path music, template_;
};

class ScanFaults : public ScanUnit, public ::testing::WithParamInterface<Plan> {
 protected:
  void SetUp() override {
    ASSERT_NO_FATAL_FAILURE(ScanUnit::SetUp());
    // Comes after the base set-up, so the first scan and the template are made before the faults
    // are installed.
    faults::install();
  }
  void TearDown() override {
    // Disarmed first, so that a fault still pending cannot strike the clean-up.
    faults::disarm();
    ScanUnit::TearDown();
  }
};

TEST_P(ScanFaults, AScanIsAllOrNothingAndTellsTheTrueError) {
  const Plan& plan = GetParam();
  restore();
  const std::string before = held();
  // A scan without faults supplies the complete state. If it equalled the state before, the all or
  // nothing checks below would prove nothing.
  ASSERT_TRUE(scan_folder(dir, music, {}).ok);
  const std::string after = held();
  ASSERT_NE(before, after);

  int failed = 0;
  ScanResult r;
  const int points = faults::walk(
      plan.op, plan.fault,
      [&](const std::function<void()>& arm) {
        restore();
        // Armed only after the restore, right before the scan that is to meet the fault.
        arm();
        r = scan_folder(dir, music, {});
      },
      [&](int n, bool fired) {
        SCOPED_TRACE(std::string(plan.name) + " at operation " + std::to_string(n));
        const std::string now = held();
        // Either the fault was never reached or the scan succeeded in spite of it; both must leave
        // the complete state. A scan that fails without a fault is an error of its own.
        if (!fired || r.ok) {
          EXPECT_TRUE(r.ok || fired) << r.error;
          EXPECT_EQ(now, after) << "a scan that reported success is on disk";
          return;
        }
        ++failed;
        // The message must carry the plan's own error, not that of some later step that failed as
        // a result.
        EXPECT_NE(r.error.find(std::string("Error: ") + plan.error), std::string::npos) << r.error;
        // The complete state is accepted here too: a fault may strike when the commit has already
        // taken effect. A mixture of the two is not.
        EXPECT_TRUE(now == before || now == after) << "all or nothing: " << r.error;
      },
      2000);
  ASSERT_LT(points, 2000) << "the scan never ran to its end";
  // A plan whose fault never made a scan fail would have tested nothing.
  EXPECT_GT(failed, 0);
}

INSTANTIATE_TEST_SUITE_P(Walks, ScanFaults, ::testing::ValuesIn(faults::kPlans),
                         [](const ::testing::TestParamInfo<Plan>& i) { return std::string(i.param.name); });

TEST_F(ScanUnit, KilledAtAnyInstantOfItsCommitTheScanIsAllOrNothing) {
#ifndef KILL_AT_SYNC_LIB
  GTEST_SKIP() << "the sanitizers' runtime cannot have a library preloaded before it";
#else
  restore();
  const std::string before = held();
  ASSERT_TRUE(scan_folder(dir, music, {}).ok);
  const std::string after = held();
  ASSERT_NE(before, after);
  int kills = 0;
  // Each round kills one sync later than the last, until the command gets through all of its syncs
  // and exits by itself.
  for (int n = 1;; ++n) {
    ASSERT_LT(n, 200) << "the scan never ran to its end";
    restore();
    // The second exec replaces the shell with korven-import, so system() sees the SIGKILL itself
    // and not a shell's exit code of 137. LD_PRELOAD is set for that program alone.
    const std::string command = "exec </dev/null >/dev/null 2>&1; LD_PRELOAD='" KILL_AT_SYNC_LIB "' KORVEN_KILL_AT_SYNC=" +
                                std::to_string(n) + " exec '" KORVEN_IMPORT_BIN "' --dir='" + dir.string() +
                                "' --scan='" + music.string() + "'";
    const int s = std::system(command.c_str());
    SCOPED_TRACE("killed at sync " + std::to_string(n));
    const std::string now = held();
    // No kill came, so n is past the last sync: the scan must be complete, and the walk is over.
    if (WIFEXITED(s)) {
      EXPECT_EQ(WEXITSTATUS(s), 0);
      EXPECT_EQ(now, after);
      break;
    }
    // Any other signal would be a crash, not the kill this round asked for.
    ASSERT_TRUE(WIFSIGNALED(s) && WTERMSIG(s) == SIGKILL) << s;
    ++kills;
    EXPECT_TRUE(now == before || now == after) << now;
  }
  // Without one kill, the library was not at work and the loop checked only a plain scan.
  EXPECT_GT(kills, 0);
#endif
}

}  // namespace
}  // namespace kv::exchange::test
