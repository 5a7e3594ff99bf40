// Start-up and the main menu of the real program in tmux at 80x25.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <filesystem>
#include <fstream>
#include <regex>

#include "data/catalogue.hpp"
#include "e2e/catalogue_support.hpp"

namespace kv::e2e {
namespace {

namespace fs = std::filesystem;

// Runs the program on folders in different states and checks the screen, the exit status and the
// files left behind. The state is prepared while the program is not running: by init(), through
// the catalogue classes, or by damaging a file directly. The five files listed here are those
// start-up creates when they are missing; KVDEF.DAT is not among them, because without it start-up
// stops.
const char* const kFive[] = {"KVTITLE.DAT", "KVCUT.DAT", "KVART.DAT", "KVCAT.DAT", "KVMEDIA.DAT"};

using Startup = CatalogueE2E;

TEST_F(Startup, FirstStartCreatesTheMissingFilesAndShowsTheMenu) {
  ASSERT_TRUE(init());
  // init() must leave these files out, or the check after the start would not show that the
  // program created them.
  for (const char* f : kFive) ASSERT_FALSE(fs::exists(dir / f));
  start();
  ASSERT_TRUE(wait(" List Titles by Title "));
  EXPECT_NE(screen().find("Korven - Audio Collection Catalogue"), std::string::npos);
  EXPECT_NE(screen().find("[ F1 - Help ]"), std::string::npos);
  for (const char* f : kFive) EXPECT_TRUE(fs::exists(dir / f)) << f;
  ASSERT_TRUE(quit());
}

TEST_F(Startup, MissingSettingsShowTheStopBoxUntilEsc) {
  // init() is left out on purpose, so there is no KVDEF.DAT in the folder.
  start();
  ASSERT_TRUE(wait("Cannot Open KVDEF - Error: FILE NOT FOUND"));
  EXPECT_NE(screen().find("Press Esc to quit program, Enter to continue"), std::string::npos);
  for (const char* f : kFive) EXPECT_FALSE(fs::exists(dir / f)) << f;
  keys({"Enter"});
  ASSERT_TRUE(wait("Cannot Open KVDEF - Error: FILE NOT FOUND"));
  keys({"Enter"});
  ASSERT_TRUE(wait("Cannot Open KVDEF - Error: FILE NOT FOUND"));
  EXPECT_EQ(screen().find("korven exit="), std::string::npos) << "Enter does not end it";
  keys({"Escape"});
  ASSERT_TRUE(exited(1));
  EXPECT_EQ(screen().find("Program Stop"), std::string::npos) << "the terminal is restored";
  // Once the terminal is the shell's again, one line says why and what to do (the line is
  // longer than the pane is wide: the pane's rows are read joined).
  std::string joined = screen();
  std::erase(joined, '\n');
  EXPECT_NE(joined.find("korven: no catalogue in this folder (KVDEF.DAT missing); prepare one "
                        "with: korven-init DIR"),
            std::string::npos)
      << screen();
  for (const char* f : kFive) EXPECT_FALSE(fs::exists(dir / f)) << f;
}

TEST_F(Startup, AFileThatIsNotARecordFileStopsStartUp) {
  ASSERT_TRUE(init());
  std::ofstream(dir / "KVCAT.DAT") << "not a record file";
  start();
  ASSERT_TRUE(wait("Cannot Open KVCAT - Error: INVALID DATA FILE"));
  // KVART exists and KVMEDIA does not, which shows that the files are opened in turn and that
  // start-up goes no further than the bad one.
  EXPECT_TRUE(fs::exists(dir / "KVART.DAT"));
  EXPECT_FALSE(fs::exists(dir / "KVMEDIA.DAT"));
  keys({"Escape"});
  ASSERT_TRUE(exited(1));
  EXPECT_NE(screen().find("korven: Cannot Open KVCAT - Error: INVALID DATA FILE"),
            std::string::npos)
      << screen();
}

TEST_F(Startup, DamagedTitleKeysAreRebuiltAndTheOtherFilesOpened) {
  ASSERT_TRUE(init());
  ASSERT_NO_FATAL_FAILURE(with_files([](data::Catalogue& cat) {
    for (int i = 1; i <= 20; ++i) {
      data::TitleRecord title;
      // Numbers from 101 to 120 all have three digits, so the order by text is the order by
      // number.
      title.TITLE = "Title " + std::to_string(100 + i);
      title.TITLE_NO = i;
      EXPECT_TRUE(cat.titles.add(title).ok()) << i;
    }
  }));
  // Start-up has to create this file again, which it can do only if it gets past the damaged title
  // file.
  fs::remove(dir / "KVMEDIA.DAT");
  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open((dir / "KVTITLE.DAT").c_str(), &db), SQLITE_OK);
  // Takes away the index behind the title order but leaves the records, so there is something to
  // rebuild it from.
  ASSERT_EQ(sqlite3_exec(db, "DROP INDEX \"TITLE_KEY\"", nullptr, nullptr, nullptr), SQLITE_OK);
  sqlite3_close(db);
  start();
  ASSERT_TRUE(wait(" List Titles by Title "));
  EXPECT_TRUE(fs::exists(dir / "KVMEDIA.DAT")) << "start-up went on after the rebuild";
  keys({"Enter"});
  ASSERT_TRUE(wait("Title 101"));
  EXPECT_NE(screen().find("Title 113"), std::string::npos);
  keys({"Escape"});
  ASSERT_TRUE(wait(" Quit "));
  ASSERT_TRUE(quit());
  const fs::path home = fs::current_path();
  // The catalogue opens its files in the current folder, so the test process moves there for the
  // check. The checks inside are EXPECTs because an ASSERT would return at once and leave later
  // tests in the wrong folder.
  fs::current_path(dir);
  {
    data::Catalogue cat;
    const data::Status opened = cat.titles.open();
    EXPECT_TRUE(opened.ok()) << opened.text();
    EXPECT_TRUE(cat.close().ok());
  }
  fs::current_path(home);
}

// Whether the pane shows a cell with a blue background (SGR 44).
bool has_blue_background(const std::string& colored) {
  // 44 must be a whole parameter of the sequence: ESC[1;44m and ESC[44;37m match, ESC[144m does
  // not.
  static const std::regex blue("\x1b\\[([0-9]*;)*44(;[0-9]*)*m");
  return std::regex_search(colored, blue);
}

TEST_F(Startup, MonochromeModeShowsNoColours) {
  ASSERT_TRUE(init());
  start();
  ASSERT_TRUE(wait(" Quit "));
  // Proves that blue is found in colour mode; without this, the check after the change to
  // monochrome could pass for the wrong reason.
  EXPECT_TRUE(has_blue_background(t->screen(true)));
  ASSERT_TRUE(quit());

  ASSERT_NO_FATAL_FAILURE(with_files([](data::Catalogue& cat) {
    data::SettingsRecord settings;
    // The record is read first because put() is given the whole record: only COLOR_MODE may differ
    // from what was stored.
    ASSERT_TRUE(cat.settings_file.get(1, settings).ok());
    settings.COLOR_MODE = "M";
    ASSERT_TRUE(cat.settings_file.put(1, settings).ok());
  }));
  start();
  ASSERT_TRUE(wait(" Quit "));
  EXPECT_FALSE(has_blue_background(t->screen(true))) << t->screen(true);
  ASSERT_TRUE(quit());
}

TEST_F(Startup, EscNeverLeavesTheMenuQuitAndCtrlEscDo) {
  ASSERT_TRUE(init());
  start();
  ASSERT_TRUE(wait(" Quit "));
  keys({"Escape", "Escape", "Escape", "Escape", "Escape"});
  keys({"Down"});  // the menu still takes keys after the Escs
  // The second item is now highlighted, and the two Ups further down count from it: one to the
  // first item, one more round to the last.
  keys({"Enter"});
  ASSERT_TRUE(wait("Record will be Added"));  // an empty list starts with a title
  keys({"Escape"});
  ASSERT_TRUE(wait(" Quit "));
  EXPECT_EQ(screen().find("korven exit="), std::string::npos);
  keys({"Up", "Up", "Enter"});  // Up from the second item wraps to Quit
  ASSERT_TRUE(exited());
  // No piece of a frame may be left once the program has given the terminal back.
  EXPECT_EQ(screen().find("║"), std::string::npos) << screen();

  start();
  ASSERT_TRUE(wait(" Quit "));
  ASSERT_TRUE(quit());
}

}  // namespace
}  // namespace kv::e2e
