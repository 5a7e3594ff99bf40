// Find by song title, and the song title picker it opens.
#include <gtest/gtest.h>

#include <string>

#include "data/records.hpp"
#include "songs/songs.hpp"
#include "support/catalogue.hpp"

namespace kv::songs {
namespace {

using namespace data;
namespace k = ui::key;
using VT = ui::VirtualTerminal;

// Runs find_by_song and pick_song on scripted keys and checks what the screen showed at chosen
// moments. The fixture stores two titles that share a song, Intro. kSnapshot among the keys
// records the screen at that point, and a run whose keys run out adds one more at the end, so two
// in the script give indexes 0 to 2. top and title_shown locate the window by its heading and need
// a snapshot that shows it.
class FindBySongTest : public test::CatalogueTest {
 protected:
  void SetUp() override {
    ASSERT_NO_FATAL_FAILURE(CatalogueTest::SetUp());
    add_title("Help!", 1, "The Beatles", "Pop", "CD");
    add_title("Live Album", 2, "The Beatles", "Pop", "CASSETTE");
    // The length holds minutes * 100 + seconds: 203 is 02:03, not 203 seconds.
    add_song(1, 1, "Yesterday", 203);
    add_song(1, 2, "Intro", 100);
    add_song(2, 1, "Intro", 130);
    add_song(2, 2, "Zebra Crossing", 300);
  }
  // The screen row of the window's first row, from its heading.
  int top(std::size_t snapshot) const {
    for (int r = 1; r <= 25; ++r) {
      if (VT::text(vt->snapshots().at(snapshot), r).find("Find by Song Title") != std::string::npos) {
        return r - 1;
      }
    }
    return 0;
  }
  // The title shown on the search screen in a snapshot (window row 7, column 17).
  std::string title_shown(std::size_t snapshot) const {
    const int t = top(snapshot);
    const auto& g = vt->snapshots().at(snapshot);
    const std::string line = VT::text(g, t + 1);
    // Counts characters, not bytes, since a character before the heading may take several bytes.
    // The heading starts in window column 22: with 40 characters before it, left is 20 and the
    // title is read from screen column 36.
    const int left = static_cast<int>(
        data::char_count(std::string_view(line).substr(0, line.find("Find by Song Title")))) - 20;
    return std::string(trim_right(VT::text(g, t + 6, left + 16, 40)));
  }
  // Runs the search until it returns or the keys run out.
  bool find() {
    return run([&] { find_by_song(cat); });
  }
  // Runs the song title picker opened at near's song title.
  bool pick(const std::string& near) {
    CutRecord song = cleared<CutRecord>();
    song.SONG_TITLE = near;
    return run([&] { (void)pick_song(cat, song); });
  }
  bool shows(const std::string& text, std::size_t snapshot) const {
    for (int r = 1; r <= 25; ++r) {
      if (VT::text(vt->snapshots().at(snapshot), r).find(text) != std::string::npos) return true;
    }
    return false;
  }
};

TEST_F(FindBySongTest, ExactSongTitleInAnyCaseShowsItsTitle) {
  vt->type("YESTERDAY").keys({k::Enter, VT::kSnapshot, k::Enter});
  ASSERT_TRUE(find()) << "Enter at the pause ends the search";
  EXPECT_TRUE(vt->script_done());
  EXPECT_EQ(title_shown(0), "Help!");
  EXPECT_TRUE(shows("Press any key to continue.", 0));
  // The final s matters: the search window's own heading contains "Song Title".
  EXPECT_FALSE(shows("Song Titles", 0)) << "no picker for an exact title";
}

TEST_F(FindBySongTest, ASongOnTwoTitlesShowsTheFirstAndThePickerReachesTheOther) {
  // The first Enter finds Intro on title 1; Esc goes back to the entry, where Home and five Dels
  // clear it. "Intr" matches no song, so the picker opens at the first Intro and Down moves to the
  // one on title 2.
  vt->type("Intro").keys({k::Enter, VT::kSnapshot, k::Esc, k::Home});
  for (int i = 0; i < 5; ++i) vt->keys({k::Del});
  vt->type("Intr").keys({k::Enter, VT::kSnapshot, k::Down, k::Enter, VT::kSnapshot});
  find();
  ASSERT_EQ(vt->snapshots().size(), 4u);
  EXPECT_EQ(title_shown(0), "Help!");
  EXPECT_TRUE(shows("Song Titles", 1)) << "the picker opened for a text matching no song";
  EXPECT_EQ(title_shown(2), "Live Album");
}

TEST_F(FindBySongTest, EscInThePickerLeavesTheScreenAsItWas) {
  // The added s makes "Yesterdays", which matches no song and sorts before Zebra Crossing.
  vt->type("Yesterday").keys({k::Enter, k::Esc, k::End}).type("s");
  vt->keys({k::Enter, VT::kSnapshot, k::Esc, VT::kSnapshot});
  find();
  ASSERT_EQ(vt->snapshots().size(), 3u);
  EXPECT_TRUE(shows("Zebra Crossing", 0)) << "the picker starts at the next song title";
  EXPECT_EQ(title_shown(1), "Help!");
  EXPECT_EQ(vt->cursor_row(), top(2) + 4) << "the cursor is back on the song title";
}

TEST_F(FindBySongTest, PauseFieldTakesOnlyEnterToLeave) {
  vt->type("Yesterday").keys({k::Enter, 'x', VT::kSnapshot, k::Up, VT::kSnapshot});
  // Neither x nor Up ends the search, so it is still waiting when the keys run out.
  EXPECT_FALSE(find());
  EXPECT_GE(vt->beeps(), 1);
  EXPECT_EQ(vt->cursor_row(), top(2) + 4) << "Up went back to the song title";
}

// Adds no songs, unlike the fixture above, so the picker has nothing to list.
class FindWithoutSongsTest : public test::CatalogueTest {};

TEST_F(FindWithoutSongsTest, ThePickerClosesAtOnceAndTheCursorStays) {
  add_title("Empty", 1);
  vt->type("Anything").keys({k::Enter, VT::kSnapshot});
  EXPECT_FALSE(run([&] { find_by_song(cat); }));
  bool on_entry = false;
  for (int r = 1; r <= 25; ++r) {
    if (row(r).find("Song") != std::string::npos && row(r).find("Title:") != std::string::npos &&
        r == vt->cursor_row()) {
      on_entry = true;
    }
  }
  EXPECT_TRUE(on_entry);
}

TEST_F(FindBySongTest, PickerShowsLengthsAsMinutesAndSeconds) {
  EXPECT_FALSE(pick("Y"));
  EXPECT_NE(find_row("03:00"), 0);
  const int r = find_row("Yesterday");
  ASSERT_NE(r, 0);
  EXPECT_NE(row(r).find("02:03"), std::string::npos);
}

TEST_F(FindBySongTest, PickerShowsASongWithoutALengthBlank) {
  add_title("Silent", 9);
  add_song(9, 1, "Zero", 0);
  EXPECT_FALSE(pick("Zero"));
  const int r = find_row("Zero");
  ASSERT_NE(r, 0);
  const int col = find_col(r, "Zero");
  // The length starts 43 columns right of the song title's first letter and takes five cells, as
  // in 02:03.
  EXPECT_EQ(cells(r, col + 43, 5), "     ") << "no \"00:00\" for a song without a length";
}

}  // namespace
}  // namespace kv::songs
