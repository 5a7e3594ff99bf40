// The details of a song opened from the song form (F3): its disc, its own artist and its
// full title, stored with the song in its unit, under the number the song is stored with.
#include <gtest/gtest.h>

#include <string>

#include "data/records.hpp"
#include "details/details.hpp"
#include "engine/outcome.hpp"
#include "songs/songs.hpp"
#include "support/catalogue.hpp"

namespace kv::songs {
namespace {

using namespace data;
namespace k = ui::key;
using VT = ui::VirtualTerminal;

// The song details window: 12 rows by 59 columns, centred.
constexpr int kTop = 7;
// The window covers rows 7 to 18 and columns 11 to 69; block() cuts its text out at these
// coordinates.
constexpr int kLeft = 11;

// Each test starts with title 5 and its song number 3, and with no details stored. Songs are
// reached by record number, details by title and song number, so a renumbered song needs its
// details moved.
class SongDetailsTest : public test::CatalogueTest {
 protected:
  void SetUp() override {
    CatalogueTest::SetUp();
    add_title("Kind of Blue", 5, "Miles Davis");
    recno_ = add_song(5, 3, "So What", 922);
  }
  // True when the form returned, false when the keys ran out first. The reset keeps an earlier
  // run's outcome from being taken for this one's.
  bool form(engine::Mode mode, const CutRecord& song, int32_t recno) {
    outcome = {};
    return run([&] { outcome = song_form(cat, mode, song, recno); });
  }
  CutRecord load(int32_t recno) {
    CutRecord s;
    EXPECT_TRUE(cat.songs.get(recno, s).ok()) << "record " << recno;
    return s;
  }
  // Reads the song again on each call, so a test that calls this repeatedly edits what the
  // previous run left stored.
  bool change() { return form(engine::Mode::Change, load(recno_), recno_); }
  // A failed ASSERT here ends only this helper, not the calling test. The casts keep 8 bits: a
  // disc of 256 would be stored as 0.
  void store(int cut_no, int disc, const std::string& artist) {
    SongDetailRecord d;
    d.TITLE_NO = 5;
    d.CUT_NO = static_cast<uint8_t>(cut_no);
    d.DISC = static_cast<uint8_t>(disc);
    d.ARTIST = artist;
    ASSERT_TRUE(cat.song_details.add(d).ok());
  }
  // Callers set found to the opposite of what they expect, so a lookup that never wrote it would
  // fail the test.
  SongDetailRecord details(int cut_no, bool* found) {
    return details::song_details_of(cat, 5, cut_no, found);
  }
  // The first 11 rows of the song details window on a screen, one line each.
  static std::string block(const ui::Grid& g) {
    std::string out;
    for (int r = kTop; r < kTop + 11; ++r) out += VT::text(g, r, kLeft, 59) + "\n";
    return out;
  }

  int32_t recno_ = 0;
  engine::Outcome<CutRecord> outcome;
};

TEST_F(SongDetailsTest, ANewSongIsStoredWithItsDetails) {
  CutRecord song = cleared<CutRecord>();
  song.TITLE_NO = 5;
  song.CUT_NO = 4;
  const std::string full_title(90, 'f');
  // F3 is pressed in the song title field, before a title is typed, so the snapshot shows the song
  // title and all details blank.
  vt->keys({k::Enter, k::F3, VT::kSnapshot}).type("2").keys({k::Enter});
  vt->type("Bill Evans").keys({k::Enter}).type(full_title).keys({k::Enter});
  // The Enter after the full title closed the details form, so this text lands in the song title
  // field again; Ctrl-Enter then stores song and details.
  vt->type("Blue in Green").keys({k::CtrlEnter});
  ASSERT_TRUE(form(engine::Mode::Add, song, 0));
  ASSERT_EQ(outcome.done, engine::Done::Added);
  EXPECT_EQ(block(vt->snapshots()[0]),
            "╔═════════════════════════════════════════════════════════╗\n"
            "║                      Song Details                       ║\n"
            "║       Cut No: 4                                         ║\n"
            "║   Song Title:                                           ║\n"
            "╠═════════════════════════════════════════════════════════╣\n"
            "║                   Record will be Added                  ║\n"
            "║                                                         ║\n"
            "║         Disc:                                           ║\n"
            "║       Artist:                                           ║\n"
            "║   Full Title:                                           ║\n"
            "║                                                         ║\n");
  bool found = false;
  const SongDetailRecord d = details(4, &found);
  ASSERT_TRUE(found) << "under the song's number";
  EXPECT_EQ(d.DISC, 2);
  EXPECT_EQ(d.ARTIST.str(), "Bill Evans");
  EXPECT_EQ(d.FULL_TITLE.str(), full_title) << "longer than its line";
  EXPECT_EQ(load(outcome.recno).SONG_TITLE.str(), "Blue in Green");
}

// A song renumbered on its form takes its details, as edited there, to its new number.
TEST_F(SongDetailsTest, ARenumberedSongTakesItsEditedDetailsAlong) {
  store(3, 1, "Miles Davis");
  // Del empties the field, 3 becomes 4 and disc 1 becomes 2. This Ctrl-Enter closes only the
  // details form; the next one stores the song.
  vt->keys({k::Del}).type("4").keys({k::F3, VT::kSnapshot, k::Del}).type("2").keys({k::CtrlEnter});
  vt->keys({k::CtrlEnter});
  ASSERT_TRUE(change());
  ASSERT_EQ(outcome.done, engine::Done::Changed);
  const std::string shown = block(vt->snapshots()[0]);
  EXPECT_NE(shown.find("Record will be Changed"), std::string::npos) << shown;
  // The heading follows the unsaved entry on the song form, while the details below it are still
  // those stored under number 3.
  EXPECT_NE(shown.find("Cut No: 4"), std::string::npos) << "the number as typed";
  EXPECT_NE(shown.find("Song Title: So What"), std::string::npos);
  EXPECT_NE(shown.find("Disc:   1"), std::string::npos) << "the stored details";
  bool found = true;
  (void)details(3, &found);
  EXPECT_FALSE(found);
  const SongDetailRecord d = details(4, &found);
  ASSERT_TRUE(found);
  EXPECT_EQ(d.DISC, 2);
  EXPECT_EQ(d.ARTIST.str(), "Miles Davis");
  // A single record shows that the details were moved, not copied.
  EXPECT_EQ(cat.song_details.records(), 1);
}

// The four parts share one catalogue and run in order, each relying on the details table being
// empty when it starts.
TEST_F(SongDetailsTest, DetailsAreStoredOnlyWithTheSongAndOnlyWhenNotBlank) {
  // The song form left after the details were edited.
  vt->keys({k::F3}).type("2").keys({k::CtrlEnter, k::CtrlEsc});
  // Ctrl-Enter accepted the details, but Ctrl-Esc then left the song form, so neither was written.
  ASSERT_TRUE(change());
  EXPECT_TRUE(outcome.abandoned());
  EXPECT_EQ(cat.song_details.records(), 0);
  // Blank details are not stored.
  vt->keys({k::F3, k::CtrlEnter, k::CtrlEnter});
  ASSERT_TRUE(change());
  EXPECT_EQ(outcome.done, engine::Done::Changed);
  EXPECT_EQ(cat.song_details.records(), 0);
  // Details blanked are deleted.
  store(3, 1, "Miles Davis");
  // One Del blanks the disc, the next the whole artist; the full title was never filled, so
  // nothing is left to keep.
  vt->keys({k::F3, k::Del, k::Enter, k::Del, k::CtrlEnter, k::CtrlEnter});
  ASSERT_TRUE(change());
  EXPECT_EQ(cat.song_details.records(), 0);
  // A disc past 255 is refused; the details form waits in the field.
  vt->keys({k::F3}).type("256").keys({k::Enter, VT::kSnapshot});
  // False because the keys ran out with the form still open: 256 is one more than the 8-bit DISC
  // can hold.
  EXPECT_FALSE(change());
  EXPECT_NE(block(vt->snapshots().back()).find("At most disc 255"), std::string::npos);
  EXPECT_EQ(cat.song_details.records(), 0);
}

TEST_F(SongDetailsTest, ASongBeingDeletedOpensNoDetails) {
  store(3, 1, "Miles Davis");
  // F3 has no effect here, so Enter reaches the song form and confirms the deletion.
  vt->keys({k::F3, VT::kSnapshot, k::Enter});
  ASSERT_TRUE(form(engine::Mode::Delete, load(recno_), recno_));
  EXPECT_EQ(outcome.done, engine::Done::Deleted);
  EXPECT_EQ(block(vt->snapshots()[0]).find("Song Details"), std::string::npos);
  EXPECT_EQ(cat.song_details.records(), 0) << "the details went with the song";
}

}  // namespace
}  // namespace kv::songs
