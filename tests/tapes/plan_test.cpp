// Planning songs onto the two sides of a tape and filling a side: tables of song lengths
// and tapes with the break and the times expected.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "tapes/plan.hpp"

namespace kv::tapes {
namespace {

// Songs are split over two sides and a side is filled from candidates, both by tables of cases
// checked field by field. A SidesCase goes through side_seconds and plan_sides, and its expected
// counts also fix where side B and the left-over songs must begin. A FillCase goes through
// fill_side, and the total of the chosen songs is then worked out again apart from the table.
// Plain tests at the end of each part cover overflow and the texts for tapes and times.
struct SidesCase {
  const char* what;
  std::vector<int> seconds;
  int tape;  // minutes
  // Seconds between two songs of a side, so n songs cost n - 1 gaps: ten songs of 178 s with 2 s
  // gaps use 1780 + 18 = 1798.
  int gap;
  // The number of songs put on side A; nullopt leaves the split to plan_sides. 0 keeps side A
  // empty, and a value past the last song counts as the number of songs.
  std::optional<int> break_at;
  // expected: songs and seconds used on each side, songs left over
  int a_count, a_used, b_count, b_used, left_over;
};

class SidesTest : public ::testing::TestWithParam<SidesCase> {};

TEST_P(SidesTest, SplitsTheSongsInTheirOrder) {
  const SidesCase& c = GetParam();
  const int side = side_seconds(c.tape);
  const Plan p = plan_sides(c.seconds, side, c.gap, c.break_at);
  // The plan reports the break it really used, so a request of 7 with one song must come back as
  // 1.
  EXPECT_EQ(p.break_at, c.a_count);
  EXPECT_EQ(p.a.first, 0);
  EXPECT_EQ(p.a.count, c.a_count);
  EXPECT_EQ(p.a.used, c.a_used);
  // Goes below zero when a side overflows: 1800 - 1804 = -4 for the user's break after three songs
  // of 600 s.
  EXPECT_EQ(p.a.left, side - c.a_used);
  // Holds for an empty side B too: its first index is then the number of songs on side A.
  EXPECT_EQ(p.b.first, c.a_count);
  EXPECT_EQ(p.b.count, c.b_count);
  EXPECT_EQ(p.b.used, c.b_used);
  EXPECT_EQ(p.b.left, side - c.b_used);
  EXPECT_EQ(p.left_over_first, c.a_count + c.b_count);
  EXPECT_EQ(p.left_over_count, c.left_over);
  // No song may be lost or counted twice, whatever the split.
  EXPECT_EQ(p.a.count + p.b.count + p.left_over_count, static_cast<int>(c.seconds.size()));
}

// The cases are named by index because gtest takes only letters, digits and underscores in a test
// name, which the descriptions break.
INSTANTIATE_TEST_SUITE_P(
    Tapes, SidesTest,
    ::testing::Values(
        SidesCase{"the third song would overflow side A by 4 s of gaps", {600, 600, 600}, 60, 2,
                  std::nullopt, 2, 1202, 1, 600, 0},
        SidesCase{"C46 holds exactly 23:00 a side, gap included", {690, 688, 300}, 46, 2,
                  std::nullopt, 2, 1380, 1, 300, 0},
        SidesCase{"a title that fits on one side", {300, 300}, 60, 2, std::nullopt, 2, 602, 0, 0,
                  0},
        SidesCase{"a first song longer than a side stands alone on side A", {2000, 300}, 60, 2,
                  std::nullopt, 1, 2000, 1, 300, 0},
        SidesCase{"a song longer than a side stands alone on side B, the rest left over",
                  {100, 2000, 50}, 60, 2, std::nullopt, 1, 100, 1, 2000, 1},
        SidesCase{"songs that fit on neither side are left over", {1300, 1300, 100}, 46, 2,
                  std::nullopt, 1, 1300, 1, 1300, 1},
        SidesCase{"ten gaps of 2 s still fit: 10 x 178 + 9 x 2 = 1798", std::vector<int>(11, 178),
                  60, 2, std::nullopt, 10, 1798, 1, 178, 0},
        SidesCase{"gaps of 3 s push the tenth song to side B", std::vector<int>(11, 178), 60, 3,
                  std::nullopt, 9, 1626, 2, 359, 0},
        SidesCase{"no gap", {900, 900, 900}, 60, 0, std::nullopt, 2, 1800, 1, 900, 0},
        SidesCase{"the user's break may overflow side A", {600, 600, 600}, 60, 2, 3, 3, 1804, 0,
                  0, 0},
        SidesCase{"the user's break before the first song", {600, 600, 600}, 60, 2, 0, 0, 0, 2,
                  1202, 1},
        SidesCase{"a break past the end is the end", {600}, 60, 2, 7, 1, 600, 0, 0, 0},
        SidesCase{"no songs", {}, 90, 2, std::nullopt, 0, 0, 0, 0, 0},
        SidesCase{"a custom length of 75 minutes: 37:30 a side", {1125, 1123, 60}, 75, 2,
                  std::nullopt, 2, 2250, 1, 60, 0}),
    [](const auto& info) { return "case" + std::to_string(info.index); });

TEST(SidesTest, OverflowIsTheNegativeTimeLeft) {
  // The first song takes side A although 2000 s exceeds its 1800 s, which leaves -200; the second
  // goes to side B.
  const Plan p = plan_sides({2000, 300}, side_seconds(60), 2);
  EXPECT_TRUE(p.a.overflow());
  EXPECT_EQ(p.a.left, -200);
  EXPECT_FALSE(p.b.overflow());
}

struct FillCase {
  const char* what;
  std::vector<int> candidates;
  int left, gap;
  bool side_empty;
  // Indexes into candidates in ascending order, not lengths.
  std::vector<int> chosen;
};

class FillTest : public ::testing::TestWithParam<FillCase> {};

TEST_P(FillTest, ComesClosestWithoutPassingTheTimeLeft) {
  const FillCase& c = GetParam();
  const std::vector<int> chosen = fill_side(c.candidates, c.left, c.gap, c.side_empty);
  EXPECT_EQ(chosen, c.chosen) << c.what;
  // What is chosen fits, gaps included.
  int used = 0;
  // The first chosen song costs a gap only if the side already holds songs: two of 150 s with 2 s
  // gaps need 302 s on an empty side and 304 s otherwise.
  for (std::size_t i = 0; i < chosen.size(); ++i)
    used += c.candidates[static_cast<std::size_t>(chosen[i])] + (i > 0 || !c.side_empty ? c.gap : 0);
  EXPECT_LE(used, c.left) << c.what;
}

// In the greedy case 600 s taken first leaves no room for a 500 s song, while the two of 500 s
// with two gaps make exactly 1004. With equal totals, as 100 + 200 and 150 + 150, the earlier
// indexes win.
INSTANTIATE_TEST_SUITE_P(
    Sides, FillTest,
    ::testing::Values(
        FillCase{"two songs and two gaps come closest", {100, 200, 300, 250}, 500, 2, false, {1, 3}},
        FillCase{"an exact fit, the earliest songs of equal ones", {100, 200, 150, 150}, 300, 0,
                 false, {0, 1}},
        FillCase{"an empty side: the first song needs no gap", {150, 150}, 302, 2, true, {0, 1}},
        FillCase{"the same on a side with songs: one gap too many", {150, 150}, 302, 2, false,
                 {0}},
        FillCase{"nothing fits", {400, 500}, 300, 2, false, {}},
        FillCase{"no time left", {10}, 0, 2, false, {}},
        FillCase{"a greedy choice would miss the best", {600, 500, 500}, 1004, 2, false, {1, 2}}),
    [](const auto& info) { return "case" + std::to_string(info.index); });

TEST(TapeTextTest, NamesAndTimes) {
  EXPECT_EQ(tape_name(46), "C46");
  EXPECT_EQ(tape_name(120), "C120");
  EXPECT_EQ(tape_name(75), "75 min");
  EXPECT_EQ(side_seconds(46), 23 * 60);
  EXPECT_EQ(minutes_text(0), "0:00");
  EXPECT_EQ(minutes_text(1798), "29:58");
  // The sign stands once in front, and minutes and seconds are taken from the absolute value: 70 s
  // is 1:10.
  EXPECT_EQ(minutes_text(-70), "-1:10");
}

}  // namespace
}  // namespace kv::tapes
