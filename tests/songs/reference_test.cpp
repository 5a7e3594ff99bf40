// The reference rules: a deleted title's songs go with it; a lookup entry in use stays.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>

#include "data/records.hpp"
#include "songs/songs.hpp"
#include "support/catalogue.hpp"

namespace kv::songs {
namespace {

using namespace data;

class ReferenceTest : public test::CatalogueTest {
 protected:
  // Every title in record order, field by field.
  std::string titles_stored() {
    std::string out;
    cat.titles.set_record_order();
    for (TitleRecord t; cat.titles.next(t).ok();)
      out += std::to_string(cat.titles.pointer()) + "|" + std::to_string(t.TITLE_NO) + "|" +
             t.TITLE.str() + "|" + t.ARTIST.str() + "|" + t.CATEGORY.str() + "|" +
             t.MEDIA.str() + "|" + t.TAPE_SOURCE.str() + "\n";
    return out;
  }
  TitleRecord stored_title(int32_t number) {
    TitleRecord t = cleared<TitleRecord>();
    t.TITLE_NO = number;
    EXPECT_TRUE(cat.titles.get(TitleRecord::TITLE_NO_KEY, t).ok()) << "title " << number;
    return t;
  }
};

TEST_F(ReferenceTest, SongsOfTheDeletedTitleAndNoOthersAreRemoved) {
  for (int n : {4, 5, 6}) {
    for (int s = 1; s <= 4; ++s) add_song(n, s, "S");
  }
  const Status five = delete_songs(cat, 5);
  EXPECT_TRUE(five.ok()) << five.text();
  EXPECT_EQ(songs_of(5), 0);
  EXPECT_EQ(songs_of(4), 4);
  EXPECT_EQ(songs_of(6), 4);
  const Status seven = delete_songs(cat, 7);  // a title without songs
  EXPECT_TRUE(seven.ok()) << seven.text();
  EXPECT_EQ(cat.songs.records(), 8);
}

// A title and its songs leave in one unit: the songs' own run of writes inside it does
// not commit on its own, and a unit that never commits leaves everything in place.
TEST_F(ReferenceTest, AnUncommittedDeleteKeepsTheTitleAndAllItsSongs) {
  const int32_t recno = add_title("Kept", 5);
  for (int s = 1; s <= 6; ++s) add_song(5, s, "S");
  {
    AtomicUnit unit(cat.store());
    ASSERT_TRUE(cat.titles.remove(recno).ok());
    ASSERT_TRUE(delete_songs(cat, 5).ok());
    EXPECT_EQ(songs_of(5), 0) << "inside the unit the songs are gone";
  }
  EXPECT_EQ(cat.titles.records(), 1);
  EXPECT_EQ(songs_of(5), 6);
}

TEST_F(ReferenceTest, ACrashBeforeTheCommitLeavesTheTitleWithItsSongs) {
  const int32_t recno = add_title("Kept", 5);
  for (int s = 1; s <= 40; ++s) add_song(5, s, "S");
  EXPECT_TRUE(cat.close().ok());
  const pid_t child = fork();
  ASSERT_NE(child, -1);
  if (child == 0) {
    for (Table* t : {&cat.titles.table(), &cat.songs.table()}) ASSERT_TRUE(t->open().ok());
    AtomicUnit unit(cat.store());
    const bool removed = cat.titles.remove(recno).ok();
    const bool deleted = delete_songs(cat, 5).ok();
    _exit(removed && deleted ? 0 : 1);  // dies before the commit, as in a crash
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);
  for (Table* t : {&cat.titles.table(), &cat.songs.table()}) {
    ASSERT_TRUE(t->open().ok());
    ASSERT_EQ(t->error_code(), 0) << t->error_text();
  }
  EXPECT_EQ(cat.titles.records(), 1);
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
  bool (*const tests[])(Catalogue&, std::string_view) = {artist_in_use, category_in_use,
                                                          medium_in_use};
  for (int table = 0; table < 3; ++table) {
    for (const auto& c : cases) {
      TitleRecord t = cleared<TitleRecord>();
      t.TITLE = "x";
      t.TITLE_NO = static_cast<int32_t>(cat.titles.records() + 1);
      t.ARTIST = table == 0 ? c.title_value : "";
      t.CATEGORY = table == 1 ? c.title_value : "";
      t.MEDIA = table == 2 ? c.title_value : "";
      ASSERT_TRUE(cat.titles.add(t).ok());
      const int32_t recno = cat.titles.pointer();
      EXPECT_EQ(tests[table](cat, c.entry), c.in_use) << table << ": " << c.title_value;
      ASSERT_TRUE(cat.titles.remove(recno).ok());
    }
  }
}

TEST_F(ReferenceTest, AUseByTheLastTitleIsFound) {
  for (int i = 1; i <= 50; ++i) add_title("T", i, "Other");
  add_title("Last", 51, "Wanted");
  EXPECT_TRUE(artist_in_use(cat, "Wanted"));
}

TEST_F(ReferenceTest, TheSourceMediumIsNoUse) {
  TitleRecord t = cleared<TitleRecord>();
  t.TITLE = "Copy";
  t.TITLE_NO = 1;
  t.MEDIA = "CASSETTE";
  t.TAPE_SOURCE = "CD";
  ASSERT_TRUE(cat.titles.add(t).ok());
  EXPECT_FALSE(medium_in_use(cat, "CD"));
  EXPECT_TRUE(medium_in_use(cat, "CASSETTE"));
}

// The in-use test only reads: the titles stay as they were, whether the entry is in use.
TEST_F(ReferenceTest, TheInUseTestChangesNoTitle) {
  add_title("Stored", 1, "Someone");
  add_title("Other", 2, "Someone else");
  const std::string before = titles_stored();
  EXPECT_FALSE(artist_in_use(cat, "Nobody"));
  EXPECT_TRUE(artist_in_use(cat, "Someone"));
  EXPECT_EQ(titles_stored(), before);
}

// A rename in the middle of a form's work on another title (the picker the form opened):
// the form's rewrite of its title, by record number, still lands on that title, and the
// renamed title keeps the rename.
TEST_F(ReferenceTest, AFormsRewriteAfterARenameReachesItsOwnTitle) {
  const int32_t uses = add_title("Uses it", 1, "Old");
  const int32_t current = add_title("Current", 2, "Other");
  TitleRecord edited;
  ASSERT_TRUE(cat.titles.get(current, edited).ok());
  edited.TITLE = "Edited on the form";
  const Renamed r = rename_artist(cat, "old", "New");
  EXPECT_EQ(r.titles, 1);
  EXPECT_EQ(r.error, "");
  ASSERT_TRUE(cat.titles.put(current, edited).ok());
  TitleRecord t;
  ASSERT_TRUE(cat.titles.get(current, t).ok());
  EXPECT_EQ(t.TITLE.str(), "Edited on the form");
  EXPECT_EQ(t.ARTIST.str(), "Other");
  ASSERT_TRUE(cat.titles.get(uses, t).ok());
  EXPECT_EQ(t.TITLE.str(), "Uses it");
  EXPECT_EQ(t.ARTIST.str(), "New");
  EXPECT_EQ(cat.titles.records(), 2);
}

// The entry and its titles change in one unit: a crash before the commit leaves the entry
// and every title as they were.
TEST_F(ReferenceTest, ACrashBeforeTheCommitLeavesTheEntryAndEveryTitleAsTheyWere) {
  add_artist("Old");
  for (int i = 1; i <= 40; ++i) add_title("T", i, "Old");
  EXPECT_TRUE(cat.close().ok());
  const pid_t child = fork();
  ASSERT_NE(child, -1);
  if (child == 0) {
    for (Table* t : {&cat.titles.table(), &cat.artists.table()}) ASSERT_TRUE(t->open().ok());
    AtomicUnit unit(cat.store());
    ArtistRecord entry = cleared<ArtistRecord>();
    entry.ARTIST = "Old";
    const bool read = cat.artists.get(ArtistRecord::ARTIST_KEY, entry).ok();
    entry.ARTIST = "New";
    const bool written = read && cat.artists.put(cat.artists.pointer(), entry).ok();
    const Renamed r = rename_artist(cat, "Old", "New");
    _exit(written && r.titles == 40 && r.error.empty() ? 0 : 1);  // dies before the commit
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);
  for (Table* t : {&cat.titles.table(), &cat.artists.table()}) {
    ASSERT_TRUE(t->open().ok());
    ASSERT_EQ(t->error_code(), 0) << t->error_text();
  }
  ArtistRecord entry = cleared<ArtistRecord>();
  entry.ARTIST = "Old";
  EXPECT_TRUE(cat.artists.get(ArtistRecord::ARTIST_KEY, entry).ok());
  TitleRecord t = cleared<TitleRecord>(Fill::Lowest);
  t.ARTIST = "Old";
  cat.titles.set_at(TitleRecord::ARTIST_KEY, t);
  int old = 0;
  while (cat.titles.next(t).ok() && t.ARTIST == "Old") ++old;
  EXPECT_EQ(old, 40);
}

}  // namespace
}  // namespace kv::songs
