// The time field: hh:mm:ss, typed from the right.
#include <utility>

#include "base/playing_time.hpp"
#include "ui/window_impl.hpp"

namespace kv::ui {

namespace {

// Six digits hhmmss as a time value. Minutes over 59 without hours are hours and minutes
// (71:57 is 01:11:57, a CD's 71 minutes); with hours, or seconds over 59, the time is
// refused.
ClockField::Reading time_reading(std::u32string_view d) {
  const auto two = [&](std::size_t i) {
    return static_cast<int>(d[i] - U'0') * 10 + static_cast<int>(d[i + 1] - U'0');
  };
  long long hours = two(0), minutes = two(2);
  const long long seconds = two(4);
  if (seconds > 59) return {std::nullopt, "Seconds must be 00 to 59"};
  if (minutes > 59) {
    if (hours != 0) return {std::nullopt, "With hours, minutes 00 to 59"};
    hours = minutes / 60;
    minutes %= 60;
  }
  return {base::time_value(hours, minutes, seconds), ""};
}

}  // namespace

TimeField::TimeField(int row, int col, NumVar var, std::optional<Colors> c)
    : Kind(row, col, 3, [](long long v, int) { return time_text(v); }, parse_time, time_reading,
           std::move(var), c) {}

TimeField time_entry(int row, int col, NumVar var, std::optional<Colors> c) {
  return TimeField(row, col, std::move(var), c);
}

}  // namespace kv::ui
