// The record of clean closes: a file the program closed cleanly is opened again without
// reading the ends of its keys; after any other writer, a crash, a copy put in its place
// or an edit of its header the ends are read again, and damage found as before.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <signal.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>

#include "data/clean_close.hpp"
#include "data/file.hpp"
#include "data/records.hpp"
#include "data/schema.hpp"
#include "fixture.hpp"

namespace kv::data {
namespace {

namespace fs = std::filesystem;
using testing::kOk;
using testing::StoreTest;

// ---------------------------------------------------------------- the record itself

TEST(CleanCloseRecord, ReadsBackWhatItWrites) {
  CleanClose r;
  r.record("KVTITLE.DAT", {4294967295u, 1LL << 40, 1735800000123456789});
  r.record("KVDEF.DAT", {1, 4096, 0});
  const auto back = CleanClose::parse(r.text());
  ASSERT_TRUE(back);
  EXPECT_EQ(back->files(), r.files());
  EXPECT_TRUE(back->unchanged("KVTITLE.DAT", {4294967295u, 1LL << 40, 1735800000123456789}));
  EXPECT_FALSE(back->unchanged("KVCUT.DAT", {1, 4096, 0}));
}

TEST(CleanCloseRecord, AnyFieldOfTheStateThatDiffersIsAChange) {
  const FileState was{7, 8192, 1000};
  CleanClose r;
  r.record("KVTITLE.DAT", was);
  EXPECT_TRUE(r.unchanged("KVTITLE.DAT", was));
  for (const FileState& now : {FileState{8, 8192, 1000}, FileState{7, 12288, 1000},
                               FileState{7, 8192, 1001}}) {
    EXPECT_FALSE(r.unchanged("KVTITLE.DAT", now)) << now.counter << ' ' << now.size << ' '
                                                  << now.mtime_ns;
  }
  r.forget("KVTITLE.DAT");
  EXPECT_FALSE(r.unchanged("KVTITLE.DAT", was));
}

TEST(CleanCloseRecord, ARecordNotWholeIsNone) {
  const std::string good = "korven clean close 1\nKVTITLE.DAT 3 8192 1000\n";
  ASSERT_TRUE(CleanClose::parse(good));
  const std::pair<const char*, std::string> cases[] = {
      {"empty", ""},
      {"cut inside the last line", good.substr(0, good.size() - 3)},
      {"without its last newline", good.substr(0, good.size() - 1)},
      {"another heading", "korven clean close 2\nKVTITLE.DAT 3 8192 1000\n"},
      {"a field missing", "korven clean close 1\nKVTITLE.DAT 3 8192\n"},
      {"a field more", "korven clean close 1\nKVTITLE.DAT 3 8192 1000 5\n"},
      {"a counter too large", "korven clean close 1\nKVTITLE.DAT 4294967296 8192 1000\n"},
      {"a negative size", "korven clean close 1\nKVTITLE.DAT 3 -8192 1000\n"},
      {"not a number", "korven clean close 1\nKVTITLE.DAT 3 8192 1e3\n"},
      {"a name with a folder", "korven clean close 1\n../KVTITLE.DAT 3 8192 1000\n"},
      {"a name twice", good + "KVTITLE.DAT 3 8192 1000\n"},
      {"a blank line", good + "\n"},
  };
  for (const auto& [name, text] : cases) EXPECT_FALSE(CleanClose::parse(text)) << name;
}

// ---------------------------------------------------------------- opening files

class CleanCloseOpen : public StoreTest {
 protected:
  Store store{""};
  File<TitleRecord> titles{store};

  void add_title(int n) {
    TitleRecord t;
    t.TITLE = "Title " + std::to_string(n);
    t.TITLE_NO = n;
    t.ARTIST = "Artist " + std::to_string(n % 3);
    ASSERT_EQ(titles.add(t), kOk);
  }
  // A titles file of 20 titles, opened again and closed cleanly.
  void make() {
    ASSERT_EQ(titles.table().create(), kOk);
    for (int i = 1; i <= 20; ++i) ASSERT_NO_FATAL_FAILURE(add_title(i));
    ASSERT_EQ(titles.table().close(), kOk);
    ASSERT_FALSE(CleanClose::read("").recorded("KVTITLE.DAT")) << "made, not yet opened";
    ASSERT_EQ(titles.table().open(), kOk);
    ASSERT_TRUE(titles.table().key_ends_read());
    ASSERT_EQ(titles.table().close(), kOk);
  }
  // Opens the file: whether the ends of its keys were read.
  bool open_reads_key_ends() {
    const Status s = titles.table().open();
    EXPECT_EQ(s, kOk);
    const bool read = titles.table().key_ends_read();
    EXPECT_EQ(titles.table().close(), kOk);
    return read;
  }
  static void set_mtime(const char* path, const struct stat& like) {
    const struct timespec times[2] = {like.st_atim, like.st_mtim};
    ASSERT_EQ(::utimensat(AT_FDCWD, path, times, 0), 0);
  }
  static int sh(const std::string& command) { return std::system(command.c_str()); }
};

TEST_F(CleanCloseOpen, AFileClosedCleanlyOpensWithoutReadingItsKeyEnds) {
  ASSERT_NO_FATAL_FAILURE(make());
  EXPECT_TRUE(fs::exists(CleanClose::kFile));
  EXPECT_FALSE(open_reads_key_ends());
  // A session that only reads leaves the record as it was, byte for byte.
  const auto before = CleanClose::read("").recorded("KVTITLE.DAT");
  ASSERT_TRUE(before);
  const auto written = fs::last_write_time(CleanClose::kFile);
  EXPECT_FALSE(open_reads_key_ends());
  EXPECT_EQ(fs::last_write_time(CleanClose::kFile), written);
  // Written to in a session and closed cleanly again: the new state is recorded.
  ASSERT_EQ(titles.table().open(), kOk);
  ASSERT_NO_FATAL_FAILURE(add_title(21));
  ASSERT_EQ(titles.table().close(), kOk);
  const auto after = CleanClose::read("").recorded("KVTITLE.DAT");
  ASSERT_TRUE(after);
  EXPECT_NE(after->counter, before->counter);
  EXPECT_EQ(after, file_state("KVTITLE.DAT"));
  EXPECT_FALSE(open_reads_key_ends());
  int64_t n = 0;
  ASSERT_EQ(titles.table().open(), kOk);
  EXPECT_EQ(titles.table().records(n), kOk);
  EXPECT_EQ(n, 21);
}

// Every way the file can differ from the one closed: each time the ends are read.
TEST_F(CleanCloseOpen, AnyOtherChangeSinceTheCloseHasTheKeyEndsRead) {
  const std::pair<const char*, std::function<void()>> changes[] = {
      {"a write by the sqlite3 shell",
       [] {
         ASSERT_EQ(sh("sqlite3 KVTITLE.DAT \"INSERT INTO meta VALUES ('x', 'y'); "
                      "DELETE FROM meta WHERE name = 'x'\""),
                   0);
       }},
      {"a copy put in its place",
       [] {
         fs::copy_file("KVTITLE.DAT", "copy.DAT");
         fs::rename("copy.DAT", "KVTITLE.DAT");
       }},
      {"another change counter, the same size and time",
       [] {
         struct stat st {};
         ASSERT_EQ(::stat("KVTITLE.DAT", &st), 0);
         std::fstream f("KVTITLE.DAT", std::ios::in | std::ios::out | std::ios::binary);
         char c = 0;
         f.seekg(27);
         f.get(c);
         f.seekp(27);
         f.put(static_cast<char>(c + 1));
         f.close();
         ASSERT_NO_FATAL_FAILURE(set_mtime("KVTITLE.DAT", st));
       }},
      {"a page more, the same counter and time",
       [] {
         struct stat st {};
         ASSERT_EQ(::stat("KVTITLE.DAT", &st), 0);
         std::ofstream f("KVTITLE.DAT", std::ios::app | std::ios::binary);
         f << std::string(4096, '\0');
         f.close();
         ASSERT_NO_FATAL_FAILURE(set_mtime("KVTITLE.DAT", st));
       }},
      {"a record of clean closes that is cut short",
       [] {
         fs::resize_file(CleanClose::kFile, fs::file_size(CleanClose::kFile) - 1);
       }},
  };
  for (const auto& [name, change] : changes) {
    SCOPED_TRACE(name);
    testing::TempDir sub;
    ASSERT_NO_FATAL_FAILURE(make());
    ASSERT_NO_FATAL_FAILURE(change());
    EXPECT_TRUE(open_reads_key_ends());
    EXPECT_FALSE(open_reads_key_ends()) << "closed cleanly again";
  }
}

// A copy of the program killed while it has the file open: after a write to it the next
// open reads the ends; after reads alone the file is still the one closed cleanly (nothing
// could write to it meanwhile: the copy held its lock), and they are not read.
TEST_F(CleanCloseOpen, AFileWrittenToByAProgramThenKilledHasItsKeyEndsRead) {
  for (const bool writes : {true, false}) {
    SCOPED_TRACE(writes ? "killed after a write" : "killed without writing");
    testing::TempDir sub;
    ASSERT_NO_FATAL_FAILURE(make());
    const pid_t pid = fork();
    if (pid == 0) {
      Store child_store("");
      File<TitleRecord> child(child_store);
      if (!child.table().open().ok()) _exit(1);
      TitleRecord t;
      t.TITLE = "Added";
      t.TITLE_NO = 99;
      if (writes && !child.add(t).ok()) _exit(2);
      ::kill(::getpid(), SIGKILL);
      _exit(3);
    }
    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << status;
    EXPECT_EQ(open_reads_key_ends(), writes);
  }
}

// kv_key() of a raw connection that gives the title "Title 1" a wrong key value.
void wrong_key(sqlite3_context* ctx, int, sqlite3_value** argv) {
  const auto* p = reinterpret_cast<const char*>(sqlite3_value_text(argv[0]));
  const std::string t(p ? p : "", static_cast<std::size_t>(sqlite3_value_bytes(argv[0])));
  const std::string k = t == "Title 1" ? std::string(1, '\0') : detail::key_text(t, 0);
  sqlite3_result_blob(ctx, k.data(), static_cast<int>(k.size()), SQLITE_TRANSIENT);
}

// Damage another program did to the first entry of a key after the clean close is found
// at open, and a file left with its keys to rebuild is not recorded as clean.
TEST_F(CleanCloseOpen, KeysDamagedAfterTheCloseAreStillFound) {
  ASSERT_NO_FATAL_FAILURE(make());
  {
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open_v2("KVTITLE.DAT", &db, SQLITE_OPEN_READWRITE, nullptr), SQLITE_OK);
    ASSERT_EQ(sqlite3_create_function_v2(db, detail::kKeyFunction, 1,
                                         SQLITE_UTF8 | SQLITE_DETERMINISTIC, nullptr, wrong_key,
                                         nullptr, nullptr, nullptr),
              SQLITE_OK);
    const int rc = sqlite3_exec(db, "REINDEX \"TITLE_KEY\"", nullptr, nullptr, nullptr);
    sqlite3_close(db);
    ASSERT_EQ(rc, SQLITE_OK);
  }
  for (int round = 1; round <= 2; ++round) {
    SCOPED_TRACE(round);
    EXPECT_EQ(titles.table().open(), Status(KEY_FILE_MUST_BE_REBUILT));
    EXPECT_TRUE(titles.table().key_ends_read());
    EXPECT_EQ(titles.table().close(), kOk);  // left as it is
  }
  ASSERT_EQ(titles.table().open(), Status(KEY_FILE_MUST_BE_REBUILT));
  ASSERT_EQ(titles.table().build_keys(), kOk);
  ASSERT_EQ(titles.table().close(), kOk);
  EXPECT_FALSE(open_reads_key_ends()) << "rebuilt and closed cleanly";
}

// A failure met while the file was open (here a key the file does not have, standing in
// for damage a read met after the open) leaves it to be checked at the next open; an
// outcome such as a record not found does not.
TEST_F(CleanCloseOpen, AFailureWhileOpenLeavesTheFileToBeChecked) {
  ASSERT_NO_FATAL_FAILURE(make());
  ASSERT_EQ(titles.table().open(), kOk);
  ASSERT_FALSE(titles.table().key_ends_read());
  TitleRecord t;
  EXPECT_EQ(titles.get(999, t), Status(RECORD_NOT_FOUND));
  ASSERT_EQ(titles.table().close(), kOk);
  EXPECT_FALSE(open_reads_key_ends());
  ASSERT_EQ(titles.table().open(), kOk);
  EXPECT_EQ(titles.table().set(KeyId{99}), Status(INVALID_KEY_FILE));
  ASSERT_EQ(titles.table().close(), kOk);
  EXPECT_TRUE(open_reads_key_ends());
}

}  // namespace
}  // namespace kv::data
