// The artist, category and medium pickers and their forms.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "data/records.hpp"
#include "songs/songs.hpp"
#include "support/catalogue.hpp"

namespace kv::songs {
namespace {

using namespace data;
namespace k = ui::key;
using VT = ui::VirtualTerminal;

class LookupTest : public test::CatalogueTest {
 protected:
  // The record a picker is opened at, as the title form asks for the value typed.
  static ArtistRecord artist(const std::string& v) {
    ArtistRecord r = cleared<ArtistRecord>();
    r.ARTIST = v;
    return r;
  }
  static CategoryRecord category(const std::string& v) {
    CategoryRecord r = cleared<CategoryRecord>();
    r.CATEGORY = v;
    return r;
  }
  static MediaRecord medium(const std::string& v) {
    MediaRecord r = cleared<MediaRecord>();
    r.MEDIA = v;
    return r;
  }
  // Runs a picker opened at near until it returns (its result is then in out) or the keys
  // run out.
  template <class R>
  bool pick(Picked<R> (*list)(Catalogue&, const R&), const R& near, Picked<R>& out) {
    out = {};
    return run([&] { out = list(cat, near); });
  }
  bool pick_artists(const std::string& near) { return pick(pick_artist, artist(near), artists_); }
  bool pick_categories(const std::string& near) {
    return pick(pick_category, category(near), categories_);
  }
  bool pick_media(const std::string& near) { return pick(pick_medium, medium(near), media_); }
  // Whether the stored entry exists.
  bool stored_artist(const std::string& v) {
    ArtistRecord r = artist(v);
    return cat.artists.get(ArtistRecord::ARTIST_KEY, r).ok();
  }
  bool stored_medium(const std::string& v) {
    MediaRecord r = medium(v);
    return cat.media.get(MediaRecord::MEDIA_KEY, r).ok();
  }
  // The stored title with this number.
  TitleRecord stored_title(int32_t number) {
    TitleRecord t = cleared<TitleRecord>();
    t.TITLE_NO = number;
    EXPECT_TRUE(cat.titles.get(TitleRecord::TITLE_NO_KEY, t).ok()) << "title " << number;
    return t;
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

  // What the last picker returned.
  Picked<ArtistRecord> artists_;
  Picked<CategoryRecord> categories_;
  Picked<MediaRecord> media_;
};

// The renames a picker reported, as "table: from -> to".
std::vector<std::string> told(const std::vector<EntryRenamed>& renamed) {
  std::vector<std::string> out;
  for (const EntryRenamed& r : renamed) {
    const char* table = r.table == LookupTable::Artists      ? "artists"
                        : r.table == LookupTable::Categories ? "categories"
                                                             : "media";
    out.push_back(std::string(table) + ": " + r.from + " -> " + r.to);
  }
  return out;
}

TEST_F(LookupTest, PickerOpensAtTheNearestEntryAndEnterChoosesIt) {
  for (const char* a : {"Abba", "Beatles", "Bee Gees", "Berlin", "Blondie", "Cream"}) add_artist(a);
  vt->keys({VT::kSnapshot, k::Enter});
  ASSERT_TRUE(pick_artists("Bee"));
  ASSERT_TRUE(artists_.entry) << "Enter chose an entry";
  EXPECT_EQ(artists_.entry->ARTIST.str(), "Bee Gees");
  EXPECT_TRUE(artists_.renamed.empty());
}

TEST_F(LookupTest, LocatorFindsTheFirstArtistAtOrAfterTheText) {
  artists(5);
  add_artist("Beatles");
  add_artist("Bee Gees");
  for (int i = 10; i < 30; ++i) add_artist("C " + std::to_string(i));
  vt->type("Be").keys({VT::kPause});
  EXPECT_FALSE(pick_artists(""));
  ASSERT_GT(top(), 0);
  EXPECT_EQ(cells(top() + 3, left() + 11, 2), "Be");
  EXPECT_EQ(artists_shown().front(), "Beatles");
  EXPECT_EQ(artist_bar(), 1);
}

TEST_F(LookupTest, LocatorPastTheLastEntryHighlightsTheLast) {
  artists(20);
  vt->type("zz").keys({VT::kPause});
  EXPECT_FALSE(pick_artists(""));
  EXPECT_EQ(artists_shown().back(), "Artist T");
  EXPECT_EQ(artists_shown().size(), 15u);
  EXPECT_EQ(artist_bar(), 15);
}

TEST_F(LookupTest, LocatorLimitBackspaceAndOtherKeys) {
  artists(3);
  // The third Down leaves the last row: an arrow key that reaches the list clears it.
  vt->type(std::string(31, 'w')).keys({VT::kPause, VT::kSnapshot, k::Backspace, VT::kPause,
                                       VT::kSnapshot, k::Down, k::Down, k::Down, VT::kSnapshot});
  EXPECT_FALSE(pick_artists(""));
  const auto& s = vt->snapshots();
  ASSERT_GE(s.size(), 3u);
  EXPECT_EQ(VT::text(s[0], top() + 3, left() + 11, 31), std::string(30, 'w') + " ");
  EXPECT_EQ(VT::text(s[1], top() + 3, left() + 11, 30), std::string(29, 'w') + " ");
  EXPECT_EQ(VT::text(s[2], top() + 3, left() + 11, 30), std::string(30, ' '));
}

// Each list's locator: where it stands and how many characters it keeps.
TEST_F(LookupTest, EachListsLocatorKeepsItsWidth) {
  struct Case {
    std::function<bool()> list;  // runs the picker; whether it chose an entry
    const char* heading;
    int heading_col, locator_col, limit;
  };
  add_artist("Abba");
  add_category("Blues");
  add_media("CD");
  const Case cases[] = {
      {[this] { return pick_artist(cat, artist("")).entry.has_value(); }, "Artists", 20, 12, 30},
      {[this] { return pick_category(cat, category("")).entry.has_value(); }, "Categories", 12,
       11, 20},
      {[this] { return pick_medium(cat, medium("")).entry.has_value(); }, "Media", 9, 10, 10}};
  for (const auto& c : cases) {
    bool chose = true;
    vt->type(std::string(static_cast<std::size_t>(c.limit) + 1, 'q')).keys({VT::kPause, VT::kSnapshot, k::Esc});
    const std::size_t before = vt->snapshots().size();
    ASSERT_TRUE(run([&] { chose = c.list(); })) << c.heading;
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
    EXPECT_FALSE(chose) << c.heading << ": Esc chooses nothing";
  }
}

TEST_F(LookupTest, PickRequestAfterEveryEntryOpensTheLastPageAndEscGivesNoChoice) {
  artists(20);
  vt->keys({VT::kSnapshot, k::Esc});
  ASSERT_TRUE(pick_artists("Zz Top"));
  EXPECT_FALSE(artists_.entry);
  ASSERT_EQ(vt->snapshots().size(), 1u);
  EXPECT_EQ(VT::text(vt->snapshots()[0], top() + 5 + 14, left() + 7, 8), "Artist T");
}

TEST_F(LookupTest, CtrlEnterChangesTheEntryInsteadOfChoosingIt) {
  add_artist("Abba");
  vt->keys({k::CtrlEnter, VT::kSnapshot, k::End}).type("!").keys({k::Enter, k::Esc});
  ASSERT_TRUE(pick_artists("Abba"));
  EXPECT_TRUE(screen_shows("Record will be Changed", 0));
  EXPECT_FALSE(artists_.entry) << "no choice was made";
  EXPECT_EQ(told(artists_.renamed), std::vector<std::string>{"artists: Abba -> Abba!"});
  EXPECT_TRUE(stored_artist("Abba!"));
  EXPECT_EQ(cat.artists.records(), 1);
}

// A rename through a picker: the titles before and after, and the message it shows.
struct RenameTitle {
  const char* artist;
  const char* category;
  const char* media;
  const char* source;
};
struct RenameCase {
  // Runs the picker, opened at the entry; the renames it reports.
  std::function<std::vector<EntryRenamed>()> list;
  const char* table;  // as told() names it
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
      const int32_t recno =
          add_title("T" + std::to_string(number), number, t.artist, t.category, t.media);
      TitleRecord title;
      ASSERT_TRUE(cat.titles.get(recno, title).ok());
      title.TAPE_SOURCE = t.source;
      ASSERT_TRUE(cat.titles.put(recno, title).ok());
    }
    vt->keys({k::CtrlEnter, k::End});
    for (std::size_t i = 0; i < std::string(c.from).size(); ++i) vt->keys({k::Backspace});
    vt->type(c.to).keys({k::Enter, VT::kSnapshot, ' ', VT::kSnapshot, k::Esc});
    std::vector<EntryRenamed> renamed;
    ASSERT_TRUE(run([&] { renamed = c.list(); }));
    ASSERT_EQ(vt->snapshots().size(), 2u);
    EXPECT_TRUE(screen_shows(c.message, 0));
    EXPECT_FALSE(screen_shows(c.message, 1)) << "the form closed on the key";
    EXPECT_EQ(told(renamed),
              std::vector<std::string>{std::string(c.table) + ": " + c.from + " -> " + c.to})
        << "the caller is told of the rename";
    for (std::size_t i = 0; i < c.after.size(); ++i) {
      const TitleRecord t = stored_title(static_cast<int32_t>(i + 1));
      EXPECT_EQ(t.ARTIST.str(), c.after[i].artist) << i;
      EXPECT_EQ(t.CATEGORY.str(), c.after[i].category) << i;
      EXPECT_EQ(t.MEDIA.str(), c.after[i].media) << i;
      EXPECT_EQ(t.TAPE_SOURCE.str(), c.after[i].source) << i;
    }
  }
};

// Renaming an entry takes every title that names it along, whatever letter case the title
// was typed in, and says how many on the message line.
TEST_F(RenameTest, RenamingAnArtistChangesEveryTitleThatNamesIt) {
  ASSERT_NO_FATAL_FAILURE(rename({[this] { return pick_artist(cat, artist("Beatles")).renamed; },
                                  "artists",
                                  "Beatles",
                                  "The Beatles",
                                  {{"Beatles", "Rock", "CD", "CD"},
                                   {"beatles", "Pop", "CD", "CD"},
                                   {"Stones", "Rock", "CD", "CD"}},
                                  {{"The Beatles", "Rock", "CD", "CD"},
                                   {"The Beatles", "Pop", "CD", "CD"},
                                   {"Stones", "Rock", "CD", "CD"}},
                                  "2 Titles Changed"}));
  EXPECT_FALSE(stored_artist("Beatles")) << "the entry itself was renamed";
  EXPECT_TRUE(stored_artist("The Beatles"));
}

TEST_F(RenameTest, RenamingACategoryChangesEveryTitleThatNamesIt) {
  ASSERT_NO_FATAL_FAILURE(rename({[this] { return pick_category(cat, category("Rock")).renamed; },
                                  "categories",
                                  "Rock",
                                  "Rock & Pop",
                                  {{"A", "rock", "CD", "CD"}, {"B", "Jazz", "CD", "CD"}},
                                  {{"A", "Rock & Pop", "CD", "CD"}, {"B", "Jazz", "CD", "CD"}},
                                  "1 Title Changed"}));
}

// A medium is renamed where it is the medium and where it is the source medium.
TEST_F(RenameTest, RenamingAMediumChangesItAsMediumAndAsSource) {
  ASSERT_NO_FATAL_FAILURE(rename(
      {[this] { return pick_medium(cat, medium("Casette")).renamed; },
       "media",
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
  ASSERT_NO_FATAL_FAILURE(rename({[this] { return pick_artist(cat, artist("Stones")).renamed; },
                                  "artists",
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
  vt->keys({k::CtrlEnter, k::End});
  for (int i = 0; i < 7; ++i) vt->keys({k::Backspace});
  vt->type("stones").keys({k::Enter, VT::kSnapshot, k::CtrlEsc, k::Esc});
  ASSERT_TRUE(pick_artists("Beatles"));
  EXPECT_TRUE(screen_shows("CREATES DUPLICATE ENTRY", 0));
  EXPECT_EQ(cat.artists.records(), 2);
  EXPECT_TRUE(artists_.renamed.empty()) << "nothing was renamed";
  EXPECT_EQ(stored_title(1).ARTIST.str(), "Beatles");
}

TEST_F(LookupTest, CategoryInUseCannotBeDeleted) {
  add_category("Jazz");
  add_category("Rock");
  add_title("Used", 1, "A", "Rock");
  vt->keys({k::Del, VT::kSnapshot, k::Enter, k::Esc});
  ASSERT_TRUE(pick_categories("Rock"));
  EXPECT_TRUE(screen_shows("Cannot DELETE; Record in Use", 0));
  EXPECT_EQ(cat.categories.records(), 2);
}

// The title form accepted "rock" as Rock (the key ignores letter case): that title uses
// Rock, which therefore stays.
TEST_F(LookupTest, ACategoryNamedInOtherLettersIsInUse) {
  add_category("Rock");
  add_title("Typed small", 1, "A", "rock");
  vt->keys({k::Del, VT::kSnapshot, k::Enter, k::Esc});
  ASSERT_TRUE(pick_categories("Rock"));
  EXPECT_TRUE(screen_shows("Cannot DELETE; Record in Use", 0));
  EXPECT_EQ(cat.categories.records(), 1);
}

TEST_F(LookupTest, MediumUsedOnlyAsSourceCanBeDeleted) {
  add_media("CD");
  add_media("CASSETTE");
  TitleRecord t = cleared<TitleRecord>();
  t.TITLE = "Copy";
  t.TITLE_NO = 1;
  t.MEDIA = "CASSETTE";
  t.TAPE_SOURCE = "CD";
  ASSERT_TRUE(cat.titles.add(t).ok());
  vt->keys({k::Del, k::Enter, k::Esc});
  ASSERT_TRUE(pick_media("CD"));
  EXPECT_FALSE(stored_medium("CD")) << "CD was deleted";
  EXPECT_EQ(cat.media.records(), 1);
}

TEST_F(LookupTest, DeletingTheOnlyEntryLeavesAnEmptyPickerThatAddsAtOnce) {
  add_category("Only");
  vt->keys({k::Del, k::Enter, VT::kSnapshot, k::Esc});
  ASSERT_TRUE(pick_categories("Only"));
  EXPECT_TRUE(screen_shows("Record will be Added", 0));
  EXPECT_EQ(cat.categories.records(), 0);
  EXPECT_FALSE(categories_.entry) << "nothing was chosen";
}

TEST_F(LookupTest, AddingAStoredEntryIsRefusedChangingWithoutChangeIsNot) {
  add_category("Rock");
  vt->keys({k::Ins}).type("ROCK").keys({k::Enter, VT::kSnapshot, k::CtrlEsc});
  vt->keys({k::CtrlEnter, k::Enter, VT::kSnapshot, k::Esc});
  ASSERT_TRUE(pick_categories("Rock"));
  EXPECT_TRUE(screen_shows("CREATES DUPLICATE ENTRY", 0));
  EXPECT_EQ(vt->beeps(), 1) << "the unchanged entry was written without a refusal";
  EXPECT_EQ(cat.categories.records(), 1);
  EXPECT_TRUE(categories_.renamed.empty()) << "an unchanged entry is no rename";
}

TEST_F(LookupTest, AddedEntryIsShownAndChosen) {
  add_media("CD");
  vt->keys({k::Ins}).type("Vinyl").keys({k::Enter, k::Enter});
  ASSERT_TRUE(pick_media("Vinyl"));
  ASSERT_TRUE(media_.entry) << "the added entry was chosen";
  EXPECT_EQ(media_.entry->MEDIA.str(), "Vinyl");
  EXPECT_EQ(cat.media.records(), 2);
}

// The value a picker was opened at (what the title form looked for and did not find) is
// offered to its add form, so that it is not typed twice: Enter takes it. Typing replaces
// it as in any field, and a value the table holds is not offered again.
TEST_F(LookupTest, APickersAddFormStartsWithTheValueTheCallerLookedFor) {
  add_artist("Abba");
  vt->keys({k::Ins, VT::kSnapshot, k::Enter, k::Enter});
  ASSERT_TRUE(pick_artists("Zappa"));
  EXPECT_TRUE(screen_shows("Zappa", 0)) << "the form offers it";
  ASSERT_TRUE(artists_.entry);
  EXPECT_EQ(artists_.entry->ARTIST.str(), "Zappa");
  EXPECT_TRUE(stored_artist("Zappa"));

  // An empty table opens the form at once, with the value.
  vt->keys({VT::kSnapshot, k::Enter, k::Enter});
  ASSERT_TRUE(pick_categories("Free Jazz"));
  EXPECT_TRUE(screen_shows("Free Jazz", 1));
  ASSERT_TRUE(categories_.entry);
  EXPECT_EQ(categories_.entry->CATEGORY.str(), "Free Jazz");
  EXPECT_EQ(cat.categories.records(), 1);

  // Typed over, the offer is gone.
  add_media("CD");
  vt->keys({k::Ins}).type("LP").keys({k::Enter, k::Enter});
  ASSERT_TRUE(pick_media("Vinyl"));
  ASSERT_TRUE(media_.entry);
  EXPECT_EQ(media_.entry->MEDIA.str(), "LP");
  EXPECT_FALSE(stored_medium("Vinyl"));

  // Once the table holds the value (added in this picker), the next add starts blank.
  vt->keys({k::Ins, k::Enter, k::Ins, VT::kSnapshot, k::CtrlEsc, k::Esc});
  ASSERT_TRUE(pick_artists("Yes"));
  EXPECT_TRUE(stored_artist("Yes"));
  EXPECT_EQ(cat.artists.records(), 3);
  const ui::Grid& again = vt->snapshots().at(2);
  int form_row = 0;
  for (int r = 1; r <= ui::kRows; ++r)
    if (VT::text(again, r).find("Record will be Added") != std::string::npos) form_row = r;
  ASSERT_GT(form_row, 0) << "the second add's form";
  const std::string entry_line = VT::text(again, form_row + 2);
  EXPECT_EQ(entry_line.find("Yes"), std::string::npos) << entry_line;
  EXPECT_NE(entry_line.find("Artist:"), std::string::npos) << entry_line;
}

}  // namespace
}  // namespace kv::songs
