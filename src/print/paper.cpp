// Paper sizes and the locale's paper.
#include "print/paper.hpp"

#include <langinfo.h>
#include <locale.h>

#include <cstdint>
#include <string>

namespace kv::print {

PaperSize size_of(Paper p) {
  if (p == Paper::Letter) return {612.0, 792.0};         // 8.5 x 11 inches
  return {210.0 / 25.4 * 72.0, 297.0 / 25.4 * 72.0};  // 210 x 297 mm
}

// Only A to Z are folded, byte by byte, so the result does not depend on the locale; " A4 "
// becomes "a4". An empty or blank name gives nullopt, as an unknown one does.
std::optional<Paper> paper_named(std::string_view name) {
  const auto first = name.find_first_not_of(" \t");
  if (first == std::string_view::npos) return std::nullopt;
  name = name.substr(first, name.find_last_not_of(" \t") - first + 1);
  std::string folded;
  for (char c : name) folded += static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
  if (folded == "a4") return Paper::A4;
  if (folded == "letter") return Paper::Letter;
  return std::nullopt;
}

Paper locale_paper() {
  const locale_t loc = newlocale(LC_PAPER_MASK, "", static_cast<locale_t>(nullptr));
  if (loc == static_cast<locale_t>(nullptr)) return Paper::A4;
  // glibc hands the width in millimetres as the pointer's value.
  const auto width = static_cast<int>(reinterpret_cast<std::intptr_t>(nl_langinfo_l(_NL_PAPER_WIDTH, loc)));
  // Freed only after the width has been read from it; width is a plain number by then and outlives
  // the locale.
  freelocale(loc);
  // Letter is 8.5 inches wide, 215.9 mm, which rounds to 216.
  return width == 216 ? Paper::Letter : Paper::A4;
}

}  // namespace kv::print
