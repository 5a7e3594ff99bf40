// What goes with a title and its songs: their details and loans follow every delete, a
// song's new number and a copy of the title.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "data/records.hpp"
#include "songs/songs.hpp"
#include "support/catalogue.hpp"

namespace kv::songs {
namespace {

using namespace data;

class DetailsRules : public test::CatalogueTest {
 protected:
  void add_details(int32_t title_no, const std::string& label, const std::string& location) {
    DetailRecord d;
    d.TITLE_NO = title_no;
    d.LABEL = label;
    d.CATALOG_NOS = "SD 7200\nK 50019";
    d.BARCODE = "075678155528";
    d.RELEASED = "1971-11-08";
    d.COUNTRY = "UK";
    d.FORMAT = "LP, Album, Gatefold";
    d.DISCS = 1;
    d.MEDIA_COND = "VG+";
    d.SLEEVE_COND = "VG";
    d.RATING = 5;
    d.ADDED = "2020-01-02";
    d.BOUGHT = "2019-12-24";
    d.PRICE = 2500;
    d.CURRENCY = "EUR";
    d.WHERE_BOUGHT = "Flea market";
    d.LOCATION = location;
    d.TAGS = "classic\nrock";
    d.DISCOGS_ID = "1234567";
    d.MB_ID = "0a1b2c3d-0000-4000-8000-000000000001";
    d.FULL_TITLE = "A title longer than the forty characters of the title field";
    d.FULL_ARTIST = "An artist";
    const Status s = cat.details.add(d);
    ASSERT_TRUE(s.ok()) << s.text();
  }
  void add_song_details(int32_t title_no, int cut_no, int disc, const std::string& artist) {
    SongDetailRecord d;
    d.TITLE_NO = title_no;
    d.CUT_NO = static_cast<uint8_t>(cut_no);
    d.DISC = static_cast<uint8_t>(disc);
    d.ARTIST = artist;
    const Status s = cat.song_details.add(d);
    ASSERT_TRUE(s.ok()) << s.text();
  }
  void lend(int32_t title_no, const std::string& to, const std::string& returned = "") {
    LoanRecord l;
    l.TITLE_NO = title_no;
    l.BORROWER = to;
    l.LENT = "2026-12-01";
    l.RETURNED = returned;
    const Status s = cat.loans.add(l);
    ASSERT_TRUE(s.ok()) << s.text();
  }
  // The titles that have a record in file, in its record order.
  template <class R>
  std::vector<int32_t> titles_in(File<R>& file) {
    std::vector<int32_t> out;
    file.set_record_order();
    for (R r; file.next(r).ok();) out.push_back(r.TITLE_NO);
    return out;
  }
  std::vector<std::string> song_details_of(int32_t title_no) {
    std::vector<std::string> out;
    SongDetailRecord d = cleared<SongDetailRecord>(Fill::Lowest);
    d.TITLE_NO = title_no;
    cat.song_details.set_at(SongDetailRecord::TITLE_NO_KEY, d);
    while (cat.song_details.next(d).ok() && d.TITLE_NO == title_no)
      out.push_back(std::to_string(d.CUT_NO) + "/" + std::to_string(d.DISC) + "/" + d.ARTIST.str());
    return out;
  }
};

// A title's songs, their details, its details and all its loans (out and back) go; the
// neighbouring titles' stay.
TEST_F(DetailsRules, ADeletedTitleTakesEverythingOfItsOwnAndNothingElse) {
  for (int32_t n : {4, 5, 6}) {
    add_title("T" + std::to_string(n), n);
    ASSERT_NO_FATAL_FAILURE(add_details(n, "Label " + std::to_string(n), "Shelf"));
    for (int s = 1; s <= 2; ++s) {
      add_song(n, s, "S");
      ASSERT_NO_FATAL_FAILURE(add_song_details(n, s, 1, "A"));
    }
    ASSERT_NO_FATAL_FAILURE(lend(n, "Ann", "2026-12-05"));
    ASSERT_NO_FATAL_FAILURE(lend(n, "Bob"));
  }
  {
    AtomicUnit unit(cat.store());
    const Status s = delete_title_records(cat, 5);
    ASSERT_TRUE(s.ok()) << s.text();
    ASSERT_TRUE(unit.commit().ok());
  }
  EXPECT_EQ(songs_of(5), 0);
  EXPECT_EQ(titles_in(cat.details), (std::vector<int32_t>{4, 6}));
  EXPECT_EQ(titles_in(cat.song_details), (std::vector<int32_t>{4, 4, 6, 6}));
  EXPECT_EQ(titles_in(cat.loans), (std::vector<int32_t>{4, 4, 6, 6}));
}

// Left uncommitted, the delete takes nothing back with it.
TEST_F(DetailsRules, AnUncommittedDeleteLeavesTheDetailsAndLoans) {
  add_title("Kept", 5);
  ASSERT_NO_FATAL_FAILURE(add_details(5, "Atlantic", "Box 3"));
  ASSERT_NO_FATAL_FAILURE(add_song_details(5, 1, 2, "Guest"));
  ASSERT_NO_FATAL_FAILURE(lend(5, "Ann"));
  {
    AtomicUnit unit(cat.store());
    ASSERT_TRUE(delete_title_records(cat, 5).ok());
  }
  EXPECT_EQ(titles_in(cat.details), (std::vector<int32_t>{5}));
  EXPECT_EQ(titles_in(cat.song_details), (std::vector<int32_t>{5}));
  EXPECT_EQ(titles_in(cat.loans), (std::vector<int32_t>{5}));
}

// A song's details move with its number and go with it; a song without details, or a
// number that stays, changes nothing.
TEST_F(DetailsRules, SongDetailsFollowTheSongsNumber) {
  ASSERT_NO_FATAL_FAILURE(add_song_details(7, 3, 2, "Guest"));
  ASSERT_NO_FATAL_FAILURE(add_song_details(7, 4, 2, "Other"));
  struct Case {
    const char* name;
    int from, to;
    std::vector<std::string> after;
  };
  const Case cases[] = {
      {"moved", 3, 9, {"4/2/Other", "9/2/Guest"}},
      {"kept", 4, 4, {"4/2/Other", "9/2/Guest"}},
      {"without details", 1, 2, {"4/2/Other", "9/2/Guest"}},
      {"deleted", 9, 0, {"4/2/Other"}},
  };
  for (const Case& c : cases) {
    const Status s = move_song_details(cat, 7, c.from, c.to);
    EXPECT_TRUE(s.ok()) << c.name << ": " << s.text();
    EXPECT_EQ(song_details_of(7), c.after) << c.name;
  }
}

// A copy describes the same release: label, catalogue numbers, barcode, date, country,
// format, discs, identifiers and full names, and its songs' details; but the condition,
// rating, dates, purchase, location and tags are the copy's own, and start empty.
TEST_F(DetailsRules, ACopyTakesTheReleaseButNotTheCopysOwnDetails) {
  ASSERT_NO_FATAL_FAILURE(add_details(1, "Atlantic", "Shelf 2"));
  ASSERT_NO_FATAL_FAILURE(add_song_details(1, 1, 1, "Guest"));
  ASSERT_NO_FATAL_FAILURE(add_song_details(1, 2, 2, ""));
  ASSERT_NO_FATAL_FAILURE(lend(1, "Ann"));
  const Status s = copy_release_details(cat, 1, 2);
  ASSERT_TRUE(s.ok()) << s.text();
  DetailRecord copy;
  copy.TITLE_NO = 2;
  ASSERT_TRUE(cat.details.get(DetailRecord::TITLE_NO_KEY, copy).ok());
  EXPECT_EQ(copy.LABEL.str(), "Atlantic");
  EXPECT_EQ(copy.CATALOG_NOS.str(), "SD 7200\nK 50019");
  EXPECT_EQ(copy.BARCODE.str(), "075678155528");
  EXPECT_EQ(copy.RELEASED.str(), "1971-11-08");
  EXPECT_EQ(copy.COUNTRY.str(), "UK");
  EXPECT_EQ(copy.FORMAT.str(), "LP, Album, Gatefold");
  EXPECT_EQ(copy.DISCS, 1);
  EXPECT_EQ(copy.DISCOGS_ID.str(), "1234567");
  EXPECT_EQ(copy.MB_ID.str(), "0a1b2c3d-0000-4000-8000-000000000001");
  EXPECT_EQ(copy.FULL_TITLE.str(), "A title longer than the forty characters of the title field");
  EXPECT_EQ(copy.FULL_ARTIST.str(), "An artist");
  for (const auto& [name, value] : std::vector<std::pair<const char*, std::string>>{
           {"media condition", copy.MEDIA_COND.str()}, {"sleeve condition", copy.SLEEVE_COND.str()},
           {"date added", copy.ADDED.str()},         {"purchase date", copy.BOUGHT.str()},
           {"currency", copy.CURRENCY.str()},         {"where bought", copy.WHERE_BOUGHT.str()},
           {"location", copy.LOCATION.str()},         {"tags", copy.TAGS.str()}}) {
    EXPECT_EQ(value, "") << name;
  }
  EXPECT_EQ(copy.RATING, 0);
  EXPECT_EQ(copy.PRICE, 0);
  EXPECT_EQ(song_details_of(2), (std::vector<std::string>{"1/1/Guest", "2/2/"}));
  EXPECT_EQ(song_details_of(1), (std::vector<std::string>{"1/1/Guest", "2/2/"})) << "the original keeps its own";
  EXPECT_EQ(titles_in(cat.loans), (std::vector<int32_t>{1})) << "a loan is the copy's own";
}

// A title without details copies none.
TEST_F(DetailsRules, ACopyOfATitleWithoutDetailsHasNone) {
  ASSERT_TRUE(copy_release_details(cat, 1, 2).ok());
  EXPECT_EQ(cat.details.records(), 0);
  EXPECT_EQ(cat.song_details.records(), 0);
}

}  // namespace
}  // namespace kv::songs
