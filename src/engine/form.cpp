/*
 * Centres text by its character count, not its bytes, after dropping outer spaces that would shift
 * it.
 */
#include "engine/form.hpp"

#include "data/text.hpp"

namespace kv::titles {

std::string centre(std::string_view text, int width) {
  const auto start = text.find_first_not_of(' ');
  const std::string_view t = start == std::string_view::npos
                                 ? std::string_view{}
                                 : data::trim_right(text.substr(start));
  const int len = static_cast<int>(data::char_count(t));
  // Returning here also keeps the count below from going negative, which std::string would take as
  // a huge size.
  if (len >= width) return data::cut(t, width);
  // Seven characters in 30 get 23 / 2 = 11 spaces in front.
  return data::pad(std::string((width - len) / 2, ' ') + std::string(t), width);
}

std::string centred_message() { return centre(GLO.MESSAGE.str(), 30); }

}  // namespace kv::titles
