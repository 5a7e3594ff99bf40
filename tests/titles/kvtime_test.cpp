/*
 * Sets a song length in the shared CUT buffer, calls KVTIME without arguments, and checks the
 * number it returns and the text time_text makes of it.
 */
#include <gtest/gtest.h>

#include "base/playing_time.hpp"
#include "data/records.hpp"
#include "titles/titles.hpp"

namespace kv::titles {
namespace {

struct TimeCase {
  int32_t length;
  int32_t value;
  const char* shown;
};

TEST(KvtimeTest, SongLengthsBecomeTimeValues) {
  // 345 means 3:45, so 225 seconds times 100 plus 1 gives 22501; 0 stays 0 and shows as blanks.
  const TimeCase cases[] = {
      {0, 0, "        "},         {5, 501, "00:00:05"},      {345, 22501, "00:03:45"},
      {1000, 60001, "00:10:00"},  {375, 25501, "00:04:15"},  {9959, 599901, "01:39:59"},
      {1205, 72501, "00:12:05"},
  };
  for (const auto& c : cases) {
    data::CUT.LENGTH = c.length;
    data::CUT.SONG_TITLE = "unchanged";
    EXPECT_EQ(KVTIME(), c.value) << c.length;
    EXPECT_EQ(base::time_text(KVTIME()), c.shown) << c.length;
    EXPECT_EQ(data::CUT.LENGTH, c.length) << "the buffer is left as it was";
    EXPECT_EQ(data::CUT.SONG_TITLE, "unchanged");
  }
}

}  // namespace
}  // namespace kv::titles
