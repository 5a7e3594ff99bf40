// Cutting a text into lines that fit a width on the screen.
#pragma once

#include <string>
#include <vector>

namespace kv::ui {

// The text cut into lines of at most width cells (a wide character takes two), at blanks
// where it can be (the blank at a cut is dropped); a word wider than the line is cut
// inside.
std::vector<std::u32string> wrap(std::u32string text, int width);

}  // namespace kv::ui
