// The command lines of the built programs, run without a terminal: options are handled
// before anything else, and a wrong command line touches nothing. And `make run` from a
// non-terminal stops before it builds.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>

#include "base/options.hpp"
#include "e2e/catalogue_support.hpp"
#include "e2e/process.hpp"

namespace kv::e2e {
namespace {

namespace fs = std::filesystem;

// Adds a listing of the test's directory to the catalogue base, so that a test can compare every
// name before and after a run instead of looking only for the files it expects.
class CommandLines : public CatalogueE2E {
 protected:
  // Lists the top level only, and by name: a file whose contents changed still compares equal. The
  // set removes the unspecified order of directory_iterator from the comparison.
  std::set<std::string> names() const {
    std::set<std::string> out;
    for (const auto& e : fs::directory_iterator(dir)) out.insert(e.path().filename().string());
    return out;
  }
};

TEST_F(CommandLines, OptionsAreHandledFirstAndAWrongLineTouchesNothing) {
  ASSERT_EQ(run_program({KORVEN_INIT_BIN, dir.string()}).status, 0);
  const std::set<std::string> prepared = names();  // KVDEF.DAT only
  struct Case {
    std::vector<std::string> argv;
    int status;
    std::string out_start, err_start;
  };
  const std::string korven = KORVEN_BIN, init = KORVEN_INIT_BIN, demo = KORVEN_DEMO_BIN;
  // An empty out_start or err_start means that stream must stay empty, not that it goes unchecked.
  // The --bogus case wants status 2, nothing on standard output, and an error that names the
  // option before the usage.
  const Case cases[] = {
      {{korven, "--help"}, 0, "Usage: korven [OPTION]...\n", ""},
      {{korven, "-h"}, 0, "Usage: korven [OPTION]...\n", ""},
      {{korven, "--version"}, 0, "korven ", ""},
      {{korven, "--bogus"}, 2, "", "korven: unknown option '--bogus'\nUsage: korven"},
      {{korven, "music"}, 2, "", "korven: unexpected argument 'music'\nUsage: korven"},
      {{init, "--help"}, 0, "Usage: korven-init [OPTION]... [DIR]\n", ""},
      {{init, "--version"}, 0, "korven-init ", ""},
      {{init, "-x"}, 2, "", "korven-init: unknown option '-x'\nUsage: korven-init"},
      {{init, "--force"}, 2, "", "korven-init: unknown option '--force'\nUsage: korven-init"},
      {{init, "one", "two"}, 2, "", "korven-init: unexpected argument 'two'\nUsage: korven-init"},
      {{demo, "--help"}, 0, "Usage: korven-demo [OPTION]... CSV DIR\n", ""},
      {{demo, "--version"}, 0, "korven-demo ", ""},
      {{demo, "-x", "tracks.csv", "."}, 2, "", "korven-demo: unknown option '-x'\nUsage: korven-demo"},
      {{demo, "tracks.csv"}, 2, "", "korven-demo: missing operand\nUsage: korven-demo"},
      {{demo, "tracks.csv", ".", "more"}, 2, "",
       "korven-demo: unexpected argument 'more'\nUsage: korven-demo"},
  };
  for (const auto& c : cases) {
    // The label is the program's base name and its first argument, as in "korven-init -x". Without
    // a slash, rfind gives npos, and npos + 1 wraps to 0, which keeps the whole name. Each case
    // needs at least one argument because argv[1] is read here.
    const std::string line = c.argv[0].substr(c.argv[0].rfind('/') + 1) + " " + c.argv[1];
    // No terminal on standard input: options come before the terminal is looked at.
    const Finished f = run_program(c.argv, {.workdir = dir.string()});
    // A run that was killed has no status, and an empty optional equals no number, so it fails
    // here too.
    EXPECT_EQ(f.status, c.status) << line;
    EXPECT_TRUE(f.out.starts_with(c.out_start)) << line << ": " << f.out;
    EXPECT_TRUE(f.err.starts_with(c.err_start)) << line << ": " << f.err;
    // Every string starts with the empty string, so the prefix check above passes whatever was
    // written; only this comparison proves the silence.
    if (c.out_start.empty()) {
      EXPECT_EQ(f.out, "") << line;
    }
    if (c.err_start.empty()) {
      EXPECT_EQ(f.err, "") << line;
    }
    // Compared after each case, so the label names the first command that left something behind.
    // The directory is not reset between cases, and later ones would fail as well.
    EXPECT_EQ(names(), prepared) << line << ": no data file, no folder named after an option";
  }
}

// The help lists the settings of KORVEN.INI as their table has them, also when the file
// holds a bad one (the help comes before the settings are read).
TEST_F(CommandLines, KorvenHelpListsTheSettings) {
  // The temporary stream closes at the end of the statement, so the file is complete before the
  // program starts.
  std::ofstream(dir / "KORVEN.INI") << "colour = blue\n";
  const Finished f = run_program({KORVEN_BIN, "--help"}, {.workdir = dir.string()});
  EXPECT_EQ(f.status, 0) << f.err;
  // Searched as one string, so the table's text must stand directly between the heading and the
  // ESCDELAY sentence, with nothing added or missing.
  EXPECT_NE(f.out.find("(# or ; starts a comment):\n" + base::options_help() +
                       "The ESCDELAY environment variable overrides escdelay."),
            std::string::npos)
      << f.out;
}

TEST_F(CommandLines, KorvenInitTakesADirectoryWithADashAfterTwoDashes) {
  // The name is relative to the working directory, which puts the new folder under dir. The test
  // does not create it; the program has to.
  const Finished f = run_program({KORVEN_INIT_BIN, "--", "-odd"}, {.workdir = dir.string()});
  EXPECT_EQ(f.status, 0) << f.err;
  EXPECT_TRUE(fs::exists(dir / "-odd" / "KVDEF.DAT"));
}

// korven-demo fills an empty catalogue once; whatever stops it is said on standard error
// with status 1, and a catalogue that holds titles is left as it is.
TEST_F(CommandLines, KorvenDemoFillsAnEmptyCatalogueAndSaysWhyItCannot) {
  ASSERT_EQ(run_program({KORVEN_INIT_BIN, dir.string()}).status, 0);
  const fs::path csv = dir / "tracks.csv";
  std::ofstream(csv) << "album_id,album,artist,genre,track_no,track,composer,milliseconds\n"
                        "1,First,AC/DC,Rock,1,Opening,Someone,343719\n";
  const std::string demo = KORVEN_DEMO_BIN;
  const Finished filled = run_program({demo, csv.string(), dir.string()});
  EXPECT_EQ(filled.status, 0) << filled.err;
  EXPECT_EQ(filled.out + filled.err, "");
  // Fatal, because file_size on the next line throws when the file is missing.
  ASSERT_TRUE(fs::exists(dir / "KVTITLE.DAT"));
  const auto size = fs::file_size(dir / "KVTITLE.DAT");

  struct Case {
    std::vector<std::string> argv;
    std::string err_start;
  };
  // Each case breaks one thing only: the first repeats the successful run on the filled catalogue,
  // the second names a folder that is never made, and the third pairs an existing folder with a
  // missing list.
  const Case cases[] = {
      {{demo, csv.string(), dir.string()}, "korven-demo: the catalogue already holds titles\n"},
      {{demo, csv.string(), (dir / "missing").string()}, "korven-demo: cannot enter "},
      {{demo, (dir / "none.csv").string(), (dir / "empty").string()}, "korven-demo: cannot read "},
  };
  // Must exist before the loop, or the third case would stop at the folder and not at the track
  // list.
  fs::create_directory(dir / "empty");
  for (const auto& c : cases) {
    const Finished f = run_program(c.argv);
    EXPECT_EQ(f.status, 1) << c.err_start;
    EXPECT_EQ(f.out, "") << c.err_start;
    EXPECT_TRUE(f.err.starts_with(c.err_start)) << f.err;
  }
  EXPECT_EQ(fs::file_size(dir / "KVTITLE.DAT"), size) << "the filled catalogue is untouched";
  EXPECT_TRUE(fs::is_empty(dir / "empty")) << "no file is made without a track list";
}

// Puts the extra options before the target and hands back standard output, with the full result in
// f. BUILD and DEMO given on the command line override the makefile's own values, so anything made
// lands in the test's directory, where its absence can be checked.
std::string make_run(const std::vector<std::string>& extra, const fs::path& dir, Finished& f) {
  std::vector<std::string> argv{"make", "--no-print-directory", "-C", KORVEN_SOURCE_DIR};
  argv.insert(argv.end(), extra.begin(), extra.end());
  argv.insert(argv.end(), {"run", "BUILD=" + (dir / "build").string(),
                           "DEMO=" + (dir / "demo").string(), "JOBS=1"});
  f = run_program(argv, {.workdir = dir.string()});
  return f.out;
}

TEST_F(CommandLines, MakeRunWithoutATerminalSaysSoAndStopsBeforeBuilding) {
  Finished f;
  make_run({}, dir, f);
  // Fatal, because the next line dereferences the status, which is empty if make was killed at the
  // time limit.
  ASSERT_TRUE(f.status);
  EXPECT_NE(*f.status, 0);
  EXPECT_NE(f.err.find("korven: standard input is not a terminal\n"), std::string::npos) << f.err;
  EXPECT_FALSE(fs::exists(dir / "build")) << "nothing was built";
  EXPECT_FALSE(fs::exists(dir / "demo"));
}

// What `make run` would build: the programs it runs, never the tests and benchmarks.
TEST_F(CommandLines, MakeRunBuildsOnlyTheProgramsItRuns) {
  Finished f;
  // With -n make prints the commands of the recipe instead of running them, so the build line can
  // be read without building.
  const std::string commands = make_run({"-n"}, dir, f);
  ASSERT_EQ(f.status, 0) << f.err;
  std::istringstream in(commands);
  int builds = 0;
  for (std::string line; std::getline(in, line);) {
    if (line.find("cmake --build") == std::string::npos) continue;
    ++builds;
    EXPECT_NE(line.find("--target korven korven-init korven-demo"), std::string::npos) << line;
  }
  // Without the count, output with no build line at all would pass, since the loop would have
  // checked nothing.
  EXPECT_EQ(builds, 1) << commands;
  EXPECT_FALSE(fs::exists(dir / "build"));
}

}  // namespace
}  // namespace kv::e2e
