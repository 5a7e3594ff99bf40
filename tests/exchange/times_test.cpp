/*
 * Checks the conversions between written times and the numbers stored for them. A song length is
 * stored as minutes times 100 plus seconds, so 4:25 is 425; a time value is stored as hundredths
 * of a second plus 1, with 0 for an empty text. The parse functions return a value with flags, or
 * nothing for text that is no time. The read functions return the bare value, put what was cut or
 * reinterpreted into a Report and throw FileError for bad text. The text functions go the other
 * way.
 */
#include "exchange/times.hpp"

#include <gtest/gtest.h>

namespace kv::exchange {
namespace {

TEST(SongLength, ReadsTheWaysFilesWriteIt) {
  // as_minutes marks an h:mm:00 text taken as minutes and seconds, cut a value held down to 9959,
  // and carried a part of 60 or more moved into the next one.
  struct Case {
    const char* text;
    int32_t value;
    bool as_minutes;
    bool cut;
    bool carried = false;
  };
  // Some rows worked out: 3:75.5 is 255.5 seconds, rounded to 256, which is 4:16. 1:75:10 is 135
  // minutes and 10 seconds, too long, so it is cut. 09:40:00 would be 580 minutes, but it ends in
  // :00 and is read as 9:40. 343719 milliseconds round to 344 seconds, 5:44.
  const Case cases[] = {
      {"", 0, false, false},
      {"04:25", 425, false, false},
      {"4:25", 425, false, false},
      {"03:75", 415, false, false, true},  // seconds of 60 to 99 carry, as the catalogue counts
      {"4:60", 500, false, false, true},
      {"3:99", 439, false, false, true},
      {"99:59", 9959, false, false},
      {"99:60", 9959, false, true, true},     // carried past 99:59: cut
      {"125:00", 9959, false, true},          // over 99:59: cut
      {"0:04:25", 425, false, false},         // h:mm:ss
      {"1:02:03", 6203, false, false},        // 62 minutes fit a song
      {"0:75:10", 7510, false, false, true},  // minutes of 60 to 99 carry into the hours
      {"1:75:10", 9959, false, true, true},   // 02:15:10: carried, then cut
      {"09:40:00", 940, true, false},         // a spreadsheet's 9:40 read as hours
      {"23:59:00", 2359, true, false},
      {"1:60:00", 200, true, false, true},  // 02:00:00, a spreadsheet's 2:00
      {"02:00:01", 9959, false, true},      // does not fit and does not end in :00
      {"343719", 544, false, false},        // milliseconds, to the nearest second
      {"499", 0, false, false},
      {"500", 1, false, false},
      {"3:59.6", 400, false, false},  // a fraction rounds
      {"3:75.5", 416, false, false, true},
      {" 4:25 ", 425, false, false},
  };
  for (const auto& c : cases) {
    const auto r = parse_song_length(c.text);
    // A refused text has no value to look at, so the test must stop before r is dereferenced.
    ASSERT_TRUE(r) << c.text;
    EXPECT_EQ(r->value, c.value) << c.text;
    EXPECT_EQ(r->as_minutes, c.as_minutes) << c.text;
    EXPECT_EQ(r->cut, c.cut) << c.text;
    EXPECT_EQ(r->carried, c.carried) << c.text;
  }
  // Among the refused forms are seconds of one digit, missing minutes, a part of three digits
  // after the first, four parts, a sign and a trailing colon.
  for (const char* bad : {"abc", "3:7x", "3:7", ":25", "1:100:00", "1:2:3:4", "-3:00", "4:25:"}) {
    EXPECT_FALSE(parse_song_length(bad)) << bad;
  }
}

TEST(SongLength, AsWrittenKeepsTheSecondsOfMinutesAndSeconds) {
  // korven-export's JSON holds what the song form took, "03:75" among it: read back as it
  // stands. What the export never writes (h:mm:ss, fractions) still carries.
  const std::pair<const char*, int32_t> cases[] = {
      {"03:75", 375},    {"4:60", 460},   {"99:99", 9999},  {"04:25", 425},
      {"0:75:10", 7510}, {"3:75.5", 416}, {"125:00", 9959},
  };
  for (const auto& [text, value] : cases) {
    const auto r = parse_song_length(text, Seconds::AsWritten);
    ASSERT_TRUE(r) << text;
    EXPECT_EQ(r->value, value) << text;
  }
}

TEST(TimeValue, ReadsHoursMinutesSecondsAndHundredths) {
  struct Case {
    const char* text;
    int32_t value;
  };
  // 43 minutes 10 seconds are 2590 seconds, 259000 hundredths, stored as 259001. The added 1 keeps
  // a time of zero, stored as 1, apart from no time, stored as 0. Two parts are minutes and
  // seconds, and a bare number is milliseconds.
  const Case cases[] = {
      {"", 0},          {"00:00:00", 1},       {"00:43:10", 259001},  {"1:00:00", 360001},
      {"43:10", 259001}, {"00:12:05.37", 72538}, {"2590000", 259001},
  };
  for (const auto& c : cases) {
    const auto r = parse_time_value(c.text);
    ASSERT_TRUE(r) << c.text;
    EXPECT_EQ(r->value, c.value) << c.text;
    EXPECT_FALSE(r->carried) << c.text;
  }
  // Seconds and minutes of 60 to 99 carry into the next part.
  const Case carried[] = {
      {"1:75:10", 811001},
      {"00:61:00", 366001},
      {"43:70", 265001},
      {"0:59:60", 360001},
  };
  // Traced: 1:75:10 is 3600 + 4500 + 10 = 8110 seconds, so 811001; 0:59:60 carries twice and
  // becomes one full hour, 360001.
  for (const auto& c : carried) {
    const auto r = parse_time_value(c.text);
    ASSERT_TRUE(r) << c.text;
    EXPECT_EQ(r->value, c.value) << c.text;
    EXPECT_TRUE(r->carried) << c.text;
  }
  for (const char* bad : {"x", "00:100:00", "1:2", "1h"})
    EXPECT_FALSE(parse_time_value(bad)) << bad;
  // 9999 hours are 3,599,640,000 hundredths, more than an int32_t can hold, so the value has to be
  // cut and marked as such.
  const auto huge = parse_time_value("9999:00:00");
  ASSERT_TRUE(huge);
  EXPECT_TRUE(huge->cut);
}

TEST(Times, ReadableFormsReadBackToTheSameValues) {
  EXPECT_EQ(song_length_text(425), "04:25");
  EXPECT_EQ(song_length_text(0), "00:00");
  EXPECT_EQ(song_length_text(375), "03:75");
  EXPECT_EQ(time_value_text(0), "");
  EXPECT_EQ(time_value_text(259001), "00:43:10");
  EXPECT_EQ(time_value_text(72538), "00:12:05.37");
  // AsWritten is needed for the round trip: 375 is written as "03:75", which the default reading
  // would turn into 415.
  for (int32_t v : {0, 1, 5, 425, 375, 9959, 1000}) {
    EXPECT_EQ(parse_song_length(song_length_text(v), Seconds::AsWritten)->value, v) << v;
  }
  // 0 and 1 are the pair to watch: the first becomes an empty text, the second a time of zero, and
  // they must not be mixed up on the way back.
  for (int32_t v : {0, 1, 2, 259001, 72538, 360001, 36000001}) {
    EXPECT_EQ(parse_time_value(time_value_text(v))->value, v) << v;
  }
}

TEST(Times, ReadersReportCutsAndMinutesReadingsAndRefuseWhatIsNoTime) {
  // One report collects everything below, so the counts and the notice positions depend on the
  // order of the calls.
  Report report;
  EXPECT_EQ(read_song_length("09:40:00", "length", Place::at_line(3, 4), report), 940);
  EXPECT_EQ(read_song_length("150:00", "length", Place::at_line(4, 4), report), 9959);
  EXPECT_EQ(report.summary.lengths_as_minutes, 1);
  EXPECT_EQ(report.summary.fields_cut, 1);
  ASSERT_EQ(report.notices.size(), 2u);
  EXPECT_EQ(report.notices[0].text, "length \"09:40:00\" read as 09:40 (minutes:seconds)");
  EXPECT_EQ(report.notices[1].place.line, 4u);
  EXPECT_EQ(read_song_length("4:60", "length", Place::at_line(6, 2), report), 500);
  // Nothing is carried in this reading, so no notice is added. That is why the time value's notice
  // further down is number 3 and not 4.
  EXPECT_EQ(read_song_length("4:60", "length", Place::at_line(7, 2), report, Seconds::AsWritten),
            460);
  EXPECT_EQ(read_time_value("1:75:10", "total length", Place::at_line(8, 3), report), 811001);
  ASSERT_EQ(report.notices.size(), 4u);
  EXPECT_EQ(report.notices[2].text, "length \"4:60\" read as 05:00");
  EXPECT_EQ(report.notices[2].place.text(), "line 6, column 2");
  EXPECT_EQ(report.notices[3].text, "total length \"1:75:10\" read as 02:15:10");
  // Still 1 from "150:00": a carried value is reported but does not count as cut.
  EXPECT_EQ(report.summary.fields_cut, 1);
  // A try block instead of EXPECT_THROW, because the place and the text of the error are checked
  // too. FAIL() is reached if nothing was thrown.
  try {
    read_song_length("3:7x", "length", Place::at_line(5, 8), report);
    FAIL();
  } catch (const FileError& e) {
    EXPECT_EQ(e.place.text(), "line 5, column 8");
    EXPECT_STREQ(e.what(), "length \"3:7x\" is no time");
  }
}

TEST(Times, YearsAndNumbers) {
  const Place p = Place::at_line(2);
  Report report;
  EXPECT_EQ(read_year("1981", "year", p, report), 1981);
  EXPECT_EQ(read_year("0", "year", p, report), 0);
  EXPECT_EQ(read_year("", "year", p, report), 0);
  EXPECT_EQ(read_year("1981-05-12", "year", p, report), 1981);
  EXPECT_THROW(read_year("19x1", "year", p, report), FileError);
  EXPECT_THROW(read_year("12345", "year", p, report), FileError);
  EXPECT_TRUE(report.notices.empty());
  EXPECT_EQ(read_number("7", 1, 99, 0, "song number", p), 7);
  // Empty text gives 0 although the range starts at 1: the range applies to numbers that were
  // written.
  EXPECT_EQ(read_number("", 1, 99, 0, "song number", p), 0);
  EXPECT_THROW(read_number("100", 1, 99, 0, "song number", p), FileError);
  EXPECT_THROW(read_number("7a", 1, 99, 0, "song number", p), FileError);
}

TEST(Times, AYearTakenFromWhatIsNoDateIsSaid) {
  struct Case {
    const char* text;
    int16_t year;
    bool said;
  };
  // A month of 13, a day of 40 or a second year makes the rest no date, so the year is taken with
  // a notice. Zero months and days pass without one. A text that starts with the day is refused.
  const Case cases[] = {
      {"1981-05-12", 1981, false}, {"1981-05", 1981, false}, {"1977-00-00", 1977, false},
      {"1981/5/2", 1981, false},   {"12.05.1981", 0, false}, {"2001-09-11T10:00:00", 2001, false},
      {"1978-1991", 1978, true},   {"1978/79", 1978, true},  {"1978-13", 1978, true},
      {"1981-05-40", 1981, true},  {"1981-", 1981, true},    {"1999.1", 1999, false},
  };
  for (const auto& c : cases) {
    // A fresh report for each case, so its notices can be counted from zero.
    Report report;
    // Year 0 in the table marks a text that must be refused.
    if (c.year == 0) {
      EXPECT_THROW(read_year(c.text, "year", Place::at_line(4, 5), report), FileError) << c.text;
      continue;
    }
    EXPECT_EQ(read_year(c.text, "year", Place::at_line(4, 5), report), c.year) << c.text;
    ASSERT_EQ(report.notices.size(), c.said ? 1u : 0u) << c.text;
    if (c.said) {
      EXPECT_EQ(report.notices[0].text,
                "year \"" + std::string(c.text) + "\" read as " + std::to_string(c.year));
      EXPECT_EQ(report.notices[0].place.text(), "line 4, column 5");
    }
  }
}

}  // namespace
}  // namespace kv::exchange
