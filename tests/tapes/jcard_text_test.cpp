// What a title's J-card says: its songs on the sides its stored plan gives them.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/catalogue.hpp"
#include "tapes/jcard_text.hpp"
#include "tapes/tapes.hpp"

namespace kv::tapes {
namespace {

using namespace data;

std::vector<std::string> lines(const std::vector<print::JCardSong>& songs) {
  std::vector<std::string> out;
  for (const auto& s : songs) out.push_back(s.number + " " + s.title + " " + s.length);
  return out;
}

class JCardTextTest : public test::CatalogueTest {
 protected:
  void SetUp() override {
    CatalogueTest::SetUp();
    add_title("Mixed Up", 1, "The Cure");
    add_song(1, 1, "Lullaby", 1000);
    add_song(1, 2, "Lovesong", 425);
    add_song(1, 3, "Fascination Street", 1000);
    add_song(1, 4, "Pictures of You", 2500);  // longer than a C46's side
    add_song(1, 5, "Close to Me", 300);
  }
  TitleRecord title() {
    TitleRecord t = cleared<TitleRecord>();
    t.TITLE_NO = 1;
    EXPECT_TRUE(cat.titles.get(TitleRecord::TITLE_NO_KEY, t).ok());
    t.NOISE_RED = "Dolby";
    t.TAPE_SOURCE = "CD";
    return t;
  }
};

TEST_F(JCardTextTest, WithoutAPlanEverySongIsOnOneSide) {
  const print::JCardText t = jcard_text(cat, title());
  EXPECT_EQ(t.title, "Mixed Up");
  EXPECT_EQ(t.artist, "The Cure");
  EXPECT_EQ(t.noise_reduction, "Dolby");
  EXPECT_EQ(t.tape_source, "CD");
  EXPECT_EQ(t.tape, "");
  EXPECT_EQ(lines(t.side_a),
            (std::vector<std::string>{"1 Lullaby 10:00", "2 Lovesong 4:25", "3 Fascination Street 10:00",
                                      "4 Pictures of You 25:00", "5 Close to Me 3:00"}));
  EXPECT_TRUE(t.side_b.empty());
}

TEST_F(JCardTextTest, TheStoredPlanGivesTheSidesAndLeavesOutWhatIsLeftOver) {
  // C46 (23:00 a side), side B from song 3: side A 10:00 + 4:25; side B song 3 alone (the
  // 25:00 of song 4 would overflow it), songs 4 and 5 left over, so not on the card.
  TapePlanRecord p = plan_of(cat, 1);
  p.TAPE = 46;
  p.SIDE_B = 3;
  ASSERT_TRUE(store_plan(cat, p).ok());
  const print::JCardText t = jcard_text(cat, title());
  EXPECT_EQ(t.tape, "C46");
  EXPECT_EQ(lines(t.side_a), (std::vector<std::string>{"1 Lullaby 10:00", "2 Lovesong 4:25"}));
  EXPECT_EQ(lines(t.side_b), (std::vector<std::string>{"3 Fascination Street 10:00"}));
}

}  // namespace
}  // namespace kv::tapes
