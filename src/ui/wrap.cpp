/*
 * Cuts one line at a time off the front until the rest fits; an empty text gives one empty line.
 */
#include "ui/wrap.hpp"

#include <algorithm>

#include "ui/screen.hpp"

namespace kv::ui {

std::vector<std::u32string> wrap(std::u32string text, int width) {
  std::vector<std::u32string> lines;
  while (cells(text) > width) {
    std::size_t fits = 0;  // the characters that fit in width cells
    for (int used = 0; fits < text.size() && used + cell_width(text[fits]) <= width; ++fits)
      used += cell_width(text[fits]);
    std::size_t cut = text.rfind(U' ', fits);
    // At least one character goes each round, so a wide character at width 1 cannot loop forever.
    if (cut == std::u32string::npos || cut == 0) cut = std::max<std::size_t>(fits, 1);
    lines.push_back(text.substr(0, cut));
    text.erase(0, cut < text.size() && text[cut] == U' ' ? cut + 1 : cut);
  }
  lines.push_back(text);
  return lines;
}

}  // namespace kv::ui
