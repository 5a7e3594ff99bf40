// The song list of a title and the song form, through the virtual terminal.
#include <gtest/gtest.h>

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

class SongListTest : public test::CatalogueTest {
 protected:
  void SetUp() override {
    ASSERT_NO_FATAL_FAILURE(CatalogueTest::SetUp());
    add_title("Before", 4);
    add_title("The Title", 5, "Someone", "Rock", "CD");
    add_title("After", 6);
    add_song(4, 1, "Neighbour below", 100);
    add_song(6, 1, "Neighbour above", 100);
  }
  // Reads title 5, as F2 in a title list does before it opens the list.
  void open() {
    title = cleared<TitleRecord>();
    title.TITLE_NO = 5;
    ASSERT_TRUE(cat.titles.get(TitleRecord::TITLE_NO_KEY, title).ok());
  }
  // Runs the song list of that title until it returns or the keys run out.
  bool list() {
    return run([&] { song_list(cat, title); });
  }
  // The stored song with this number on title 5.
  CutRecord stored(int number) {
    CutRecord song = cleared<CutRecord>();
    song.TITLE_NO = 5;
    song.CUT_NO = static_cast<uint8_t>(number);
    EXPECT_TRUE(cat.songs.get(CutRecord::TITLE_NO_KEY, song).ok()) << "song " << number;
    return song;
  }
  void songs(int n, int32_t length = 100) {
    for (int i = 1; i <= n; ++i) add_song(5, i, "Song " + std::to_string(i), length);
  }
  // The window's first screen row and column, found from its "Total Length:" label.
  int top() const { return find_row("Total Length:") - 4; }
  int left() const { return find_col(find_row("Total Length:"), "Total Length:") - 37; }
  std::string total() const { return cells(top() + 4, left() + 52, 8); }
  std::vector<std::string> shown() const {
    std::vector<std::string> out;
    for (int r = 0; r < 12; ++r) {
      std::string t(trim_right(cells(top() + 8 + r, left() + 9, 40)));
      if (t.empty()) break;
      out.push_back(t);
    }
    return out;
  }
  int bar() const {
    for (int r = 0; r < 12; ++r) {
      if (colors(top() + 8 + r, left() + 9) == ui::Colors{15, 0}) return r + 1;
    }
    return 0;
  }
  static std::vector<std::string> names(int from, int to) {
    std::vector<std::string> out;
    for (int i = from; i <= to; ++i) out.push_back("Song " + std::to_string(i));
    return out;
  }
  // Keys of the song form after the number: title, author, length, counter.
  void song_keys(const std::string& song, const std::string& length) {
    vt->type(song).keys({k::Enter, k::Enter}).type(length).keys({k::Enter, k::Enter});
  }

  TitleRecord title;
};

TEST_F(SongListTest, ScreenShowsTheTitleAndTheTotal) {
  songs(2, 345);
  ASSERT_NO_FATAL_FAILURE(open());
  list();
  ASSERT_GT(top(), 0);
  EXPECT_EQ(cells(top() + 1, left() + 6, 16), "Title:  The Titl");
  EXPECT_EQ(cells(top() + 2, left() + 14, 7), "Someone");
  EXPECT_EQ(cells(top() + 6, left() + 4, 2), "No");
  EXPECT_EQ(cells(top() + 6, left() + 24, 10), "Song Title");
  EXPECT_EQ(cells(top() + 6, left() + 53, 6), "Length");
  EXPECT_EQ(cells(top() + 8, left() + 4, 2), " 1");
  EXPECT_EQ(cells(top() + 8, left() + 52, 8), "00:03:45");
  EXPECT_EQ(total(), "00:07:30");
  EXPECT_EQ(colors(top() + 7, left() + 7), (ui::Colors{15, 3})) << "columns 8 and 51 unshaded";
  EXPECT_EQ(shown(), names(1, 2));
}

TEST_F(SongListTest, TitleWithoutSongsOpensTheFormAndAbandoningClosesTheList) {
  ASSERT_NO_FATAL_FAILURE(open());
  vt->keys({VT::kSnapshot, k::Esc, k::Esc});
  EXPECT_TRUE(list());
  ASSERT_EQ(vt->snapshots().size(), 1u);
  bool adding = false;
  for (int r = 1; r <= 25; ++r) {
    adding = adding || VT::text(vt->snapshots()[0], r).find("Record will be Added") != std::string::npos;
  }
  EXPECT_TRUE(adding);
  EXPECT_EQ(songs_of(5), 0);
}

TEST_F(SongListTest, FirstSongIsShownHighlightedWithTheTotal) {
  ASSERT_NO_FATAL_FAILURE(open());
  vt->keys({k::Enter});
  song_keys("Opening", "0345");
  list();
  EXPECT_EQ(shown(), std::vector<std::string>{"Opening"});
  EXPECT_EQ(bar(), 1);
  EXPECT_EQ(total(), "00:03:45");
  EXPECT_EQ(songs_of(5), 1);
}

TEST_F(SongListTest, NewSongIsProposedTheHighestNumberPlusOne) {
  add_song(5, 1, "One");
  add_song(5, 2, "Two");
  add_song(5, 7, "Seven");
  ASSERT_NO_FATAL_FAILURE(open());
  vt->keys({k::Ins, VT::kSnapshot, k::Enter});  // the number as proposed
  song_keys("Eight", "0100");
  list();
  std::string number;  // what the form shows after "Cut No:"
  for (int r = 1; r <= ui::kRows; ++r) {
    const std::string line = VT::text(vt->snapshots().at(0), r);
    const auto at = line.find("Cut No:");
    if (at != std::string::npos) number = line.substr(at + 7, 5);
  }
  EXPECT_EQ(number, "   8 ") << "the form proposes number 8";
  EXPECT_EQ(stored(8).SONG_TITLE.str(), "Eight") << "stored as song 8 of title 5";
  EXPECT_EQ(songs_of(5), 4);
}

TEST_F(SongListTest, AfterNumberNinetyNineTheLowestFreeNumberIsProposed) {
  add_song(5, 1, "One");
  add_song(5, 99, "Last");
  ASSERT_NO_FATAL_FAILURE(open());
  vt->keys({k::Ins, k::Enter});
  song_keys("Two", "0100");
  list();
  EXPECT_EQ(stored(2).SONG_TITLE.str(), "Two") << "stored as song 2";
  EXPECT_EQ(songs_of(5), 3);
}

TEST_F(SongListTest, TwelveSongsStayOnThePage) {
  songs(12);
  ASSERT_NO_FATAL_FAILURE(open());
  std::vector<int> downs(11, k::Down);
  vt->keys(downs).keys({k::Down, VT::kSnapshot, k::PgDn});
  list();
  EXPECT_EQ(VT::text(vt->snapshots()[0], top() + 8, left() + 9, 6), "Song 1");
  EXPECT_EQ(shown(), names(1, 12));
  EXPECT_EQ(bar(), 12);
}

TEST_F(SongListTest, DeletingTheLastOfThirteenShowsTheFirstTwelve) {
  songs(13);
  ASSERT_NO_FATAL_FAILURE(open());
  vt->keys({k::CtrlPgDn, VT::kSnapshot, k::Del, k::Enter});
  list();
  EXPECT_EQ(VT::text(vt->snapshots()[0], top() + 8, left() + 9, 6), "Song 2");
  EXPECT_EQ(shown(), names(1, 12));
  EXPECT_EQ(bar(), 12);
  EXPECT_EQ(total(), "00:12:00");
}

TEST_F(SongListTest, NeighbouringTitlesNeverAppear) {
  songs(3);
  ASSERT_NO_FATAL_FAILURE(open());
  vt->keys({k::PgDn, k::Down, k::Down, k::Down, k::CtrlPgDn, k::PgUp, k::Up, k::CtrlPgUp,
            VT::kSnapshot, k::CtrlPgDn});
  list();
  ASSERT_EQ(vt->snapshots().size(), 2u);  // the one asked for, and the last screen
  for (const auto& g : vt->snapshots()) {
    for (int r = 1; r <= 25; ++r) EXPECT_EQ(VT::text(g, r).find("Neighbour"), std::string::npos);
  }
  EXPECT_EQ(shown(), names(1, 3));
}

TEST_F(SongListTest, TotalFollowsChangesAndDeletes) {
  add_song(5, 1, "First", 345);
  add_song(5, 2, "Second", 200);
  ASSERT_NO_FATAL_FAILURE(open());
  // Change the first song's length from 03:45 to 04:00.
  vt->keys({VT::kSnapshot, k::Enter, k::Enter, k::Enter, k::Enter}).type("0400");
  vt->keys({k::Enter, k::Enter, VT::kSnapshot});
  // Abandon a change and a delete: the total stays.
  vt->keys({k::Enter, k::CtrlEsc, k::Del, k::CtrlEsc, VT::kSnapshot});
  // Delete the second song.
  vt->keys({k::Down, k::Del, k::Enter});
  list();
  const auto& s = vt->snapshots();
  ASSERT_EQ(s.size(), 4u);
  EXPECT_EQ(VT::text(s[0], top() + 4, left() + 52, 8), "00:05:45");
  EXPECT_EQ(VT::text(s[1], top() + 4, left() + 52, 8), "00:06:00");
  EXPECT_EQ(VT::text(s[2], top() + 4, left() + 52, 8), "00:06:00");
  EXPECT_EQ(total(), "00:04:00");
  EXPECT_EQ(songs_of(5), 1);
}

// A stored length whose seconds pass 59 (the form refuses to take one, an older
// catalogue may hold it) is counted with its seconds carried into the minutes.
TEST_F(SongListTest, SecondsPastSixtyAreCarried) {
  add_song(5, 1, "Long", 375);
  ASSERT_NO_FATAL_FAILURE(open());
  list();
  EXPECT_EQ(cells(top() + 8, left() + 52, 8), "00:04:15");
  EXPECT_EQ(total(), "00:04:15");
}

// The opening total adds the songs' seconds, each length's seconds carried first: 1:40
// and 1:30 make 3:10 (the stored 140 + 130 would read 2:70), 3:75 counts as 4:15, and a
// song without a length adds nothing. The neighbours' songs are no part of it.
TEST_F(SongListTest, TheOpeningTotalAddsSecondsWithTheirCarries) {
  add_song(5, 1, "Forty", 140);
  add_song(5, 2, "Thirty", 130);
  add_song(5, 3, "Untimed", 0);
  ASSERT_NO_FATAL_FAILURE(open());
  list();
  EXPECT_EQ(total(), "00:03:10");
  add_song(5, 4, "Carried", 375);
  ASSERT_NO_FATAL_FAILURE(open());
  list();
  EXPECT_EQ(total(), "00:07:25");
}

// The song form's Length is typed from the right, as the title's is, and stored as
// minutes times 100 plus seconds.
TEST_F(SongListTest, SongLengthsAreTypedFromTheRight) {
  const struct {
    const char* typed;
    int32_t stored;
  } cases[] = {{"425", 425}, {"4:25", 425}, {"5:12", 512}, {"0425", 425}, {"71:05", 7105}};
  int number = 0;
  for (const auto& c : cases) {
    ++number;
    ASSERT_NO_FATAL_FAILURE(open());
    vt->keys(number == 1 ? std::vector<int>{k::Enter} : std::vector<int>{k::Ins, k::Enter});
    song_keys(std::string("Song ") + c.typed, c.typed);
    const int beeps = vt->beeps();
    list();
    EXPECT_EQ(stored(number).LENGTH, c.stored) << c.typed;
    EXPECT_EQ(vt->beeps(), beeps) << c.typed;
  }
  EXPECT_EQ(total(), "01:29:32");
}

// Seconds over 59 are refused: why, on the form's message line, and the cursor back in
// the Length, which keeps what was typed; nothing is stored until it is put right.
TEST_F(SongListTest, ALengthWithSecondsOverFiftyNineIsRefusedOnTheMessageLine) {
  ASSERT_NO_FATAL_FAILURE(open());
  vt->keys({k::Enter});  // the number as proposed
  vt->type("Long").keys({k::Enter, k::Enter}).type("375").keys({k::Enter, VT::kSnapshot});
  vt->type("1994").keys({k::Enter, VT::kSnapshot});  // a counter typed on: still the Length
  vt->type("415").keys({k::Enter, k::Enter});
  const int beeps = vt->beeps();
  list();
  ASSERT_EQ(vt->snapshots().size(), 3u);  // the two asked for, and the list at the end
  // The song form, 17 rows by 59 centred: window row r, column c on the screen.
  const auto at = [](const ui::Grid& g, int r, int c, int width) {
    return VT::text(g, 4 + r, 10 + c, width);
  };
  const ui::Grid& g = vt->snapshots()[0];
  ASSERT_EQ(at(g, 14, 8, 7), "Length:");
  EXPECT_EQ(at(g, 8, 16, 30), "   Seconds must be 00 to 59   ");
  EXPECT_EQ(at(g, 14, 17, 5), "03:75") << "the typed length stays";
  // The keys typed next go on in the Length, not into the counter.
  const ui::Grid& second = vt->snapshots()[1];
  EXPECT_EQ(at(second, 14, 17, 5), "19:94");
  EXPECT_EQ(at(second, 8, 16, 30), "   Seconds must be 00 to 59   ");
  EXPECT_EQ(at(second, 15, 17, 4), "    ") << "nothing in the counter";
  EXPECT_EQ(vt->beeps() - beeps, 2);
  EXPECT_EQ(stored(1).LENGTH, 415);
  EXPECT_EQ(stored(1).COUNTER, 0);
  EXPECT_EQ(songs_of(5), 1);
}

TEST_F(SongListTest, ATotalOfAHundredHoursOrMoreShowsTheOverflowMark) {
  songs(61, 9959);  // 61 songs of 99:59 make 101:38:59
  ASSERT_NO_FATAL_FAILURE(open());
  list();
  EXPECT_EQ(total(), "**:**:**") << "never the hours modulo 100";
  EXPECT_EQ(cells(top() + 8, left() + 52, 8), "01:39:59");
}

TEST_F(SongListTest, RepeatedSongNumberIsRefused) {
  songs(3);
  ASSERT_NO_FATAL_FAILURE(open());
  vt->keys({k::Ins, '3', k::Enter, VT::kSnapshot});
  list();
  bool refused = false;
  for (int r = 1; r <= 25; ++r) {
    refused = refused || VT::text(vt->snapshots()[0], r).find("CREATES DUPLICATE ENTRY") != std::string::npos;
  }
  EXPECT_TRUE(refused);
  EXPECT_GE(vt->beeps(), 1);
  EXPECT_EQ(songs_of(5), 3);
}

TEST_F(SongListTest, ChangingOnlyTheAuthorIsNoDuplicate) {
  songs(3);
  ASSERT_NO_FATAL_FAILURE(open());
  vt->keys({k::Down, k::Down, k::Enter, k::Enter, k::Enter}).type("Composer");
  vt->keys({k::Enter, k::Enter, k::Enter});
  list();
  EXPECT_EQ(stored(3).AUTHOR.str(), "Composer");
}

TEST_F(SongListTest, CtrlEnterWritesAtOnceWhenTheRequiredEntriesAreFilled) {
  songs(1);
  ASSERT_NO_FATAL_FAILURE(open());
  vt->keys({k::Ins, k::CtrlEnter, VT::kSnapshot}).type("Quick").keys({k::CtrlEnter});
  list();
  EXPECT_EQ(songs_of(5), 2);
  EXPECT_EQ(shown(), (std::vector<std::string>{"Song 1", "Quick"}));
}

TEST_F(SongListTest, ALetterAtTheDeleteConfirmationDeletesNothing) {
  songs(2);
  ASSERT_NO_FATAL_FAILURE(open());
  vt->keys({k::Del, 'y', 'n', k::CtrlEsc});
  list();
  EXPECT_EQ(songs_of(5), 2);
  EXPECT_GE(vt->beeps(), 2);
}

}  // namespace
}  // namespace kv::songs
