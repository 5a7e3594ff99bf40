// The choice field: one of several items on a row, marked, stored as the item's text.
#include <algorithm>

#include "ui/bar_items.hpp"
#include "ui/keys.hpp"
#include "ui/window_impl.hpp"

namespace kv::ui {

namespace {

// Drops trailing blanks only, so items padded to a common width compare equal to an unpadded
// value; leading blanks still count.
std::string_view trim(std::string_view t) {
  const auto end = t.find_last_not_of(' ');
  return end == std::string_view::npos ? std::string_view() : t.substr(0, end + 1);
}

}  // namespace

ChoiceField::ChoiceField(std::vector<Item> items, TextVar var, std::optional<Colors> bar)
    : Kind(std::move(items), bar), var_(std::move(var)) {}

ChoiceField choice(int row, std::vector<Item> items, TextVar var, std::optional<Colors> bar) {
  // Row 0 stands for the field's row. It is filled in before construction, because the base class
  // takes its position from the first item.
  for (auto& it : items)
    if (it.row == 0) it.row = row;
  ChoiceField c(std::move(items), std::move(var), bar);
  c.row = row;
  return c;
}

// Marks the item matching the variable. Without a match item 1 is marked; if several match, the
// last one wins.
void ChoiceField::display(Surface& s) {
  const std::string v = var_.get ? var_.get() : std::string();
  item_ = 1;
  for (std::size_t i = 0; i < items_.size(); ++i)
    if (trim(items_[i].text) == trim(v)) item_ = static_cast<int>(i) + 1;
  draw(s);
}

// Stores the text with its padding. With no items the range test fails and the variable is left
// alone.
void ChoiceField::take() {
  if (var_.set && item_ >= 1 && item_ <= static_cast<int>(items_.size()))
    var_.set(items_[item_ - 1].text);
}

// Moves only the mark; the variable changes in take(), which accept() skips after a registered
// key.
Result ChoiceField::edit(Surface& window) {
  const int n = static_cast<int>(items_.size());
  if (n == 0) return {Outcome::Forward, 0};
  item_ = std::clamp(item_, 1, n);
  for (;;) {
    draw(window);
    const int k = window.read_key();
    if (window.registered(k)) return {Outcome::Registered, k};
    if (const auto o = completion(k)) return {*o, k};
    if (k == ' ') item_ = wrap(item_ + 1, n);
    move_over(items_, item_, k, key::Left, key::Right);
  }
}

}  // namespace kv::ui
