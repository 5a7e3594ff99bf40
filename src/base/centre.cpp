/*
 * Centres by display columns, not bytes: half of the free columns go in front and fit_columns
 * fills or cuts the rest.
 */
#include "base/centre.hpp"

#include "base/columns.hpp"
#include "base/text.hpp"

namespace kv::base {

std::string centre(std::string_view text, int width) {
  const auto start = text.find_first_not_of(' ');
  const std::string_view t =
      start == std::string_view::npos ? std::string_view{} : trim_right(text.substr(start));
  if (width <= 0) return {};
  const auto w = static_cast<std::size_t>(width);
  const std::size_t len = line_columns(t);
  // Also keeps the unsigned w - len below from wrapping round. "ab" in 5 columns gets one blank
  // before and two after.
  if (len >= w) return fit_columns(t, w);
  return fit_columns(std::string((w - len) / 2, ' ') + std::string(t), w);
}

}  // namespace kv::base
