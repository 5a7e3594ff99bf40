// korven-restore as a command: the list of backups, a backup brought back by name or as
// the latest, the current state kept first, refusals while korven holds the catalogue,
// and its command line.
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <sstream>

#include "data/backup.hpp"
#include "exchange/fixture.hpp"

namespace kv::exchange::test {
namespace {

namespace fs = std::filesystem;

// A status of -1 stands for a shell that did not exit normally; no test here expects -1, so it
// cannot pass for a refusal.
struct Outcome {
  int status = -1;
  std::string out, err;
};

// The newline that ends the text yields no extra empty line, and an empty text yields no lines, so
// the size is the number of lines printed.
std::vector<std::string> lines_of(const std::string& text) {
  std::vector<std::string> out;
  std::istringstream in(text);
  for (std::string l; std::getline(in, l);) out.push_back(l);
  return out;
}

class RestoreCommand : public ExchangeTest {
 protected:
  // The arguments reach the shell unquoted, so a test can pass several words, quotes or a command
  // substitution in one string. Each run overwrites the output files of the last.
  Outcome run(const std::string& args) {
    const fs::path out = root / "stdout", err = root / "stderr";
    // Without --dir the command works on the folder it is started in, hence the cd. The && keeps
    // it from running in the wrong folder should the cd fail.
    const std::string cmd = "cd '" + dir.string() + "' && " + bin + " " + args +
                            " </dev/null >'" + out.string() + "' 2>'" + err.string() + "'";
    Outcome r;
    const int s = std::system(cmd.c_str());
    // system() gives a wait status, not the exit code: an exit with 2 must be unpacked by
    // WEXITSTATUS before it can be compared with 2.
    r.status = WIFEXITED(s) ? WEXITSTATUS(s) : -1;
    r.out = read(out);
    r.err = read(err);
    return r;
  }
  // A run of korven that adds a title: a backup of what came before it.
  void add_in_a_run(const std::string& text) {
    data::Catalogue cat(dir.string());
    for (data::Table* t : cat.tables()) {
      data::Status s = t->open();
      // The first call in a test finds no files and creates them; later calls open what is there.
      // Any other error fails at the check below.
      if (s.code() == data::FILE_NOT_FOUND) s = t->create();
      ASSERT_TRUE(s.ok()) << t->layout().file << ": " << s.text();
    }
    // The tests count on one backup for each call, three at most, which stays below the five given
    // here.
    cat.store().keep_backups(5);
    data::TitleRecord t;
    t.TITLE = text;
    // Numbers run 1, 2, 3 because no title is ever deleted here; a deletion could make the next
    // number a duplicate.
    t.TITLE_NO = static_cast<int32_t>(cat.titles.records() + 1);
    ASSERT_TRUE(cat.titles.add(t).ok());
    // The catalogue has to be closed before the command runs, since the command refuses while
    // another process has it open.
    ASSERT_TRUE(cat.close().ok());
  }
  std::vector<std::string> stored() {
    std::vector<std::string> out;
    for (const auto& t : titles()) out.push_back(t.title.TITLE.str());
    return out;
  }
  // The path is used after the cd into the catalogue, so a relative one would be looked up from
  // there.
  const std::string bin = KORVEN_RESTORE_BIN;
};

TEST_F(RestoreCommand, ListsTheBackupsOldestFirst) {
  // Having no backups is no error for --list, while --latest exits with 1 for the same folder.
  const Outcome none = run("--list");
  EXPECT_EQ(none.status, 0);
  EXPECT_EQ(none.out, "");
  ASSERT_NO_FATAL_FAILURE(add_in_a_run("one"));
  ASSERT_NO_FATAL_FAILURE(add_in_a_run("two"));
  const auto all = data::list_backups(dir.string());
  ASSERT_EQ(all.size(), 2u);
  const Outcome listed = run("--list");
  EXPECT_EQ(listed.status, 0) << listed.err;
  const auto lines = lines_of(listed.out);
  ASSERT_EQ(lines.size(), 2u) << listed.out;
  for (std::size_t i = 0; i < 2; ++i) {
    // The name's hyphens at positions 13 and 16 become colons, so T10-40-12Z is listed as
    // 10:40:12. Finding the text at position 0 checks only the start of the line and leaves its
    // end open.
    const std::string& n = all[i].name;
    // 2027-01-02T10-40-12Z  2027-01-02 10:40:12 UTC  10 files  ...
    EXPECT_EQ(lines[i].rfind(n + "  " + n.substr(0, 10) + " " + n.substr(11, 2) + ":" +
                                 n.substr(14, 2) + ":" + n.substr(17, 2) + " UTC  10 files  ",
                             0),
              0u)
        << lines[i];
  }
  // --dir names the catalogue from elsewhere.
  const Outcome elsewhere = run("--list --dir '" + dir.string() + "'");
  EXPECT_EQ(elsewhere.out, listed.out);
}

TEST_F(RestoreCommand, BringsABackBackupKeepingTheStateBefore) {
  ASSERT_NO_FATAL_FAILURE(add_in_a_run("one"));
  ASSERT_NO_FATAL_FAILURE(add_in_a_run("two"));
  ASSERT_NO_FATAL_FAILURE(add_in_a_run("three"));
  // Each backup is one title behind its run: all[0] is empty, all[1] holds "one", all[2] holds
  // "one" and "two".
  const auto all = data::list_backups(dir.string());
  ASSERT_EQ(all.size(), 3u);
  // The latest holds the catalogue before "three".
  const Outcome latest = run("--latest");
  EXPECT_EQ(latest.status, 0) << latest.err;
  EXPECT_NE(latest.out.find("Brought back"), std::string::npos) << latest.out;
  EXPECT_EQ(stored(), (std::vector<std::string>{"one", "two"}));
  const auto now = data::list_backups(dir.string());
  // Three runs and one restore make four: the restore backed up the state with "three" before
  // replacing it. That backup is the newest, and the output must name it so that the user can
  // return to it.
  ASSERT_EQ(now.size(), 4u);
  EXPECT_NE(latest.out.find(now.back().name), std::string::npos) << latest.out;
  // By name: the first, of the empty catalogue.
  const Outcome named = run(all[0].name);
  EXPECT_EQ(named.status, 0) << named.err;
  EXPECT_EQ(stored(), std::vector<std::string>{});
  // And the state kept before the first restore brings "three" back.
  EXPECT_EQ(run(now.back().name).status, 0);
  EXPECT_EQ(stored(), (std::vector<std::string>{"one", "two", "three"}));
}

TEST_F(RestoreCommand, RefusesAndLeavesTheCatalogueAsItWas) {
  ASSERT_NO_FATAL_FAILURE(add_in_a_run("one"));
  ASSERT_NO_FATAL_FAILURE(add_in_a_run("two"));
  // Taken once, ahead of both refusals, so the comparison at the end covers the unknown name as
  // well as the held catalogue.
  const auto before = folder(dir);
  // No such backup, its name's control characters shown, not acted on.
  const Outcome unknown = run("\"$(printf '2030\\033[2J')\"");
  EXPECT_EQ(unknown.status, 1);
  EXPECT_EQ(unknown.err,
            "korven-restore: no backup '2030\\x1B[2J' (korven-restore --list shows them)\n");
  // korven holds the catalogue: another process with its files open.
  int ready[2], quit[2];
  ASSERT_EQ(pipe(ready), 0);
  ASSERT_EQ(pipe(quit), 0);
  const pid_t pid = fork();
  if (pid == 0) {
    data::Catalogue cat(dir.string());
    // A failed assertion in the child would not reach the parent's test, so the result of the open
    // travels as a letter.
    const char c = cat.titles.open().ok() ? 'y' : 'n';
    (void)!::write(ready[1], &c, 1);
    char q;
    (void)!::read(quit[0], &q, 1);
    // Leaves without running the rest of the test or the destructors and exit handlers copied from
    // the parent.
    _exit(0);
  }
  char c = 0;
  ASSERT_EQ(::read(ready[0], &c, 1), 1);
  ASSERT_EQ(c, 'y');
  // Two backups exist, so --latest would succeed but for the child holding the catalogue.
  const Outcome held = run("--latest");
  (void)!::write(quit[1], "q", 1);
  int status = 0;
  waitpid(pid, &status, 0);
  for (int fd : {ready[0], ready[1], quit[0], quit[1]}) close(fd);
  EXPECT_EQ(held.status, 1);
  EXPECT_NE(held.err.find("korven has the catalogue open"), std::string::npos) << held.err;
  EXPECT_EQ(held.out, "");
  EXPECT_EQ(folder(dir), before);
  // Still two: a refused restore must not add a backup of the current state either.
  EXPECT_EQ(data::list_backups(dir.string()).size(), 2u);
  EXPECT_EQ(stored(), (std::vector<std::string>{"one", "two"}));
}

TEST_F(RestoreCommand, CommandLine) {
  // Status 2 is for a command line that cannot be understood, 1 for a proper one that could not be
  // carried out. The last case needs a folder without backups, so no title is added in this test.
  const struct {
    std::string args;
    int status;
    std::string says;
  } cases[] = {
      {"--help", 0, "when korven stops saying a file is damaged"},
      {"--version", 0, "korven-restore "},
      {"", 2, "give one of --list, --latest or a backup's name"},
      {"--list --latest", 2, "give one of --list, --latest or a backup's name"},
      {"--list NAME", 2, "give one of --list, --latest or a backup's name"},
      {"NAME OTHER", 2, "unexpected argument 'OTHER'"},
      {"--frobnicate", 2, "unknown option '--frobnicate'"},
      {"--dir", 2, "option '--dir' needs a value"},
      {"--dir nowhere --list", 1, "no folder 'nowhere'"},
      {"--latest", 1, "no backups in ./KORVEN.BAK"},
  };
  for (const auto& c : cases) {
    const Outcome r = run(c.args);
    EXPECT_EQ(r.status, c.status) << c.args << ": " << r.err;
    // A case says what must appear, not on which stream. Both sides are put in lower case, so
    // capitals do not matter; the cast to unsigned char is needed because tolower is undefined for
    // negative values.
    std::string all = r.out + r.err;
    for (char& ch : all) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
    std::string says = c.says;
    for (char& ch : says) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
    EXPECT_NE(all.find(says), std::string::npos) << c.args << ": " << r.out << r.err;
  }
}

}  // namespace
}  // namespace kv::exchange::test
