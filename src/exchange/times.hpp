// Playing times in the files: song lengths (minutes times 100 plus seconds, "04:25") and
// time values (hundredths of a second plus one, "00:43:10").
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "exchange/report.hpp"

namespace kv::exchange {

inline constexpr int32_t kLongestSong = 9959;  // 99:59

// How the seconds of an m:ss song length are read: carried into the minutes, as the
// catalogue counts them ("4:60" is 05:00), or kept as written (korven-export's JSON, which
// holds the values the song form took, "03:75" among them, and gives them back exactly).
enum class Seconds { Carried, AsWritten };

struct SongLength {
  int32_t value = 0;        // minutes * 100 + seconds
  bool as_minutes = false;  // an h:mm:ss that fits no song, read as mm:ss
  bool cut = false;         // longer than 99:59, cut to it
  bool carried = false;     // seconds or minutes of 60 to 99 carried ("1:75:10" is 135:10)
};

// A song length written as m:ss, h:mm:ss, or milliseconds (a bare number, rounded to the
// second); "" is 0. Seconds (and the minutes of h:mm:ss) of 60 to 99 carry into the next
// part; the seconds of a plain m:ss stay as written with Seconds::AsWritten. An h:mm:ss
// over 99:59 that ends in :00 is a spreadsheet's reading of mm:ss as hh:mm ("09:40:00"
// is 9:40). nullopt when the text is no time.
std::optional<SongLength> parse_song_length(std::string_view text,
                                            Seconds seconds = Seconds::Carried);

struct TimeValue {
  int32_t value = 0;     // hundredths + 1; 0 for ""
  bool cut = false;      // beyond what the field holds
  bool carried = false;  // seconds or minutes of 60 to 99 carried ("1:75:10" is 02:15:10)
};

// A time value written as h:mm:ss or m:ss (seconds may carry hundredths, ".25"), or
// milliseconds; "" is 0 (no time). Seconds and minutes of 60 to 99 carry into the next
// part. nullopt when the text is no time.
std::optional<TimeValue> parse_time_value(std::string_view text);

// The readable forms: "04:25" (the stored minutes and seconds as they stand) and
// "00:43:10" ("" for 0; ".25" after the seconds when there are hundredths).
std::string song_length_text(int32_t length);
std::string time_value_text(int32_t value);

// Parsers for readers: a notice for each cut, mm:ss reading or carry at place, and
// FileError "length \"x\" is no time" naming the field otherwise.
int32_t read_song_length(std::string_view text, const char* field, const Place& place,
                         Report& report, Seconds seconds = Seconds::Carried);
int32_t read_time_value(std::string_view text, const char* field, const Place& place,
                        Report& report);

// A whole number in [lo, hi] ("" gives empty_value), or FileError naming the field.
long read_number(std::string_view text, long lo, long hi, long empty_value, const char* field,
                 const Place& place);

}  // namespace kv::exchange

namespace kv::exchange {

// A year: a number of up to 4 digits ("0" and "" mean none) or a date that starts with
// one ("1981-05-12", "1981-05"). Four digits followed by "-", "/" or "." and what is no
// date ("1978-1991", "1978/79") give the year with a notice of what was taken. FileError
// naming the field otherwise.
int16_t read_year(std::string_view text, const char* field, const Place& place, Report& report);

}  // namespace kv::exchange
