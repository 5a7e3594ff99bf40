// Copying a title with its songs: the new title, its songs, the prompt and the way back.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "data/records.hpp"
#include "support/catalogue.hpp"
#include "support/stop.hpp"
#include "titles/titles.hpp"

namespace kv::titles {
namespace {

using namespace data;
namespace k = ui::key;

constexpr int kTop = 10, kLeft = 16;  // the 7 x 50 window, centred

class CopyTitleTest : public test::CatalogueTest {
 protected:
  // A title with every field filled, and songs numbered 1 to count.
  int32_t full_title(int32_t number, int songs) {
    TitleRecord t = cleared<TitleRecord>();
    t.TITLE_NO = number;
    t.TITLE = "Kind of Blue " + std::to_string(number);
    t.ARTIST = "Miles Davis";
    t.CATEGORY = "Jazz";
    t.MEDIA = "CD";
    t.TAPE_SOURCE = "LP";
    t.NOISE_RED = "DBX";
    t.TOTAL_LENGTH = 274500;
    t.COPYRIGHT = 1959;
    t.REF_NO = "R12";
    t.COMMENT = "first pressing";
    if (const Status s = cat.titles.add(t); !s.ok())
      test::stop_test(__FILE__, __LINE__,
                      "title " + std::to_string(number) + " was not stored: " + s.text());
    const int32_t recno = cat.titles.pointer();
    for (int n = 1; n <= songs; ++n) {
      CutRecord c = cleared<CutRecord>();
      c.TITLE_NO = number;
      c.CUT_NO = static_cast<uint8_t>(n);
      c.SONG_TITLE = "Song " + std::to_string(number) + "." + std::to_string(n);
      c.AUTHOR = "Author " + std::to_string(n);
      c.LENGTH = 300 + n;
      c.COUNTER = static_cast<int16_t>(100 * n);
      if (const Status s = cat.songs.add(c); !s.ok())
        test::stop_test(__FILE__, __LINE__,
                        "song " + std::to_string(n) + " was not stored: " + s.text());
    }
    return recno;
  }
  // Copies title number recno as read from the file, as the list hands over its
  // highlighted title; what the list is to show afterwards is in shown. A title that does
  // not read ends the test.
  bool copy(int32_t recno) {
    TitleRecord from = cleared<TitleRecord>();
    if (recno != 0) {
      if (const Status s = cat.titles.get(recno, from); !s.ok())
        test::stop_test(__FILE__, __LINE__,
                        "record " + std::to_string(recno) + " does not read: " + s.text());
    }
    shown = {};
    return run([&] { shown = copy_title(cat, from, recno); });
  }
  TitleRecord stored_title(int32_t number) {
    TitleRecord t = cleared<TitleRecord>();
    t.TITLE_NO = number;
    EXPECT_TRUE(cat.titles.get(TitleRecord::TITLE_NO_KEY, t).ok()) << "title " << number;
    return t;
  }
  // The record number of the title with this number, or 0.
  int32_t recno_of(int32_t number) {
    TitleRecord t = cleared<TitleRecord>();
    t.TITLE_NO = number;
    return cat.titles.get(TitleRecord::TITLE_NO_KEY, t).ok() ? cat.titles.pointer() : 0;
  }
  std::vector<CutRecord> stored_songs(int32_t number) {
    std::vector<CutRecord> songs;
    CutRecord c = cleared<CutRecord>();
    c.TITLE_NO = number;
    cat.songs.set_at(CutRecord::TITLE_NO_KEY, c);
    while (cat.songs.next(c).ok() && c.TITLE_NO == number) songs.push_back(c);
    return songs;
  }
  int titles() { return static_cast<int>(titles_in_order().size()); }

  Shown shown;
};

// The copy of every song count: the new title as described, its songs the same as the
// originals under the new number, and the originals untouched.
TEST_F(CopyTitleTest, CopiesTheTitleAndEachSongOnce) {
  for (int count : {0, 1, 12}) {
    const int32_t from_no = 100 * (count + 1);
    const int32_t recno = full_title(from_no, count);
    vt->keys({k::Enter, k::Esc});  // confirm; leave the title form at once
    ASSERT_TRUE(copy(recno)) << count;

    const int32_t new_no = from_no + 1;  // the highest number plus one
    EXPECT_EQ(shown.title.TITLE_NO, new_no) << "the list is to show the copy";
    EXPECT_NE(shown.recno, recno);
    EXPECT_EQ(shown.recno, recno_of(new_no)) << "the record shown is the stored copy";
    const TitleRecord copy = stored_title(new_no);
    EXPECT_EQ(shown.title.TITLE.str(), copy.TITLE.str());
    EXPECT_EQ(shown.title.TAPE_SOURCE.str(), copy.TAPE_SOURCE.str());
    EXPECT_EQ(copy.TITLE.str(), "Kind of Blue " + std::to_string(from_no));
    EXPECT_EQ(copy.ARTIST.str(), "Miles Davis");
    EXPECT_EQ(copy.CATEGORY.str(), "Jazz");
    EXPECT_EQ(copy.NOISE_RED.str(), "DBX");
    EXPECT_EQ(copy.TOTAL_LENGTH, 274500);
    EXPECT_EQ(copy.COPYRIGHT, 1959);
    EXPECT_EQ(copy.TAPE_SOURCE.str(), "CD") << "the source is the copied title's medium";
    EXPECT_EQ(copy.MEDIA.str(), "");
    EXPECT_EQ(copy.REF_NO.str(), "");
    EXPECT_EQ(copy.COMMENT.str(), "");

    const auto originals = stored_songs(from_no);
    const auto copies = stored_songs(new_no);
    ASSERT_EQ(originals.size(), static_cast<std::size_t>(count));
    ASSERT_EQ(copies.size(), originals.size());
    EXPECT_EQ(songs_of(new_no), count) << "no song is stored twice";
    for (std::size_t i = 0; i < copies.size(); ++i) {
      EXPECT_EQ(copies[i].CUT_NO, originals[i].CUT_NO);
      EXPECT_EQ(copies[i].SONG_TITLE.str(), originals[i].SONG_TITLE.str());
      EXPECT_EQ(copies[i].AUTHOR.str(), originals[i].AUTHOR.str());
      EXPECT_EQ(copies[i].LENGTH, originals[i].LENGTH);
      EXPECT_EQ(copies[i].COUNTER, originals[i].COUNTER);
    }
  }
}

// Copying a title that is not the highest: the number still follows the highest one, and
// only the copied title's songs are copied.
TEST_F(CopyTitleTest, NumberFollowsTheHighestTitle) {
  const int32_t low = full_title(3, 2);
  full_title(9, 4);
  vt->keys({k::Enter, k::Esc});
  ASSERT_TRUE(copy(low));
  EXPECT_EQ(shown.title.TITLE_NO, 10);
  EXPECT_EQ(stored_songs(10).size(), 2u);
  EXPECT_EQ(stored_songs(9).size(), 4u);
  EXPECT_EQ(stored_songs(3).size(), 2u);
}

TEST_F(CopyTitleTest, Screen) {
  EXPECT_FALSE(copy(full_title(1, 0)));
  EXPECT_EQ(cells(kTop + 1, kLeft + 17, 16), "Copy Title/Songs");
  EXPECT_EQ(cells(kTop + 4, kLeft + 6, 40), "Press ENTER to Copy Title; ESC to exit. ");
  EXPECT_EQ(colors(kTop + 1, kLeft + 17), (ui::Colors{15, 3}));
  EXPECT_EQ(cells(kTop, kLeft, 1), "╔");
  EXPECT_EQ(cells(kTop + 2, kLeft, 1), "╠");
}

// Leaving before the copy: nothing written, and the list is to show the copied title.
TEST_F(CopyTitleTest, LeavingWithoutCopying) {
  const std::vector<int> ways[] = {{k::Esc}, {k::CtrlEsc}, {'x', k::CtrlEsc}};
  const int32_t recno = full_title(1, 3);
  for (const auto& keys : ways) {
    vt->keys(keys);
    ASSERT_TRUE(copy(recno));
    EXPECT_EQ(shown.recno, recno);
    EXPECT_EQ(shown.title.TITLE_NO, 1);
    EXPECT_EQ(shown.title.COMMENT.str(), "first pressing") << "the title as it was";
    EXPECT_EQ(titles(), 1);
    EXPECT_EQ(songs_of(2), 0);
  }
}

TEST_F(CopyTitleTest, ALetterAtThePromptBeepsAndWaits) {
  const int32_t recno = full_title(1, 2);
  const int beeps = vt->beeps();
  vt->keys({'a'}).snapshot().keys({k::Enter, k::Esc});
  ASSERT_TRUE(copy(recno));
  EXPECT_EQ(vt->beeps(), beeps + 1);
  EXPECT_EQ(ui::VirtualTerminal::text(vt->snapshots().at(0), kTop + 1, kLeft + 17, 16),
            "Copy Title/Songs");
  EXPECT_EQ(titles(), 2);
  EXPECT_EQ(stored_songs(2).size(), 2u);
}

// The title form opens on the copy in change mode; what it stores is kept.
TEST_F(CopyTitleTest, TheFormCompletesTheCopy) {
  add_artist("Miles Davis");
  add_category("Jazz");
  add_media("CASSETTE");
  add_media("CD");  // the copy's source medium is checked too
  const int32_t recno = full_title(1, 1);
  vt->keys({k::Enter}).snapshot();
  vt->keys({k::Enter, k::Enter, k::Enter}).type("CASSETTE");
  for (int i = 0; i < 7; ++i) vt->keys({k::Enter});
  ASSERT_TRUE(copy(recno));
  EXPECT_TRUE(vt->script_done());
  EXPECT_EQ(shown.title.MEDIA.str(), "CASSETTE") << "the list is to show what the form stored";
  EXPECT_EQ(shown.recno, recno_of(2));
  EXPECT_NE(ui::VirtualTerminal::text(vt->snapshots().at(0), 6).find("Record will be Changed"),
            std::string::npos);
  EXPECT_EQ(stored_title(2).MEDIA.str(), "CASSETTE");
  EXPECT_EQ(stored_songs(2).size(), 1u);
}

// The title and its songs are stored as one unit: a song that cannot be added (here a
// stray song already holding the new number) leaves no part of the copy behind.
TEST_F(CopyTitleTest, AFailedSongLeavesNoPartOfTheCopy) {
  const int32_t recno = full_title(10, 12);
  add_song(11, 5, "Stray");
  vt->keys({k::Enter}).snapshot().keys({k::Enter});  // the stop box; Enter continues
  ASSERT_TRUE(copy(recno));
  EXPECT_TRUE(vt->script_done()) << "no title form opened";
  const std::string box = ui::VirtualTerminal::text(vt->snapshots().at(0), 12) +
                          ui::VirtualTerminal::text(vt->snapshots().at(0), 13);
  EXPECT_NE(box.find("Adding to KVCUT"), std::string::npos) << box;
  EXPECT_EQ(shown.recno, recno) << "back on the copied title";
  EXPECT_EQ(shown.title.TITLE_NO, 10);
  EXPECT_EQ(titles(), 1);
  EXPECT_EQ(songs_of(11), 1) << "only the stray song";
  EXPECT_EQ(songs_of(10), 12);
}

TEST_F(CopyTitleTest, NothingToCopyWithoutATitle) {
  ASSERT_TRUE(copy(0)) << "no prompt waits for a key";
  EXPECT_EQ(shown.recno, 0);
  EXPECT_EQ(titles(), 0);
}

// F5 in the title list: the copy is made from the highlighted title and shown on the bar.
TEST_F(CopyTitleTest, F5InTheTitleList) {
  add_title("Alpha", 1, "", "", "CD");
  add_title("Beta", 2, "", "", "LP");
  add_title("Gamma", 3);
  vt->keys({k::Down, k::F5, k::Enter, k::Esc}).snapshot().keys({k::Esc});
  ASSERT_TRUE(run([&] { title_list(cat, TitleOrder::ByTitle); }));
  const auto order = titles_in_order();
  EXPECT_EQ(order, (std::vector<std::string>{"Alpha", "Beta", "Beta", "Gamma"}));
  EXPECT_EQ(stored_title(4).TITLE.str(), "Beta");
  EXPECT_EQ(stored_title(4).TAPE_SOURCE.str(), "LP");
  // The bar stands on the copy.
  const auto& shot = vt->snapshots().at(0);
  int bar_rows = 0;
  for (int r = 9; r <= 21; ++r) {
    if (shot[r - 1][4].colors == ui::Colors{15, 0}) {
      ++bar_rows;
      EXPECT_EQ(ui::VirtualTerminal::text(shot, r, 5, 4), "Beta");
    }
  }
  EXPECT_EQ(bar_rows, 1);
}

}  // namespace
}  // namespace kv::titles
