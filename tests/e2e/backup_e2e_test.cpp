// korven's backups end to end at 80x25: one before the first change of a run, none for a
// run that only reads, none with backups = 0; a backup that cannot be made shown in the
// stop box, the change made all the same (Enter goes on, Esc ends the program after it).
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <filesystem>
#include <fstream>

#include "data/backup.hpp"
#include "e2e/catalogue_support.hpp"

namespace kv::e2e {
namespace {

namespace fs = std::filesystem;

long titles_in(const fs::path& file) {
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

class BackupsE2E : public CatalogueE2E {
 protected:
  // From the main menu: deletes the first title of the list, showing `gone`, and stays in
  // the list.
  void delete_first(const std::string& gone) {
    ASSERT_TRUE(wait(gone));
    keys({"C-PageUp", "DC"});
    ASSERT_TRUE(wait("Press Enter to Delete"));
    keys({"Enter"});
  }
  void wait_gone(const std::string& gone) {
    ASSERT_TRUE(t->wait_for("the title list without " + gone, [&](const std::string& s) {
      return s.find("Find by Title:") != std::string::npos && s.find(gone) == std::string::npos &&
             s.find("Program Stop") == std::string::npos;
    }));
  }
  std::size_t backups() const { return data::list_backups(dir.string()).size(); }
};

TEST_F(BackupsE2E, OneBeforeTheFirstChangeOfARun) {
  ASSERT_TRUE(init());
  ASSERT_NO_FATAL_FAILURE(add_lookups());
  ASSERT_NO_FATAL_FAILURE(add_title(1, "Alpha"));
  ASSERT_NO_FATAL_FAILURE(add_title(2, "Bravo"));
  ASSERT_NO_FATAL_FAILURE(add_title(3, "Charlie"));
  // A run that only reads keeps none.
  start();
  ASSERT_TRUE(wait(" Quit "));
  keys({"Enter"});
  ASSERT_TRUE(wait("Charlie"));
  keys({"Escape"});
  ASSERT_TRUE(wait(" Quit "));
  ASSERT_TRUE(quit());
  EXPECT_EQ(backups(), 0u);

  start();
  ASSERT_TRUE(wait(" Quit "));
  keys({"Enter"});
  ASSERT_NO_FATAL_FAILURE(delete_first("Alpha"));
  ASSERT_NO_FATAL_FAILURE(wait_gone("Alpha"));
  ASSERT_EQ(backups(), 1u);
  const std::string name = data::list_backups(dir.string()).at(0).name;
  EXPECT_EQ(titles_in(dir / data::kBackupFolder / name / "KVTITLE.DAT"), 3);
  ASSERT_NO_FATAL_FAILURE(delete_first("Bravo"));
  ASSERT_NO_FATAL_FAILURE(wait_gone("Bravo"));
  EXPECT_EQ(backups(), 1u) << "one a run";
  keys({"Escape"});
  ASSERT_TRUE(wait(" Quit "));
  ASSERT_TRUE(quit());

  // backups = 0: none.
  std::ofstream(dir / "KORVEN.INI") << "backups = 0\n";
  start();
  ASSERT_TRUE(wait(" Quit "));
  keys({"Enter"});
  ASSERT_NO_FATAL_FAILURE(delete_first("Charlie"));
  ASSERT_TRUE(wait("Record will be Added"));  // the emptied list adds at once
  keys({"Escape"});
  ASSERT_TRUE(wait(" Quit "));
  ASSERT_TRUE(quit());
  EXPECT_EQ(backups(), 1u);
}

TEST_F(BackupsE2E, OneThatCannotBeMadeIsShownAndTheChangeIsMade) {
  ASSERT_TRUE(init());
  ASSERT_NO_FATAL_FAILURE(add_lookups());
  ASSERT_NO_FATAL_FAILURE(add_title(1, "Alpha"));
  ASSERT_NO_FATAL_FAILURE(add_title(2, "Bravo"));
  ASSERT_NO_FATAL_FAILURE(add_title(3, "Charlie"));
  std::ofstream(dir / data::kBackupFolder) << "a file where the folder goes\n";
  start();
  ASSERT_TRUE(wait(" Quit "));
  keys({"Enter"});
  ASSERT_NO_FATAL_FAILURE(delete_first("Alpha"));
  ASSERT_TRUE(wait("Program Stop"));
  EXPECT_NE(screen().find("Cannot Back Up the Catalogue - Error:"), std::string::npos)
      << screen();
  keys({"Enter"});  // goes on with the change
  ASSERT_NO_FATAL_FAILURE(wait_gone("Alpha"));
  // Told once a run.
  ASSERT_NO_FATAL_FAILURE(delete_first("Bravo"));
  ASSERT_NO_FATAL_FAILURE(wait_gone("Bravo"));
  keys({"Escape"});
  ASSERT_TRUE(wait(" Quit "));
  ASSERT_TRUE(quit());

  // Esc in the box ends the program once the change is made.
  start();
  ASSERT_TRUE(wait(" Quit "));
  keys({"Enter"});
  ASSERT_NO_FATAL_FAILURE(delete_first("Charlie"));
  ASSERT_TRUE(wait("Program Stop"));
  keys({"Escape"});
  ASSERT_TRUE(exited(1));
  EXPECT_NE(screen().find("korven: the backup before the first change failed:"),
            std::string::npos)
      << screen();
  EXPECT_EQ(titles_in(dir / "KVTITLE.DAT"), 0);
}

}  // namespace
}  // namespace kv::e2e
