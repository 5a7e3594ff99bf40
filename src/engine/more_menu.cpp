#include "engine/more_menu.hpp"

#include <algorithm>

#include "base/text.hpp"
#include "engine/menu.hpp"
#include "ui/screen.hpp"
#include "ui/window.hpp"

namespace kv::engine {

namespace {

constexpr ui::Colors kWindow{1, 7};  // blue on light grey
constexpr ui::Colors kTitle{0, 7};   // black on light grey
constexpr ui::Colors kBar{15, 1};    // white on blue
constexpr const char* kHelpText = "[ F1 - Help ]";

// A frame, "More" over a divider, the items one a row with a blank row before and after
// them, "[ F1 - Help ]" in the bottom border; as wide as its longest item needs.
Menu describe(const std::vector<MoreItem>& items) {
  std::size_t widest = 0;
  for (const MoreItem& it : items) widest = std::max(widest, base::char_count(it.text) + 2);
  const int cols = std::max(static_cast<int>(widest) + 8, 19);
  const int rows = static_cast<int>(items.size()) + 6;
  const auto centred = [cols](std::size_t width) {
    return 1 + (cols - static_cast<int>(width) + 1) / 2;
  };
  Menu m;
  ui::WindowSpec& s = m.screen =
      ui::boxed({.rows = rows, .cols = cols, .colors = kWindow, .help = "HLP_MORE"});
  s.add(ui::tee(3, 1, cols, ui::Line::Double))
      .add(ui::text(2, centred(4), "More", kTitle))
      .add(ui::text(rows, centred(13), kHelpText));
  int row = 5;
  for (const MoreItem& it : items) {
    const std::string text = " " + it.text + " ";
    m.items.push_back(
        {.row = row++, .col = centred(base::char_count(text)), .text = text, .action = it.action});
  }
  m.bar = kBar;
  m.item_leaves = true;
  return m;
}

}  // namespace

void more_menu(const std::vector<MoreItem>& items) {
  if (items.empty()) {
    ui::beep();
    return;
  }
  run_menu(describe(items));
}

}  // namespace kv::engine
