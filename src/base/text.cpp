#include "base/text.hpp"

namespace kv::base {

namespace {

// Length of the character starting at s[i]: a valid UTF-8 sequence (RFC 3629: no
// overlong forms, no surrogates, nothing above U+10FFFF) or 1 for a stray byte.
std::size_t char_len(std::string_view s, std::size_t i) {
  auto at = [&](std::size_t k) -> unsigned {
    return i + k < s.size() ? static_cast<unsigned char>(s[i + k]) : 0u;
  };
  auto cont = [&](std::size_t k, unsigned lo = 0x80, unsigned hi = 0xBF) {
    unsigned b = at(k);
    return i + k < s.size() && b >= lo && b <= hi;
  };
  unsigned b = at(0);
  if (b < 0x80) return 1;
  if (b >= 0xC2 && b <= 0xDF) return cont(1) ? 2 : 1;
  if (b >= 0xE0 && b <= 0xEF) {
    unsigned lo = b == 0xE0 ? 0xA0 : 0x80;
    unsigned hi = b == 0xED ? 0x9F : 0xBF;
    return cont(1, lo, hi) && cont(2) ? 3 : 1;
  }
  if (b >= 0xF0 && b <= 0xF4) {
    unsigned lo = b == 0xF0 ? 0x90 : 0x80;
    unsigned hi = b == 0xF4 ? 0x8F : 0xBF;
    return cont(1, lo, hi) && cont(2) && cont(3) ? 4 : 1;
  }
  return 1;
}

}  // namespace

std::size_t char_count(std::string_view s) {
  std::size_t n = 0;
  for (std::size_t i = 0; i < s.size(); i += char_len(s, i)) ++n;
  return n;
}

std::size_t cut_size(std::string_view s, std::size_t n) {
  if (s.size() <= n) return s.size();  // never more characters than bytes
  std::size_t i = 0;
  for (std::size_t k = 0; k < n && i < s.size(); ++k) i += char_len(s, i);
  return i;
}

std::string cut(std::string_view s, std::size_t n) {
  return std::string(s.substr(0, cut_size(s, n)));
}

std::string_view trim_right(std::string_view s) {
  std::size_t e = s.size();
  while (e > 0 && s[e - 1] == ' ') --e;
  return s.substr(0, e);
}

std::string pad(std::string_view s, std::size_t n) {
  std::size_t i = 0;
  std::size_t k = 0;
  for (; k < n && i < s.size(); ++k) i += char_len(s, i);
  std::string out(s.substr(0, i));
  out.append(n - k, ' ');
  return out;
}

}  // namespace kv::base
