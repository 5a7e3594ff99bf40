// Opening record files writes nothing to disk unless something must be written: a file
// created, or keys rebuilt. Every write, sync and deletion SQLite makes is counted.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <string>

#include "data/file.hpp"
#include "data/records.hpp"
#include "support/bound_file.hpp"
#include "fixture.hpp"
#include "support/io_counter.hpp"

namespace kv::data {
using kv::test::BoundFile;

namespace {

using testing::kOk;
using testing::StoreTest;

class Open : public StoreTest {
 protected:
  test::IoCounter io;  // first: it outlives the files' connection
  TitleRecord tit;
  CutRecord cut;
  ArtistRecord art;
  CategoryRecord cat;
  MediaRecord med;
  SettingsRecord def;
  BoundFile<SettingsRecord> fdef{def};
  BoundFile<TitleRecord> ftit{tit};
  BoundFile<CutRecord> fcut{cut};
  BoundFile<ArtistRecord> fart{art};
  BoundFile<CategoryRecord> fcat{cat};
  BoundFile<MediaRecord> fmed{med};
  Table* all[6] = {&fdef.table(), &ftit.table(), &fcut.table(),
                   &fart.table(), &fcat.table(), &fmed.table()};

  // A catalogue of the six files with a few records, closed again.
  void make() {
    for (Table* t : all) ASSERT_EQ(t->create(), kOk) << t->layout().file;
    fdef.add();
    for (int i = 1; i <= 30; ++i) {
      ftit.clear();
      tit.TITLE = "Title " + std::to_string(i);
      tit.TITLE_NO = i;
      ftit.add();
      fcut.clear();
      cut.TITLE_NO = i;
      cut.CUT_NO = 1;
      cut.SONG_TITLE = "Song";
      fcut.add();
    }
    for (Table* t : all) ASSERT_EQ(t->close(), kOk);
    io.reset();
  }
  void open_all() {
    for (Table* t : all) ASSERT_EQ(t->open(), kOk) << t->layout().file;
  }
};

TEST_F(Open, OpeningAndReadingSixFilesWritesAndSyncsNothing) {
  ASSERT_NO_FATAL_FAILURE(make());
  ASSERT_NO_FATAL_FAILURE(open_all());
  ftit.set(TitleRecord::TITLE_KEY);
  ftit.next();
  EXPECT_EQ(ftit.error_code(), 0);
  fdef.get(1);
  EXPECT_EQ(fdef.error_code(), 0);
  for (Table* t : all) EXPECT_EQ(t->close(), kOk);
  EXPECT_EQ(io.counts().writes, 0);
  EXPECT_EQ(io.counts().syncs, 0);
  EXPECT_EQ(io.counts().deletes, 0);
}

TEST_F(Open, FilesOpenedStillKeepAnotherProgramOut) {
  ASSERT_NO_FATAL_FAILURE(make());
  ASSERT_NO_FATAL_FAILURE(open_all());
  // The lock taken at open: another connection can neither write nor take the file, nor
  // read it, nor take the anchor that keeps out a second copy of the program.
  for (const char* file : {"KVTITLE.DAT", "KVDEF.DAT", "KORVEN.LCK"}) {
    SCOPED_TRACE(file);
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open_v2(file, &db, SQLITE_OPEN_READWRITE, nullptr), SQLITE_OK);
    EXPECT_NE(sqlite3_exec(db, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr), SQLITE_OK);
    EXPECT_NE(sqlite3_exec(db, "SELECT count(*) FROM sqlite_schema", nullptr, nullptr, nullptr),
              SQLITE_OK);
    sqlite3_close(db);
  }
  // Writes go on as before, each durable.
  ftit.clear();
  tit.TITLE = "New";
  tit.TITLE_NO = 99;
  ftit.add();
  EXPECT_EQ(ftit.error_code(), 0);
  EXPECT_GT(io.counts().syncs, 0);
}

// An anchor that held something else is saved aside and emptied; nothing of what it held
// (here a header of small pages that keep most of each page in reserve) shapes the anchor
// the store goes on with, nor the next start.
TEST_F(Open, AnAnchorEmptiedOfAForeignFileKeepsNothingOfIt) {
  std::string foreign(1024, '\0');
  foreign.replace(0, 16, std::string("SQLite format 3") + '\0');
  foreign[16] = 2;    // pages of 512 bytes
  foreign[18] = foreign[19] = 1;
  foreign[20] = 100;  // bytes reserved at the end of every page
  foreign[21] = 64;
  foreign[22] = 32;
  foreign[23] = 32;
  {
    FILE* f = std::fopen("KORVEN.LCK", "wb");
    ASSERT_NE(f, nullptr);
    ASSERT_EQ(std::fwrite(foreign.data(), 1, foreign.size(), f), foreign.size());
    std::fclose(f);
  }
  for (int start = 1; start <= 2; ++start) {
    SCOPED_TRACE(start);
    if (start == 1) {
      // Creates every file: a transaction that takes the anchor too.
      ASSERT_NO_FATAL_FAILURE(make());
    } else {
      ASSERT_NO_FATAL_FAILURE(open_all());
      ftit.clear();
      tit.TITLE = "Added";
      tit.TITLE_NO = 31;
      ftit.add();  // a commit over the files
      EXPECT_EQ(ftit.error_code(), 0) << ftit.error_text();
      for (Table* t : all) EXPECT_EQ(t->close(), kOk);
    }
    std::FILE* f = std::fopen("KORVEN.LCK.old", "rb");
    ASSERT_NE(f, nullptr);
    std::string saved(2048, '\0');
    saved.resize(std::fread(saved.data(), 1, saved.size(), f));
    std::fclose(f);
    EXPECT_EQ(saved, foreign);
    EXPECT_FALSE(std::filesystem::exists("KORVEN.LCK.old1")) << "saved aside only once";
  }
  ASSERT_NO_FATAL_FAILURE(open_all());
  EXPECT_EQ(ftit.records(), 31);
}

TEST_F(Open, ACreationOrARebuildDoesWrite) {
  ASSERT_EQ(ftit.table().create(), kOk);
  EXPECT_GT(io.counts().writes, 0);
  EXPECT_GT(io.counts().syncs, 0);
  ftit.close();
  {
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open("KVTITLE.DAT", &db), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(db, "DROP INDEX TITLE_KEY", nullptr, nullptr, nullptr), SQLITE_OK);
    sqlite3_close(db);
  }
  io.reset();
  ASSERT_EQ(ftit.table().open(), Status(KEY_FILE_MUST_BE_REBUILT));
  EXPECT_EQ(io.counts().writes, 0);
  EXPECT_EQ(ftit.table().build_keys(), kOk);
  EXPECT_GT(io.counts().writes, 0);
  EXPECT_GT(io.counts().syncs, 0);
}

}  // namespace
}  // namespace kv::data
