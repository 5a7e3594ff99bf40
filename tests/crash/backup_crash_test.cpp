// Crash trials of backups and restores, on a catalogue large enough that its backup takes
// a while (thousands of titles and songs):
//   - a run of the store (backup_writer, as korven opens and changes the catalogue) killed
//     at each sync or rename its backup makes, and at random instants of it;
//   - korven-restore killed at each sync or rename of a restore.
// kill_at_sync.cpp kills the program in place of that step. After each kill the catalogue opens, holds what it held before the
// run or what the run (or the restore) made of it, never a mix of files of both; every
// listed backup is whole (all its files, each as it was copied); the next run removes
// what the killed one left (no .partial folder, no .restore file, no intent).
// KORVEN_CRASH_TRIALS sets the random-instant trials, KORVEN_CRASH_SEED their first seed.
#include <gtest/gtest.h>
#include <signal.h>
#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <ostream>
#include <random>
#include <set>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "data/backup.hpp"
#include "data/catalogue.hpp"
#include "faults/integrity.hpp"

namespace kv::data {
namespace {

namespace fs = std::filesystem;

constexpr int kTitles = 4000;
constexpr int kSongsEach = 3;

long env_number(const char* name, long otherwise) {
  const char* v = std::getenv(name);
  return v && *v ? std::strtol(v, nullptr, 10) : otherwise;
}

// What a state of the catalogue holds: titles and songs.
using Counts = std::pair<long, long>;

long count_in(const fs::path& file) {
  sqlite3* db = nullptr;
  long n = -1;
  if (sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
    sqlite3_stmt* s = nullptr;
    if (sqlite3_prepare_v2(db, "SELECT count(*) FROM records", -1, &s, nullptr) == SQLITE_OK &&
        sqlite3_step(s) == SQLITE_ROW) {
      n = sqlite3_column_int64(s, 0);
    }
    sqlite3_finalize(s);
  }
  sqlite3_close(db);
  return n;
}

Counts counts_of_files(const fs::path& folder) {
  return {count_in(folder / "KVTITLE.DAT"), count_in(folder / "KVCUT.DAT")};
}

// Opens the catalogue as korven would (also finishing or removing what a killed restore
// left), counting its records; fails the test when it does not open.
Counts open_and_count(const fs::path& dir) {
  Catalogue cat(dir.string());
  for (Table* t : cat.tables()) {
    Status s = t->open();
    if (s.code() == KEY_FILE_MUST_BE_REBUILT) s = t->build_keys();
    if (s.code() == FILE_NOT_FOUND && t != &cat.settings_file.table()) s = t->create();
    EXPECT_TRUE(s.ok()) << t->layout().file << ": " << s.text();
    if (!s.ok()) return {-1, -1};
  }
  const Counts c{cat.titles.records(), cat.songs.records()};
  EXPECT_TRUE(cat.close().ok());
  return c;
}

struct Child {
  int status = 0;
  bool killed() const { return WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL; }
  bool exited_ok() const { return WIFEXITED(status) && WEXITSTATUS(status) == 0; }
  friend std::ostream& operator<<(std::ostream& os, const Child& c) {
    if (WIFSIGNALED(c.status)) return os << "killed by signal " << WTERMSIG(c.status);
    return os << "exit status " << WEXITSTATUS(c.status);
  }
};

// Runs argv with the preloaded killer (kill_at 0: none), waiting for its end. With
// kill_after set, the program is killed that long after it says it is ready (on fd 3).
Child run(const std::vector<std::string>& argv, long kill_at, const fs::path& sync_log = {},
          std::chrono::microseconds* kill_after = nullptr) {
  int ready[2];
  if (pipe(ready) != 0) return {};
  const pid_t pid = fork();
  if (pid == 0) {
    ::close(ready[0]);
    if (ready[1] != 3) {
      ::dup2(ready[1], 3);
      ::close(ready[1]);
    }
    ::setenv("LD_PRELOAD", KILL_AT_SYNC_LIB, 1);
    ::setenv("KORVEN_KILL_AT_SYNC", std::to_string(kill_at).c_str(), 1);
    if (!sync_log.empty()) ::setenv("KORVEN_SYNC_LOG", sync_log.c_str(), 1);
    std::vector<char*> args;
    for (const auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    ::execv(args[0], args.data());
    _exit(127);
  }
  ::close(ready[1]);
  if (kill_after) {
    char c;
    if (::read(ready[0], &c, 1) == 1) {
      std::this_thread::sleep_for(*kill_after);
      ::kill(pid, SIGKILL);
    }
  }
  Child r;
  ::waitpid(pid, &r.status, 0);
  ::close(ready[0]);  // open until the end: the program's word on it is never a SIGPIPE
  return r;
}

long lines_in(const fs::path& p) {
  std::ifstream in(p);
  long n = 0;
  for (std::string l; std::getline(in, l);) ++n;
  return n;
}

// What a killed restore (and with backups, a killed backup) leaves.
std::vector<std::string> leftovers(const fs::path& dir, bool backups = true) {
  std::vector<std::string> out;
  for (const auto& e : fs::directory_iterator(dir)) {
    const std::string n = e.path().filename().string();
    if (n.ends_with(".restore") || n == kRestoreIntent) out.push_back(n);
  }
  if (backups && fs::exists(dir / kBackupFolder)) {
    for (const auto& e : fs::directory_iterator(dir / kBackupFolder)) {
      const std::string n = e.path().filename().string();
      if (n.ends_with(".partial")) out.push_back(n);
    }
  }
  return out;
}

class BackupCrash : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string tmpl = (fs::temp_directory_path() / "kvbackupcrash-XXXXXX").string();
    ASSERT_NE(mkdtemp(tmpl.data()), nullptr);
    root_ = tmpl;
    pristine_ = root_ / "pristine";
    fs::create_directory(pristine_);
    {
      Catalogue cat(pristine_.string());
      for (Table* t : cat.tables()) ASSERT_TRUE(t->create().ok()) << t->layout().file;
      AtomicUnit unit(cat.store());
      for (int i = 1; i <= kTitles; ++i) {
        TitleRecord t;
        t.TITLE = "Title number " + std::to_string(i) + " of the crash catalogue";
        t.ARTIST = "Artist " + std::to_string(i % 97);
        t.TITLE_NO = i;
        ASSERT_TRUE(cat.titles.add(t).ok());
        for (int s = 1; s <= kSongsEach; ++s) {
          CutRecord c;
          c.TITLE_NO = i;
          c.CUT_NO = static_cast<uint8_t>(s);
          c.SONG_TITLE = "Song " + std::to_string(s) + " of title " + std::to_string(i);
          ASSERT_TRUE(cat.songs.add(c).ok());
        }
      }
      ASSERT_TRUE(unit.commit().ok());
      ASSERT_TRUE(cat.close().ok());
    }
    // One whole run: a backup of the catalogue as made, and one change after it.
    const Child first = run({BACKUP_WRITER_BIN, pristine_.string(), "5", "first run"}, 0);
    ASSERT_TRUE(first.exited_ok()) << first;
    made_ = {kTitles, kTitles * kSongsEach};
    after_ = {kTitles + 1, kTitles * kSongsEach + 1};
    ASSERT_EQ(open_and_count(pristine_), after_);
    ASSERT_EQ(list_backups(pristine_.string()).size(), 1u);
  }
  void TearDown() override {
    std::error_code ec;
    fs::remove_all(root_, ec);
  }

  fs::path trial_copy(const std::string& name) {
    const fs::path d = root_ / name;
    fs::remove_all(d);
    fs::copy(pristine_, d, fs::copy_options::recursive | fs::copy_options::copy_symlinks);
    return d;
  }

  // Every backup listed is whole: every record file, each holding one of the states the
  // catalogue had, titles and songs of the same one, and sound.
  void expect_whole_backups(const fs::path& dir, const std::set<Counts>& states) {
    for (const BackupEntry& b : list_backups(dir.string())) {
      SCOPED_TRACE(b.name);
      const fs::path folder = dir / kBackupFolder / b.name;
      EXPECT_EQ(b.files, 10);
      EXPECT_EQ(states.count(counts_of_files(folder)), 1u)
          << counts_of_files(folder).first << " titles, " << counts_of_files(folder).second;
      EXPECT_EQ(faults::integrity((folder / "KVTITLE.DAT").string()), "ok");
      EXPECT_EQ(faults::integrity((folder / "KVCUT.DAT").string()), "ok");
    }
  }

  // After a killed run: the catalogue holds one of the states; backups whole; the next
  // run goes through and leaves nothing of the killed one.
  void expect_sound_after_kill(const fs::path& dir, const std::set<Counts>& now_allowed,
                               const std::set<Counts>& states, std::size_t backups_before) {
    const std::size_t listed = list_backups(dir.string()).size();
    EXPECT_TRUE(listed == backups_before || listed == backups_before + 1) << listed;
    expect_whole_backups(dir, states);
    const Counts now = open_and_count(dir);
    EXPECT_EQ(now_allowed.count(now), 1u) << now.first << " titles, " << now.second << " songs";
    EXPECT_EQ(faults::integrity((dir / "KVTITLE.DAT").string()), "ok");
    EXPECT_EQ(faults::integrity((dir / "KVCUT.DAT").string()), "ok");
    EXPECT_EQ(leftovers(dir, false), std::vector<std::string>{}) << "left after the next open";
    ASSERT_TRUE(run({BACKUP_WRITER_BIN, dir.string(), "5", "next run"}, 0).exited_ok());
    EXPECT_EQ(leftovers(dir), std::vector<std::string>{});
    expect_whole_backups(dir, states);
  }

  fs::path root_, pristine_;
  Counts made_, after_;
};

TEST_F(BackupCrash, KilledAtEverySyncOfABackupAndAtRandomInstants) {
  // How many syncs a run makes, backup and change.
  const fs::path log = root_ / "syncs";
  {
    const fs::path d = trial_copy("count");
    ASSERT_TRUE(run({BACKUP_WRITER_BIN, d.string(), "5", "counted"}, 0, log).exited_ok());
  }
  const long syncs = lines_in(log);
  ASSERT_GT(syncs, 4);  // at least the copy, the record, the folder, the commit
  const Counts changed{after_.first + 1, after_.second + 1};
  // What a backup may hold: the catalogue as made, before the killed run, after it.
  const std::set<Counts> states{made_, after_, changed};
  for (long n = 1; n <= syncs; ++n) {
    SCOPED_TRACE("killed at step " + std::to_string(n) + " of " + std::to_string(syncs));
    const fs::path d = trial_copy("sync" + std::to_string(n));
    ASSERT_TRUE(run({BACKUP_WRITER_BIN, d.string(), "5", "killed"}, n).killed());
    // Killed before its change was committed, or (at the last syncs) once it was.
    ASSERT_NO_FATAL_FAILURE(expect_sound_after_kill(d, {after_, changed}, states, 1));
  }
  // Random instants between the run's start and its end.
  const auto start = std::chrono::steady_clock::now();
  {
    const fs::path d = trial_copy("timed");
    ASSERT_TRUE(run({BACKUP_WRITER_BIN, d.string(), "5", "timed"}, 0).exited_ok());
  }
  const auto whole_run = std::chrono::duration_cast<std::chrono::microseconds>(
      std::chrono::steady_clock::now() - start);
  const long trials = env_number("KORVEN_CRASH_TRIALS", 6);
  const long seed = env_number("KORVEN_CRASH_SEED", 1);
  for (long i = 0; i < trials; ++i) {
    std::mt19937_64 rng(static_cast<uint64_t>(seed + i));
    std::chrono::microseconds at(std::uniform_int_distribution<long>(0, whole_run.count())(rng));
    SCOPED_TRACE("seed " + std::to_string(seed + i) + ", killed " + std::to_string(at.count()) +
                 " us after the start");
    const fs::path d = trial_copy("random");
    (void)run({BACKUP_WRITER_BIN, d.string(), "5", "killed"}, 0, {}, &at);
    ASSERT_NO_FATAL_FAILURE(expect_sound_after_kill(d, {after_, changed}, states, 1));
  }
}

TEST_F(BackupCrash, ARestoreKilledAtEverySyncIsAllOrNothing) {
  const fs::path log = root_ / "syncs";
  {
    const fs::path d = trial_copy("count");
    ASSERT_TRUE(run({KORVEN_RESTORE_BIN, "--dir", d.string(), "--latest"}, 0, log).exited_ok());
    EXPECT_EQ(open_and_count(d), made_);
  }
  const long syncs = lines_in(log);
  ASSERT_GT(syncs, 4);
  // What a backup may hold: the catalogue as made, before the restore, and either with
  // the next run's change.
  const std::set<Counts> states{made_, after_, {made_.first + 1, made_.second + 1},
                                {after_.first + 1, after_.second + 1}};
  for (long n = 1; n <= syncs; ++n) {
    SCOPED_TRACE("killed at step " + std::to_string(n) + " of " + std::to_string(syncs));
    const fs::path d = trial_copy("sync" + std::to_string(n));
    ASSERT_TRUE(run({KORVEN_RESTORE_BIN, "--dir", d.string(), "--latest"}, n).killed());
    // Before the restore, or the backup brought back: never titles of one, songs of the other.
    ASSERT_NO_FATAL_FAILURE(expect_sound_after_kill(d, {made_, after_}, states, 1));
  }
}

}  // namespace
}  // namespace kv::data
