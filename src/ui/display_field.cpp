// A display field: a variable's text shown in its cells, drawn again only when it changed.
#include <string>

#include "ui/window_impl.hpp"

namespace kv::ui {

DisplayField::DisplayField(int row, int col, int width, std::function<std::string()> getter,
                           std::optional<Colors> c)
    : Kind(row, col, c), width(width), getter(std::move(getter)) {}

void DisplayField::draw(Surface& s) {
  std::string text = getter ? getter() : std::string();
  const std::optional<Colors> c = drawn_colors(colors);
  if (drawn_ && drawn_->text == text && drawn_->colors == c && drawn_->top == s.top &&
      drawn_->left == s.left && s.holds(row, col, width, drawn_->cells))
    return;
  if (c || !s.put_plain_field(row, col, width, text)) {
    static std::u32string chars;  // kept between draws: drawing allocates nothing
    screen_chars(text, chars);
    s.put_field(row, col, width, chars, c);
  }
  if (!drawn_) drawn_ = Drawn{};
  drawn_->text = std::move(text);
  drawn_->colors = c;
  drawn_->top = s.top;
  drawn_->left = s.left;
  s.copy_cells(row, col, width, drawn_->cells);
}

DisplayField show(int row, int col, int width, std::function<std::string()> getter,
                  std::optional<Colors> c) {
  return DisplayField(row, col, width, std::move(getter), c);
}

}  // namespace kv::ui
