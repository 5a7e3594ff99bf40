#include "base/text.hpp"

#include "base/utf8.hpp"

namespace kv::base {

namespace {

// Length of the character starting at s[i]: a valid UTF-8 sequence or 1 for a stray byte.
std::size_t char_len(std::string_view s, std::size_t i) {
  std::size_t pos = i;
  utf8::next(s, pos);
  return pos - i;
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
