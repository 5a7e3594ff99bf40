// Playing time in its two pictures, shown the same way by every screen, report and label.
//
// A time value counts hundredths of a second plus one (1 is 0:00:00, 360001 is 1:00:00)
// and shows as hh:mm:ss. A song length is minutes times 100 plus seconds (345 is 3:45)
// and shows as mm:ss. Zero is "no time" and shows blank in either picture; a time that
// does not fit its picture shows the overflow mark, never a part of its digits.
#pragma once

#include <cstdint>
#include <string>

namespace kv::base {

constexpr int kTimeWidth = 8;    // hh:mm:ss
constexpr int kLengthWidth = 5;  // mm:ss

// hh:mm:ss; blank for 0 (or less); "**:**:**" from 100 hours up.
std::string time_text(long long value);
// mm:ss; blank for 0 (or less); "**:**" from 100 minutes up.
std::string length_text(long long length);

// The time value of hours, minutes and seconds.
constexpr long long time_value(long long hours, long long minutes, long long seconds) {
  return (hours * 3600 + minutes * 60 + seconds) * 100 + 1;
}

// A song length as a time value: its decimal digits, at most the first four, zero-filled
// on the left to MMSS, give minutes and seconds (seconds of 60 or more carry into the
// minutes). 0 for a song without a length.
int32_t song_time(int32_t length);

}  // namespace kv::base
