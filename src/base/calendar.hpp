// Dates as the collector's files keep them: ISO 8601 text, "1977-05-13", or a part of one.
#pragma once

#include <string>
#include <string_view>

namespace kv::base {

// Whether text is a day of the calendar written YYYY-MM-DD (year 0001 to 9999).
bool is_iso_date(std::string_view text);
// Whether text is a year, a month or a day: YYYY, YYYY-MM or YYYY-MM-DD.
bool is_partial_date(std::string_view text);
// Today's date, YYYY-MM-DD, in the local time zone.
std::string iso_today();

}  // namespace kv::base
