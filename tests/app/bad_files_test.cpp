// Start-up on damaged, foreign, missing and held files: one table of cases for each of the
// six record files and the lock file, each with what the user sees and what is left on
// disk. A refused file is never written.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <linux/fs.h>
#include <sqlite3.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "app/app.hpp"
#include "app/settings_defaults.hpp"
#include "data/catalogue.hpp"
#include "data/clean_close.hpp"
#include "faults/fault_vfs.hpp"
#include "support/start_up.hpp"
#include "ui/keys.hpp"
#include "ui/stop.hpp"
#include "ui/virtual_terminal.hpp"
#include "ui/window.hpp"

namespace kv::app {
namespace {

using namespace data;
namespace fs = std::filesystem;
using VT = ui::VirtualTerminal;

// Reads in binary so that every byte counts. A file that cannot be opened gives an empty string.
std::string bytes_of(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream b;
  b << in.rdbuf();
  return b.str();
}

// A file's contents in short: its size and a hash of its bytes.
std::string summary(const std::string& bytes) {
  return std::to_string(bytes.size()) + " bytes, hash " +
         std::to_string(std::hash<std::string>{}(bytes));
}

using Files = std::map<std::string, std::string>;  // name -> summary ("<dir>" for a folder)

// The record of clean closes (KORVEN.CLN) is left out: the store's note of the files'
// states, rewritten whenever one of them is made or changed, it is no file of the catalogue.
Files files_in(const fs::path& dir) {
  Files out;
  for (const auto& e : fs::directory_iterator(dir)) {
    const std::string name = e.path().filename().string();
    if (name == data::CleanClose::kFile) continue;
    out[name] = e.is_directory() ? "<dir>" : summary(bytes_of(e.path().string()));
  }
  return out;
}

// The temporary stream is flushed and closed at the end of the statement, so the bytes are in the
// file before the next step reads or opens it.
void write_file(const std::string& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

// An ASSERT in a helper ends only the helper, which must return void for it; the calling test goes
// on.
void sql(const std::string& path, const char* text) {
  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open(path.c_str(), &db), SQLITE_OK);
  ASSERT_EQ(sqlite3_exec(db, text, nullptr, nullptr, nullptr), SQLITE_OK) << sqlite3_errmsg(db);
  sqlite3_close(db);
}

// Sets or clears the immutable flag, which binds root as well; false where the file
// system has none.
bool set_immutable(const std::string& path, bool on) {
  // Opening for reading is enough to change the flags, and it works on a folder too, which the
  // test of the unwritable folder needs.
  const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return false;
  int flags = 0;
  bool ok = ::ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0;
  if (ok) {
    // The flags are read first and written back with one bit changed, so the others the file
    // carries survive.
    flags = on ? (flags | FS_IMMUTABLE_FL) : (flags & ~FS_IMMUTABLE_FL);
    ok = ::ioctl(fd, FS_IOC_SETFLAGS, &flags) == 0;
  }
  ::close(fd);
  return ok;
}

// What is done to a file before start-up. ReadOnly and HeldByAnother leave its bytes alone; the
// others remove it or replace its contents.
enum class Damage {
  Missing,
  Empty,
  Garbage,
  Half,
  Directory,
  ReadOnly,
  ForeignSqlite,
  OtherRecordFile,
  HeldByAnother,
};

// These texts also become part of the test names through case_name(), so no two may be equal:
// GoogleTest refuses duplicate names within a suite.
const char* damage_name(Damage d) {
  switch (d) {
    case Damage::Missing: return "missing";
    case Damage::Empty: return "empty";
    case Damage::Garbage: return "garbage";
    case Damage::Half: return "half a file";
    case Damage::Directory: return "a directory";
    case Damage::ReadOnly: return "read-only";
    case Damage::ForeignSqlite: return "a foreign SQLite file";
    case Damage::OtherRecordFile: return "another record file";
    case Damage::HeldByAnother: return "held by another program";
  }
  return "?";
}

// What start-up must do with the damaged file.
enum class Outcome {
  Stops,      // the stop box with the text; every file as it was
  Creates,    // start-up goes on; the file is made anew, the others as they were
  SavesAside, // (the lock file) start-up goes on; the old bytes kept as KORVEN.LCK.old
  Opens,      // start-up goes on; every file as it was
  SetsUp,     // (the lock file) start-up goes on; the empty file is set up, the rest as it was
};

struct Case {
  std::string file;  // "KVART", or "KORVEN" for KORVEN.LCK
  Damage damage;
  Outcome outcome;
  std::string text;  // the stop box's text
};

// GoogleTest finds this by argument-dependent lookup and prints a failing case with it instead of
// a dump of its bytes.
void PrintTo(const Case& c, std::ostream* os) { *os << c.file << ", " << damage_name(c.damage); }

std::string disk_name(const std::string& file) {
  return file == "KORVEN" ? "KORVEN.LCK" : file + ".DAT";
}

// Builds nine cases for each of the six record files and nine for the lock file, 63 in all. The
// text is filled in only where start-up stops, since nothing else reads it.
std::vector<Case> cases() {
  std::vector<Case> out;
  const char* const data_files[] = {"KVDEF", "KVTITLE", "KVCUT", "KVART", "KVCAT", "KVMEDIA"};
  for (const char* f : data_files) {
    const std::string name = f;
    const std::string cannot = "Cannot Open " + name + " - Error: ";
    // KVDEF is the one record file that start-up does not make when it is missing; the other five
    // are created.
    if (name == "KVDEF") {
      out.push_back({name, Damage::Missing, Outcome::Stops, cannot + "FILE NOT FOUND"});
    } else {
      out.push_back({name, Damage::Missing, Outcome::Creates, ""});
    }
    for (Damage d : {Damage::Empty, Damage::Garbage, Damage::Half, Damage::Directory,
                     Damage::ForeignSqlite, Damage::OtherRecordFile})
      out.push_back({name, d, Outcome::Stops, cannot + "INVALID DATA FILE"});
    // A file that may not be written and one that is locked give the user the same text.
    out.push_back({name, Damage::ReadOnly, Outcome::Stops, cannot + "ACCESS DENIED"});
    out.push_back({name, Damage::HeldByAnother, Outcome::Stops, cannot + "ACCESS DENIED"});
  }
  const std::string lock = "Cannot Open KORVEN.LCK - Error: ";
  out.push_back({"KORVEN", Damage::Missing, Outcome::Creates, ""});
  out.push_back({"KORVEN", Damage::Empty, Outcome::SetsUp, ""});
  // Contents that are not a lock file stop nothing: the lock file is replaced and its bytes are
  // set aside. Only a folder, a write ban or a holder in its place stops start-up.
  for (Damage d : {Damage::Garbage, Damage::Half, Damage::ForeignSqlite, Damage::OtherRecordFile})
    out.push_back({"KORVEN", d, Outcome::SavesAside, ""});
  out.push_back({"KORVEN", Damage::Directory, Outcome::Stops, lock + "INVALID DATA FILE"});
  out.push_back({"KORVEN", Damage::ReadOnly, Outcome::Stops, lock + "ACCESS DENIED"});
  // Another copy holding the lock file holds the catalogue: the first file says so.
  out.push_back({"KORVEN", Damage::HeldByAnother, Outcome::Stops,
                 "Cannot Open KVDEF - Error: ACCESS DENIED"});
  return out;
}

// A catalogue in use, in a folder of its own, with the virtual terminal.
class UsedCatalogue : public ::testing::Test {
 protected:
  void SetUp() override {
    home_ = fs::current_path();
    char name[] = "/tmp/korven-bad-XXXXXX";
    ASSERT_NE(::mkdtemp(name), nullptr);
    dir_ = name;
    fs::current_path(dir_);
    auto t = std::make_unique<VT>();
    vt = t.get();
    ui::use_backend(std::move(t));
    ui::translate_off();
    // A catalogue in use: every file there, with a record in each.
    ASSERT_EQ(prepare_catalogue("."), "");
    ASSERT_EQ(start(), End::Returned);
    TitleRecord title;
    title.TITLE = "Blue Train";
    title.TITLE_NO = 1;
    ASSERT_TRUE(cat.titles.add(title).ok());
    CutRecord song;
    song.TITLE_NO = 1;
    song.CUT_NO = 1;
    song.SONG_TITLE = "Moment's Notice";
    ASSERT_TRUE(cat.songs.add(song).ok());
    ArtistRecord artist;
    artist.ARTIST = "John Coltrane";
    ASSERT_TRUE(cat.artists.add(artist).ok());
    CategoryRecord category;
    category.CATEGORY = "Jazz";
    ASSERT_TRUE(cat.categories.add(category).ok());
    MediaRecord medium;
    medium.MEDIA = "LP";
    ASSERT_TRUE(cat.media.add(medium).ok());
    EXPECT_TRUE(cat.close().ok());
  }
  void TearDown() override {
    EXPECT_TRUE(cat.close().ok());
    if (holder_) sqlite3_close(holder_);
    for (const auto& p : immutable_) set_immutable(p, false);
    ui::use_backend(nullptr);
    fs::current_path(home_);
    fs::permissions(dir_, fs::perms::owner_all);
    fs::remove_all(dir_);
  }

  using End = test::StartEnd;
  End start() { return test::open_catalogue(cat); }
  bool shows(const ui::Grid& g, const std::string& text) const {
    for (int r = 1; r <= ui::kRows; ++r)
      if (VT::text(g, r).find(text) != std::string::npos) return true;
    return false;
  }

  // Damages the file; false (with a reason) when it cannot be done here. Fails fatally
  // when the damage should have been possible but was not done.
  bool damage(const std::string& path, Damage d, std::string& why) {
    const std::string good = bytes_of(path);
    switch (d) {
      case Damage::Missing:
        fs::remove(path);
        return true;
      case Damage::Empty:
        write_file(path, "");
        return true;
      case Damage::Garbage: {
        std::string g;
        for (int i = 0; i < 5000; ++i) g += static_cast<char>((i * 7919 + 13) % 251);
        write_file(path, g);
        return true;
      }
      case Damage::Half:
        write_file(path, good.substr(0, good.size() / 2));
        return true;
      case Damage::Directory:
        fs::remove(path);
        fs::create_directory(path);
        return true;
      case Damage::ReadOnly:
        if (::geteuid() != 0) {
          fs::permissions(path, fs::perms::owner_read | fs::perms::group_read);
          return true;
        }
        if (!set_immutable(path, true)) {
          why = "running as root on a file system without the immutable flag";
          return false;
        }
        immutable_.push_back(path);
        return true;
      case Damage::ForeignSqlite:
        fs::remove(path);
        sql(path, "CREATE TABLE notes (t TEXT); INSERT INTO notes VALUES ('mine');");
        return true;
      case Damage::OtherRecordFile:
        fs::remove(path);
        fs::copy_file(path == "KVCAT.DAT" ? "KVMEDIA.DAT" : "KVCAT.DAT", path);
        return true;
      case Damage::HeldByAnother:
        hold(path);
        return true;
    }
    return false;
  }
  // Another connection holds the file with an exclusive lock.
  void hold(const std::string& path) {
    ASSERT_EQ(sqlite3_open(path.c_str(), &holder_), SQLITE_OK) << path;
    ASSERT_EQ(sqlite3_exec(holder_, "PRAGMA locking_mode=EXCLUSIVE; BEGIN EXCLUSIVE", nullptr,
                           nullptr, nullptr),
              SQLITE_OK)
        << path << ": " << sqlite3_errmsg(holder_);
  }

  data::Catalogue cat;
  // Owned by the ui backend, not by the fixture. A test that installs a new terminal must set this
  // again.
  VT* vt = nullptr;
  sqlite3* holder_ = nullptr;
  std::vector<std::string> immutable_;
  fs::path home_, dir_;
};

class BadFiles : public UsedCatalogue, public ::testing::WithParamInterface<Case> {};

TEST_P(BadFiles, StopsWithTheRealCauseAndLeavesTheFilesAsTheyWere) {
  const Case& c = GetParam();
  const std::string path = disk_name(c.file);
  SCOPED_TRACE(path + ", " + damage_name(c.damage));
  std::string why;
  bool damaged = false;
  ASSERT_NO_FATAL_FAILURE(damaged = damage(path, c.damage, why));
  if (!damaged) GTEST_SKIP() << why;
  const Files before = files_in(".");

  vt->keys({VT::kSnapshot, ui::key::Enter, VT::kSnapshot, ui::key::Esc});
  const End end = start();
  EXPECT_TRUE(cat.close().ok());
  const Files after = files_in(".");

  switch (c.outcome) {
    case Outcome::Stops:
      ASSERT_EQ(end, End::Stopped);
      ASSERT_EQ(vt->snapshots().size(), 2u);
      for (const auto& g : vt->snapshots()) {
        EXPECT_TRUE(shows(g, c.text)) << VT::text(g, 11) << "\n" << VT::text(g, 12) << "\n" << VT::text(g, 13);
        EXPECT_TRUE(shows(g, "Program Stop"));
      }
      EXPECT_EQ(after, before) << "a refused start writes nothing";
      break;
    case Outcome::Creates:
      ASSERT_EQ(end, End::Returned);
      ASSERT_TRUE(after.count(path));
      for (const auto& [name, bytes] : before) EXPECT_EQ(after.at(name), bytes) << name;
      EXPECT_EQ(after.size(), before.size() + 1) << "nothing else is made";
      break;
    case Outcome::SavesAside:
      ASSERT_EQ(end, End::Returned);
      EXPECT_NE(after.at(path), before.at(path)) << "the lock file is made anew";
      ASSERT_TRUE(after.count(path + ".old"));
      EXPECT_EQ(after.at(path + ".old"), before.at(path)) << "its old bytes are kept";
      for (const auto& [name, bytes] : before) {
        if (name != path) {
          EXPECT_EQ(after.at(name), bytes) << name;
        }
      }
      break;
    case Outcome::Opens:
      ASSERT_EQ(end, End::Returned);
      EXPECT_EQ(after, before);
      break;
    case Outcome::SetsUp:
      ASSERT_EQ(end, End::Returned);
      for (const auto& [name, bytes] : before) {
        if (name != path) {
          EXPECT_EQ(after.at(name), bytes) << name;
        }
      }
      EXPECT_FALSE(after.count(path + ".old")) << "an empty lock file holds nothing to keep";
      break;
  }
  if (end == End::Returned) {
    // The catalogue is usable: the title written before is there.
    ASSERT_EQ(start(), End::Returned);
    TitleRecord title;
    EXPECT_EQ(cat.titles.get(1, title).code(),
              c.file == "KVTITLE" && c.outcome == Outcome::Creates ? 35 : 0);
  }
}

// GoogleTest allows only letters, digits and underscores here: "KVART_half a file" becomes
// "KVART_half_a_file". The cast is needed because isalnum() is undefined for negative values.
std::string case_name(const ::testing::TestParamInfo<Case>& info) {
  std::string n = info.param.file + "_" + damage_name(info.param.damage);
  for (char& ch : n)
    if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
  return n;
}

INSTANTIATE_TEST_SUITE_P(EveryFile, BadFiles, ::testing::ValuesIn(cases()), case_name);

TEST_F(UsedCatalogue, AFolderThatCannotBeWrittenStopsOnTheLockFile) {
  if (::geteuid() != 0) {
    fs::permissions(".", fs::perms::owner_read | fs::perms::owner_exec);
  } else if (set_immutable(".", true)) {
    immutable_.push_back(fs::current_path().string());
  } else {
    GTEST_SKIP() << "running as root on a file system without the immutable flag";
  }
  const Files before = files_in(".");
  vt->keys({VT::kSnapshot, ui::key::Esc});
  EXPECT_EQ(start(), End::Stopped);
  ASSERT_FALSE(vt->snapshots().empty());
  EXPECT_TRUE(shows(vt->snapshots()[0], "Cannot Open KORVEN.LCK - Error: ACCESS DENIED"))
      << "the settings file is readable: the lock file is what fails";
  EXPECT_TRUE(cat.close().ok());
  EXPECT_EQ(files_in("."), before);
}

TEST_F(UsedCatalogue, AFileThatCannotBeMadeStopsStartUpWithTheReason) {
  // A dangling link is not followed to make a file wherever it points.
  fs::remove("KVART.DAT");
  fs::create_symlink(dir_ / "gone" / "KVART.DAT", "KVART.DAT");
  fs::remove("KVCAT.DAT");
  vt->keys({VT::kSnapshot, ui::key::Esc});
  EXPECT_EQ(start(), End::Stopped);
  ASSERT_FALSE(vt->snapshots().empty());
  EXPECT_TRUE(shows(vt->snapshots()[0], "Cannot Open KVART - Error: FILE NOT FOUND"));
  EXPECT_TRUE(cat.close().ok());
  EXPECT_TRUE(fs::is_symlink("KVART.DAT"));
  EXPECT_FALSE(fs::exists(dir_ / "gone"));
  EXPECT_FALSE(fs::exists("KVCAT.DAT")) << "start-up stopped at KVART";
  EXPECT_FALSE(fs::exists("KVART.DAT-new")) << "nothing half-made is left";
}

TEST_F(UsedCatalogue, WhatACrashedCreationLeftIsClearedAndTheFileMade) {
  fs::remove("KVMEDIA.DAT");
  write_file("KVMEDIA.DAT-new", "half a file");
  EXPECT_EQ(start(), End::Returned);
  EXPECT_TRUE(cat.close().ok());
  EXPECT_TRUE(fs::exists("KVMEDIA.DAT"));
  EXPECT_FALSE(fs::exists("KVMEDIA.DAT-new"));
  EXPECT_EQ(start(), End::Returned) << "the new file is a record file of ours";
}

// A copy killed inside the commit of a title with its songs: the next start undoes the
// change and says which files it undid it in; a start with nothing to undo says nothing.
TEST_F(UsedCatalogue, AStartAfterAKilledCommitSaysWhatItUndid) {
  faults::install();
  int told = 0, silent = 0;
  for (int n = 1; n <= 60; ++n) {
    const pid_t pid = fork();
    if (pid == 0) {
      if (start() != End::Returned) _exit(2);
      faults::arm(faults::Op::Any, n, faults::Fault::Kill);
      AtomicUnit unit(cat.store());
      TitleRecord title;
      title.TITLE = "Interrupted";
      title.TITLE_NO = 100 + n;
      (void)cat.titles.add(title);
      CutRecord song;
      song.TITLE_NO = 100 + n;
      song.CUT_NO = 1;
      (void)cat.songs.add(song);
      _exit(unit.commit().ok() ? 0 : 1);
    }
    int status = 0;
    waitpid(pid, &status, 0);
    if (!WIFSIGNALED(status)) break;  // the commit ran to its end: every step was walked
    auto t = std::make_unique<VT>();
    vt = t.get();
    ui::use_backend(std::move(t));
    vt->record_frames();
    vt->keys({'x'});
    ASSERT_EQ(start(), End::Returned);
    bool notice = false;
    for (const auto& g : vt->frames()) {
      const std::string bottom = VT::text(g, 25);
      if (bottom.find("UNFINISHED CHANGE UNDONE IN") == std::string::npos) continue;
      notice = true;
      // The files whose part of the change had reached them.
      EXPECT_TRUE(bottom.find("UNFINISHED CHANGE UNDONE IN KVTITLE, KVCUT - PRESS ANY KEY") !=
                      std::string::npos ||
                  bottom.find("UNFINISHED CHANGE UNDONE IN KVTITLE - PRESS ANY KEY") != std::string::npos)
          << bottom;
    }
    TitleRecord undone;
    undone.TITLE_NO = 100 + n;
    const Status read = cat.titles.get(TitleRecord::TITLE_NO_KEY, undone);
    if (notice) {
      EXPECT_FALSE(read.ok()) << "the undone title is gone";
    }
    notice ? ++told : ++silent;
    EXPECT_TRUE(cat.close().ok());
  }
  EXPECT_GT(told, 0);
  EXPECT_GT(silent, 0);
}

// A second copy of the program, in a process of its own, holding the whole catalogue.
TEST(SecondCopy, IsRefusedAtOnceWithAccessDeniedOnTheSettingsFile) {
  const fs::path home = fs::current_path();
  char name[] = "/tmp/korven-copy-XXXXXX";
  ASSERT_NE(::mkdtemp(name), nullptr);
  fs::current_path(name);
  auto t = std::make_unique<VT>();
  VT* vt = t.get();
  ui::use_backend(std::move(t));
  ASSERT_EQ(prepare_catalogue("."), "");
  int ready[2], quit[2];
  ASSERT_EQ(pipe(ready), 0);
  ASSERT_EQ(pipe(quit), 0);
  data::Catalogue cat;  // each process opens its own
  const pid_t pid = fork();
  if (pid == 0) {
    char c = 'n';
    try {
      open_files(cat);
      c = 'y';
    } catch (...) {
    }
    if (write(ready[1], &c, 1) != 1 || read(quit[0], &c, 1) != 1) _exit(2);
    EXPECT_TRUE(cat.close().ok());
    _exit(0);
  }
  char c = 0;
  ASSERT_EQ(read(ready[0], &c, 1), 1);
  ASSERT_EQ(c, 'y');
  const Files before = files_in(".");
  vt->keys({VT::kSnapshot, ui::key::Esc});
  bool stopped = false;
  try {
    open_files(cat);
  } catch (const ui::ProgramEnd&) {
    stopped = true;
  }
  EXPECT_TRUE(stopped);
  ASSERT_FALSE(vt->snapshots().empty());
  bool shown = false;
  for (int r = 1; r <= ui::kRows; ++r)
    shown = shown || VT::text(vt->snapshots()[0], r).find("Cannot Open KVDEF - Error: ACCESS DENIED") !=
                         std::string::npos;
  EXPECT_TRUE(shown) << VT::text(vt->snapshots()[0], 12);
  EXPECT_EQ(files_in("."), before);
  ASSERT_EQ(write(quit[1], "q", 1), 1);
  int status = 0;
  waitpid(pid, &status, 0);
  EXPECT_EQ(WEXITSTATUS(status), 0);
  EXPECT_TRUE(cat.close().ok());
  ui::use_backend(nullptr);
  fs::current_path(home);
  fs::remove_all(name);
}

}  // namespace
}  // namespace kv::app
