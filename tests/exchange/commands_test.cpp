// korven-import and korven-export as commands: options, exit status, what they print.
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>

#include "exchange/catalogue.hpp"
#include "exchange/fixture.hpp"

namespace kv::exchange::test {
namespace {

namespace fs = std::filesystem;

// Runs the built korven-import and korven-export through the shell and checks exit status,
// standard output and standard error. Commands::run() starts a command in the catalogue's folder
// and returns the three as an Outcome. Success is status 0, a failed import or export 1 and bad
// usage 2. Some tests first fill the catalogue in-process with import(), or compare a command's
// output with export_text(), so both ways must give the same bytes for the same catalogue.
struct Outcome {
  int status = -1;
  std::string out, err;
};

class Commands : public ExchangeTest {
 protected:
  // Runs a command line in the catalogue's folder, standard input closed.
  Outcome run(const std::string& args) {
    // The captured output goes under root, not into dir, where a comparison of folder(dir) would
    // take it for a change. The next run overwrites both files, so they are read before run()
    // returns.
    const fs::path out = root / "stdout", err = root / "stderr";
    // args reaches the shell as it stands: callers quote their own paths, and no path may contain
    // a single quote.
    const std::string cmd = "cd '" + dir.string() + "' && " + args + " </dev/null >'" +
                            out.string() + "' 2>'" + err.string() + "'";
    Outcome r;
    const int s = std::system(cmd.c_str());
    // std::system gives a wait status, whose exit code means something only after a normal exit.
    // Otherwise the result is -1, which no test accepts.
    r.status = WIFEXITED(s) ? WEXITSTATUS(s) : -1;
    r.out = read(out);
    r.err = read(err);
    return r;
  }
  // run() changes folder before it starts the command, so a relative path here would be looked up
  // in the catalogue's folder.
  const std::string import_bin = KORVEN_IMPORT_BIN;
  const std::string export_bin = KORVEN_EXPORT_BIN;
};

TEST_F(Commands, HelpVersionAndBadUsage) {
  for (const std::string& bin : {import_bin, export_bin}) {
    const Outcome help = run(bin + " --help");
    EXPECT_EQ(help.status, 0) << bin;
    EXPECT_NE(help.out.find("Usage: korven-"), std::string::npos) << bin;
    EXPECT_TRUE(help.err.empty());
    const Outcome version = run(bin + " --version");
    EXPECT_EQ(version.status, 0);
    // rfind with position 0 tests for a prefix: the version line must start with the program's
    // file name and a blank.
    EXPECT_EQ(version.out.rfind(fs::path(bin).filename().string() + " ", 0), 0u) << version.out;
    const Outcome bad = run(bin + " --frobnicate");
    EXPECT_EQ(bad.status, 2);
    EXPECT_TRUE(bad.out.empty());
    EXPECT_NE(bad.err.find("unknown option '--frobnicate'"), std::string::npos) << bad.err;
    const Outcome format = run(bin + " --format=xls");
    EXPECT_EQ(format.status, 2);
    EXPECT_NE(format.err.find("unknown format 'xls'"), std::string::npos) << format.err;
  }
  // korven-import's short forms, as the other commands take them.
  EXPECT_EQ(run(import_bin + " -h").out, run(import_bin + " --help").out);
  const Outcome short_version = run(import_bin + " -V");
  EXPECT_EQ(short_version.status, 0) << short_version.err;
  EXPECT_EQ(short_version.out, run(import_bin + " --version").out);
  // All but "soon" would pass strtod, so reading the value as a number is not enough: negative,
  // huge and not-a-number waits are refused too.
  for (const char* bad : {"-1", "soon", "1e9", "nan"}) {
    const Outcome r = run(import_bin + " --wait='" + bad + "' in.csv");
    EXPECT_EQ(r.status, 2) << bad;
    EXPECT_NE(r.err.find("bad wait '" + std::string(bad) + "'"), std::string::npos) << r.err;
  }
  // The shell hands over a real escape byte. The message must spell it out as \x1b, or printing
  // the error would clear the user's screen.
  const Outcome escaped = run(import_bin + " --format='\x1b[2J'");
  EXPECT_EQ(escaped.status, 2);
  EXPECT_NE(escaped.err.find("unknown format '\\x1b[2J'"), std::string::npos) << escaped.err;
  const Outcome none = run(import_bin);
  EXPECT_EQ(none.status, 2);
  EXPECT_EQ(none.err, "korven-import: no file to import\nTry 'korven-import --help' for more information.\n");
  // The option is the last word of the line, so there is nothing to take as its value.
  const Outcome value = run(import_bin + " --dir");
  EXPECT_EQ(value.status, 2);
  EXPECT_NE(value.err.find("option '--dir' needs a value"), std::string::npos) << value.err;
  EXPECT_EQ(run(export_bin + " extra").status, 2);
}

TEST_F(Commands, ImportSaysWhatItReadAndSummarises) {
  const std::string f = write("in.csv",
                              "album,artist,song,length,rating,lent to,date lent\n"
                              "A Title Far Longer Than Forty Characters Can Hold,Zoë,s,1:00,9,Anna,"
                              "2024-01-02\n");
  const Outcome r = run(import_bin + " '" + f + "'");
  EXPECT_EQ(r.status, 0) << r.err;
  // The counts most imports never have are shown when there are some.
  EXPECT_EQ(r.out,
            f + ": read as a spreadsheet's CSV, UTF-8, commas\n"
                "  titles imported                  1\n"
                "  songs imported                   1\n"
                "  artists added                    1\n"
                "  categories added                 0\n"
                "  media added                      0\n"
                "  fields cut                       1\n"
                "  fields with characters replaced  0\n"
                "  duplicates skipped               0\n"
                "  loans imported                   1\n"
                "  values left out                  1\n");
  // Notices go to standard error and leave the status at 0. "A Title Far Longer Than Forty
  // Characters" is exactly 40 characters, so " Can Hold" is what the cut takes off. The rating is
  // dropped but its row is still imported.
  EXPECT_EQ(r.err, "korven-import: " + f + ", line 2, column 5: rating \"9\" is no rating (0 to 5): "
                       "not imported\n"
                       "korven-import: " + f + ", line 2: title cut to 40 characters (\" Can Hold\" "
                       "left out), kept whole in the details\n");
  // The stored title is the cut one, yet the full title in the file must still be recognised as
  // its duplicate. The dry run thus compares with the real catalogue, though it writes nothing.
  const Outcome again = run(import_bin + " --dry-run '" + f + "'");
  EXPECT_EQ(again.status, 0);
  EXPECT_NE(again.out.find("Dry run: nothing was written."), std::string::npos);
  EXPECT_NE(again.out.find("  duplicates skipped               1\n"), std::string::npos) << again.out;
}

TEST_F(Commands, ImportErrorsExitOneAndWriteNothing) {
  const std::string f = write("bad.csv", "title,length\nX,soon\n");
  const auto before = folder(dir);
  const Outcome r = run(import_bin + " '" + f + "'");
  // Status 1 tells a bad file from bad usage, which is 2.
  EXPECT_EQ(r.status, 1);
  EXPECT_TRUE(r.out.empty());
  EXPECT_EQ(r.err, "korven-import: " + f + ", line 2, column 2: length \"soon\" is no time\n"
                   "korven-import: nothing was written; the catalogue is as it was\n");
  EXPECT_EQ(folder(dir), before);
}

TEST_F(Commands, AFailedImportNamesTheColumnsItLeftOutBeforeTheError) {
  const std::string f =
      write("unsorted.csv", "album_id,album,name,song\n1,A,x,s\n2,B,y,t\n1,A,x,u\n");
  const Outcome r = run(import_bin + " '" + f + "'");
  EXPECT_EQ(r.status, 1);
  EXPECT_TRUE(r.out.empty());
  const std::string at = "korven-import: " + f + ", ";
  EXPECT_EQ(r.err, at + "line 1, column 3: column \"name\" is not imported\n" + at +
                       "line 4: title number 1 is taken already (line 2)\n"
                       "korven-import: nothing was written; the catalogue is as it was\n");
}

TEST_F(Commands, TheSummaryCountsTextsTrimmedAndMarksRemovedWhenThereWereAny) {
  const std::string f = write("blanks.csv", "title;artist\n Low ; Bowie\xEF\xBB\xBF\n");
  const Outcome r = run(import_bin + " '" + f + "'");
  EXPECT_EQ(r.status, 0) << r.err;
  // Trimming is counted by text, not by blank: " Low " loses two blanks and counts once, " Bowie"
  // makes the second. The mark after Bowie has a count of its own.
  EXPECT_EQ(r.out, f + ": read as a spreadsheet's CSV, UTF-8, semicolons\n"
                       "  titles imported                  1\n"
                       "  songs imported                   0\n"
                       "  artists added                    1\n"
                       "  categories added                 0\n"
                       "  media added                      0\n"
                       "  fields cut                       0\n"
                       "  fields with characters replaced  0\n"
                       "  duplicates skipped               0\n"
                       "  texts trimmed of white space     2\n"
                       "  byte-order marks removed         1\n");
  // The removed mark gets a notice, while the trimming appears in the summary alone.
  EXPECT_EQ(r.err,
            "korven-import: " + f + ", line 2: artist: 1 byte-order mark (U+FEFF) removed\n");
}

TEST_F(Commands, ImportIntoAnotherFolderReadsFilesFromHere) {
  const fs::path other = root / "other";
  ASSERT_TRUE(new_catalogue(other));
  // The temporary stream closes at the end of the statement, so the file is complete before the
  // command reads it.
  std::ofstream(dir / "here.csv") << "title\nFrom here\n";
  // --dir chooses the catalogue only; here.csv is still looked up in the current folder, which
  // run() sets to dir.
  const Outcome r = run(import_bin + " --dir '" + other.string() + "' here.csv");
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out.rfind("here.csv: read as", 0), 0u) << r.out;
  ASSERT_EQ(titles(other).size(), 1u);
  EXPECT_TRUE(titles().empty());
}

TEST_F(Commands, ExportToStandardOutputAndToAFile) {
  ASSERT_TRUE(import({write("in.csv", "title,artist\nOne,A\n")}).ok);
  const Outcome json = run(export_bin);
  EXPECT_EQ(json.status, 0) << json.err;
  // Without options the export is JSON on standard output. The exact comparison holds only while
  // an export contains nothing that differs from run to run, such as a time.
  EXPECT_EQ(json.out, export_text(ExportFormat::Json));
  const Outcome csv = run(export_bin + " -f csv -o backup.csv");
  EXPECT_EQ(csv.status, 0) << csv.err;
  EXPECT_TRUE(csv.out.empty());
  EXPECT_EQ(read(dir / "backup.csv"), export_text(ExportFormat::Csv));
  EXPECT_FALSE(fs::exists(dir / "backup.csv.partial"));
}

TEST_F(Commands, AFailedExportLeavesAnEarlierBackupAlone) {
  std::ofstream(root / "backup.json") << "the earlier backup";
  const fs::path empty = root / "not-a-catalogue";
  fs::create_directories(empty);
  // The folder has no catalogue, so the export fails with its output file already named. That file
  // must not be emptied before the export has succeeded.
  const Outcome r = run(export_bin + " --dir '" + empty.string() + "' --output '" +
                    (root / "backup.json").string() + "'");
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.err.find("KVDEF.DAT is missing"), std::string::npos) << r.err;
  EXPECT_EQ(read(root / "backup.json"), "the earlier backup");
  // Nobody can create a folder under /proc, not even root, so this fails whoever runs the tests.
  const Outcome unwritable = run(export_bin + " -o /proc/no/such/file");
  EXPECT_EQ(unwritable.status, 1);
  EXPECT_NE(unwritable.err.find("cannot be written"), std::string::npos) << unwritable.err;
}

TEST_F(Commands, AnExportThatNeverFindsTheCatalogueAtRestGivesUpAndWritesNothing) {
  ASSERT_TRUE(import({write("in.csv", "title,artist\nOne,A\n")}).ok);
  // A rollback journal that holds a transaction: korven is in the middle of a commit
  // (and holds the catalogue, as its locks on the anchor show).
  std::ofstream(dir / "KVTITLE.DAT-journal", std::ios::binary)
      << std::string("\xd9\xd5\x05\xf9\x20\xa1\x63\xd7", 8) << std::string(512, '\0');
  // POSIX record locks belong to the process: this test's own calls would not be stopped by the
  // lock, but the commands run() starts are. Closing any descriptor of this file here would drop
  // it, so nothing in this process may open and close the anchor until the lock has served.
  const int anchor = ::open((dir / "KORVEN.LCK").c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
  ASSERT_GE(anchor, 0);
  // Zeroed, so start and length are 0, which together with SEEK_SET locks the whole file.
  struct flock lock {};
  lock.l_type = F_WRLCK;
  lock.l_whence = SEEK_SET;
  ASSERT_EQ(::fcntl(anchor, F_SETLK, &lock), 0);
  // The two lines also cover both spellings of the options, a wait of nothing and a fraction of a
  // second.
  for (const char* args : {" --wait=0 -o backup.json", " -w 0.02 -f csv --output=backup.json"}) {
    const Outcome r = run(export_bin + args);
    EXPECT_EQ(r.status, 1) << args;
    EXPECT_EQ(r.err, "korven-export: the catalogue was being written to all the time; try again\n")
        << args;
    EXPECT_TRUE(r.out.empty());
    EXPECT_FALSE(fs::exists(dir / "backup.json")) << args;
    EXPECT_FALSE(fs::exists(dir / "backup.json.partial")) << args;
  }
  // Standard output cannot be taken back, so the export must not print anything before it knows
  // that it has read the catalogue at rest.
  const Outcome to_stdout = run(export_bin + " --wait 0");
  EXPECT_EQ(to_stdout.status, 1);
  EXPECT_TRUE(to_stdout.out.empty()) << "nothing of an export that gave up";
  // The catalogue is still busy here, yet the status is 2 and not 1: the options are judged before
  // the catalogue matters. An empty value is no wait either.
  for (const char* bad : {"-1", "soon", "1e9", "nan", ""}) {
    const Outcome r = run(export_bin + " --wait='" + bad + "'");
    EXPECT_EQ(r.status, 2) << bad;
    EXPECT_NE(r.err.find("bad wait"), std::string::npos) << r.err;
  }
  // The same journal when nothing holds the catalogue: left by a program that stopped.
  ::close(anchor);
  // With the lock gone the same journal gives another error, one that does not ask the user to try
  // again.
  const Outcome left = run(export_bin + " --wait=0");
  EXPECT_EQ(left.status, 1);
  EXPECT_EQ(left.err, std::string("korven-export: ") + kLeftJournal + "\n");
  fs::remove(dir / "KVTITLE.DAT-journal");
  // With the journal removed the export succeeds, so a wait of 0 still allows one attempt.
  const Outcome once = run(export_bin + " --wait=0 -o backup.json");
  EXPECT_EQ(once.status, 0) << once.err;
  EXPECT_EQ(read(dir / "backup.json"), export_text(ExportFormat::Json));
}

}  // namespace
}  // namespace kv::exchange::test
