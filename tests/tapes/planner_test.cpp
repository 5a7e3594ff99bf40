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
