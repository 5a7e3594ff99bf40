// The tape planner through the real program in tmux at 80x25: from a title's song list
// (F6), the tape chosen, the break moved and stored, the plan seen again after a restart.
#include <gtest/gtest.h>

#include <string>

#include "data/catalogue.hpp"
#include "e2e/catalogue_support.hpp"

namespace kv::e2e {
namespace {

using namespace data;

class TapesE2E : public CatalogueE2E {
 protected:
  // From the main menu to the planner of the first title, through its song list.
  ::testing::AssertionResult open_planner() {
    if (auto r = wait(" Quit "); !r) return r;
    keys({"Enter"});
    if (auto r = wait("F6 - More"); !r) return r;
    keys({"F2"});
    if (auto r = wait("Total Length:"); !r) return r;
    keys({"F6"});
    if (auto r = wait(" Tape Plan "); !r) return r;
    keys({"Enter"});
    return wait("seconds between songs");
  }
};

TEST_F(TapesE2E, APlanStoredFromTheSongListIsShownAfterARestart) {
  ASSERT_TRUE(init());
  ASSERT_NO_FATAL_FAILURE(add_lookups());
  ASSERT_NO_FATAL_FAILURE(add_title(1, "Disintegration"));
  ASSERT_NO_FATAL_FAILURE(with_files([](Catalogue& cat) {
    const std::pair<const char*, int> songs[] = {
        {"Plainsong", 1000}, {"Pictures of You", 1000}, {"Closedown", 1000}, {"Lovesong", 500}};
    int n = 0;
    for (const auto& [title, length] : songs) {
      CutRecord s;
      s.TITLE_NO = 1;
      s.CUT_NO = static_cast<uint8_t>(++n);
      s.SONG_TITLE = title;
      s.LENGTH = length;
      s.COUNTER = n * 100;
      ASSERT_TRUE(cat.songs.add(s).ok());
    }
  }));

  start();
  ASSERT_TRUE(open_planner());
  ASSERT_TRUE(wait("Side A  20:02 used  9:58 left"));
  // C90 first, then C60 again; the break down a song: side A 4 s over.
  keys({"BSpace", "BSpace"});
  type("90");
  keys({"Enter"});
  ASSERT_TRUE(wait("C90, 45:00 a side"));
  keys({"Escape", "BSpace", "BSpace"});
  type("60");
  keys({"Enter"});
  ASSERT_TRUE(wait("C60, 30:00 a side"));
  keys({"F7", "F8", "F8"});
  ASSERT_TRUE(wait("Side A  30:04 used  0:04 over"));
  EXPECT_NE(screen().find("300"), std::string::npos) << "the tape counter of song 3";
  keys({"F10"});
  ASSERT_TRUE(wait("Plan Stored"));
  keys({"Escape", "Escape"});
  ASSERT_TRUE(wait("Total Length:"));
  keys({"Escape"});
  ASSERT_TRUE(wait("F6 - More"));
  keys({"Escape"});
  ASSERT_TRUE(wait(" Quit "));
  ASSERT_TRUE(quit());

  ASSERT_NO_FATAL_FAILURE(with_files([](Catalogue& cat) {
    TapePlanRecord p;
    p.TITLE_NO = 1;
    ASSERT_TRUE(cat.plans.get(TapePlanRecord::TITLE_NO_KEY, p).ok());
    EXPECT_EQ(p.TAPE, 60);
    EXPECT_EQ(p.GAP, 2);
    EXPECT_EQ(p.SIDE_B, 4);
  }));

  start();
  ASSERT_TRUE(open_planner());
  ASSERT_TRUE(wait("Stored Plan"));
  const std::string shown = screen();
  EXPECT_NE(shown.find("Side A  30:04 used  0:04 over"), std::string::npos) << shown;
  EXPECT_NE(shown.find("Side B  5:00 used  25:00 left"), std::string::npos) << shown;
  EXPECT_NE(shown.find("C60, 30:00 a side"), std::string::npos) << shown;
  keys({"Escape", "Escape"});
  ASSERT_TRUE(wait("Total Length:"));
  keys({"Escape"});
  ASSERT_TRUE(wait("F6 - More"));
  keys({"Escape"});
  ASSERT_TRUE(wait(" Quit "));
  ASSERT_TRUE(quit());
}

}  // namespace
}  // namespace kv::e2e
