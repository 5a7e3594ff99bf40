#include "base/centre.hpp"

#include "base/text.hpp"

namespace kv::base {

std::string centre(std::string_view text, int width) {
  const auto start = text.find_first_not_of(' ');
  const std::string_view t =
      start == std::string_view::npos ? std::string_view{} : trim_right(text.substr(start));
  const int len = static_cast<int>(char_count(t));
  if (len >= width) return cut(t, width);
  return pad(std::string((width - len) / 2, ' ') + std::string(t), width);
}

}  // namespace kv::base
