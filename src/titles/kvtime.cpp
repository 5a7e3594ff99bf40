#include <cstdio>
#include <string>

#include "data/records.hpp"
#include "titles/titles.hpp"

namespace kv::titles {

int32_t song_time(int32_t length) {
  if (length == 0) return 0;
  // The length written in decimal, keeping its first four characters, zero-filled on the
  // left to four digits: MMSS.
  std::string text = std::to_string(length).substr(0, 4);
  text.insert(0, 4 - text.size(), '0');
  auto digit = [&](int i) { return text[i] >= '0' && text[i] <= '9' ? text[i] - '0' : 0; };
  const int32_t minutes = digit(0) * 10 + digit(1);
  const int32_t seconds = digit(2) * 10 + digit(3);
  return minutes * 6000 + seconds * 100 + 1;
}

int32_t KVTIME() { return song_time(data::CUT.LENGTH); }

std::string time_text(long long value) {
  if (value <= 0) return std::string(8, ' ');
  const long long seconds = (value - 1) / 100;
  char text[32];
  std::snprintf(text, sizeof text, "%02lld:%02lld:%02lld", seconds / 3600 % 100, seconds / 60 % 60,
                seconds % 60);
  return text;
}

std::string length_text(long long length) {
  char text[32];
  std::snprintf(text, sizeof text, "%02lld:%02lld", length / 100 % 100, length % 100);
  return text;
}

}  // namespace kv::titles
