// The song length field: mm:ss, typed from the right.
#include <utility>

#include "base/playing_time.hpp"
#include "ui/window_impl.hpp"

namespace kv::ui {

namespace {

// Four digits mmss as a song length, minutes times 100 plus seconds; seconds over 59 are
// refused.
ClockField::Reading length_reading(std::u32string_view d) {
  const auto two = [&](std::size_t i) {
    return static_cast<int>(d[i] - U'0') * 10 + static_cast<int>(d[i + 1] - U'0');
  };
  if (two(2) > 59) return {std::nullopt, "Seconds must be 00 to 59"};
  return {static_cast<long long>(two(0)) * 100 + two(2), ""};
}

}  // namespace

LengthField::LengthField(int row, int col, NumVar var, std::optional<Colors> c)
    : Kind(row, col, 2, [](long long v, int) { return length_text(v); }, parse_length,
           length_reading, std::move(var), c) {}

LengthField length_entry(int row, int col, NumVar var, std::optional<Colors> c) {
  return LengthField(row, col, std::move(var), c);
}

}  // namespace kv::ui
