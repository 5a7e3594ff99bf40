// The tape planner through the virtual terminal: the sides as planned, the break moved and
// stored, the plan shown again when the planner opens, the way in through F6.
#include <gtest/gtest.h>

#include <string>

#include "data/records.hpp"
#include "songs/songs.hpp"
#include "support/catalogue.hpp"
#include "tapes/tapes.hpp"

namespace kv::tapes {
namespace {

using namespace data;
namespace k = ui::key;
using VT = ui::VirtualTerminal;

// The planner's window: 23 rows by 78 columns, centred: window row r is screen row r + 1.
constexpr int kTotals = 21;  // the sides' times
constexpr int kTapeLine = 22;

class PlannerTest : public test::CatalogueTest {
 protected:
  void SetUp() override {
    CatalogueTest::SetUp();
    add_title("Mixed Up", 1, "The Cure");
    // 10:00, 10:00, 10:00, 5:00: on a C60 (30:00 a side) with 2 s gaps side A takes two.
    add_song(1, 1, "Lullaby", 1000);
    add_song(1, 2, "Lovesong", 1000);
    add_song(1, 3, "Fascination Street", 1000);
    add_song(1, 4, "Pictures of You", 500);
  }
  TitleRecord title() {
    TitleRecord t = cleared<TitleRecord>();
    t.TITLE_NO = 1;
    EXPECT_TRUE(cat.titles.get(TitleRecord::TITLE_NO_KEY, t).ok());
    return t;
  }
  bool plan() {
    const TitleRecord t = title();
    return run([&] { tape_planner(cat, t); });
  }
  // The row of the song titled song, or 0.
  int song_row(const std::string& song) { return find_row(song); }
  // The side letter shown in the song's row.
  std::string side(const std::string& song) {
    const int r = song_row(song);
    return r ? cells(r, 6, 1) : "?";
  }
};

TEST_F(PlannerTest, ShowsTheSidesTheirTimesAndTheBreak) {
  vt->keys({VT::kSnapshot});
  plan();
  EXPECT_NE(find_row("Tape Plan"), 0);
  EXPECT_EQ(side("Lullaby"), "A");
  EXPECT_EQ(side("Lovesong"), "A");
  EXPECT_EQ(side("Fascination Street"), "B");
  EXPECT_EQ(side("Pictures of You"), "B");
  const int b = find_row("Side B ");
  EXPECT_GT(b, song_row("Lovesong"));
  EXPECT_LT(b, song_row("Fascination Street"));
  EXPECT_NE(row(kTotals).find("Side A  20:02 used  9:58 left"), std::string::npos) << row(kTotals);
  EXPECT_NE(row(kTotals).find("Side B  15:02 used  14:58 left"), std::string::npos) << row(kTotals);
  EXPECT_NE(row(kTapeLine).find("C60, 30:00 a side"), std::string::npos) << row(kTapeLine);
  EXPECT_NE(row(4).find("New Plan"), std::string::npos) << row(4);
}

TEST_F(PlannerTest, AShorterTapeLeavesSongsOverAndMarksAnOverflow) {
  // C46: 23:00 a side. Then the break moved down twice: side A over by 7:04.
  vt->keys({k::Backspace, k::Backspace, '4', '6', k::Enter, VT::kSnapshot, k::F8, k::F8,
            VT::kSnapshot});
  plan();
  const auto& frames = vt->snapshots();
  ASSERT_GE(frames.size(), 2u);
  const std::string c46 = VT::text(frames[0], kTotals);
  EXPECT_NE(c46.find("Side A  20:02 used  2:58 left"), std::string::npos) << c46;
  EXPECT_NE(c46.find("Side B  15:02 used  7:58 left"), std::string::npos) << c46;
  const std::string moved = VT::text(frames[1], kTotals);
  EXPECT_NE(moved.find("Side A  35:06 used  12:06 over"), std::string::npos) << moved;
  EXPECT_NE(moved.find("Side B  0:00 used  23:00 left"), std::string::npos) << moved;
}

TEST_F(PlannerTest, TheStoredPlanIsShownWhenThePlannerOpensAgain) {
  // C90 (all four songs fit on side A), the break up three songs (side B from song 2),
  // stored; then leave.
  vt->keys({k::Backspace, k::Backspace, '9', '0', k::Enter, k::F7, k::F7, k::F7, k::F10,
            VT::kSnapshot, k::Esc, k::Esc});
  EXPECT_TRUE(plan());
  ASSERT_EQ(vt->snapshots().size(), 1u);
  EXPECT_NE(VT::text(vt->snapshots()[0], 4).find("Plan Stored"), std::string::npos);
  TapePlanRecord stored = cleared<TapePlanRecord>();
  stored.TITLE_NO = 1;
  ASSERT_TRUE(cat.plans.get(TapePlanRecord::TITLE_NO_KEY, stored).ok());
  EXPECT_EQ(stored.TAPE, 90);
  EXPECT_EQ(stored.GAP, 2);
  EXPECT_EQ(stored.SIDE_B, 2);

  vt->keys({VT::kSnapshot});
  plan();
  EXPECT_NE(row(4).find("Stored Plan"), std::string::npos) << row(4);
  EXPECT_NE(row(kTapeLine).find("C90, 45:00 a side"), std::string::npos) << row(kTapeLine);
  EXPECT_EQ(side("Lullaby"), "A");
  EXPECT_EQ(side("Lovesong"), "B");
  EXPECT_NE(row(kTotals).find("Side A  10:00 used  35:00 left"), std::string::npos) << row(kTotals);
}

TEST_F(PlannerTest, ABreakBeforeASongThatIsGoneStartsSideBAtTheNextSong) {
  TapePlanRecord p = plan_of(cat, 1);
  p.SIDE_B = 3;
  ASSERT_TRUE(store_plan(cat, p).ok());
  ASSERT_TRUE(songs::delete_songs(cat, 1).ok());
  add_song(1, 1, "Lullaby", 1000);
  add_song(1, 4, "Pictures of You", 500);
  vt->keys({VT::kSnapshot});
  plan();
  EXPECT_EQ(side("Lullaby"), "A");
  EXPECT_EQ(side("Pictures of You"), "B");
}

TEST_F(PlannerTest, ATapeItCannotTakeIsRefusedOnItsField) {
  vt->keys({k::Backspace, k::Backspace, '2', '5', '0', k::Enter, VT::kSnapshot});
  plan();
  EXPECT_NE(row(4).find("Tape: 1 to 240 Minutes"), std::string::npos) << row(4);
  EXPECT_NE(row(5).find("250 minutes"), std::string::npos) << "the typed text stays: " << row(5);
  EXPECT_NE(row(kTapeLine).find("C60, 30:00 a side"), std::string::npos) << row(kTapeLine);
  EXPECT_EQ(cat.plans.records(), 0);
}

// Filling side A (9:58 left) from a second title: 5:00 and 4:50 with their gaps fill
// 9:54, the closest; the mix tape holds side A's songs, the two, then side B's.
TEST_F(PlannerTest, FillingASideMakesAMixTapeOfThePlannedAndTheSuggestedSongs) {
  add_title("Fillers", 2, "Various");
  add_song(2, 1, "Five Minutes", 500);
  add_song(2, 2, "Four Fifty", 450);
  add_song(2, 3, "Four Fifty-Six", 456);
  add_song(2, 4, "Three", 300);
  // F6, Fill Side A; in the picker ("Fillers" first) Space marks it, Enter ends.
  vt->keys({k::F6, k::Enter, ' ', VT::kSnapshot, k::Enter, VT::kSnapshot, k::Enter,
            VT::kSnapshot, k::Esc, k::Esc});
  EXPECT_TRUE(plan());
  const auto& shots = vt->snapshots();
  ASSERT_GE(shots.size(), 3u);
  bool marked = false;
  for (int r = 1; r <= 25; ++r) {
    const std::string line = VT::text(shots[0], r);
    marked = marked || (line.find("√") != std::string::npos && line.find("Fillers") != std::string::npos);
  }
  EXPECT_TRUE(marked) << "Space marks the highlighted title";
  std::string suggestion;
  for (int r = 1; r <= 25; ++r) suggestion += VT::text(shots[1], r) + "\n";
  EXPECT_NE(suggestion.find("Time left: 9:58"), std::string::npos) << suggestion;
  EXPECT_NE(suggestion.find("Filled: 9:54"), std::string::npos) << suggestion;
  EXPECT_NE(suggestion.find("Five Minutes"), std::string::npos) << suggestion;
  EXPECT_NE(suggestion.find("Four Fifty "), std::string::npos) << suggestion;
  EXPECT_EQ(suggestion.find("Four Fifty-Six"), std::string::npos) << suggestion;
  EXPECT_EQ(suggestion.find("Three"), std::string::npos) << suggestion;

  // The mix tape: title 3, its songs in order, its plan with side B from song 5.
  TitleRecord mix = cleared<TitleRecord>();
  mix.TITLE_NO = 3;
  ASSERT_TRUE(cat.titles.get(TitleRecord::TITLE_NO_KEY, mix).ok());
  EXPECT_EQ(mix.TITLE.str(), "Mixed Up (Mix)");
  EXPECT_EQ(mix.ARTIST.str(), "The Cure");
  std::vector<std::string> songs;
  for (const CutRecord& s : tapes::songs_of(cat, 3))
    songs.push_back(std::to_string(s.CUT_NO) + " " + s.SONG_TITLE.str());
  EXPECT_EQ(songs, (std::vector<std::string>{"1 Lullaby", "2 Lovesong", "3 Five Minutes",
                                             "4 Four Fifty", "5 Fascination Street",
                                             "6 Pictures of You"}));
  const TapePlanRecord p = plan_of(cat, 3);
  EXPECT_EQ(p.TAPE, 60);
  EXPECT_EQ(p.SIDE_B, 5);
  // Its planner opened: side A holds 20:02 and the 9:54 filled, 4 s left.
  std::string planner;
  for (int r = 1; r <= 25; ++r) planner += VT::text(shots[2], r) + "\n";
  EXPECT_NE(planner.find("Mixed Up (Mix)"), std::string::npos) << planner;
  EXPECT_NE(planner.find("Side A  29:56 used  0:04 left"), std::string::npos) << planner;
}

TEST_F(PlannerTest, TheSongListOpensItThroughF6) {
  const TitleRecord t = title();
  vt->keys({k::F6, VT::kSnapshot, k::Enter, VT::kSnapshot, k::Esc, k::Esc});
  run([&] { songs::song_list(cat, t); });
  ASSERT_GE(vt->snapshots().size(), 2u);
  const ui::Grid& menu = vt->snapshots()[0];
  bool offered = false;
  for (int r = 1; r <= 25; ++r) offered = offered || VT::text(menu, r).find("Tape Plan") != std::string::npos;
  EXPECT_TRUE(offered);
  bool planner = false;
  for (int r = 1; r <= 25; ++r)
    planner = planner || VT::text(vt->snapshots()[1], r).find("Side A  20:02 used") != std::string::npos;
  EXPECT_TRUE(planner);
}

}  // namespace
}  // namespace kv::tapes

