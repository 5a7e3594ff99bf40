// The two paper sizes a printed report is laid out on.
#pragma once

#include <optional>
#include <string_view>

namespace kv::print {

enum class Paper { A4, Letter };

struct PaperSize {
  double width, height;  // in points (1/72 inch)
};

PaperSize size_of(Paper p);

// "A4" or "Letter" (letter case and surrounding blanks do not matter).
std::optional<Paper> paper_named(std::string_view name);

// The paper of the user's locale (LC_PAPER, LC_ALL or LANG): Letter where its sheet is
// 216 mm wide, A4 everywhere else and when the locale says nothing.
Paper locale_paper();

}  // namespace kv::print
