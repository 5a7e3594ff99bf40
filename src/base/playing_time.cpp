/*
 * Turns time values and song lengths into text of fixed width, and a song length into a time
 * value. The two text functions test for blank and for overflow before they write any digits.
 * song_time() reads the length as written digits, not as a number, and leaves the arithmetic to
 * time_value().
 */
#include "base/playing_time.hpp"

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <cstring>

namespace kv::base {

namespace {
// Two digits of n (0 to 99) at out.
void two_digits(char* out, long long n) {
  out[0] = static_cast<char>('0' + n / 10);
  out[1] = static_cast<char>('0' + n % 10);
}
}  // namespace

std::string time_text(long long value) {
  if (value <= 0) return std::string(kTimeWidth, ' ');
  // Takes off the one that sets 0:00:00 apart from no time, then drops the hundredths: 360001
  // gives 3600 seconds.
  const long long seconds = (value - 1) / 100;
  const long long hours = seconds / 3600;
  if (hours > 99) return "**:**:**";
  std::string text = "00:00:00";
  two_digits(&text[0], hours);
  two_digits(&text[3], seconds / 60 % 60);
  two_digits(&text[6], seconds % 60);
  return text;
}

std::string length_text(long long length) {
  if (length <= 0) return std::string(kLengthWidth, ' ');
  if (length / 100 > 99) return "**:**";
  char text[32];
  std::snprintf(text, sizeof text, "%02lld:%02lld", length / 100, length % 100);
  return text;
}

int32_t song_time(int32_t length) {
  if (length == 0) return 0;
  // The first four characters of the number as written, right-aligned in four with zeros.
  char written[16];
  const auto n = static_cast<std::size_t>(
      std::to_chars(written, written + sizeof written, length).ptr - written);
  char text[4] = {'0', '0', '0', '0'};
  const std::size_t kept = std::min<std::size_t>(n, 4);
  std::memcpy(text + (4 - kept), written, kept);
  // A minus sign counts as 0. By these digits 345 becomes 0345, 3 minutes 45 seconds, value 22501;
  // 12345 keeps 1234 and gives 75401.
  auto digit = [&](int i) { return text[i] >= '0' && text[i] <= '9' ? text[i] - '0' : 0; };
  const int32_t minutes = digit(0) * 10 + digit(1);
  const int32_t seconds = digit(2) * 10 + digit(3);
  return static_cast<int32_t>(time_value(0, minutes, seconds));
}

}  // namespace kv::base
