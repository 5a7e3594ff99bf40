// The artist, category and medium pickers and their forms.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "data/records.hpp"
#include "engine/session.hpp"
#include "songs/songs.hpp"
#include "support/catalogue.hpp"

namespace kv::songs {
namespace {

using namespace data;
namespace k = ui::key;
using VT = ui::VirtualTerminal;

class LookupTest : public test::CatalogueTest {
 protected:
  // Opens a picker as the title form does: the typed value in the buffer, not found.
  template <class R, class S>
  void pick_request(File<R>& file, S& field, const std::string& value) {
    file.clear();
    field = value;
    file.get(KeyId{0});
    GLO.ACTION = action::Pick;
  }
  // The artist picker's rows (window rows 6 to 20, entry column 8).
  int top() const { return find_row("Artists") - 1; }
  int left() const { return find_col(top() + 1, "Artists") - 19; }
  std::vector<std::string> artists_shown() const {
    std::vector<std::string> out;
    for (int r = 0; r < 15; ++r) {
      std::string t(trim_right(cells(top() + 5 + r, left() + 7, 30)));
      if (t.empty()) break;
      out.push_back(t);
    }
    return out;
  }
  int artist_bar() const {
    for (int r = 0; r < 15; ++r) {
      if (colors(top() + 5 + r, left() + 7) == ui::Colors{15, 0}) return r + 1;
    }
    return 0;
  }
  bool screen_shows(const std::string& text, std::size_t snapshot) const {
    for (int r = 1; r <= 25; ++r) {
      if (VT::text(vt->snapshots().at(snapshot), r).find(text) != std::string::npos) return true;
    }
    return false;
  }
  void artists(int n) {
    for (int i = 0; i < n; ++i) add_artist(std::string("Artist ") + static_cast<char>('A' + i));
  }
};

TEST_F(LookupTest, PickerOpensAtTheNearestEntryAndEnterChoosesIt) {
  for (const char* a : {"Abba", "Beatles", "Bee Gees", "Berlin", "Blondie", "Cream"}) add_artist(a);
  pick_request(KVART, ART.ARTIST, "Bee");
  vt->keys({VT::kSnapshot, k::Enter});
  ASSERT_TRUE(run(LIST_ARTIST));
  EXPECT_EQ(GLO.ACTION, action::Done);
  EXPECT_EQ(ART.ARTIST.str(), "Bee Gees");
}

TEST_F(LookupTest, LocatorFindsTheFirstArtistAtOrAfterTheText) {
  artists(5);
  add_artist("Beatles");
  add_artist("Bee Gees");
  for (int i = 10; i < 30; ++i) add_artist("C " + std::to_string(i));
  pick_request(KVART, ART.ARTIST, "");
  vt->type("Be").keys({VT::kPause});
  run(LIST_ARTIST);
  ASSERT_GT(top(), 0);
  EXPECT_EQ(cells(top() + 3, left() + 11, 2), "Be");
  EXPECT_EQ(artists_shown().front(), "Beatles");
  EXPECT_EQ(artist_bar(), 1);
}

TEST_F(LookupTest, LocatorPastTheLastEntryHighlightsTheLast) {
  artists(20);
  pick_request(KVART, ART.ARTIST, "");
  vt->type("zz").keys({VT::kPause});
  run(LIST_ARTIST);
  EXPECT_EQ(artists_shown().back(), "Artist T");
  EXPECT_EQ(artists_shown().size(), 15u);
  EXPECT_EQ(artist_bar(), 15);
}

TEST_F(LookupTest, LocatorLimitBackspaceAndOtherKeys) {
  artists(3);
  pick_request(KVART, ART.ARTIST, "");
  // The third Down leaves the last row: an arrow key that reaches the list clears it.
  vt->type(std::string(31, 'w')).keys({VT::kPause, VT::kSnapshot, k::Backspace, VT::kPause,
                                       VT::kSnapshot, k::Down, k::Down, k::Down, VT::kSnapshot});
  run(LIST_ARTIST);
  const auto& s = vt->snapshots();
  ASSERT_GE(s.size(), 3u);
  EXPECT_EQ(VT::text(s[0], top() + 3, left() + 11, 31), std::string(30, 'w') + " ");
  EXPECT_EQ(VT::text(s[1], top() + 3, left() + 11, 30), std::string(29, 'w') + " ");
  EXPECT_EQ(VT::text(s[2], top() + 3, left() + 11, 30), std::string(30, ' '));
}

// Each list's locator: where it stands and how many characters it keeps.
TEST_F(LookupTest, EachListsLocatorKeepsItsWidth) {
  struct Case {
    void (*list)();
    const char* heading;
    int heading_col, locator_col, limit;
  };
  add_artist("Abba");
  add_category("Blues");
  add_media("CD");
  const Case cases[] = {{LIST_ARTIST, "Artists", 20, 12, 30},
                        {LIST_CAT, "Categories", 12, 11, 20},
                        {LIST_MEDIA, "Media", 9, 10, 10}};
  for (const auto& c : cases) {
    GLO.ACTION = action::Pick;
    vt->type(std::string(static_cast<std::size_t>(c.limit) + 1, 'q')).keys({VT::kPause, VT::kSnapshot, k::Esc});
    const std::size_t before = vt->snapshots().size();
    ASSERT_TRUE(run(c.list)) << c.heading;
    ASSERT_EQ(vt->snapshots().size(), before + 1);
    const auto& g = vt->snapshots().back();
    int top = 0;
    for (int r = 1; r <= 25 && top == 0; ++r) {
      if (VT::text(g, r).find(c.heading) != std::string::npos) top = r - 1;
    }
    ASSERT_GT(top, 0) << c.heading;
    const std::string line = VT::text(g, top + 1);
    const int left = static_cast<int>(data::char_count(std::string_view(line).substr(0, line.find(c.heading)))) + 1 -
                     (c.heading_col - 1);
    EXPECT_EQ(VT::text(g, top + 3, left + c.locator_col - 1, c.limit + 1),
              std::string(static_cast<std::size_t>(c.limit), 'q') + " ")
        << c.heading;
    EXPECT_EQ(GLO.ACTION, action::Pick);
  }
}

TEST_F(LookupTest, PickRequestAfterEveryEntryOpensTheLastPageAndEscGivesNoChoice) {
  artists(20);
  pick_request(KVART, ART.ARTIST, "Zz Top");
  vt->keys({VT::kSnapshot, k::Esc});
  ASSERT_TRUE(run(LIST_ARTIST));
  EXPECT_EQ(GLO.ACTION, action::Pick);
  ASSERT_EQ(vt->snapshots().size(), 1u);
  EXPECT_EQ(VT::text(vt->snapshots()[0], top() + 5 + 14, left() + 7, 8), "Artist T");
}

TEST_F(LookupTest, CtrlEnterChangesTheEntryInsteadOfChoosingIt) {
  add_artist("Abba");
  pick_request(KVART, ART.ARTIST, "Abba");
  vt->keys({k::CtrlEnter, VT::kSnapshot, k::End}).type("!").keys({k::Enter, k::Esc});
  ASSERT_TRUE(run(LIST_ARTIST));
  EXPECT_TRUE(screen_shows("Record will be Changed", 0));
  EXPECT_EQ(GLO.ACTION, action::Pick) << "no choice was made";
  ART.ARTIST = "Abba!";
  KVART.get(ART.ARTIST_KEY);
  EXPECT_EQ(KVART.error_code(), 0);
  EXPECT_EQ(KVART.records(), 1);
}

// A rename through a picker: the titles before and after, and the message it shows.
struct RenameTitle {
  const char* artist;
  const char* category;
  const char* media;
  const char* source;
};
struct RenameCase {
  void (*list)();
  const char* from;
  const char* to;
  std::vector<RenameTitle> before, after;
  const char* message;
};

class RenameTest : public LookupTest {
 protected:
  void SetUp() override {
    ASSERT_NO_FATAL_FAILURE(LookupTest::SetUp());
    for (const char* a : {"Beatles", "Stones", "A", "B", "C"}) add_artist(a);
    for (const char* cat : {"Rock", "Pop", "Jazz"}) add_category(cat);
    for (const char* m : {"CD", "Casette"}) add_media(m);
  }
  // Ctrl-Enter on the entry the picker opened at, the new name typed over the old one,
  // the message shown until a key.
  void rename(const RenameCase& c) {
    int32_t number = 0;
    for (const RenameTitle& t : c.before) {
      ++number;
      add_title("T" + std::to_string(number), number, t.artist, t.category, t.media);
      KVTITLE.get(KVTITLE.pointer());
      TIT.TAPE_SOURCE = t.source;
      KVTITLE.put();
    }
    vt->keys({k::CtrlEnter, k::End});
    for (std::size_t i = 0; i < std::string(c.from).size(); ++i) vt->keys({k::Backspace});
    vt->type(c.to).keys({k::Enter, VT::kSnapshot, ' ', VT::kSnapshot, k::Esc});
    ASSERT_TRUE(run(c.list));
    ASSERT_EQ(vt->snapshots().size(), 2u);
    EXPECT_TRUE(screen_shows(c.message, 0));
    EXPECT_FALSE(screen_shows(c.message, 1)) << "the form closed on the key";
    for (std::size_t i = 0; i < c.after.size(); ++i) {
      TIT.TITLE_NO = static_cast<int32_t>(i + 1);
      KVTITLE.get(TitleRecord::TITLE_NO_KEY);
      EXPECT_EQ(TIT.ARTIST.str(), c.after[i].artist) << i;
      EXPECT_EQ(TIT.CATEGORY.str(), c.after[i].category) << i;
      EXPECT_EQ(TIT.MEDIA.str(), c.after[i].media) << i;
      EXPECT_EQ(TIT.TAPE_SOURCE.str(), c.after[i].source) << i;
    }
  }
};

// Renaming an entry takes every title that names it along, whatever letter case the title
// was typed in, and says how many on the message line.
TEST_F(RenameTest, RenamingAnArtistChangesEveryTitleThatNamesIt) {
  pick_request(KVART, ART.ARTIST, "Beatles");
  ASSERT_NO_FATAL_FAILURE(rename({LIST_ARTIST,
                                  "Beatles",
                                  "The Beatles",
                                  {{"Beatles", "Rock", "CD", "CD"},
                                   {"beatles", "Pop", "CD", "CD"},
                                   {"Stones", "Rock", "CD", "CD"}},
                                  {{"The Beatles", "Rock", "CD", "CD"},
                                   {"The Beatles", "Pop", "CD", "CD"},
                                   {"Stones", "Rock", "CD", "CD"}},
                                  "2 Titles Changed"}));
  ART.ARTIST = "Beatles";
  KVART.get(ART.ARTIST_KEY);
  EXPECT_NE(KVART.error_code(), 0) << "the entry itself was renamed";
}

TEST_F(RenameTest, RenamingACategoryChangesEveryTitleThatNamesIt) {
  pick_request(KVCAT, CAT.CATEGORY, "Rock");
  ASSERT_NO_FATAL_FAILURE(rename({LIST_CAT,
                                  "Rock",
                                  "Rock & Pop",
                                  {{"A", "rock", "CD", "CD"}, {"B", "Jazz", "CD", "CD"}},
                                  {{"A", "Rock & Pop", "CD", "CD"}, {"B", "Jazz", "CD", "CD"}},
                                  "1 Title Changed"}));
}

// A medium is renamed where it is the medium and where it is the source medium.
TEST_F(RenameTest, RenamingAMediumChangesItAsMediumAndAsSource) {
  pick_request(KVMEDIA, MED.MEDIA, "Casette");
  ASSERT_NO_FATAL_FAILURE(rename(
      {LIST_MEDIA,
       "Casette",
       "Cassette",
       {{"A", "Rock", "casette", "CD"}, {"B", "Rock", "CD", "Casette"}, {"C", "Rock", "CD", "CD"}},
       {{"A", "Rock", "Cassette", "CD"},
        {"B", "Rock", "CD", "Cassette"},
        {"C", "Rock", "CD", "CD"}},
       "2 Titles Changed"}));
}

// Only the letter case changed: the titles take the new spelling.
TEST_F(RenameTest, ACaseOnlyRenameGivesTheTitlesTheNewSpelling) {
  pick_request(KVART, ART.ARTIST, "Stones");
  ASSERT_NO_FATAL_FAILURE(rename({LIST_ARTIST,
                                  "Stones",
                                  "STONES",
                                  {{"stones", "Rock", "CD", "CD"}, {"Stones", "Rock", "CD", "CD"}},
                                  {{"STONES", "Rock", "CD", "CD"}, {"STONES", "Rock", "CD", "CD"}},
                                  "2 Titles Changed"}));
}

// A rename onto a value that is stored already is refused as before, and no title changes.
TEST_F(LookupTest, RenamingOntoAStoredEntryIsRefusedAndNoTitleChanges) {
  add_artist("Beatles");
  add_artist("Stones");
  add_title("Abbey Road", 1, "Beatles");
  pick_request(KVART, ART.ARTIST, "Beatles");
  vt->keys({k::CtrlEnter, k::End});
  for (int i = 0; i < 7; ++i) vt->keys({k::Backspace});
  vt->type("stones").keys({k::Enter, VT::kSnapshot, k::CtrlEsc, k::Esc});
  ASSERT_TRUE(run(LIST_ARTIST));
  EXPECT_TRUE(screen_shows("CREATES DUPLICATE ENTRY", 0));
  EXPECT_EQ(KVART.records(), 2);
  TIT.TITLE_NO = 1;
  KVTITLE.get(TitleRecord::TITLE_NO_KEY);
  EXPECT_EQ(TIT.ARTIST.str(), "Beatles");
}

TEST_F(LookupTest, CategoryInUseCannotBeDeleted) {
  add_category("Jazz");
  add_category("Rock");
  add_title("Used", 1, "A", "Rock");
  pick_request(KVCAT, CAT.CATEGORY, "Rock");
  vt->keys({k::Del, VT::kSnapshot, k::Enter, k::Esc});
  ASSERT_TRUE(run(LIST_CAT));
  EXPECT_TRUE(screen_shows("Cannot DELETE; Record in Use", 0));
  EXPECT_EQ(KVCAT.records(), 2);
}

// The title form accepted "rock" as Rock (the key ignores letter case): that title uses
// Rock, which therefore stays.
TEST_F(LookupTest, ACategoryNamedInOtherLettersIsInUse) {
  add_category("Rock");
  add_title("Typed small", 1, "A", "rock");
  pick_request(KVCAT, CAT.CATEGORY, "Rock");
  vt->keys({k::Del, VT::kSnapshot, k::Enter, k::Esc});
  ASSERT_TRUE(run(LIST_CAT));
  EXPECT_TRUE(screen_shows("Cannot DELETE; Record in Use", 0));
  EXPECT_EQ(KVCAT.records(), 1);
}

TEST_F(LookupTest, MediumUsedOnlyAsSourceCanBeDeleted) {
  add_media("CD");
  add_media("CASSETTE");
  KVTITLE.clear();
  TIT.TITLE = "Copy";
  TIT.TITLE_NO = 1;
  TIT.MEDIA = "CASSETTE";
  TIT.TAPE_SOURCE = "CD";
  KVTITLE.add();
  pick_request(KVMEDIA, MED.MEDIA, "CD");
  vt->keys({k::Del, k::Enter, k::Esc});
  ASSERT_TRUE(run(LIST_MEDIA));
  MED.MEDIA = "CD";
  KVMEDIA.get(MED.MEDIA_KEY);
  EXPECT_NE(KVMEDIA.error_code(), 0) << "CD was deleted";
  EXPECT_EQ(KVMEDIA.records(), 1);
}

TEST_F(LookupTest, DeletingTheOnlyEntryLeavesAnEmptyPickerThatAddsAtOnce) {
  add_category("Only");
  pick_request(KVCAT, CAT.CATEGORY, "Only");
  vt->keys({k::Del, k::Enter, VT::kSnapshot, k::Esc});
  ASSERT_TRUE(run(LIST_CAT));
  EXPECT_TRUE(screen_shows("Record will be Added", 0));
  EXPECT_EQ(KVCAT.records(), 0);
  EXPECT_EQ(GLO.ACTION, action::Pick);
}

TEST_F(LookupTest, AddingAStoredEntryIsRefusedChangingWithoutChangeIsNot) {
  add_category("Rock");
  pick_request(KVCAT, CAT.CATEGORY, "Rock");
  vt->keys({k::Ins}).type("ROCK").keys({k::Enter, VT::kSnapshot, k::CtrlEsc});
  vt->keys({k::CtrlEnter, k::Enter, VT::kSnapshot, k::Esc});
  ASSERT_TRUE(run(LIST_CAT));
  EXPECT_TRUE(screen_shows("CREATES DUPLICATE ENTRY", 0));
  EXPECT_EQ(vt->beeps(), 1) << "the unchanged entry was written without a refusal";
  EXPECT_EQ(KVCAT.records(), 1);
}

TEST_F(LookupTest, AddedEntryIsShownAndChosen) {
  add_media("CD");
  pick_request(KVMEDIA, MED.MEDIA, "Vinyl");
  vt->keys({k::Ins}).type("Vinyl").keys({k::Enter, k::Enter});
  ASSERT_TRUE(run(LIST_MEDIA));
  EXPECT_EQ(GLO.ACTION, action::Done);
  EXPECT_EQ(MED.MEDIA.str(), "Vinyl");
  EXPECT_EQ(KVMEDIA.records(), 2);
}

}  // namespace
}  // namespace kv::songs
