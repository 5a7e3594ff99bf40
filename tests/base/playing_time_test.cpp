// Playing time in its two pictures: one rule for every screen, report and label.
#include "base/playing_time.hpp"

#include <gtest/gtest.h>

#include <climits>

namespace kv::base {
namespace {

TEST(PlayingTime, TimeValuesShowAsHoursMinutesSecondsBlankForZeroAndMarkedWhenTooLong) {
  const struct {
    long long value;
    const char* shown;
  } cases[] = {
      {0, "        "},
      {-5, "        "},
      {1, "00:00:00"},                                // a real zero duration
      {time_value(0, 3, 45), "00:03:45"},             // the bias of one hundredth is not shown
      {time_value(0, 3, 45) + 99, "00:03:45"},        // hundredths are cut, not rounded
      {360001, "01:00:00"},                           // exactly one hour
      {time_value(99, 59, 59), "99:59:59"},           // the largest that fits
      {time_value(100, 0, 0), "**:**:**"},            // not "00:00:00"
      {time_value(164, 58, 21), "**:**:**"},          // not "64:58:21"
  };
  for (const auto& c : cases) EXPECT_EQ(time_text(c.value), c.shown) << c.value;
}

TEST(PlayingTime, SongLengthsShowAsMinutesAndSecondsBlankForZeroAndMarkedWhenTooLong) {
  const struct {
    long long length;
    const char* shown;
  } cases[] = {
      {0, "     "},  {345, "03:45"}, {375, "03:75"},  // seconds are shown as stored
      {5, "00:05"},  {9959, "99:59"}, {10000, "**:**"},
  };
  for (const auto& c : cases) EXPECT_EQ(length_text(c.length), c.shown) << c.length;
}

TEST(PlayingTime, SongTimeTakesTheFirstFourDigitsAsMinutesAndSeconds) {
  const struct {
    int32_t length;
    int32_t value;
  } cases[] = {
      {0, 0},         {5, 501},       {345, 22501},   {1000, 60001},
      {375, 25501},   {9959, 599901}, {1205, 72501},  {123456, 75401},  // "1234": 12:34
      {-5, 501},      {-1234, 8301},  // "00-5" and "-123": a sign is no digit
      {INT32_MIN, 13401},             // "-214"
  };
  for (const auto& c : cases) EXPECT_EQ(song_time(c.length), c.value) << c.length;
}

// A song's length as the song list and the reports show it: through its time value, so
// that seconds past 59 are carried into the minutes.
TEST(PlayingTime, SongLengthsShowThroughTheirTimeValue) {
  const struct {
    int32_t length;
    const char* shown;
  } cases[] = {
      {0, "        "},     {5, "00:00:05"},    {345, "00:03:45"},  {1000, "00:10:00"},
      {375, "00:04:15"},   {9959, "01:39:59"}, {1205, "00:12:05"},
  };
  for (const auto& c : cases) EXPECT_EQ(time_text(song_time(c.length)), c.shown) << c.length;
}

}  // namespace
}  // namespace kv::base
