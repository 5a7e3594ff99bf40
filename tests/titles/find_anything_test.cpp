// Find Anything through the virtual terminal: the titles narrow as the query is typed,
// the line under the list names what matched, and Enter, F2 and the paging keys work on
// the titles found.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/app.hpp"
#include "data/records.hpp"
#include "support/catalogue.hpp"
#include "titles/titles.hpp"

namespace kv::titles {
namespace {

using namespace data;
namespace k = ui::key;
using VT = ui::VirtualTerminal;

// The list fills screen rows 9 to 19: kPage rows from kFirstRow. The paging test's expected ranges
// depend on this page size of 11.
constexpr int kFirstRow = 9;
constexpr int kPage = 11;

// A test first queues its keys and snapshot requests on the virtual terminal, then calls find(),
// which plays them against Find Anything. The checks afterwards read either the snapshots, in the
// order they were queued, or the final screen.
class FindAnythingTest : public test::CatalogueTest {
 protected:
  void SetUp() override {
    ASSERT_NO_FATAL_FAILURE(CatalogueTest::SetUp());
    // The data lets one query match through different fields. "Jagger" is found just in the songs
    // of titles 1 and 2, title 3 has no songs and answers to "stones" by its artist alone, and
    // title 4 has an "s" word just in its song So What. Changing a name here can change what
    // several tests expect.
    const int32_t sticky = add_title("Sticky Fingers", 1, "Rolling Stones", "Rock", "LP");
    add_song(1, 1, "Brown Sugar", 350, "Jagger/Richards");
    add_song(1, 2, "Wild Horses", 542, "Jagger/Richards");
    (void)sticky;
    add_title("Goats Head Soup", 2, "Rolling Stones", "Rock", "Cassette");
    add_song(2, 1, "Angie", 433, "Jagger/Richards");
    add_title("Get Yer Ya-Ya's Out!", 3, "Rolling Stones", "Rock", "CD");
    add_title("Kind of Blue", 4, "Miles Davis", "Jazz", "LP");
    add_song(4, 1, "So What", 922, "Davis");
    add_title("Live Rust", 5, "Neil Young", "Rock", "CD");
  }

  // The titles on the list rows, top to bottom, up to the first empty row.
  std::vector<std::string> shown(const ui::Grid& g) const {
    std::vector<std::string> out;
    for (int r = kFirstRow; r < kFirstRow + kPage; ++r) {
      std::string t(data::trim_right(VT::text(g, r, 5, 40)));
      // A blank row ends the list, so an empty result gives an empty vector and a full page gives
      // kPage titles.
      if (t.empty()) break;
      out.push_back(t);
    }
    return out;
  }
  std::vector<std::string> shown() const { return shown(vt->shown()); }
  // The line under the list.
  static std::string line(const ui::Grid& g) { return std::string(data::trim_right(VT::text(g, 21, 5, 73))); }
  // The result tells whether find_anything returned before the keys ran out. The tests ignore it,
  // since their scripts end with the search still open.
  bool find() {
    return run([&] { find_anything(cat); });
  }
};

using Titles = std::vector<std::string>;

TEST_F(FindAnythingTest, TheTitlesNarrowLetterByLetter) {
  // Each snapshot follows a pause, so it holds the list for the query typed so far: s[0] for "s",
  // s[1] for "st", s[2] for "sto".
  for (const char c : std::string("sto")) vt->type(std::string(1, c)).keys({VT::kPause, VT::kSnapshot});
  vt->type("nes w").keys({VT::kPause, VT::kSnapshot});
  vt->type("x").keys({VT::kPause, VT::kSnapshot});
  // Three Backspaces take away "x", "w" and the space, leaving "stones" for s[5]; the next line
  // makes it "stones -f" for s[6].
  vt->keys({k::Backspace, k::Backspace, k::Backspace, VT::kPause, VT::kSnapshot});
  vt->type(" -f").keys({VT::kPause, VT::kSnapshot});
  find();
  const auto& s = vt->snapshots();
  ASSERT_GE(s.size(), 7u);
  const Titles stones{"Get Yer Ya-Ya's Out!", "Goats Head Soup", "Sticky Fingers"};
  // The titles are expected in alphabetical order, not in the order SetUp added them. Live Rust is
  // absent because none of its words begins with "s".
  EXPECT_EQ(shown(s[0]), (Titles{"Get Yer Ya-Ya's Out!", "Goats Head Soup", "Kind of Blue",
                                 "Sticky Fingers"}))
      << "s: Soup, Stones, Sugar, So What";
  EXPECT_EQ(shown(s[1]), stones) << "st: no longer So What";
  EXPECT_EQ(shown(s[2]), stones);
  EXPECT_EQ(shown(s[3]), Titles{"Sticky Fingers"}) << "stones w: Wild Horses";
  EXPECT_EQ(shown(s[4]), Titles{}) << "stones wx: nothing";
  EXPECT_EQ(line(s[4]), "No title found");
  EXPECT_EQ(shown(s[5]), stones) << "back to stones";
  EXPECT_EQ(shown(s[6]), (Titles{"Get Yer Ya-Ya's Out!", "Goats Head Soup"})) << "-f: not Fingers";
  // The query is nine characters long, so the tenth cell read must be blank.
  EXPECT_EQ(VT::text(s[6], 5, 12, 10), "stones -f ");
}

TEST_F(FindAnythingTest, OneLetterFindsEveryTitleWithAWordBeginningSo) {
  vt->type("s").keys({VT::kPause});
  find();
  EXPECT_EQ(shown(), (Titles{"Get Yer Ya-Ya's Out!", "Goats Head Soup", "Kind of Blue", "Sticky Fingers"}));
}

// The song explains why the title is listed, as "angie" is not in the title itself. The row still
// shows the artist from column 46 and the medium from column 68.
TEST_F(FindAnythingTest, TheLineUnderTheListNamesWhatMatched) {
  vt->type("angie").keys({VT::kPause, VT::kSnapshot});
  find();
  ASSERT_GE(vt->snapshots().size(), 1u);
  const ui::Grid& g = vt->snapshots()[0];
  EXPECT_EQ(shown(g), Titles{"Goats Head Soup"});
  EXPECT_EQ(line(g), "Song 1: Angie - Jagger/Richards");
  EXPECT_EQ(data::trim_right(VT::text(g, kFirstRow, 46, 21)), "Rolling Stones");
  EXPECT_EQ(data::trim_right(VT::text(g, kFirstRow, 68, 10)), "Cassette");
}

TEST_F(FindAnythingTest, TheBarMovesAndTheLineFollowsIt) {
  vt->type("jagger").keys({VT::kPause, k::Down, VT::kSnapshot});
  find();
  ASSERT_GE(vt->snapshots().size(), 1u);
  const ui::Grid& g = vt->snapshots()[0];
  EXPECT_EQ(shown(g), (Titles{"Goats Head Soup", "Sticky Fingers"}));
  // Both songs of Sticky Fingers match "jagger"; the line names the first of them.
  EXPECT_EQ(line(g), "Song 1: Brown Sugar - Jagger/Richards");
}

TEST_F(FindAnythingTest, ABadRangeOrNoTitleIsSaidUnderTheList) {
  // The three Backspaces remove "19x" but keep "year:", so the second snapshot is of "year:99",
  // which is accepted as a year but matches no title.
  vt->type("year:19x").keys({VT::kPause, VT::kSnapshot, k::Backspace, k::Backspace, k::Backspace});
  vt->type("99").keys({VT::kPause, VT::kSnapshot});
  find();
  ASSERT_GE(vt->snapshots().size(), 2u);
  EXPECT_EQ(line(vt->snapshots()[0]), "Not a year or range: 19x");
  EXPECT_EQ(line(vt->snapshots()[1]), "No title found");
  EXPECT_TRUE(shown(vt->snapshots()[1]).empty());
}

TEST_F(FindAnythingTest, EnterOpensTheFormOfTheHighlightedTitle) {
  vt->type("jagger").keys({VT::kPause, k::Down, k::Enter, VT::kSnapshot, k::Esc, VT::kPause,
                           VT::kSnapshot});
  find();
  ASSERT_GE(vt->snapshots().size(), 2u);
  std::string form;
  // The newline after each row keeps a search from matching text that runs from one row into the
  // next.
  for (int r = 1; r <= 25; ++r) form += VT::text(vt->snapshots()[0], r) + "\n";
  EXPECT_NE(form.find("Record will be Changed"), std::string::npos);
  EXPECT_NE(form.find("Sticky Fingers"), std::string::npos) << "the highlighted title's form";
  EXPECT_EQ(shown(vt->snapshots()[1]), (Titles{"Goats Head Soup", "Sticky Fingers"}))
      << "back on the titles found";
}

TEST_F(FindAnythingTest, F2OpensTheSongListOfTheHighlightedTitle) {
  // The first snapshot is of the song list, the second of the titles after Esc has closed it.
  vt->type("sticky").keys({VT::kPause, k::F2, VT::kSnapshot, k::Esc, VT::kSnapshot});
  find();
  ASSERT_GE(vt->snapshots().size(), 2u);
  std::string songs;
  for (int r = 1; r <= 25; ++r) songs += VT::text(vt->snapshots()[0], r) + "\n";
  EXPECT_NE(songs.find("Brown Sugar"), std::string::npos);
  EXPECT_NE(songs.find("Wild Horses"), std::string::npos);
  EXPECT_EQ(shown(vt->snapshots()[1]), Titles{"Sticky Fingers"}) << "back on the list";
}

TEST_F(FindAnythingTest, PagesMoveThroughManyTitles) {
  // Numbers 10 to 39 all have two digits, so alphabetical and numeric order agree, and they stay
  // clear of title numbers 1 to 5 from SetUp.
  for (int i = 10; i < 40; ++i) add_title("Many " + std::to_string(i), i, "Artist");
  vt->type("many").keys({VT::kPause, VT::kSnapshot, k::PgDn, VT::kSnapshot, k::CtrlPgDn, VT::kSnapshot,
                         k::PgUp, VT::kSnapshot, k::CtrlPgUp, VT::kSnapshot, k::Up, VT::kSnapshot});
  // After Ctrl-PgUp the bar is on the first row. Ten Downs take it to the last row of the page,
  // Many 20, and the eleventh scrolls the list to 11 to 21.
  for (int i = 0; i < kPage; ++i) vt->keys({k::Down});
  vt->keys({VT::kSnapshot});
  find();
  const auto& s = vt->snapshots();
  ASSERT_GE(s.size(), 7u);
  auto many = [](int from, int to) {
    Titles t;
    for (int i = from; i <= to; ++i) t.push_back("Many " + std::to_string(i));
    return t;
  };
  EXPECT_EQ(shown(s[0]), many(10, 20));
  EXPECT_EQ(shown(s[1]), many(21, 31));
  // The last page ends at 39 and so starts at 29, not at 32 where a third step of 11 would begin.
  // PgUp then goes back 11 from there, to 18.
  EXPECT_EQ(shown(s[2]), many(29, 39)) << "the last page is full";
  EXPECT_EQ(shown(s[3]), many(18, 28));
  EXPECT_EQ(shown(s[4]), many(10, 20));
  EXPECT_EQ(shown(s[5]), many(10, 20)) << "nothing before the first";
  EXPECT_EQ(shown(s[6]), many(11, 21)) << "Down past the last row scrolls by one";
}

TEST_F(FindAnythingTest, TheMoreMenusOfTheMainMenuAndTheTitleListsOfferIt) {
  bool offered = false;
  for (const auto& item : app::more_actions(cat)) offered = offered || item.text == "Find Anything";
  EXPECT_TRUE(offered);
  vt->keys({k::F6});
  // Up from the first item wraps round to the last, so this relies on Find Anything staying at the
  // end of the title list's menu.
  vt->keys({k::Up, k::Enter});  // the last item
  vt->type("angie").keys({VT::kPause, VT::kSnapshot});
  run([&] { title_list(cat, TitleOrder::ByTitle); });
  ASSERT_GE(vt->snapshots().size(), 1u);
  EXPECT_EQ(shown(vt->snapshots()[0]), Titles{"Goats Head Soup"});
}

}  // namespace
}  // namespace kv::titles
