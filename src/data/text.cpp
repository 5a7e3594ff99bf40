#include "data/text.hpp"

namespace kv::data {

std::string fold(std::string_view s) {
  std::string out(s);
  for (std::size_t i = 0; i < out.size(); ++i) {
    auto b = static_cast<unsigned char>(out[i]);
    if (b >= 'a' && b <= 'z') {
      out[i] = static_cast<char>(b - 0x20);
    } else if (b == 0xC3 && i + 1 < out.size()) {
      // U+00E0..U+00FE (C3 A0..C3 BE) but not U+00F7 (C3 B7): capital is 0x20 lower.
      auto c = static_cast<unsigned char>(out[i + 1]);
      if (c >= 0xA0 && c <= 0xBE && c != 0xB7) out[i + 1] = static_cast<char>(c - 0x20);
      ++i;
    }
  }
  return out;
}

}  // namespace kv::data
