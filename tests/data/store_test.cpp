// Stores: catalogues in two directories open side by side in one process, each with its
// own connection, transactions and locks; a directory held by one store refused to any
// other, as to another copy of the program.
#include "data/store.hpp"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "data/records.hpp"
#include "data/table.hpp"
#include "faults/fault_vfs.hpp"
#include "fixture.hpp"

namespace kv::data {
namespace {

namespace fs = std::filesystem;
using testing::kOk;
using testing::num;
using testing::StoreTest;
using testing::txt;

Row title(int32_t no) {
  Row row(TitleRecord::layout().columns.size());
  row[0] = txt("Title " + std::to_string(no));
  row[1] = num(no);
  return row;
}

Row song(int32_t title_no, int cut_no) {
  Row row(CutRecord::layout().columns.size());
  row[0] = num(title_no);
  row[1] = num(cut_no);
  row[2] = txt("Song " + std::to_string(cut_no));
  return row;
}

// The title numbers of a file, in record order; a failed read fails the test.
std::vector<long long> title_numbers(Table& t) {
  std::vector<long long> out;
  EXPECT_EQ(t.set_record_order(), kOk);
  Row row;
  Status s;
  while ((s = t.next(row)).ok()) out.push_back(row[t.layout().file == "KVCUT" ? 0 : 1].num);
  EXPECT_EQ(s, Status(RECORD_NOT_AVAILABLE)) << "only the end stops the walk";
  return out;
}

// Runs f in a child process and returns its exit status (f's result).
int in_child(const std::function<int()>& f) {
  const pid_t pid = fork();
  if (pid == 0) _exit(f());
  int status = 0;
  waitpid(pid, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// Whether another process finds a lock on the file that keeps it from writing it. Asked
// of the system alone (fcntl), from a child that does not use the SQLite it inherited.
bool locked_for_another_process(const std::string& path) {
  return in_child([&] {
           const int fd = ::open(path.c_str(), O_RDWR);
           if (fd < 0) return 2;
           struct flock lock {};
           lock.l_type = F_WRLCK;
           lock.l_whence = SEEK_SET;  // the whole file
           const int rc = ::fcntl(fd, F_GETLK, &lock);
           ::close(fd);
           return rc == 0 && lock.l_type != F_UNLCK ? 1 : 0;
         }) == 1;
}

// Two catalogue directories, a and b, under the test's directory, each with its store,
// its titles and its songs, created empty and open.
class Stores : public StoreTest {
 protected:
  void SetUp() override {
    fs::create_directory("a");
    fs::create_directory("b");
    for (Table* t : {&a_titles, &a_songs, &b_titles, &b_songs}) ASSERT_EQ(t->create(), kOk);
  }
  Store a{"a"}, b{"b"};
  Table a_titles{TitleRecord::layout(), a}, a_songs{CutRecord::layout(), a};
  Table b_titles{TitleRecord::layout(), b}, b_songs{CutRecord::layout(), b};
};

TEST_F(Stores, EachCatalogueKeepsItsFilesAndRecordsInItsDirectory) {
  ASSERT_EQ(a_titles.add(title(1)), kOk);
  ASSERT_EQ(a_titles.add(title(2)), kOk);
  ASSERT_EQ(b_titles.add(title(7)), kOk);
  ASSERT_EQ(b_songs.add(song(7, 1)), kOk);
  for (int round = 0; round < 2; ++round) {
    SCOPED_TRACE(round == 0 ? "open since their creation" : "opened again");
    EXPECT_EQ(title_numbers(a_titles), (std::vector<long long>{1, 2}));
    EXPECT_EQ(title_numbers(b_titles), (std::vector<long long>{7}));
    EXPECT_EQ(title_numbers(a_songs), (std::vector<long long>{}));
    EXPECT_EQ(title_numbers(b_songs), (std::vector<long long>{7}));
    for (Table* t : {&a_titles, &a_songs, &b_titles, &b_songs}) ASSERT_EQ(t->close(), kOk);
    EXPECT_FALSE(a.is_open());
    EXPECT_FALSE(b.is_open());
    for (Table* t : {&a_titles, &a_songs, &b_titles, &b_songs}) ASSERT_EQ(t->open(), kOk);
    EXPECT_TRUE(a.is_open());
  }
  for (const char* dir : {"a", "b"}) {
    for (const char* file : {"KVTITLE.DAT", "KVCUT.DAT", "KORVEN.LCK"})
      EXPECT_TRUE(fs::exists(fs::path(dir) / file)) << dir << "/" << file;
  }
  for (const auto& e : fs::directory_iterator("."))
    EXPECT_TRUE(e.is_directory()) << "nothing of either catalogue in the current directory: "
                                  << e.path();
}

TEST_F(Stores, AUnitOfOneCatalogueIsNoUnitOfTheOther) {
  ASSERT_EQ(a_titles.add(title(1)), kOk);
  {
    AtomicUnit in_a(a);
    ASSERT_EQ(a_titles.add(title(2)), kOk);
    ASSERT_EQ(a_songs.add(song(2, 1)), kOk);
    // b writes on its own while a's unit is open, in a unit of its own and outside one.
    {
      AtomicUnit in_b(b);
      ASSERT_EQ(b_titles.add(title(5)), kOk);
      ASSERT_EQ(b_songs.add(song(5, 1)), kOk);
      ASSERT_EQ(in_b.commit(), kOk);
    }
    ASSERT_EQ(b_titles.add(title(6)), kOk);
    // Files are attached outside transactions only: those of the store that has none.
    ASSERT_EQ(b_titles.close(), kOk);
    EXPECT_EQ(b_titles.open(), kOk);
    Table a_artists(ArtistRecord::layout(), a);
    EXPECT_EQ(a_artists.create(), Status(ACCESS_DENIED));
  }  // a's unit rolled back
  EXPECT_EQ(title_numbers(a_titles), (std::vector<long long>{1}));
  EXPECT_EQ(title_numbers(a_songs), (std::vector<long long>{}));
  for (Table* t : {&a_titles, &a_songs, &b_titles, &b_songs}) ASSERT_EQ(t->close(), kOk);
  for (Table* t : {&a_titles, &a_songs, &b_titles, &b_songs}) ASSERT_EQ(t->open(), kOk);
  EXPECT_EQ(title_numbers(a_titles), (std::vector<long long>{1}));
  EXPECT_EQ(title_numbers(b_titles), (std::vector<long long>{5, 6}));
  EXPECT_EQ(title_numbers(b_songs), (std::vector<long long>{5}));
}

TEST_F(Stores, AFailureInOneCatalogueTakesBackOnlyItsOwnUnit) {
  AtomicUnit in_a(a);
  AtomicUnit in_b(b);
  ASSERT_EQ(a_titles.add(title(1)), kOk);
  ASSERT_EQ(b_titles.add(title(2)), kOk);
  EXPECT_EQ(b_titles.set(KeyId{99}), Status(INVALID_KEY_FILE));  // a failure, not an outcome
  EXPECT_EQ(in_b.commit(), Status(INVALID_KEY_FILE));
  EXPECT_EQ(in_b.error_code(), INVALID_KEY_FILE);
  EXPECT_EQ(in_a.commit(), kOk);
  EXPECT_EQ(in_a.error_code(), 0);
  EXPECT_EQ(title_numbers(a_titles), (std::vector<long long>{1}));
  EXPECT_EQ(title_numbers(b_titles), (std::vector<long long>{}));
}

// The lock that keeps another copy of the program out of one catalogue leaves the other
// free: while another process holds a, this one is refused a and takes b.
TEST_F(Stores, AnotherProgramIsRefusedOnlyTheCatalogueItHolds) {
  for (Table* t : {&a_titles, &a_songs, &b_titles, &b_songs}) ASSERT_EQ(t->close(), kOk);
  int ready[2], quit[2];
  ASSERT_EQ(pipe(ready), 0);
  ASSERT_EQ(pipe(quit), 0);
  const pid_t pid = fork();
  if (pid == 0) {  // the other copy: holds a until told to quit
    char c = a_titles.open().ok() && a_titles.add(title(8)).ok() ? 'y' : 'n';
    if (write(ready[1], &c, 1) != 1) _exit(2);
    if (read(quit[0], &c, 1) != 1) _exit(3);
    _exit(a_titles.close().ok() ? 0 : 4);
  }
  char c = 0;
  ASSERT_EQ(read(ready[0], &c, 1), 1);
  ASSERT_EQ(c, 'y');
  EXPECT_EQ(a_titles.open(), Status(ACCESS_DENIED));
  EXPECT_EQ(b_titles.open(), kOk);
  EXPECT_EQ(b_titles.add(title(9)), kOk);
  EXPECT_FALSE(a.is_open());
  ASSERT_EQ(write(quit[1], "q", 1), 1);
  int status = 0;
  waitpid(pid, &status, 0);
  EXPECT_EQ(WEXITSTATUS(status), 0);
  ASSERT_EQ(a_titles.open(), kOk);
  EXPECT_EQ(title_numbers(a_titles), (std::vector<long long>{8}));
  EXPECT_EQ(title_numbers(b_titles), (std::vector<long long>{9}));
  for (int fd : {ready[0], ready[1], quit[0], quit[1]}) close(fd);
}

// However the directory is named, a second store of this process on it is refused, as
// another copy of the program is: before any file in it is read (closing what it read
// would drop the first store's locks, which belong to the process), and so the first
// store keeps another program out of every file, its anchor included.
TEST_F(Stores, ADirectoryHeldByOneStoreIsRefusedToAnother) {
  fs::create_directory_symlink("a", "link");
  const std::string names[] = {"a", "./a", "a/", "b/../a", "link", fs::absolute("a").string()};
  for (const std::string& name : names) {
    SCOPED_TRACE(name);
    Store again(name);
    Table titles(TitleRecord::layout(), again);
    EXPECT_EQ(titles.open(), Status(ACCESS_DENIED));
    EXPECT_EQ(titles.failed_file(), "KVTITLE") << "the catalogue is held, not its anchor broken";
    EXPECT_FALSE(titles.is_open());
    Table artists(ArtistRecord::layout(), again);
    EXPECT_EQ(artists.create(), Status(ACCESS_DENIED));
    EXPECT_FALSE(again.is_open());
    AtomicUnit unit(again);
    EXPECT_EQ(unit.commit(), kOk) << "nothing of the store is open: nothing to commit";
  }
  EXPECT_FALSE(fs::exists("a/KVART.DAT"));
  EXPECT_FALSE(fs::exists("a/KVART.DAT-new"));
  for (const char* file : {"a/KVTITLE.DAT", "a/KVCUT.DAT", "a/KORVEN.LCK"})
    EXPECT_TRUE(locked_for_another_process(file)) << file;
  // The first store goes on as before; once it lets the directory go, another store has it.
  ASSERT_EQ(a_titles.add(title(3)), kOk);
  ASSERT_EQ(a_titles.close(), kOk);
  ASSERT_EQ(a_songs.close(), kOk);
  Store again("./a");
  Table titles(TitleRecord::layout(), again);
  ASSERT_EQ(titles.open(), kOk);
  EXPECT_EQ(title_numbers(titles), (std::vector<long long>{3}));
  EXPECT_EQ(a_titles.open(), Status(ACCESS_DENIED)) << "now the first store is the second";
}

// The files made without a store are those of the current directory's store: a store of
// the current directory under another name is refused while those are open.
TEST_F(Stores, TheCurrentDirectoryStoreIsOneStoreAmongOthers) {
  Table here(TitleRecord::layout());
  EXPECT_EQ(&here.store(), &Store::current_directory());
  ASSERT_EQ(here.create(), kOk);
  ASSERT_EQ(here.add(title(4)), kOk);
  EXPECT_TRUE(fs::exists("KVTITLE.DAT"));
  EXPECT_EQ(title_numbers(a_titles), (std::vector<long long>{}));
  Store dot(".");
  Table again(TitleRecord::layout(), dot);
  EXPECT_EQ(again.open(), Status(ACCESS_DENIED));
  ASSERT_EQ(here.close(), kOk);
  ASSERT_EQ(again.open(), kOk);
  EXPECT_EQ(title_numbers(again), (std::vector<long long>{4}));
}

std::vector<std::string> super_journals(const char* dir) {
  std::vector<std::string> out;
  for (const auto& e : fs::directory_iterator(dir))
    if (e.path().filename().string().rfind("KORVEN.LCK-mj", 0) == 0) out.push_back(e.path());
  return out;
}

// A process killed at each step of a commit over the two files of a catalogue that is
// not the current directory: the journals and super-journal it leaves are in that
// directory, and the next open there rolls back or keeps the whole unit, and removes them.
TEST_F(Stores, ACrashedCommitIsRecoveredInTheCataloguesOwnDirectory) {
  faults::install();
  for (Table* t : {&a_titles, &a_songs, &b_titles, &b_songs}) ASSERT_EQ(t->close(), kOk);
  int left_super = 0, rolled_back = 0;
  for (int n = 1;; ++n) {
    SCOPED_TRACE("killed at operation " + std::to_string(n));
    const pid_t pid = fork();
    if (pid == 0) {
      if (!a_titles.open().ok() || !a_songs.open().ok()) _exit(2);
      faults::arm(faults::Op::Any, n, faults::Fault::Kill);
      AtomicUnit unit(a);
      if (!a_titles.add(title(n)).ok()) _exit(3);
      for (int s = 1; s <= 3; ++s)
        if (!a_songs.add(song(n, s)).ok()) _exit(3);
      _exit(unit.commit().ok() ? 0 : 1);
    }
    int status = 0;
    waitpid(pid, &status, 0);
    const bool killed = WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL;
    if (killed) {
      left_super += !super_journals("a").empty();
    } else {
      EXPECT_EQ(WEXITSTATUS(status), 0) << "the unit commits when nothing fails";
    }
    EXPECT_TRUE(super_journals(".").empty());
    ASSERT_EQ(a_titles.open(), kOk);
    ASSERT_EQ(a_songs.open(), kOk);
    rolled_back += a_titles.rolled_back() || a_songs.rolled_back();
    EXPECT_TRUE(super_journals("a").empty()) << "none is left once both files are open";
    const std::vector<long long> titles = title_numbers(a_titles);
    const std::vector<long long> songs = title_numbers(a_songs);
    const bool added = !titles.empty();
    EXPECT_EQ(titles, added ? std::vector<long long>{n} : std::vector<long long>{});
    EXPECT_EQ(songs, added ? std::vector<long long>(3, n) : std::vector<long long>{});
    // Back to empty files for the next step.
    for (Table* t : {&a_titles, &a_songs}) {
      while (t->set_record_order().ok()) {
        Row row;
        if (!t->next(row).ok()) break;
        ASSERT_EQ(t->remove(), kOk);
      }
      ASSERT_EQ(t->close(), kOk);
    }
    if (!killed) break;
    ASSERT_LT(n, 200) << "the unit never ran to its end";
  }
  EXPECT_GT(left_super, 0) << "some kill left a super-journal behind";
  EXPECT_GT(rolled_back, 0) << "some kill left a change to roll back";
}

}  // namespace
}  // namespace kv::data
