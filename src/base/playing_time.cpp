#include "base/playing_time.hpp"

#include <cstdio>

namespace kv::base {

std::string time_text(long long value) {
  if (value <= 0) return std::string(kTimeWidth, ' ');
  const long long seconds = (value - 1) / 100;
  const long long hours = seconds / 3600;
  if (hours > 99) return "**:**:**";
  char text[32];
  std::snprintf(text, sizeof text, "%02lld:%02lld:%02lld", hours, seconds / 60 % 60, seconds % 60);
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
  std::string text = std::to_string(length).substr(0, 4);
  text.insert(0, 4 - text.size(), '0');
  auto digit = [&](int i) { return text[i] >= '0' && text[i] <= '9' ? text[i] - '0' : 0; };
  const int32_t minutes = digit(0) * 10 + digit(1);
  const int32_t seconds = digit(2) * 10 + digit(3);
  return static_cast<int32_t>(time_value(0, minutes, seconds));
}

}  // namespace kv::base
