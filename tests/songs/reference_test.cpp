// The reference rules: a deleted title's songs go with it; a lookup entry in use stays.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include "app/app.hpp"
#include "data/records.hpp"
#include "engine/session.hpp"
#include "songs/songs.hpp"
#include "support/catalogue.hpp"

namespace kv::songs {
namespace {

using namespace data;

using ReferenceTest = test::CatalogueTest;

TEST_F(ReferenceTest, SongsOfTheDeletedTitleAndNoOthersAreRemoved) {
  for (int n : {4, 5, 6}) {
    for (int s = 1; s <= 4; ++s) add_song(n, s, "S");
  }
  TIT.TITLE_NO = 5;
  KVCUT_RI();
  EXPECT_EQ(songs_of(5), 0);
  EXPECT_EQ(songs_of(4), 4);
  EXPECT_EQ(songs_of(6), 4);
  TIT.TITLE_NO = 7;  // a title without songs
  KVCUT_RI();
  EXPECT_EQ(KVCUT.records(), 8);
}

// A title and its songs leave in one unit: the songs' own run of writes inside it does
// not commit on its own, and a unit that never commits leaves everything in place.
TEST_F(ReferenceTest, AnUncommittedDeleteKeepsTheTitleAndAllItsSongs) {
  const int32_t recno = add_title("Kept", 5);
  for (int s = 1; s <= 6; ++s) add_song(5, s, "S");
  {
    AtomicUnit unit;
    KVTITLE.get(recno);
    KVTITLE.remove();
    KVCUT_RI();
    EXPECT_EQ(songs_of(5), 0) << "inside the unit the songs are gone";
  }
  EXPECT_EQ(KVTITLE.records(), 1);
  EXPECT_EQ(songs_of(5), 6);
}

TEST_F(ReferenceTest, ACrashBeforeTheCommitLeavesTheTitleWithItsSongs) {
  const int32_t recno = add_title("Kept", 5);
  for (int s = 1; s <= 40; ++s) add_song(5, s, "S");
  app::close_files();
  const pid_t child = fork();
  ASSERT_NE(child, -1);
  if (child == 0) {
    for (Table* t : {&KVTITLE.table(), &KVCUT.table()}) (void)t->open();
    AtomicUnit unit;
    KVTITLE.get(recno);
    KVTITLE.remove();
    TIT.TITLE_NO = 5;
    KVCUT_RI();
    _exit(KVCUT.error_code() == 0 ? 0 : 1);  // dies before the commit, as in a crash
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);
  for (Table* t : {&KVTITLE.table(), &KVCUT.table()}) {
    (void)t->open();
    ASSERT_EQ(t->error_code(), 0) << t->error_text();
  }
  EXPECT_EQ(KVTITLE.records(), 1);
  EXPECT_EQ(songs_of(5), 40);
}

struct UseCase {
  const char* title_value;  // what a title holds in the compared field
  const char* entry;        // the lookup entry to delete
  bool in_use;
};

// A title uses an entry when its value is the entry's key value: letter case folded, as
// the title form accepted it ("rock" is found as Rock), trailing blanks ignored.
TEST_F(ReferenceTest, InUseComparesAsTheKeyDoesInEveryTable) {
  const UseCase cases[] = {{"Rock", "Rock", true},   {"rock", "Rock", true},
                           {"ROCK  ", "Rock", true}, {"Rocks", "Rock", false},
                           {"\xC3\xA9" "cho", "\xC3\x89" "CHO", true}, {"Roc", "Rock", false}};
  void (*const tests[])() = {KVART_RD, KVCAT_RD, KVMEDIA_RD};
  for (int table = 0; table < 3; ++table) {
    for (const auto& c : cases) {
      KVTITLE.clear();
      TIT.TITLE = "x";
      TIT.TITLE_NO = static_cast<int32_t>(KVTITLE.records() + 1);
      TIT.ARTIST = table == 0 ? c.title_value : "";
      TIT.CATEGORY = table == 1 ? c.title_value : "";
      TIT.MEDIA = table == 2 ? c.title_value : "";
      KVTITLE.add();
      ART.ARTIST = c.entry;
      CAT.CATEGORY = c.entry;
      MED.MEDIA = c.entry;
      GLO.ACTION = action::Delete;
      tests[table]();
      EXPECT_EQ(GLO.ACTION == action::Done, c.in_use) << table << ": " << c.title_value;
      KVTITLE.remove();
    }
  }
}

TEST_F(ReferenceTest, AUseByTheLastTitleIsFound) {
  for (int i = 1; i <= 50; ++i) add_title("T", i, "Other");
  add_title("Last", 51, "Wanted");
  ART.ARTIST = "Wanted";
  GLO.ACTION = action::Delete;
  KVART_RD();
  EXPECT_EQ(GLO.ACTION, action::Done);
}

TEST_F(ReferenceTest, TheSourceMediumIsNoUse) {
  KVTITLE.clear();
  TIT.TITLE = "Copy";
  TIT.TITLE_NO = 1;
  TIT.MEDIA = "CASSETTE";
  TIT.TAPE_SOURCE = "CD";
  KVTITLE.add();
  MED.MEDIA = "CD";
  GLO.ACTION = action::Delete;
  KVMEDIA_RD();
  EXPECT_EQ(GLO.ACTION, action::Delete);
  MED.MEDIA = "CASSETTE";
  KVMEDIA_RD();
  EXPECT_EQ(GLO.ACTION, action::Done);
}

TEST_F(ReferenceTest, TheCurrentTitleIsReadBackAfterTheTest) {
  const int32_t first = add_title("Stored", 1, "Someone");
  add_title("Other", 2, "Someone else");
  KVTITLE.get(first);
  TIT.TITLE = "Edited but not saved";
  ART.ARTIST = "Nobody";
  GLO.ACTION = action::Delete;
  KVART_RD();
  EXPECT_EQ(TIT.TITLE.str(), "Stored");
  EXPECT_EQ(KVTITLE.pointer(), first);

  KVTITLE.get(0);  // no current title
  KVART_RD();
  EXPECT_TRUE(TIT.TITLE.blank());
}

// A rename keeps the title that was current: its place (which a form's rewrite uses) and
// what the buffer holds, saved or not.
TEST_F(ReferenceTest, ARenameKeepsTheCurrentTitle) {
  add_title("Uses it", 1, "Old");
  const int32_t current = add_title("Current", 2, "Other");
  KVTITLE.get(current);
  TIT.TITLE = "Edited but not saved";
  const Renamed r = rename_artist("old", "New");
  EXPECT_EQ(r.titles, 1);
  EXPECT_EQ(r.error, "");
  EXPECT_EQ(KVTITLE.pointer(), current);
  EXPECT_EQ(TIT.TITLE.str(), "Edited but not saved");
}

// The entry and its titles change in one unit: a crash before the commit leaves the entry
// and every title as they were.
TEST_F(ReferenceTest, ACrashBeforeTheCommitLeavesTheEntryAndEveryTitleAsTheyWere) {
  add_artist("Old");
  for (int i = 1; i <= 40; ++i) add_title("T", i, "Old");
  app::close_files();
  const pid_t child = fork();
  ASSERT_NE(child, -1);
  if (child == 0) {
    for (Table* t : {&KVTITLE.table(), &KVART.table()}) (void)t->open();
    AtomicUnit unit;
    ART.ARTIST = "Old";
    KVART.get(ART.ARTIST_KEY);
    ART.ARTIST = "New";
    KVART.put();
    const Renamed r = rename_artist("Old", "New");
    _exit(r.titles == 40 && r.error.empty() ? 0 : 1);  // dies before the commit
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);
  for (Table* t : {&KVTITLE.table(), &KVART.table()}) {
    (void)t->open();
    ASSERT_EQ(t->error_code(), 0) << t->error_text();
  }
  ART.ARTIST = "Old";
  KVART.get(ART.ARTIST_KEY);
  EXPECT_EQ(KVART.error_code(), 0);
  KVTITLE.clear(Fill::Lowest);
  TIT.ARTIST = "Old";
  KVTITLE.set_at(TitleRecord::ARTIST_KEY);
  int old = 0;
  for (KVTITLE.next(); KVTITLE.error_code() == 0 && TIT.ARTIST == "Old"; KVTITLE.next()) ++old;
  EXPECT_EQ(old, 40);
}

}  // namespace
}  // namespace kv::songs
