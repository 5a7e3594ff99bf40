#include "base/medium.hpp"

#include <array>
#include <string>

#include "base/fold.hpp"

namespace kv::base {

namespace {

// The first 10 characters, one byte each: a character outside ASCII never matches a
// letter of the words, so it stands as '?'.
std::string capitals_of(std::string_view media) {
  std::string text;
  const std::string capitals = upper(media);
  for (std::size_t i = 0; i < capitals.size() && text.size() < 10; ++i) {
    const auto b = static_cast<unsigned char>(capitals[i]);
    if ((b & 0xC0) == 0x80) continue;  // continuation byte of the character before
    text += b >= 'a' && b <= 'z' ? static_cast<char>(b - 0x20) : b < 0x80 ? static_cast<char>(b) : '?';
  }
  text.resize(10, ' ');
  return text;
}

bool holds(const std::string& text, std::string_view word) {
  for (std::size_t at = 0; at + word.size() <= text.size(); at += word.size()) {
    if (text.compare(at, word.size(), word) == 0) return true;
  }
  return false;
}

}  // namespace

bool holds_word(std::string_view media, std::string_view word) {
  return holds(capitals_of(media), word);
}

bool is_tape(std::string_view media) {
  const std::string text = capitals_of(media);
  constexpr std::array<std::string_view, 4> kWords{"TAPE", "CASS", "REEL", "VHS"};
  for (std::string_view word : kWords) {
    if (holds(text, word)) return true;
  }
  return false;
}

bool is_cassette(std::string_view media) { return holds_word(media, "CASS"); }

}  // namespace kv::base
