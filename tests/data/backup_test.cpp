// Backups of a catalogue: one before the first write of a run, none when nothing changed
// since the last, the last N kept, unchanged files linked to the copy before, a backup
// cut short never listed; a restore brings every file back byte for byte, keeps the
// current state first, is refused while another copy holds the catalogue, and is all or
// nothing across a crash.
#include <gtest/gtest.h>
#include <sqlite3.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "data/backup.hpp"
#include "data/catalogue.hpp"
#include "faults/integrity.hpp"
#include "fixture.hpp"

namespace kv::data {
namespace {

namespace fs = std::filesystem;
using testing::kOk;
using testing::StoreTest;

Status open_all(Catalogue& cat) {
  for (Table* t : cat.tables()) {
    Status s = t->open();
    if (s.code() == FILE_NOT_FOUND) s = t->create();
    if (!s.ok()) return s;
  }
  return Status();
}

Status add_title(Catalogue& cat, const std::string& text) {
  TitleRecord t;
  t.TITLE = text;
  t.TITLE_NO = static_cast<int32_t>(cat.titles.records() + 1);
  return cat.titles.add(t);
}

std::vector<std::string> titles_of(Catalogue& cat) {
  std::vector<std::string> out;
  TitleRecord t;
  cat.titles.set_record_order();
  while (cat.titles.next(t).ok()) out.push_back(t.TITLE.str());
  return out;
}

std::vector<std::string> names(const std::vector<BackupEntry>& all) {
  std::vector<std::string> out;
  for (const auto& b : all) out.push_back(b.name);
  return out;
}

std::string bytes_of(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

struct stat stat_of(const fs::path& p) {
  struct stat st {};
  EXPECT_EQ(::stat(p.c_str(), &st), 0) << p;
  return st;
}

fs::path backup_dir(const std::string& name) { return fs::path(kBackupFolder) / name; }

// The titles a backup's copy of KVTITLE.DAT holds, read from a copy of it in a folder of
// its own (opening the backup's folder as a catalogue would write into it).
std::vector<std::string> titles_in_copy(const fs::path& file) {
  static int n = 0;
  const fs::path peek = "peek" + std::to_string(++n);
  fs::create_directory(peek);
  fs::copy_file(file, peek / "KVTITLE.DAT");
  std::vector<std::string> out;
  {
    Catalogue copy(peek.string());
    if (!copy.titles.open().ok()) {
      ADD_FAILURE() << "the copy " << file << " does not open";
      return out;
    }
    out = titles_of(copy);
    (void)copy.close();
  }
  fs::remove_all(peek);
  return out;
}

class Backups : public StoreTest {
 protected:
  // One run of the program: opens the catalogue, asks for backups, runs f, closes.
  template <class F>
  void run(int keep, F f) {
    Catalogue cat;
    ASSERT_EQ(open_all(cat), kOk);
    cat.store().keep_backups(keep, [this](const Status& s) { failures_.push_back(s.code()); });
    f(cat);
    ASSERT_EQ(cat.close(), kOk);
  }
  void run_adding(int keep, std::vector<std::string> texts) {
    run(keep, [&](Catalogue& cat) {
      for (const auto& t : texts) ASSERT_EQ(add_title(cat, t), kOk);
    });
  }
  std::vector<int> failures_;
};

TEST_F(Backups, OneBeforeTheFirstWriteOfARunHoldingWhatCameBeforeIt) {
  run_adding(5, {"first"});
  ASSERT_EQ(list_backups("").size(), 1u);  // of the empty catalogue
  run(5, [](Catalogue& cat) {
    EXPECT_EQ(titles_of(cat).size(), 1u);
    EXPECT_EQ(list_backups("").size(), 1u) << "reads take no backup";
    ASSERT_EQ(add_title(cat, "second"), kOk);
    EXPECT_EQ(list_backups("").size(), 2u);
    AtomicUnit unit(cat.store());
    ASSERT_EQ(add_title(cat, "third"), kOk);
    ASSERT_EQ(unit.commit(), kOk);
    ASSERT_EQ(add_title(cat, "fourth"), kOk);
    EXPECT_EQ(list_backups("").size(), 2u) << "one backup a run";
  });
  const auto all = list_backups("");
  ASSERT_EQ(all.size(), 2u);
  EXPECT_EQ(titles_in_copy(backup_dir(all[0].name) / "KVTITLE.DAT"), std::vector<std::string>{});
  EXPECT_EQ(titles_in_copy(backup_dir(all[1].name) / "KVTITLE.DAT"),
            std::vector<std::string>{"first"});
  EXPECT_EQ(all[1].files, 10);
  EXPECT_GT(all[1].bytes, 10 * 512);
  // A unit of writes is a first write too: the backup comes before it begins.
  run(5, [](Catalogue& cat) {
    AtomicUnit unit(cat.store());
    EXPECT_EQ(list_backups("").size(), 3u);
    ASSERT_EQ(add_title(cat, "fifth"), kOk);
    ASSERT_EQ(unit.commit(), kOk);
  });
  EXPECT_EQ(titles_in_copy(backup_dir(list_backups("").back().name) / "KVTITLE.DAT").size(), 4u);
  // Without backups asked for (or 0), none.
  run(0, [](Catalogue& cat) { ASSERT_EQ(add_title(cat, "sixth"), kOk); });
  {
    Catalogue cat;
    ASSERT_EQ(open_all(cat), kOk);
    ASSERT_EQ(add_title(cat, "seventh"), kOk);
    ASSERT_EQ(cat.close(), kOk);
  }
  EXPECT_EQ(list_backups("").size(), 3u);
  EXPECT_TRUE(failures_.empty());
}

TEST_F(Backups, NoneWhenNothingChangedSinceTheLast) {
  Catalogue cat;
  ASSERT_EQ(open_all(cat), kOk);
  ASSERT_EQ(add_title(cat, "one"), kOk);
  bool made = false;
  ASSERT_EQ(keep_backup(cat.store(), 5, &made), kOk);
  EXPECT_TRUE(made);
  ASSERT_EQ(keep_backup(cat.store(), 5, &made), kOk);
  EXPECT_FALSE(made);
  ASSERT_EQ(cat.close(), kOk);
  // Closed and opened again, read only: still the same files.
  ASSERT_EQ(open_all(cat), kOk);
  EXPECT_EQ(titles_of(cat).size(), 1u);
  ASSERT_EQ(keep_backup(cat.store(), 5, &made), kOk);
  EXPECT_FALSE(made);
  ASSERT_EQ(add_title(cat, "two"), kOk);
  ASSERT_EQ(keep_backup(cat.store(), 5, &made), kOk);
  EXPECT_TRUE(made);
  ASSERT_EQ(cat.close(), kOk);
  EXPECT_EQ(list_backups("").size(), 2u);
}

TEST_F(Backups, TheLastNAreKept) {
  std::vector<std::string> made;
  for (int i = 0; i < 5; ++i) {
    run_adding(3, {"title " + std::to_string(i)});
    made.push_back(list_backups("").back().name);
  }
  // Names sort by time, also those of one second.
  for (std::size_t i = 1; i < made.size(); ++i) EXPECT_LT(made[i - 1], made[i]);
  EXPECT_EQ(names(list_backups("")), (std::vector<std::string>(made.end() - 3, made.end())));
  for (std::size_t i = 0; i < 2; ++i) EXPECT_FALSE(fs::exists(backup_dir(made[i])));
  // Fewer kept from now on: the oldest go at the next backup.
  run_adding(1, {"last"});
  EXPECT_EQ(list_backups("").size(), 1u);
}

TEST_F(Backups, AFileUnchangedSinceTheLastBackupIsLinkedNotCopied) {
  run_adding(5, {"one"});
  run_adding(5, {"two"});  // the backup before holds "one" in KVTITLE, all else unchanged
  const auto all = list_backups("");
  ASSERT_EQ(all.size(), 2u);
  const fs::path a = backup_dir(all[0].name), b = backup_dir(all[1].name);
  for (const char* file : {"KVCUT.DAT", "KVDEF.DAT", "KVART.DAT", "KVLOAN.DAT"}) {
    SCOPED_TRACE(file);
    EXPECT_EQ(stat_of(a / file).st_ino, stat_of(b / file).st_ino);
    EXPECT_EQ(stat_of(b / file).st_nlink, 2u);
  }
  EXPECT_NE(stat_of(a / "KVTITLE.DAT").st_ino, stat_of(b / "KVTITLE.DAT").st_ino);
  EXPECT_EQ(stat_of(b / "KVTITLE.DAT").st_nlink, 1u);
  EXPECT_EQ(titles_in_copy(b / "KVTITLE.DAT"), std::vector<std::string>{"one"});
  // Dropping the older backup leaves the newer one's links whole.
  run_adding(1, {"three"});
  const auto now = list_backups("");
  ASSERT_EQ(now.size(), 1u);
  EXPECT_EQ(titles_in_copy(backup_dir(now[0].name) / "KVTITLE.DAT"),
            (std::vector<std::string>{"one", "two"}));
  EXPECT_EQ(faults::integrity((backup_dir(now[0].name) / "KVCUT.DAT").string()), "ok");
}

TEST_F(Backups, WhatABackupCutShortLeftIsNeverListedAndGoesAtTheNext) {
  run_adding(5, {"one"});
  const std::string whole = list_backups("").at(0).name;
  // A folder being written, and one whose record of states was never written.
  const fs::path partial = backup_dir("2030-01-01T00-00-00Z.partial");
  const fs::path no_record = backup_dir("2030-01-01T00-00-01Z");
  for (const fs::path& p : {partial, no_record}) {
    fs::create_directories(p);
    fs::copy_file(backup_dir(whole) / "KVTITLE.DAT", p / "KVTITLE.DAT");
  }
  fs::copy_file(backup_dir(whole) / "KORVEN.CLN", partial / "KORVEN.CLN");
  EXPECT_EQ(names(list_backups("")), std::vector<std::string>{whole});
  run_adding(5, {"two"});
  EXPECT_FALSE(fs::exists(partial));
  EXPECT_EQ(list_backups("").size(), 2u);
}

TEST_F(Backups, OneThatCannotBeMadeIsToldAndTheWriteGoesOn) {
  run_adding(5, {});  // the files made
  std::ofstream(kBackupFolder) << "not a folder";
  run_adding(5, {"kept", "also kept"});
  EXPECT_EQ(failures_, std::vector<int>{ACCESS_DENIED}) << "told once a run";
  Catalogue cat;
  ASSERT_EQ(open_all(cat), kOk);
  EXPECT_EQ(titles_of(cat), (std::vector<std::string>{"kept", "also kept"}));
  ASSERT_EQ(cat.close(), kOk);
}

// A backup cut short half way, by a file larger than the process may write (as a full
// disk would cut it), leaves nothing of itself, and the change is made.
TEST_F(Backups, OneCutShortHalfWayLeavesNothingAndTheChangeIsMade) {
  {
    Catalogue cat;
    ASSERT_EQ(open_all(cat), kOk);
    // The loans: a file the search index does not hold (songs make KVTITLE grow too).
    AtomicUnit unit(cat.store());
    for (int i = 1; i <= 12000; ++i) {
      LoanRecord l;
      l.TITLE_NO = i;
      l.BORROWER = "A borrower of a name to fill the file " + std::to_string(i);
      l.LENT = "2026-01-01";
      ASSERT_EQ(cat.loans.add(l), kOk);
    }
    ASSERT_EQ(unit.commit(), kOk);
    ASSERT_EQ(cat.close(), kOk);
  }
  // Copied before KVLOAN (the files go in their opening order): the others, all small.
  const auto limit = static_cast<rlim_t>(fs::file_size("KVLOAN.DAT") / 2);
  for (const char* before : {"KVDEF.DAT", "KVTITLE.DAT", "KVCUT.DAT", "KVDETAIL.DAT", "KVCUTDET.DAT"})
    ASSERT_GT(limit, 8 * fs::file_size(before)) << before;
  const pid_t pid = fork();
  if (pid == 0) {
    std::signal(SIGXFSZ, SIG_IGN);
    const rlimit r{limit, limit};
    if (setrlimit(RLIMIT_FSIZE, &r) != 0) _exit(10);
    int failures = 0;
    Catalogue cat;
    if (!open_all(cat).ok()) _exit(11);
    cat.store().keep_backups(5, [&](const Status& s) { failures += s.code() != OK; });
    if (!add_title(cat, "made").ok()) _exit(12);
    if (!cat.close().ok()) _exit(13);
    _exit(failures == 1 ? 0 : 14);
  }
  int status = 0;
  ASSERT_EQ(waitpid(pid, &status, 0), pid);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0) << "10 limit, 11 open, 12 add, 13 close, 14 not told once";
  EXPECT_TRUE(list_backups("").empty());
  EXPECT_TRUE(fs::is_empty(kBackupFolder));
  Catalogue cat;
  ASSERT_EQ(open_all(cat), kOk);
  EXPECT_EQ(titles_of(cat), std::vector<std::string>{"made"});
  ASSERT_EQ(cat.close(), kOk);
}

// ---------------------------------------------------------------- restore

class Restores : public Backups {
 protected:
  void SetUp() override {
    run_adding(5, {"one", "two"});
    run_adding(5, {"three"});  // backup [1] holds one, two
    run(5, [](Catalogue& cat) {
      TitleRecord t;
      ASSERT_EQ(cat.titles.get(1, t), kOk);
      ASSERT_EQ(cat.titles.remove(), kOk);
    });
    ASSERT_EQ(list_backups("").size(), 3u);
    target_ = list_backups("")[1].name;
  }
  std::string target_;
};

TEST_F(Restores, EveryFileComesBackByteForByteAndTheStateBeforeIsKept) {
  Catalogue cat;
  ASSERT_EQ(open_all(cat), kOk);
  const std::vector<std::string> before = titles_of(cat);
  EXPECT_EQ(before, (std::vector<std::string>{"two", "three"}));
  std::string kept;
  ASSERT_EQ(restore_backup(cat, target_, 5, kept), kOk);
  EXPECT_FALSE(cat.titles.is_open());
  // Every record file is the backup's, byte for byte (nothing has opened them since).
  for (const auto& entry : fs::directory_iterator(backup_dir(target_))) {
    const std::string file = entry.path().filename().string();
    if (file == "KORVEN.CLN") continue;
    SCOPED_TRACE(file);
    EXPECT_EQ(bytes_of(file), bytes_of(entry.path()));
  }
  EXPECT_FALSE(fs::exists(kRestoreIntent));
  ASSERT_EQ(open_all(cat), kOk);
  EXPECT_EQ(titles_of(cat), (std::vector<std::string>{"one", "two"}));
  ASSERT_EQ(cat.close(), kOk);
  EXPECT_EQ(faults::integrity("KVTITLE.DAT"), "ok");
  // The state before the restore is a backup of its own, the newest.
  const auto all = list_backups("");
  ASSERT_EQ(all.size(), 4u);
  EXPECT_EQ(all.back().name, kept);
  EXPECT_EQ(titles_in_copy(backup_dir(kept) / "KVTITLE.DAT"), before);
  // Bringing that one back undoes the restore.
  ASSERT_EQ(open_all(cat), kOk);
  ASSERT_EQ(restore_backup(cat, kept, 5, kept), kOk);
  ASSERT_EQ(open_all(cat), kOk);
  EXPECT_EQ(titles_of(cat), before);
  ASSERT_EQ(cat.close(), kOk);
}

TEST_F(Restores, TheOneBroughtBackIsNotDroppedByTheBackupBeforeIt) {
  Catalogue cat;
  ASSERT_EQ(open_all(cat), kOk);
  const std::string oldest = list_backups("").front().name;
  std::string kept;
  ASSERT_EQ(restore_backup(cat, oldest, 3, kept), kOk);  // 3 kept: 4 until it is copied
  ASSERT_EQ(open_all(cat), kOk);
  EXPECT_EQ(titles_of(cat), std::vector<std::string>{});
  ASSERT_EQ(cat.close(), kOk);
  EXPECT_EQ(list_backups("").size(), 3u);
  EXPECT_EQ(list_backups("").back().name, kept);
}

TEST_F(Restores, AnUnknownBackupIsRefusedAndNothingChanges) {
  Catalogue cat;
  ASSERT_EQ(open_all(cat), kOk);
  std::string kept;
  EXPECT_EQ(restore_backup(cat, "2030-01-01T00-00-00Z", 5, kept), Status(FILE_NOT_FOUND));
  EXPECT_EQ(restore_backup(cat, "../" + target_, 5, kept), Status(FILE_NOT_FOUND));
  EXPECT_EQ(titles_of(cat), (std::vector<std::string>{"two", "three"}));
  ASSERT_EQ(cat.close(), kOk);
  EXPECT_EQ(list_backups("").size(), 3u);
}

TEST_F(Restores, RefusedWhileAnotherCopyHoldsTheCatalogue) {
  int ready[2], quit[2];
  ASSERT_EQ(pipe(ready), 0);
  ASSERT_EQ(pipe(quit), 0);
  const pid_t pid = fork();
  if (pid == 0) {  // the other copy: holds the catalogue until told to quit
    Catalogue other;
    const char c = open_all(other).ok() ? 'y' : 'n';
    (void)!write(ready[1], &c, 1);
    char q;
    (void)!read(quit[0], &q, 1);
    _exit(0);
  }
  char c = 0;
  ASSERT_EQ(read(ready[0], &c, 1), 1);
  ASSERT_EQ(c, 'y');
  const std::string title_bytes = bytes_of("KVTITLE.DAT");
  Catalogue cat;
  EXPECT_EQ(cat.titles.open(), Status(ACCESS_DENIED));
  std::string kept;
  EXPECT_EQ(restore_backup(cat, target_, 5, kept), Status(ACCESS_DENIED));
  (void)!write(quit[1], "q", 1);
  int status = 0;
  waitpid(pid, &status, 0);
  EXPECT_EQ(bytes_of("KVTITLE.DAT"), title_bytes);
  EXPECT_EQ(list_backups("").size(), 3u);
  for (int fd : {ready[0], ready[1], quit[0], quit[1]}) close(fd);
}

// A crash at either side of the restore's intent: the files of before it, or every file
// of the backup, never some of each.
TEST_F(Restores, ACrashLeavesTheFilesOfBeforeOrThoseOfTheBackupNeverAMix) {
  const fs::path from = backup_dir(target_);
  const std::string titles_before = bytes_of("KVTITLE.DAT");
  const std::string cut_before = bytes_of("KVCUT.DAT");
  for (const bool intent_written : {false, true}) {
    SCOPED_TRACE(intent_written ? "after the intent" : "before the intent");
    // What the restore had written when it was killed: the files beside the originals,
    // one of them already moved into place when the intent was there.
    fs::copy_file(from / "KVTITLE.DAT", "KVTITLE.DAT.restore", fs::copy_options::overwrite_existing);
    fs::copy_file(from / "KVCUT.DAT", "KVCUT.DAT.restore", fs::copy_options::overwrite_existing);
    if (intent_written) {
      std::ofstream("KORVEN.RST") << "korven restore 1\nKVCUT.DAT\nKVTITLE.DAT\n";
      fs::rename("KVCUT.DAT.restore", "KVCUT.DAT");
    }
    Catalogue cat;
    ASSERT_EQ(open_all(cat), kOk);
    EXPECT_EQ(titles_of(cat), intent_written ? (std::vector<std::string>{"one", "two"})
                                             : (std::vector<std::string>{"two", "three"}));
    ASSERT_EQ(cat.close(), kOk);
    EXPECT_FALSE(fs::exists("KORVEN.RST"));
    EXPECT_FALSE(fs::exists("KVTITLE.DAT.restore"));
    EXPECT_FALSE(fs::exists("KVCUT.DAT.restore"));
    if (!intent_written) {
      EXPECT_EQ(bytes_of("KVTITLE.DAT"), titles_before);
      EXPECT_EQ(bytes_of("KVCUT.DAT"), cut_before);
    }
  }
}

}  // namespace
}  // namespace kv::data
