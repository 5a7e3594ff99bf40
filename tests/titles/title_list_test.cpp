// The title lists through the virtual terminal: paging, locator, add, change, delete.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "data/records.hpp"
#include "songs/songs.hpp"
#include "support/catalogue.hpp"
#include "titles/titles.hpp"

namespace kv::titles {
namespace {

using namespace data;
namespace k = ui::key;
using VT = ui::VirtualTerminal;

constexpr int kFirstRow = 9;
constexpr int kPage = 13;

class TitleListTest : public test::CatalogueTest {
 protected:
  void SetUp() override {
    ASSERT_NO_FATAL_FAILURE(CatalogueTest::SetUp());
    add_artist("Artist");
    add_category("Rock");
    add_media("CD");
  }

  // "Title 01", "Title 02", ...
  static std::string name(int i) { return std::string("Title ") + (i < 10 ? "0" : "") + std::to_string(i); }
  // n titles "Title 01" ... with numbers 1 up.
  void titles(int n) {
    for (int i = 1; i <= n; ++i) add_title(name(i), i, "Artist", "Rock", "CD");
  }

  // The titles shown on the list rows, top to bottom, up to the first empty row.
  std::vector<std::string> shown(int col = 5, int width = 40) const {
    std::vector<std::string> out;
    for (int r = kFirstRow; r < kFirstRow + kPage; ++r) {
      std::string t(data::trim_right(cells(r, col, width)));
      if (t.empty()) break;
      out.push_back(t);
    }
    return out;
  }
  static std::vector<std::string> names(int from, int to) {
    std::vector<std::string> out;
    for (int i = from; i <= to; ++i) out.push_back(name(i));
    return out;
  }
  // The list row (1 up) that carries the bar, or 0.
  int bar() const {
    for (int r = kFirstRow; r < kFirstRow + kPage; ++r) {
      if (colors(r, 5) == ui::Colors{15, 0}) return r - kFirstRow + 1;
    }
    return 0;
  }
  // Runs a title list until it returns or the keys run out.
  bool list(TitleOrder order = TitleOrder::ByTitle) {
    return run([&] { title_list(cat, order); });
  }
  // Keys that fill a new title's form and store it.
  void fill_form(const std::string& title) {
    vt->type(title).keys({k::Enter}).type("Artist").keys({k::Enter}).type("Rock");
    vt->keys({k::Enter}).type("CD");
    for (int i = 0; i < 7; ++i) vt->keys({k::Enter});
  }
};

TEST_F(TitleListTest, ScreenShowsHeadingColumnsAndLegend) {
  titles(2);
  list();
  EXPECT_EQ(cells(2, 19, 14), "Test Catalogue");
  EXPECT_EQ(cells(3, 37, 8), ui::today());
  EXPECT_EQ(cells(5, 5, 14), "Find by Title:");
  EXPECT_EQ(cells(7, 22, 5), "Title");
  EXPECT_EQ(cells(7, 61, 6), "Artist");
  EXPECT_EQ(cells(24, 5, 25), "F2 - List/Add Song Titles");
  EXPECT_EQ(cells(23, 33, 40), "F3 - Print Cassette Labels (Titles Only)");
  EXPECT_EQ(cells(1, 1, 3), "╔══");
  EXPECT_EQ(cells(22, 1, 2), "╟─");
  EXPECT_EQ(cells(25, 78, 1), "k");
  EXPECT_EQ(colors(2, 19), (ui::Colors{15, 4}));
  EXPECT_EQ(colors(7, 22), (ui::Colors{0, 7}));
  EXPECT_EQ(colors(8, 46), (ui::Colors{15, 4})) << "the gap keeps the frame colour";
  EXPECT_EQ(cells(9, 48, 6), "Artist");
  EXPECT_EQ(shown(), names(1, 2));
  EXPECT_EQ(bar(), 1);
}

TEST_F(TitleListTest, EmptyFileOpensTheFormWithTitleNumberOne) {
  vt->keys({VT::kSnapshot});
  fill_form("First");
  EXPECT_FALSE(list());
  ASSERT_EQ(vt->snapshots().size(), 2u) << "the form, and the list when the keys ran out";
  bool adding = false;
  for (int r = 1; r <= ui::kRows; ++r)
    adding = adding || VT::text(vt->snapshots()[0], r).find("Record will be Added") != std::string::npos;
  EXPECT_TRUE(adding) << "the form opened to add";
  TitleRecord t = cleared<TitleRecord>();
  t.TITLE_NO = 1;
  ASSERT_TRUE(cat.titles.get(TitleRecord::TITLE_NO_KEY, t).ok()) << "stored as title number 1";
  EXPECT_EQ(t.TITLE.str(), "First");
  EXPECT_EQ(cat.titles.records(), 1);
  EXPECT_EQ(shown(), std::vector<std::string>{"First"}) << "the list shows it";
}

TEST_F(TitleListTest, AbandoningTheFirstTitleEndsTheList) {
  vt->keys({k::Esc});
  EXPECT_TRUE(list());
  EXPECT_EQ(cat.titles.records(), 0);
}

TEST_F(TitleListTest, FewTitlesStayOnThePageUnderEveryPagingKey) {
  titles(5);
  vt->keys({k::PgDn, VT::kSnapshot, k::PgUp, VT::kSnapshot, k::CtrlPgDn, VT::kSnapshot,
            k::CtrlPgUp});
  list();
  ASSERT_EQ(vt->snapshots().size(), 4u);
  for (const auto& g : vt->snapshots()) {
    for (int i = 1; i <= 5; ++i) EXPECT_EQ(VT::text(g, kFirstRow + i - 1, 5, 8), names(i, i)[0]);
    EXPECT_EQ(data::trim_right(VT::text(g, kFirstRow + 5, 5, 40)), "");
  }
  EXPECT_EQ(bar(), 1);
}

TEST_F(TitleListTest, PagingThroughALongList) {
  titles(30);
  vt->keys({k::PgDn, VT::kSnapshot, k::PgDn, VT::kSnapshot, k::PgUp, VT::kSnapshot, k::CtrlPgDn,
            VT::kSnapshot, k::CtrlPgUp});
  list();
  const auto& s = vt->snapshots();
  ASSERT_EQ(s.size(), 5u);
  EXPECT_EQ(VT::text(s[0], kFirstRow, 5, 8), "Title 14");
  EXPECT_EQ(VT::text(s[1], kFirstRow, 5, 8), "Title 18") << "4 left: the page advances by 4";
  EXPECT_EQ(VT::text(s[2], kFirstRow, 5, 8), "Title 05");
  EXPECT_EQ(VT::text(s[3], kFirstRow, 5, 8), "Title 18");
  EXPECT_EQ(s[3][kFirstRow + 12 - 1][4].colors, (ui::Colors{15, 0})) << "bar on the last entry";
  EXPECT_EQ(shown(), names(1, 13));
}

TEST_F(TitleListTest, DownAndUpScrollByOneAtTheEdges) {
  titles(20);
  std::vector<int> keys(12, k::Down);
  vt->keys(keys).keys({VT::kSnapshot, k::Down, VT::kSnapshot, k::Up});
  std::vector<int> ups(13, k::Up);
  vt->keys(ups);
  list();
  const auto& s = vt->snapshots();
  ASSERT_EQ(s.size(), 3u);
  EXPECT_EQ(VT::text(s[0], kFirstRow, 5, 8), "Title 01");
  EXPECT_EQ(s[0][kFirstRow + 12 - 1][4].colors, (ui::Colors{15, 0}));
  EXPECT_EQ(VT::text(s[1], kFirstRow, 5, 8), "Title 02");
  EXPECT_EQ(VT::text(s[1], kFirstRow + 12, 5, 8), "Title 14");
  EXPECT_EQ(shown(), names(1, 13)) << "Up on the top row scrolls back";
  EXPECT_EQ(bar(), 1);
}

TEST_F(TitleListTest, LocatorFindsTheFirstTitleAtOrAfterTheTypedText) {
  for (const char* t : {"Alpha", "Beta", "MAMBO", "Mango", "Maze", "Mozart", "Nile", "Oak", "Pine",
                        "Quartz", "River", "Stone", "Tide", "Umber", "Vale", "Wave", "Xeno"}) {
    add_title(t, static_cast<int32_t>(cat.titles.records() + 1), "Artist");
  }
  vt->type("man").keys({VT::kPause});
  list();
  EXPECT_EQ(cells(5, 21, 3), "man");
  EXPECT_EQ(cells(kFirstRow, 5, 5), "Mango") << "small letters find capitals' order";
  EXPECT_EQ(bar(), 1);
}

// Titles of many scripts, and for each a text typed into the locator in another letter
// case, without its accents or in another form, that finds it.
struct LocatorCase {
  const char* typed;
  const char* found;
};
const char* const kScriptTitles[] = {
    "Alpha", "\u00c9tude", "Eagle", "Fame", "\u0141\u00f3d\u017a Blues", "\u03a9mega",
    "\u041a\u0438\u043d\u043e", "Stra\u00dfe", "\u4e2d\u5cf6\u307f\u3086\u304d",
    "\uff28\uff45\uff4c\uff4c\uff4f", "\u0130stanbul", "Zebra"};
const LocatorCase kLocatorCases[] = {
    {"etu", "\u00c9tude"},
    {"\u00c9TU", "\u00c9tude"},
    {"e\u0301t", "\u00c9tude"},  // the accent typed after its letter
    {"\u0141\u00d3", "\u0141\u00f3d\u017a Blues"},
    {"\u0142o", "\u0141\u00f3d\u017a Blues"},
    {"\u03c9", "\u03a9mega"},
    {"\u041a\u0418", "\u041a\u0438\u043d\u043e"},
    {"STRASS", "Stra\u00dfe"},
    {"\u4e2d\u5cf6", "\u4e2d\u5cf6\u307f\u3086\u304d"},
    {"hell", "\uff28\uff45\uff4c\uff4c\uff4f"},  // fullwidth letters fold to plain ones
    {"ist", "\u0130stanbul"},
    {"ea", "Eagle"},
};

TEST_F(TitleListTest, LocatorFindsTitlesOfEveryScriptWhateverTheirCaseAndAccents) {
  for (const char* t : kScriptTitles) add_title(t, static_cast<int32_t>(cat.titles.records() + 1), "Artist");
  for (const auto& c : kLocatorCases) {
    SCOPED_TRACE(c.typed);
    vt->type(c.typed).keys({VT::kPause, VT::kSnapshot, k::Esc});
    list();
    ASSERT_NE(bar(), 0);
    EXPECT_EQ(data::trim_right(cells(kFirstRow + bar() - 1, 5, 40)), c.found);
  }
  // É stands among the E's, Ł after L, and the other scripts after the Latin letters.
  EXPECT_EQ(titles_in_order(),
            (std::vector<std::string>{"Alpha", "Eagle", "\u00c9tude", "Fame",
                                      "\uff28\uff45\uff4c\uff4c\uff4f", "\u0130stanbul",
                                      "Stra\u00dfe", "Zebra",
                                      "\u0141\u00f3d\u017a Blues", "\u03a9mega",
                                      "\u041a\u0438\u043d\u043e",
                                      "\u4e2d\u5cf6\u307f\u3086\u304d"}));
}

TEST_F(TitleListTest, WideCharactersKeepTheColumnsOfEveryRow) {
  add_artist("\u4e2d\u5cf6\u307f\u3086\u304d");
  const std::string ten = "\u4e00\u4e8c\u4e09\u56db\u4e94\u516d\u4e03\u516b\u4e5d\u5341";
  add_title(ten + ten + "x", 1, "\u4e2d\u5cf6\u307f\u3086\u304d");  // 41 characters: 42 cells
  add_title("a" + ten + ten, 2, "Artist");                       // the last would straddle
  add_title("Plain", 3, "Artist");
  vt->type("a").keys({VT::kPause});
  list();
  const std::u32string T(1, kSecondHalf);
  std::u32string wide_ten;
  for (char32_t c : std::u32string(U"\u4e00\u4e8c\u4e09\u56db\u4e94\u516d\u4e03\u516b\u4e5d\u5341"))
    wide_ten += std::u32string(1, c) + T;
  // Row 1: "a" and 19 whole characters in the 40 cells, the 20th left out as a blank.
  EXPECT_EQ(cell_chars(kFirstRow, 5, 40), U"a" + wide_ten + wide_ten.substr(0, 18) + U" ");
  // Row 3: 20 characters fill the 40 cells exactly; the title holds only 40 of its 41.
  EXPECT_EQ(cell_chars(kFirstRow + 2, 5, 40), wide_ten + wide_ten);
  for (int r = kFirstRow; r < kFirstRow + 3; ++r) {
    EXPECT_EQ(cell_chars(r, 45, 3), U"   ") << "the gap between the columns stays blank";
    EXPECT_EQ(cell_chars(r, 80, 1), U"\u2551") << "the frame keeps its place";
  }
  EXPECT_EQ(cell_chars(kFirstRow, 48, 6), U"Artist");
  EXPECT_EQ(cell_chars(kFirstRow + 2, 48, 11),
            U"\u4e2d" + T + U"\u5cf6" + T + U"\u307f" + T + U"\u3086" + T + U"\u304d" + T + U" ");
  EXPECT_EQ(cell_chars(kFirstRow + 1, 5, 6), U"Plain ");
  // The bar covers both cells of every wide character on its row.
  EXPECT_EQ(bar(), 1);
  EXPECT_EQ(colors(kFirstRow, 6), colors(kFirstRow, 7));
}

TEST_F(TitleListTest, FastTypingSearchesOnceWhenTypingPauses) {
  for (const char* t : {"Alpha", "Beta", "Mambo", "Mango", "Maze"}) {
    add_title(t, static_cast<int32_t>(cat.titles.records() + 1), "Artist");
  }
  for (int i = 0; i < 15; ++i) add_title("Zed " + std::to_string(i), 100 + i, "Artist");
  vt->record_frames();  // a search for M alone would have shown Mambo at the top at once
  vt->type("Ma").keys({VT::kPause});
  list();
  // The screen shown while "a" was already waiting: M typed, no search yet.
  bool waited = false;
  for (const auto& g : vt->frames()) {
    if (VT::text(g, 5, 21, 2) == "M " && VT::text(g, kFirstRow, 5, 5) == "Alpha") waited = true;
  }
  EXPECT_TRUE(waited);
  EXPECT_EQ(cells(kFirstRow, 5, 5), "Mambo");
  EXPECT_EQ(bar(), 1);
}

TEST_F(TitleListTest, LocatorPastTheLastTitleShowsTheLastPage) {
  titles(20);
  vt->type("zz").keys({VT::kPause});
  list();
  EXPECT_EQ(shown(), names(8, 20));
  EXPECT_EQ(bar(), 13);
}

TEST_F(TitleListTest, LocatorNearTheEndShowsTheLastThirteenHighlighted) {
  titles(20);
  vt->type("title 15").keys({VT::kPause});
  list();
  EXPECT_EQ(shown(), names(8, 20));
  EXPECT_EQ(bar(), 8);
}

TEST_F(TitleListTest, LocatorKeepsFortyCharactersAndClearsOnOtherKeys) {
  titles(3);
  const std::string forty(40, 'x');
  vt->type(forty + "yz").keys({VT::kPause, VT::kSnapshot, k::Backspace, VT::kPause,
                               VT::kSnapshot, k::PgDn, VT::kSnapshot});
  list();
  const auto& s = vt->snapshots();
  ASSERT_GE(s.size(), 3u);
  EXPECT_EQ(VT::text(s[0], 5, 21, 40), forty) << "the 41st character is dropped";
  EXPECT_EQ(VT::text(s[1], 5, 21, 40), std::string(39, 'x') + " ");
  EXPECT_EQ(VT::text(s[2], 5, 21, 40), std::string(40, ' '));
}

// Every key that moves the bar ends the search typed so far, inside the page as well as
// at its edges: "vo", Down, "vi" searches "vi", not "vovi".
TEST_F(TitleListTest, EveryKeyThatMovesTheBarClearsTheLocator) {
  titles(15);
  for (const char* t : {"Vivaldi", "Volare", "Waltz", "Xylo", "Zebra"}) {
    add_title(t, static_cast<int32_t>(cat.titles.records() + 1), "Artist");
  }
  for (const int key : {k::Up, k::Down, k::Home, k::End, k::PgUp, k::PgDn, k::CtrlPgUp,
                        k::CtrlPgDn}) {
    vt->type("vo").keys({VT::kPause, key}).type("vi").keys({VT::kPause, VT::kSnapshot, k::Esc});
    const std::size_t shot = vt->snapshots().size();
    ASSERT_TRUE(list()) << key;
    ASSERT_EQ(vt->snapshots().size(), shot + 1) << key;
    const auto& g = vt->snapshots()[shot];
    EXPECT_EQ(VT::text(g, 5, 21, 40), "vi" + std::string(38, ' ')) << key;
    // Vivaldi is among the last twelve titles: the last page, with its bar on Vivaldi.
    EXPECT_EQ(VT::text(g, kFirstRow + 8, 5, 7), "Vivaldi") << key;
    EXPECT_EQ(g[kFirstRow + 8 - 1][4].colors, (ui::Colors{15, 0})) << key;
  }
}

TEST_F(TitleListTest, AddedTitleAmongTheLastTwelveShowsTheLastPage) {
  titles(20);
  vt->keys({k::Ins});
  fill_form("Title 15b");
  list();
  EXPECT_EQ(cat.titles.records(), 21);
  std::vector<std::string> expected = names(9, 20);
  expected.insert(expected.begin() + 7, "Title 15b");
  EXPECT_EQ(shown(), expected);
  EXPECT_EQ(bar(), 8);
}

TEST_F(TitleListTest, DeletingOnRowFiveKeepsTheBarThere) {
  titles(20);
  vt->keys({k::Down, k::Down, k::Down, k::Down, k::Del, k::Enter});
  list();
  auto expected = names(1, 4);
  for (auto& n : names(6, 14)) expected.push_back(n);
  EXPECT_EQ(shown(), expected);
  EXPECT_EQ(bar(), 5);
  EXPECT_EQ(cat.titles.records(), 19);
}

TEST_F(TitleListTest, DeletingTheLastOfFiveMovesTheBarToTheTop) {
  titles(5);
  vt->keys({k::Down, k::Down, k::Down, k::Down, k::Del, k::Enter});
  list();
  EXPECT_EQ(shown(), names(1, 4));
  EXPECT_EQ(bar(), 1);
}

TEST_F(TitleListTest, RenamedTitleIsShownAtItsNewPlace) {
  titles(20);
  vt->keys({k::Enter, k::Home}).type("Zz ");
  for (int i = 0; i < 10; ++i) vt->keys({k::Enter});
  list();
  EXPECT_EQ(titles_in_order().back(), "Zz Title 01");
  auto expected = names(9, 20);
  expected.push_back("Zz Title 01");
  EXPECT_EQ(shown(), expected);
  EXPECT_EQ(bar(), 13);
}

TEST_F(TitleListTest, NewTitleNumbersFollowTheHighest) {
  EXPECT_EQ(next_title_no(cat), 1);
  add_title("One", 1);
  add_title("Two", 2);
  add_title("Seven", 7);
  EXPECT_EQ(next_title_no(cat), 8);
}

class ArtistListTest : public TitleListTest {};

TEST_F(ArtistListTest, TitlesOfOneArtistStandInRecordOrder) {
  add_title("Zebra", 1, "Beatles");
  add_title("Apple", 2, "Abba");
  add_title("Mango", 3, "Beatles");
  add_title("Banana", 4, "Beatles");
  list(TitleOrder::ByArtist);
  EXPECT_EQ(cells(5, 5, 15), "Find by Artist:");
  EXPECT_EQ(cells(7, 16, 6), "Artist");
  EXPECT_EQ(cells(7, 56, 5), "Title");
  EXPECT_EQ(shown(5, 30), (std::vector<std::string>{"Abba", "Beatles", "Beatles", "Beatles"}));
  EXPECT_EQ(shown(38, 40), (std::vector<std::string>{"Apple", "Zebra", "Mango", "Banana"}));
}

TEST_F(ArtistListTest, LocatorKeepsThirtyCharacters) {
  titles(2);
  vt->type(std::string(31, 'q')).keys({VT::kPause});
  list(TitleOrder::ByArtist);
  EXPECT_EQ(cells(5, 22, 31), std::string(30, 'q') + " ");
}

TEST_F(ArtistListTest, ChangedArtistMovesTheTitleToItsGroup) {
  add_artist("Zappa");
  for (int i = 1; i <= 15; ++i) add_title('T' + std::to_string(i), i, "Artist", "Rock", "CD");
  vt->keys({k::Down, k::Down, k::Enter, k::Enter, k::Home});
  for (int i = 0; i < 6; ++i) vt->keys({k::Del});
  vt->type("Zappa");
  for (int i = 0; i < 9; ++i) vt->keys({k::Enter});
  list(TitleOrder::ByArtist);
  EXPECT_EQ(cells(kFirstRow + 12, 5, 5), "Zappa");
  EXPECT_EQ(cells(kFirstRow + 12, 38, 2), "T3");
  EXPECT_EQ(bar(), 13);
}

// An artist renamed in the picker of a title form renames the stored titles; when the form
// is then left without saving, the list shows them renamed: it reads its page again after
// every form, abandoned or not, in either order, and after the bar moves.
TEST_F(TitleListTest, AListShowsARenameMadeInAnAbandonedFormsPicker) {
  add_artist("Old");
  add_artist("Other");
  for (int i = 1; i <= 20; ++i) add_title(name(i), i, "Old", "Rock", "CD");
  for (int i = 21; i <= 22; ++i) add_title(name(i), i, "Other", "Rock", "CD");
  for (const TitleOrder order : {TitleOrder::ByTitle, TitleOrder::ByArtist}) {
    const bool by_title = order == TitleOrder::ByTitle;
    const int artist_col = by_title ? 48 : 5;
    const int title_col = by_title ? 5 : 38;
    const std::size_t first = vt->snapshots().size();
    // The first title's form; an artist it does not know opens the picker, where Old is
    // renamed New (the count of titles changed waits for a key), and nothing is picked.
    vt->keys({k::Enter, k::Enter}).type("Nobody").keys({k::Enter}).type("Ol");
    vt->keys({k::CtrlEnter, k::End, k::Backspace, k::Backspace, k::Backspace}).type("New");
    vt->keys({k::Enter, VT::kSnapshot, ' ', k::Esc, k::CtrlEsc, VT::kSnapshot});
    for (int i = 0; i < kPage; ++i) vt->keys({k::Down});
    vt->keys({VT::kSnapshot, k::Esc});
    ASSERT_TRUE(list(order));
    ASSERT_EQ(vt->snapshots().size(), first + 3);
    bool told = false;
    for (int r = 1; r <= ui::kRows; ++r)
      told = told || VT::text(vt->snapshots()[first], r).find("20 Titles Changed") != std::string::npos;
    EXPECT_TRUE(told) << "the rename changed the stored titles";
    for (std::size_t s = first + 1; s < first + 3; ++s) {
      const ui::Grid& g = vt->snapshots()[s];
      for (int r = kFirstRow; r < kFirstRow + kPage; ++r) {
        EXPECT_EQ(data::trim_right(VT::text(g, r, artist_col, 30)), "New")
            << (by_title ? "by title" : "by artist") << ", snapshot " << s - first << ", row " << r;
      }
    }
    EXPECT_EQ(data::trim_right(VT::text(vt->snapshots()[first + 1], kFirstRow, title_col, 40)),
              name(1))
        << "the page starts where it did";
    EXPECT_EQ(cat.titles.records(), 22);
    // Back to Old for the next order.
    ASSERT_EQ(songs::rename_artist(cat, "New", "Old").titles, 20);
    ArtistRecord a = cleared<ArtistRecord>();
    a.ARTIST = "New";
    ASSERT_TRUE(cat.artists.get(ArtistRecord::ARTIST_KEY, a).ok());
    a.ARTIST = "Old";
    ASSERT_TRUE(cat.artists.put(cat.artists.pointer(), a).ok());
  }
}

}  // namespace
}  // namespace kv::titles
